// The arrow control in a dialog of the tests' own: two arrow controls beside
// a number, whose dialog procedure hands every WM_VSCROLL to ARROWVSCROLLPROC
// and shows the value. Scripts on the virtual clock press, hold, move and
// release; the tests look at the notifications the parent got (when, which
// code, from which control) and at snapshots of the screen for the
// inversion. Then the painting at a few sizes, ODDARROWWINDOW, the class,
// and ARROWVSCROLLPROC as a table.
#include "cparrow.h"
#include "gdi/png.h"
#include "runtime_fixture.h"
#include "scrnsave.h"
#include "user/dialog_manager.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

static bool operator==(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}
static void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

namespace fs = std::filesystem;

// The dialog: its client area at screen (100, 90), so that the first arrow
// control's top is screen row 100.
constexpr rt::Rect DIALOG_CLIENT{100, 90, 360, 210};
constexpr WORD ID_NUMBER = 300;
constexpr WORD ID_ARROW = 301;     // 15 by 15: screen x 170..184, rows 100..114
constexpr WORD ID_TALL = 302;      // 15 by 30: screen x 200..214, rows 100..129
constexpr WORD ID_DBLCLKS = 305;   // ARROWCONTROLPROC in a class that takes double clicks: x 290..304
constexpr WORD ID_BORDERED = 306;  // with WS_BORDER, 17 by 17: screen x 230..246, rows 140..156
constexpr int X = 177;             // the first control's middle column
constexpr int UPPER = 103, MIDDLE = 107, LOWER = 111;
constexpr int OFF = 160;  // a row below every control

constexpr COLORREF FACE = RGB(192, 192, 192);
constexpr COLORREF FACE_INVERTED = RGB(63, 63, 63);

struct Note {
    DWORD time;
    WORD code;
    WORD id;      // the low word of the long parameter
    HWND from;    // its high word
    SHORT value;  // what ARROWVSCROLLPROC made of the value
};

std::vector<Note> g_notes;
ArrowScrollRecord g_record;
SHORT g_value;
bool g_drop_capture = false;  // the parent takes the capture away at the first notification
HCURSOR g_cursor_at_first_note;

