// Mapping modes, pens, lines and polygons: logical coordinates through the
// window and viewport onto pixels, the pixels a line covers (never its
// last one), polygons filled by the alternate rule and outlined with the
// pen, and the pens themselves.
#include "drawing_fixture.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

// Rectangles compare edge by edge and print as their edges.
static bool operator==(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}
static void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

class Mapping : public DrawingTest {
protected:
    // The pixels of a client rectangle as rows of characters: '.' for the
    // paper, '#' black, 'r' red, 'b' blue, '?' anything else.
    std::vector<std::string> picture(const RECT& r) {
        static const std::map<COLORREF, char> legend{{PAPER, '.'}, {BLACK, '#'}, {RED, 'r'}, {BLUE, 'b'}};
        std::vector<std::string> rows;
        for (int y = r.top; y < r.bottom; ++y) {
            std::string row;
            for (int x = r.left; x < r.right; ++x) {
                auto it = legend.find(at(x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }
    int count(COLORREF color, const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += at(x, y) == color;
        return n;
    }
    // The logical square of 15 by 15 units over a w x h area at (x, y).
    void square_onto(int x, int y, int w, int h) {
        SetMapMode(dc(), MM_ANISOTROPIC);
        SetViewportOrg(dc(), x, y);
        SetViewportExt(dc(), w, h);
        SetWindowOrg(dc(), 0, 0);
        SetWindowExt(dc(), 15, 15);
    }
    void line(int x0, int y0, int x1, int y1) {
        MoveTo(dc(), x0, y0);
        LineTo(dc(), x1, y1);
    }
};

TEST_F(Mapping, TheSettersReturnWhatTheyReplaceAsAPointPair) {
    EXPECT_EQ(GetMapMode(dc()), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc(), MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc(), 4), 0) << "a mode this runtime does not offer";
    EXPECT_EQ(GetMapMode(dc()), MM_ANISOTROPIC);
    EXPECT_EQ(SetViewportOrg(dc(), 3, -4), DWORD(MAKELONG(0, 0)));
    EXPECT_EQ(SetViewportOrg(dc(), 0, 0), DWORD(MAKELONG(3, -4)));
    EXPECT_EQ(SetWindowOrg(dc(), -2, 9), DWORD(MAKELONG(0, 0)));
    EXPECT_EQ(GetWindowOrg(dc()), DWORD(MAKELONG(-2, 9)));
    EXPECT_EQ(SetViewportExt(dc(), 30, 45), DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(SetWindowExt(dc(), 15, -15), DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(SetWindowExt(dc(), 0, 15), 0u) << "a zero extent is refused";
    EXPECT_EQ(GetWindowExt(dc()), DWORD(MAKELONG(15, -15)));
    EXPECT_EQ(GetViewportExt(dc()), DWORD(MAKELONG(30, 45)));
    // Back in MM_TEXT the extents are 1 again and cannot be changed.
    EXPECT_EQ(SetMapMode(dc(), MM_TEXT), MM_ANISOTROPIC);
    EXPECT_EQ(GetViewportExt(dc()), DWORD(MAKELONG(1, 1)));
    SetViewportExt(dc(), 30, 45);
    EXPECT_EQ(GetViewportExt(dc()), DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(GetWindowOrg(dc()), DWORD(MAKELONG(-2, 9))) << "the origins stay";
    // A context that is gone.
    EXPECT_EQ(SetMapMode(HDC(0), MM_TEXT), 0);
    EXPECT_EQ(SetViewportOrg(HDC(0), 1, 1), 0u);
}

TEST_F(Mapping, InMmTextTheOriginsOnlyMoveThePicture) {
    // Logical (10, 10) is where the window origin is; it lands on the viewport origin.
    SetWindowOrg(dc(), 10, 10);
    SetViewportOrg(dc(), 50, 60);
    HBRUSH red = CreateSolidBrush(RED);
    RECT r{10, 10, 14, 13};
    FillRect(dc(), &r, red);
    EXPECT_EQ(box_of(RED), (RECT{50, 60, 54, 63}));
    // A rectangle whose edges are the wrong way round is empty and fills nothing.
    paper();
    RECT backwards{14, 13, 10, 10};
    FillRect(dc(), &backwards, red);
    EXPECT_EQ(count(RED, {0, 0, 100, 100}), 0);
    DeleteObject(red);
}

struct SquareCase {
    int width, height;
    // Where logical row 7 (the arrow control's middle line) lands.
    int row7_top, row7_bottom;
};

TEST_F(Mapping, TheFifteenUnitSquareCoversAreasOfAnySize) {
    HBRUSH red = CreateSolidBrush(RED);
    HBRUSH blue = CreateSolidBrush(BLUE);
    for (const SquareCase& c : {SquareCase{15, 15, 7, 8}, SquareCase{30, 30, 14, 16}, SquareCase{15, 31, 14, 17},
                                SquareCase{21, 9, 4, 5}, SquareCase{16, 14, 7, 7}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetMapMode(dc(), MM_TEXT);
        paper();
        square_onto(40, 30, c.width, c.height);
        RECT all{0, 0, 15, 15};
        FillRect(dc(), &all, red);
        EXPECT_EQ(box_of(RED), (RECT{40, 30, int16_t(40 + c.width), int16_t(30 + c.height)}));
        RECT row7{0, 7, 15, 8};
        FillRect(dc(), &row7, blue);
        if (c.row7_bottom > c.row7_top)
            EXPECT_EQ(box_of(BLUE),
                      (RECT{40, int16_t(30 + c.row7_top), int16_t(40 + c.width), int16_t(30 + c.row7_bottom)}));
        else
            EXPECT_EQ(count(BLUE, {0, 0, 100, 100}), 0) << "a unit thinner than a pixel may cover none";
    }
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Mapping, AxesMayRunBackwardsAndIsotropicKeepsUnitsSquare) {
    HBRUSH red = CreateSolidBrush(RED);
    // y upwards: the logical square (0,0)-(10,10) sits above the viewport origin.
    SetMapMode(dc(), MM_ANISOTROPIC);
    SetWindowExt(dc(), 1, -1);
    SetViewportOrg(dc(), 20, 50);
    RECT r{0, 0, 10, 10};
    FillRect(dc(), &r, red);
    EXPECT_EQ(box_of(RED), (RECT{20, 40, 30, 50}));

    // Asked for 60 by 30 pixels per 15 units, MM_ISOTROPIC gives 30 by 30.
    paper();
    SetMapMode(dc(), MM_ISOTROPIC);
    SetWindowExt(dc(), 15, 15);
    SetViewportExt(dc(), 60, 30);
    SetViewportOrg(dc(), 0, 0);
    EXPECT_EQ(GetViewportExt(dc()), DWORD(MAKELONG(30, 30)));
    RECT all{0, 0, 15, 15};
    FillRect(dc(), &all, red);
    EXPECT_EQ(box_of(RED), (RECT{0, 0, 30, 30}));
    DeleteObject(red);
}

TEST_F(Mapping, EveryPrimitiveSharesTheMapping) {
    square_onto(100, 100, 30, 30);  // two pixels a unit
    RECT r{1, 1, 3, 2};
    InvertRect(dc(), &r);
    EXPECT_EQ(box_of(RGB(255, 127, 255)), (RECT{102, 102, 106, 104}));
    EXPECT_EQ(SetPixel(dc(), 5, 5, BLUE), BLUE);
    EXPECT_EQ(at(110, 110), BLUE);
    EXPECT_EQ(GetPixel(dc(), 5, 5), BLUE);
    PatBlt(dc(), 10, 0, 2, 2, BLACKNESS);
    EXPECT_EQ(box_of(BLACK), (RECT{120, 100, 124, 104}));
    // BitBlt's destination is mapped; its source gives as many pixels as
    // that covers, from its own mapped point.
    HDC mem = CreateCompatibleDC(dc());
    HBITMAP bmp = CreateCompatibleBitmap(dc(), 8, 8);
    HGDIOBJ old = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, 8, 8, WHITENESS);
    BitBlt(dc(), 12, 0, 2, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(box_of(RGB(255, 255, 255)), (RECT{124, 100, 128, 104}));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(Mapping, LinesNeverDrawTheirLastPixel) {
    HPEN red = CreatePen(PS_SOLID, 1, RED);
    HGDIOBJ old = SelectObject(dc(), red);
    EXPECT_EQ(MoveTo(dc(), 2, 1), DWORD(MAKELONG(0, 0)));
    EXPECT_TRUE(LineTo(dc(), 10, 5));
    EXPECT_EQ(MoveTo(dc(), 0, 0), DWORD(MAKELONG(10, 5))) << "LineTo moved the position to its end";
    // In each column the row nearest the line; the ties (every other
    // column) go to the side of the end with the smaller x.
    EXPECT_EQ(picture({0, 0, 12, 7}), (std::vector<std::string>{
                                          "............",
                                          "..rr........",
                                          "....rr......",
                                          "......rr....",
                                          "........rr..",
                                          "............",
                                          "............",
                                      }));
    // Drawn backwards the line covers the same pixels but for its ends.
    paper();
    line(10, 5, 2, 1);
    EXPECT_EQ(picture({0, 0, 12, 7}), (std::vector<std::string>{
                                          "............",
                                          "...r........",
                                          "....rr......",
                                          "......rr....",
                                          "........rr..",
                                          "..........r.",
                                          "............",
                                      }));
    // A line to where it starts draws nothing; four lines round a square draw each corner once.
    paper();
    line(5, 5, 5, 5);
    EXPECT_EQ(count(RED, {0, 0, 20, 20}), 0);
    MoveTo(dc(), 1, 1);
    LineTo(dc(), 6, 1);
    LineTo(dc(), 6, 6);
    LineTo(dc(), 1, 6);
    LineTo(dc(), 1, 1);
    EXPECT_EQ(count(RED, {0, 0, 20, 20}), 20);
    EXPECT_EQ(box_of(RED), (RECT{1, 1, 7, 7}));
    SelectObject(dc(), old);
    DeleteObject(red);
}

TEST_F(Mapping, ShapesThatReachFarBeyondTheCanvasDrawTheirVisiblePart) {
    // 32767 pixels a unit: these lines and this triangle end a billion pixels away.
    SetMapMode(dc(), MM_ANISOTROPIC);
    SetViewportExt(dc(), 32767, 32767);
    SetViewportOrg(dc(), 0, 100);
    HPEN red = CreatePen(PS_SOLID, 0, RED);
    HBRUSH blue = CreateSolidBrush(BLUE);
    HGDIOBJ old_pen = SelectObject(dc(), red);
    HGDIOBJ old_brush = SelectObject(dc(), blue);
    line(0, 0, 32767, 0);
    EXPECT_EQ(count(RED, {0, 100, 400, 101}), 400);
    line(-32767, 0, 0, 0);
    EXPECT_EQ(count(RED, {0, 100, 400, 101}), 400) << "nothing left of the window, and the end pixel stays undrawn";
    paper();
    const POINT huge[3] = {{0, 0}, {30000, 0}, {0, 30000}};
    EXPECT_TRUE(Polygon(dc(), huge, 3));
    EXPECT_EQ(at(1, 101), BLUE);
    EXPECT_EQ(at(399, 299), BLUE);
    EXPECT_EQ(at(399, 99), PAPER);
    SelectObject(dc(), old_pen);
    SelectObject(dc(), old_brush);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Mapping, PensHaveTheirColourWidthAndStyle) {
    const size_t objects = runtime().user().live_counts().gdi_objects;
    // The context's own pen: one black pixel wide, even when units are larger.
    square_onto(0, 0, 45, 45);
    line(0, 7, 15, 7);
    EXPECT_EQ(box_of(BLACK), (RECT{0, 21, 45, 22}));
    // A pen one unit wide is three pixels wide there.
    paper();
    HPEN red = CreatePen(PS_SOLID, 1, RED);
    ASSERT_TRUE(red);
    HGDIOBJ old = SelectObject(dc(), red);
    line(0, 7, 15, 7);
    // Wide lines are drawn with a square nib centred on each pixel of the line.
    EXPECT_EQ(box_of(RED), (RECT{0, 20, 46, 23}));
    SelectObject(dc(), old);
    SetMapMode(dc(), MM_TEXT);
    SetViewportOrg(dc(), 0, 0);

    // A dashed pen: 18 pixels on, 6 off, its gaps in the background colour
    // when the background mode is opaque.
    paper();
    HPEN dash = CreatePen(PS_DASH, 1, RED);
    SelectObject(dc(), dash);
    SetBkColor(dc(), BLUE);
    line(0, 50, 48, 50);
    EXPECT_EQ(picture({0, 50, 49, 51})[0],
              std::string(18, 'r') + std::string(6, 'b') + std::string(18, 'r') + std::string(6, 'b') + ".");
    paper();
    SetBkMode(dc(), TRANSPARENT);
    line(0, 50, 30, 50);
    EXPECT_EQ(picture({0, 50, 31, 51})[0], std::string(18, 'r') + std::string(6, '.') + std::string(6, 'r') + ".");

    // The null pen draws nothing; unknown styles make no pen.
    paper();
    SelectObject(dc(), GetStockObject(NULL_PEN));
    line(0, 60, 30, 60);
    EXPECT_EQ(count(RED, {0, 55, 40, 65}) + count(BLACK, {0, 55, 40, 65}), 0);
    EXPECT_FALSE(CreatePen(PS_INSIDEFRAME + 1, 1, RED));

    SelectObject(dc(), old);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(dash));
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, objects);
}

TEST_F(Mapping, APolygonIsFilledWithTheBrushAndOutlinedWithThePen) {
    HBRUSH blue = CreateSolidBrush(BLUE);
    HPEN red = CreatePen(PS_SOLID, 1, RED);
    HGDIOBJ old_brush = SelectObject(dc(), blue);
    HGDIOBJ old_pen = SelectObject(dc(), red);
    const POINT up[3] = {{7, 1}, {3, 5}, {11, 5}};
    EXPECT_TRUE(Polygon(dc(), up, 3));
    EXPECT_EQ(picture({0, 0, 15, 7}), (std::vector<std::string>{
                                          "...............",
                                          ".......r.......",
                                          "......rbr......",
                                          ".....rbbbr.....",
                                          "....rbbbbbr....",
                                          "...rrrrrrrrr...",
                                          "...............",
                                      }));
    // Without a pen the fill alone shows the edges it leaves out: the
    // right and the bottom ones.
    paper();
    SelectObject(dc(), GetStockObject(NULL_PEN));
    const POINT square[4] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    Polygon(dc(), square, 4);
    EXPECT_EQ(box_of(BLUE), (RECT{2, 2, 6, 6}));
    EXPECT_EQ(count(BLUE, {0, 0, 10, 10}), 16);
    // A pentagram by the alternate rule: its points are filled, its middle is not.
    paper();
    const POINT star[5] = {{20, 0}, {32, 36}, {1, 13}, {39, 13}, {8, 36}};
    Polygon(dc(), star, 5);
    EXPECT_EQ(at(20, 20), PAPER);
    EXPECT_EQ(at(20, 5), BLUE);
    EXPECT_EQ(at(6, 15), BLUE);
    EXPECT_EQ(at(30, 32), BLUE);
    // A hollow brush leaves the inside alone; fewer than two points draw nothing.
    paper();
    SelectObject(dc(), GetStockObject(NULL_BRUSH));
    SelectObject(dc(), red);
    Polygon(dc(), square, 4);
    EXPECT_EQ(count(RED, {0, 0, 10, 10}), 16);
    EXPECT_EQ(at(4, 4), PAPER);
    EXPECT_FALSE(Polygon(dc(), square, 1));
    SelectObject(dc(), old_brush);
    SelectObject(dc(), old_pen);
    DeleteObject(blue);
    DeleteObject(red);
}

TEST_F(Mapping, RectangleOutlinesInsideItsEdges) {
    HBRUSH blue = CreateSolidBrush(BLUE);
    HGDIOBJ old_brush = SelectObject(dc(), blue);
    EXPECT_TRUE(Rectangle(dc(), 1, 1, 6, 5));
    EXPECT_EQ(picture({0, 0, 7, 6}), (std::vector<std::string>{
                                         ".......",
                                         ".#####.",
                                         ".#bbb#.",
                                         ".#bbb#.",
                                         ".#####.",
                                         ".......",
                                     }));
    // With the null pen the filled part is a pixel smaller each way.
    paper();
    HGDIOBJ old_pen = SelectObject(dc(), GetStockObject(NULL_PEN));
    Rectangle(dc(), 1, 1, 6, 5);
    EXPECT_EQ(box_of(BLUE), (RECT{1, 1, 5, 4}));
    SelectObject(dc(), old_brush);
    SelectObject(dc(), old_pen);
    DeleteObject(blue);
}

}  // namespace