BOOL CALLBACK SpinDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    char text[16];
    switch (msg) {
        case WM_INITDIALOG:
            // The control must show its own cursor.
            SetCursor(0);
            SetDlgItemText(hDlg, ID_NUMBER, "50");
            return TRUE;
        case WM_VSCROLL:
            if (g_notes.empty()) {
                g_cursor_at_first_note = rt::User::get().input().cursor_shape;
                if (g_drop_capture) ReleaseCapture();
            }
            g_value = ARROWVSCROLLPROC(wParam, g_value, &g_record);
            wsprintf(text, "%d", g_value);
            SetDlgItemText(hDlg, ID_NUMBER, text);
            g_notes.push_back({GetTickCount(), wParam, LOWORD(lParam), HWND(HIWORD(lParam)), g_value});
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDCANCEL) EndDialog(hDlg, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

// A snapshot the script wrote.
struct Shot {
    int width = 0;
    std::vector<png_byte> rgb;
    COLORREF at(int x, int y) const {
        const png_byte* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

Shot read_shot(const fs::path& path) {
    Shot s;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) return {};
    s.width = int(image.width);
    return s;
}

// Which halves of the first arrow control a snapshot shows inverted,
// judged by a pixel of each half's face.
std::string inverted(const Shot& s) {
    if (s.rgb.empty()) return "no snapshot";
    const bool up = s.at(171, 101) == FACE_INVERTED;
    const bool down = s.at(171, 113) == FACE_INVERTED;
    return up && down ? "both" : up ? "upper" : down ? "lower" : "none";
}

// A folder for snapshots that goes with the test.
struct ShotFolder {
    fs::path dir;
    ShotFolder() : dir(fs::temp_directory_path() / ("brivel-arrow-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(dir);
    }
    ~ShotFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // "snapshot NAME" in a script writes into the folder.
    std::string with_folder(std::string script) const {
        for (size_t at = 0; (at = script.find("snapshot ", at)) != std::string::npos; at += 9)
            script.insert(at + 9, dir.string() + "/");
        return script;
    }
};

LRESULT CALLBACK DblclkArrow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ARROWCONTROLPROC(hWnd, msg, wParam, lParam);
}

class ArrowDialog : protected ShotFolder, public RuntimeTest {
protected:
    // The control needs nothing of the shell: hMainInstance stays unset, and
    // the repeat timer's callback instance is the control window's.
    explicit ArrowDialog(const std::string& script) : RuntimeTest(640, 480, with_folder(script)) {
        hMainInstance = 0;
        g_notes.clear();
        g_record = {1, -1, 10, -10, 100, 0, 50, 25, 0};
        g_value = 50;
        g_drop_capture = false;
        g_cursor_at_first_note = 0;
        EXPECT_TRUE(RegisterArrowClass(instance()));
        // The window procedure of the control in a class that asks for double clicks.
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DblclkArrow;
        wc.hInstance = instance();
        wc.lpszClassName = "cpArrowDblclks";
        EXPECT_TRUE(RegisterClass(&wc));
    }

    int run() {
        const std::vector<rt::DialogControl> controls{
            {{10, 12, 60, 28}, ID_NUMBER, WS_VISIBLE | SS_RIGHT, "Static", ""},
            {{70, 10, 85, 25}, ID_ARROW, WS_VISIBLE, ARROWCLASSNAME, ""},
            {{100, 10, 115, 40}, ID_TALL, WS_VISIBLE, ARROWCLASSNAME, ""},
            {{190, 10, 205, 25}, ID_DBLCLKS, WS_VISIBLE, "cpArrowDblclks", ""},
            {{130, 50, 147, 67}, ID_BORDERED, WS_VISIBLE | WS_BORDER, ARROWCLASSNAME, ""},
            {{10, 80, 80, 100}, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Cancel"},
        };
        HWND dlg = rt::make_dialog(runtime().user(), instance(), WS_POPUP | WS_CAPTION | DS_MODALFRAME, "", "Spin",
                                   DIALOG_CLIENT, 0, 0, false, controls, SpinDialog);
        if (!dlg) return -2;
        m_arrow = GetDlgItem(dlg, ID_ARROW);
        return rt::run_dialog(runtime().user(), dlg, 0);
    }

    // The notifications as "time:code" in order.
    std::string rhythm() const {
        std::string s;
        for (const Note& n : g_notes)
            s += (s.empty() ? "" : " ") + std::to_string(n.time) + ":" + std::to_string(n.code);
        return s;
    }
    Shot shot(const std::string& name) const { return read_shot(dir / name); }
    // After a run, nothing of a press may be left.
    void expect_idle() {
        EXPECT_EQ(runtime().user().live_counts().proc_instances, 0u) << "the timer's callback instance was freed";
        EXPECT_EQ(runtime().user().live_counts().timers, 0u);
        EXPECT_FALSE(GetCapture());
    }

    HWND m_arrow = 0;
};

std::string at(int x, int y) {
    return " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class LeftPressOnTheUpperHalf : public ArrowDialog {
protected:
    LeftPressOnTheUpperHalf()
        : ArrowDialog("move" + at(X, UPPER) + "press left\n" +
                      "snapshot held.png\nwait 320\nrelease left\nsnapshot up.png\n"
                      "key Escape\n") {}
};

TEST_F(LeftPressOnTheUpperHalf, SendsLineUpAtOnceAfter200MsThenEvery50AndEndsOnRelease) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), "0:0 200:0 250:0 300:0 320:8");
    ASSERT_FALSE(g_notes.empty());
    for (const Note& n : g_notes) {
        EXPECT_EQ(n.id, ID_ARROW);
        EXPECT_EQ(n.from, m_arrow);
    }
    // One step up at each line code; the end leaves the value as it is.
    EXPECT_EQ(g_notes.back().value, 54);
    EXPECT_EQ(g_cursor_at_first_note, LoadCursor(0, IDC_ARROW)) << "the class cursor over the control";
    EXPECT_EQ(inverted(shot("held.png")), "upper");
    EXPECT_EQ(inverted(shot("up.png")), "none");
    expect_idle();
}

class RightPressOnTheLowerHalf : public ArrowDialog {
protected:
    RightPressOnTheLowerHalf()
        : ArrowDialog("move" + at(X, LOWER) + "press right\n" +
                      "snapshot held.png\nwait 260\nrelease right\nkey Escape\n") {}
};

TEST_F(RightPressOnTheLowerHalf, SendsPageDownInTheSameRhythm) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), "0:3 200:3 250:3 260:8");
    EXPECT_EQ(g_notes.back().value, 20);
    EXPECT_EQ(inverted(shot("held.png")), "lower");
    expect_idle();
}

// Screen rows 100 to 114: the middle row 107 belongs to neither half.
class PressOnTheMiddleRow : public ArrowDialog {
protected:
    PressOnTheMiddleRow()
        : ArrowDialog("move" + at(X, MIDDLE) + "press left\n" + "snapshot middle.png\nwait 30\nmove" +
                      at(X, UPPER - 1) + "snapshot upper.png\nwait 180\nmove" + at(X, MIDDLE) +
                      "snapshot again.png\nwait 100\n"
                      "move" +
                      at(X, MIDDLE + 1) + "wait 10\nrelease left\nkey Escape\n") {}
};

TEST_F(PressOnTheMiddleRow, InvertsNothingAndSendsNothingUntilThePointerReachesAHalf) {
    EXPECT_EQ(run(), IDCANCEL);
    // Row 106 is the upper half: its tick at 200; back on row 107 the ticks
    // at 250 and 300 send nothing; row 108 is the lower half, and the
    // release still ends the action.
    EXPECT_EQ(rhythm(), "200:0 320:8");
    EXPECT_EQ(inverted(shot("middle.png")), "none");
    const Shot upper = shot("upper.png");
    EXPECT_EQ(inverted(upper), "upper");
    // Exactly the upper half: rows 100 to 106 inverted, the middle line (107) still black.
    EXPECT_EQ(upper.at(171, 100), FACE_INVERTED);
    EXPECT_EQ(upper.at(171, 106), FACE_INVERTED);
    EXPECT_EQ(upper.at(171, 107), RGB(0, 0, 0));
    EXPECT_EQ(upper.at(171, 108), FACE);
    EXPECT_EQ(upper.at(169, 103), shot("middle.png").at(169, 103)) << "nothing beside the control";
    EXPECT_EQ(inverted(shot("again.png")), "none");
    expect_idle();
}

class SlidingDuringAPress : public ArrowDialog {
protected:
    SlidingDuringAPress()
        : ArrowDialog("move" + at(X, UPPER) + "press left\n" + "wait 100\nmove" + at(X, LOWER) +
                      "snapshot lower.png\nwait 120\n" + "move" + at(X, OFF) + "snapshot off.png\nwait 100\nmove" +
                      at(X, UPPER) + "snapshot back.png\nwait 40\nrelease left\nsnapshot released.png\nkey Escape\n") {}
};

TEST_F(SlidingDuringAPress, TheInversionAndTheRepeatedCodeFollowThePointer) {
    EXPECT_EQ(run(), IDCANCEL);
    // Line-ups turn into line-downs on the lower half; off the control the
    // ticks at 250 and 300 send nothing, and back on the upper half they resume.
    EXPECT_EQ(rhythm(), "0:0 200:1 350:0 360:8");
    EXPECT_EQ(inverted(shot("lower.png")), "lower");
    EXPECT_EQ(inverted(shot("off.png")), "none");
    EXPECT_EQ(inverted(shot("back.png")), "upper");
    EXPECT_EQ(inverted(shot("released.png")), "none");
    expect_idle();
}

class SecondPressThroughTheCapture : public ArrowDialog {
protected:
    // The right button goes down and up on the lower half while the left is held.
    SecondPressThroughTheCapture()
        : ArrowDialog("move" + at(X, UPPER) + "press left\n" + "wait 50\nmove" + at(X, LOWER) + "press right\n" +
                      "wait 10\nrelease right\nwait 200\nrelease left\nkey Escape\n") {}
};

TEST_F(SecondPressThroughTheCapture, ChangesNothingAndSendsNothing) {
    EXPECT_EQ(run(), IDCANCEL);
    // No page codes and no end at the right release: the left press goes
    // on, repeating the line code of the half under the pointer.
    EXPECT_EQ(rhythm(), "0:0 200:1 250:1 260:8");
    expect_idle();
}

class PressOnAnotherControlWithoutCapture : public ArrowDialog {
protected:
    // The parent takes the capture away at the first code; the pointer then
    // presses and releases the tall control before coming back.
    PressOnAnotherControlWithoutCapture()
        : ArrowDialog("move" + at(X, UPPER) + "press left\n" + "wait 50\nmove" + at(207, UPPER) + "press left\n" +
                      "snapshot other.png\nwait 10\nrelease left\nwait 150\nmove" + at(X, UPPER) +
                      "wait 40\nrelease left\nkey Escape\n") {
        g_drop_capture = true;
    }
};

TEST_F(PressOnAnotherControlWithoutCapture, IsRefusedAndItsReleaseDoesNotEndThePress) {
    EXPECT_EQ(run(), IDCANCEL);
    // The first control's press goes on (its tick at 200 has the pointer
    // elsewhere) and ends only with the release on that control.
    EXPECT_EQ(rhythm(), "0:0 250:0 250:8");
    for (const Note& n : g_notes) EXPECT_EQ(n.from, m_arrow);
    EXPECT_EQ(inverted(shot("other.png")), "upper") << "the pressed control keeps its inversion";
    expect_idle();
}

class LeftReleaseDuringARightPress : public ArrowDialog {
protected:
    LeftReleaseDuringARightPress()
        : ArrowDialog("move" + at(X, UPPER) + "release left\nmove" + at(X, UPPER) + "press right\n" +
                      "wait 20\nrelease left\nwait 200\nrelease right\nkey Escape\n") {}
};

TEST_F(LeftReleaseDuringARightPress, IsIgnoredAndTheRightReleaseEndsIt) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), "0:2 200:2 220:8");
    EXPECT_EQ(g_notes.back().value, 70);
    expect_idle();
}

// The dialog's controls exist before the dialog is shown, as in every
// dialog: the bordered one must show its border all the same, and keep it
// while a half is pressed.
class BorderedControl : public ArrowDialog {
protected:
    BorderedControl()
        : ArrowDialog("snapshot shown.png\nmove" + at(238, 144) + "press left\nsnapshot upper.png\nrelease left\n" +
                      "move" + at(238, 152) + "press left\nsnapshot lower.png\nrelease left\nkey Escape\n") {}

    // What a snapshot shows of the control's frame and halves: 'B' where all
    // its border is black, else '-'; then 'U' or 'L' for an inverted half.
    static std::string looks(const Shot& s) {
        if (s.rgb.empty()) return "no snapshot";
        bool border = true;
        for (int i = 0; i < 17; ++i)
            for (const COLORREF c : {s.at(230 + i, 140), s.at(230 + i, 156), s.at(230, 140 + i), s.at(246, 140 + i)})
                border = border && c == RGB(0, 0, 0);
        std::string out = border ? "B" : "-";
        if (s.at(232, 142) == FACE_INVERTED) out += "U";
        if (s.at(232, 154) == FACE_INVERTED) out += "L";
        return out;
    }
};

TEST_F(BorderedControl, ShowsItsBorderAndSendsAndInvertsEachHalfInsideIt) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(looks(shot("shown.png")), "B");
    EXPECT_EQ(shot("shown.png").at(232, 142), FACE) << "the face starts inside the border";
    EXPECT_EQ(looks(shot("upper.png")), "BU");
    EXPECT_EQ(looks(shot("lower.png")), "BL");
    EXPECT_EQ(rhythm(), "0:0 0:8 0:1 0:8");
    for (const Note& n : g_notes) EXPECT_EQ(n.id, ID_BORDERED);
    expect_idle();
}

struct JumpCase {
    const char* name;
    const char* button;
    int y;
    std::string rhythm;
    SHORT value;
};
void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.name;
}

class Jumps : public ArrowDialog, public ::testing::WithParamInterface<JumpCase> {
protected:
    // With Shift held: the press, a right press refused during it, the
    // release, then an ordinary press to show that the jump press ended.
    Jumps()
        : ArrowDialog("keydown Shift\nmove" + at(X, GetParam().y) + "press " + GetParam().button + "\n" +
                      "snapshot held.png\nwait 300\nmove" + at(X, LOWER) + "press right\n" +
                      "wait 10\nrelease right\n" + "release " + GetParam().button +
                      "\nsnapshot up.png\nkeyup Shift\nwait 100\n" + "move" + at(X, LOWER) + "press left\n" +
                      "release left\nkey Escape\n") {}
};

TEST_P(Jumps, SendTheJumpCodeAndTheEndAtOnceAndNothingOnRelease) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), GetParam().rhythm + " 410:1 410:8");
    ASSERT_GE(g_notes.size(), 3u);
    EXPECT_EQ(g_notes[g_notes.size() - 3].value, GetParam().value);
    const std::string held = GetParam().y == UPPER ? "upper" : GetParam().y == LOWER ? "lower" : "none";
    EXPECT_EQ(inverted(shot("held.png")), held) << "the press holds its inversion";
    EXPECT_EQ(inverted(shot("up.png")), "none");
    expect_idle();
}

INSTANTIATE_TEST_SUITE_P(Shift, Jumps,
                         ::testing::Values(JumpCase{"left_upper_top", "left", UPPER, "0:6 0:8", 100},
                                           JumpCase{"left_lower_bottom", "left", LOWER, "0:7 0:8", 0},
                                           JumpCase{"right_upper_thumbposition", "right", UPPER, "0:4 0:8", 50},
                                           JumpCase{"right_lower_thumbtrack", "right", LOWER, "0:5 0:8", 25},
                                           JumpCase{"middle_row_only_the_end", "left", MIDDLE, "0:8", 50}),
                         [](const auto& info) { return std::string(info.param.name); });

class DoubleClicks : public ArrowDialog {
protected:
    // On the control itself, then on one whose class takes double clicks.
    DoubleClicks()
        : ArrowDialog("dblclick left" + at(X, UPPER) + "wait 1000\ndblclick left" + at(297, UPPER) +
                      "wait 1000\ndblclick right" + at(297, LOWER) + "key Escape\n") {}
};

TEST_F(DoubleClicks, AreTwoPressesHereAndJumpsWhereTheClassTakesThem) {
    EXPECT_EQ(run(), IDCANCEL);
    // "cpArrow" does not ask for double clicks: two ordinary presses. In
    // the other class the second click is the jump of the half under the
    // pointer (offset 6 left, 4 right) and the end; its release sends nothing.
    EXPECT_EQ(rhythm(), "0:0 0:8 0:0 0:8 1000:0 1000:8 1000:6 1000:8 2000:3 2000:8 2000:5 2000:8");
    expect_idle();
}

class DialogClosedDuringAPress : public ArrowDialog {
protected:
    // Escape closes the dialog while the button is held on the control;
    // then a second dialog is run and pressed.
    DialogClosedDuringAPress()
        : ArrowDialog("move" + at(X, UPPER) + "press left\n" + "wait 220\nkey Escape\nrelease left\nmove" +
                      at(X, LOWER) + "press left\n" + "release left\nkey Escape\n") {}
};

TEST_F(DialogClosedDuringAPress, LeavesTheNextControlFreeToBePressed) {
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), "0:0 200:0");
    expect_idle();
    g_notes.clear();
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(rhythm(), "220:1 220:8");
    expect_idle();
}

// ---- The painting, ODDARROWWINDOW and the class, outside a dialog ----

class ArrowWindows : public RuntimeTest {
protected:
    ArrowWindows() {
        RegisterArrowClass(instance());
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = instance();
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "ArrowParent";
        RegisterClass(&wc);
        m_parent =
            CreateWindowEx(0, "ArrowParent", "", WS_POPUP | WS_VISIBLE, 20, 10, 300, 200, 0, 0, instance(), nullptr);
    }

    HWND arrow(int x, int y, int w, int h, WORD id) {
        return CreateWindow(ARROWCLASSNAME, "", WS_CHILD | WS_VISIBLE, x, y, w, h, m_parent, HMENU(id), instance(),
                            nullptr);
    }
    // A control's client pixels: '.' face, '#' text colour, '?' anything else.
    std::vector<std::string> picture(HWND hwnd) {
        runtime().user().flush();
        RECT r;
        GetWindowRect(hwnd, &r);
        std::vector<std::string> rows;
        for (int y = r.top; y < r.bottom; ++y) {
            std::string row;
            for (int x = r.left; x < r.right; ++x) {
                const rt::Pixel p = runtime().display().screen().at(x, y);
                row += p == rt::Gdi::to_pixel(FACE) ? '.' : p == 0 ? '#' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    HWND m_parent = 0;
};

TEST_F(ArrowWindows, PaintTwoTrianglesAndTheMiddleLineOnTheButtonFace) {
    HWND small = arrow(10, 10, 15, 15, 1);
    HWND tall = arrow(40, 10, 15, 31, 2);
    HWND wide = arrow(70, 10, 29, 29, 3);
    // With a border, as a dialog usually has it: the square covers the client area.
    HWND framed = CreateWindow(ARROWCLASSNAME, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 110, 10, 17, 17, m_parent,
                               HMENU(4), instance(), nullptr);
    pump();
    const std::vector<std::string> small_picture = picture(small);
    EXPECT_EQ(small_picture, (std::vector<std::string>{
                                 "...............",
                                 ".......#.......",
                                 "......###......",
                                 ".....#####.....",
                                 "....#######....",
                                 "...#########...",
                                 "...............",
                                 "###############",
                                 "...............",
                                 "...#########...",
                                 "....#######....",
                                 ".....#####.....",
                                 "......###......",
                                 ".......#.......",
                                 "...............",
                             }));
    const std::vector<std::string> framed_picture = picture(framed);
    EXPECT_EQ(framed_picture.front(), std::string(17, '#'));
    EXPECT_EQ(framed_picture.back(), std::string(17, '#'));
    for (size_t y = 0; y < 15; ++y) EXPECT_EQ(framed_picture[y + 1], "#" + small_picture[y] + "#");
    // Larger controls: the picture stretched, with the line still one
    // pixel high at logical row 7 and a triangle on either side of it.
    for (HWND h : {tall, wide}) {
        const std::vector<std::string> p = picture(h);
        const size_t line = (p.size() * 14 + 15) / 30;  // 7 * height / 15, rounded
        EXPECT_EQ(p[line], std::string(p[0].size(), '#'));
        EXPECT_EQ(p[line - 1].find('#'), std::string::npos);
        EXPECT_EQ(p[line + 1].find('#'), std::string::npos);
        EXPECT_EQ(p[0].find('#'), std::string::npos);
        EXPECT_EQ(p.back().find('#'), std::string::npos);
        EXPECT_NE(p[line / 2].find('#'), std::string::npos);
        EXPECT_NE(p[(line + p.size()) / 2].find('#'), std::string::npos);
        for (const std::string& row : p) EXPECT_EQ(row.find('?'), std::string::npos);
    }
    // Each paint makes its drawing objects and frees them.
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, 0u);
    EXPECT_EQ(runtime().user().live_counts().dcs, 0u);

    if (const char* dir = std::getenv("BRIVEL_SNAPSHOT_DIR")) {
        // The three controls, four times as large.
        runtime().user().flush();
        constexpr int ZOOM = 4;
        rt::Canvas panel(130 * ZOOM, 60 * ZOOM);
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x)
                panel.set(x, y, runtime().display().screen().at(20 + x / ZOOM, 10 + y / ZOOM));
        std::string why;
        EXPECT_TRUE(rt::write_png(panel, std::string(dir) + "/arrows.png", &why)) << why;
    }
}

TEST_F(ArrowWindows, OddArrowWindowWidensAnEvenControlByOnePixelInPlace) {
    HWND even = arrow(30, 20, 14, 15, 1);
    HWND odd = arrow(60, 20, 15, 15, 2);
    RECT before_even, before_odd, r;
    GetWindowRect(even, &before_even);
    GetWindowRect(odd, &before_odd);
    EXPECT_EQ(ODDARROWWINDOW(even), 0);
    GetWindowRect(even, &r);
    EXPECT_EQ(r, (RECT{before_even.left, before_even.top, int16_t(before_even.right + 1), before_even.bottom}));
    EXPECT_EQ(ODDARROWWINDOW(odd), 1);
    GetWindowRect(odd, &r);
    EXPECT_EQ(r, before_odd);
    // Once odd, it stays as it is.
    EXPECT_EQ(ODDARROWWINDOW(even), 1);
}

TEST_F(ArrowWindows, TheClassIsRegisteredOnceWithItsRecord) {
    const rt::WindowClass* cls = runtime().user().windows().find_class("cpArrow");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->style, UINT(CS_VREDRAW | CS_HREDRAW));
    EXPECT_EQ(cls->proc, ARROWCONTROLPROC);
    EXPECT_EQ(cls->instance, instance());
    EXPECT_EQ(cls->cursor, LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(cls->background, HBRUSH(COLOR_WINDOW + 1));
    EXPECT_FALSE(cls->icon);
    EXPECT_FALSE(RegisterArrowClass(instance())) << "the platform refuses a second registration";
}

class ArrowModule : public RuntimeTest {};

TEST_F(ArrowModule, ExportsTheControlsProceduresAndRegistersNoControlOfItsOwn) {
    EXPECT_EQ(GetProcAddress(instance(), MAKEINTRESOURCE(3)), (FARPROC)ARROWCONTROLPROC);
    EXPECT_EQ(GetProcAddress(instance(), "ARROWTIMERPROC"), (FARPROC)ARROWTIMERPROC);
    // The repeat timer's callback instance can be made because it is exported.
    FARPROC thunk = MakeProcInstance((FARPROC)ARROWTIMERPROC, instance());
    EXPECT_TRUE(thunk);
    FreeProcInstance(thunk);
    EXPECT_TRUE(RegisterDialogClasses(instance()));
    EXPECT_FALSE(runtime().user().windows().find_class(ARROWCLASSNAME));
}

// ---- ARROWVSCROLLPROC ----

struct ScrollCase {
    const char* name;
    WORD code;
    SHORT current;
    SHORT expected;
    BYTE status;
    ArrowScrollRecord record{1, -1, 10, -10, 100, 0, 50, 25, 0xEE};
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr ArrowScrollRecord WHOLE_RANGE{1, -1, 10, -10, 32767, -32768, 0, 0, 0xEE};
constexpr ArrowScrollRecord CROSSED{1, -1, 10, -10, 5, 10, 0, 0, 0xEE};
constexpr ArrowScrollRecord WILD_THUMBS{1, -1, 10, -10, 100, 0, 150, -20, 0xEE};

class ScrollCodes : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollCodes, GiveTheValueWithinTheLimitsAndSayHowItCameOut) {
    ScrollCase c = GetParam();
    ArrowScrollRecord r = c.record;
    EXPECT_EQ(ARROWVSCROLLPROC(c.code, c.current, &r), c.expected);
    EXPECT_EQ(r.bLimitStatus, c.status);
    // Only the status byte is written.
    r.bLimitStatus = c.record.bLimitStatus;
    EXPECT_EQ(std::memcmp(&r, &c.record, sizeof r), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollCodes,
    ::testing::Values(ScrollCase{"page_up_cut_back_to_the_upper_limit", SB_PAGEUP, 95, 100, 2},
                      ScrollCase{"page_down_raised_to_the_lower_limit", SB_PAGEDOWN, 5, 0, 4},
                      ScrollCase{"line_up", SB_LINEUP, 50, 51, 0}, ScrollCase{"line_down", SB_LINEDOWN, 50, 49, 0},
                      ScrollCase{"line_up_onto_the_limit", SB_LINEUP, 99, 100, 0},
                      ScrollCase{"top_is_the_upper_limit", SB_TOP, 7, 100, 0},
                      ScrollCase{"bottom_is_the_lower_limit", SB_BOTTOM, 7, 0, 0},
                      ScrollCase{"thumb_position", SB_THUMBPOSITION, 7, 50, 0},
                      ScrollCase{"thumb_track", SB_THUMBTRACK, 7, 25, 0},
                      ScrollCase{"end_scroll_keeps_a_value_within", SB_ENDSCROLL, 42, 42, 0},
                      ScrollCase{"end_scroll_cuts_back_a_value_above", SB_ENDSCROLL, 120, 100, 2},
                      ScrollCase{"end_scroll_raises_a_value_below", SB_ENDSCROLL, -5, 0, 4},
                      ScrollCase{"no_scroll_code_keeps_the_value", 9, 42, 42, 0},
                      ScrollCase{"no_scroll_code_still_keeps_the_limits", 0xFFFF, 120, 100, 2},
                      ScrollCase{"thumb_above_the_limits", SB_THUMBPOSITION, 7, 100, 2, WILD_THUMBS},
                      ScrollCase{"thumb_below_the_limits", SB_THUMBTRACK, 7, 0, 4, WILD_THUMBS},
                      // A lower limit above the upper one: the upper limit is tested first.
                      ScrollCase{"crossed_limits_above_the_upper", SB_ENDSCROLL, 7, 5, 2, CROSSED},
                      ScrollCase{"crossed_limits_below_the_upper", SB_ENDSCROLL, 3, 10, 4, CROSSED},
                      // Sums beyond 16 bits are cut back like any other, never wrapped round.
                      ScrollCase{"line_up_past_32767", SB_LINEUP, 32767, 32767, 2, WHOLE_RANGE},
                      ScrollCase{"page_up_past_32767", SB_PAGEUP, 32760, 32767, 2, WHOLE_RANGE},
                      ScrollCase{"line_down_past_minus_32768", SB_LINEDOWN, -32768, -32768, 4, WHOLE_RANGE},
                      ScrollCase{"page_down_past_minus_32768", SB_PAGEDOWN, -32765, -32768, 4, WHOLE_RANGE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollCodesWithoutARecord, LeaveTheValueAsItIs) {
    EXPECT_EQ(ARROWVSCROLLPROC(SB_LINEUP, 42, nullptr), 42);
}

}  // namespace
