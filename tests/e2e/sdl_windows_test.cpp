// The SDL display in this process, on a private X server, showing windows
// of the desktop's own: where the pointer lies on the screen over them, also
// for the movements that were on their way while a window moved, which the
// window system reports from where the window was.
#include "display/sdl/sdl_display.h"
#include "e2e/saver_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <thread>

namespace rt {
// For the messages of failed checks.
inline void PrintTo(const Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
}  // namespace rt

namespace e2e {
namespace {

class RecordingHost final : public rt::DisplayHost {
public:
    void deliver(const rt::InputEvent& event) override { events.push_back(event); }
    std::string dump_state() override { return "{}"; }
    void invalidate_screen() override {}
    bool write_profile(const std::string&, const std::string&, const std::string&) override { return false; }

    // The pointer's last position delivered, if any was.
    std::optional<rt::Point> last_pointer() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == rt::InputEvent::Kind::mouse_move) return rt::Point{it->x, it->y};
        return std::nullopt;
    }

    std::vector<rt::InputEvent> events;
};

// A grey window of 200x100 at (100, 80), showing `pixels`.
rt::TopWindow grey_window(const rt::Canvas& pixels) {
    rt::TopWindow window;
    window.id = 5;
    window.rect = {100, 80, 300, 180};
    window.pixels = &pixels;
    window.title = "Window";
    return window;
}

class SdlDisplayOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (find_program("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed (the setup script installs it)";
        if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
        ASSERT_FALSE(m_dir.path().empty());
        m_screen.emplace(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "xvfb.log");
        ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
        for (const char* name : {"BRIVEL_SCREEN", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}) unsetenv(name);
        setenv("DISPLAY", m_screen->name().c_str(), 1);
        m_display = rt::open_sdl_display();
        ASSERT_TRUE(m_display) << "the SDL display did not open on " << m_screen->name();
    }
    void TearDown() override {
        m_display.reset();
        m_screen.reset();
        unsetenv("DISPLAY");
    }

    void xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{find_program("xdotool")};
        argv.insert(argv.end(), args.begin(), args.end());
        Environment env = current_environment();
        env["DISPLAY"] = m_screen->name();
        const std::optional<Exit> end = run_tool(argv, env);
        ASSERT_TRUE(end && end->exited && end->code == 0) << "xdotool " << args.front() << " failed";
    }

    // Takes the events in for a while.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            m_display->poll(m_host);
            std::this_thread::sleep_for(20ms);
        }
    }

    TempDir m_dir;
    std::optional<VirtualScreen> m_screen;
    std::unique_ptr<rt::Display> m_display;
    RecordingHost m_host;
};

TEST_F(SdlDisplayOnXvfb, ThePointerIsOnTheScreenWhereverTheWindowUnderItWas) {
    rt::Canvas pixels(200, 100, rt::rgb_pixel(192, 192, 192));
    rt::TopWindow window = grey_window(pixels);
    ASSERT_EQ(m_display->arrange({&window, 1}, window.id, false), rt::Presentation::windows);
    settle();
    std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].x == 100 && shown[0].y == 80 && shown[0].width == 200 && shown[0].height == 100);

    xdotool({"mousemove", "130", "95"});
    settle();
    ASSERT_TRUE(m_host.last_pointer());
    EXPECT_EQ(*m_host.last_pointer(), (rt::Point{130, 95}));

    // The pointer moves, and the window moves before the display has
    // looked at its input: that movement still counts from the old place.
    xdotool({"mousemove", "140", "100"});
    window.rect = {150, 120, 350, 220};
    ASSERT_EQ(m_display->arrange({&window, 1}, window.id, false), rt::Presentation::windows);
    settle();
    EXPECT_EQ(*m_host.last_pointer(), (rt::Point{140, 100})) << "a movement on its way was taken for the new place";
    shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].x == 150 && shown[0].y == 120);

    // Later ones count from the new place.
    xdotool({"mousemove", "200", "150"});
    settle();
    EXPECT_EQ(*m_host.last_pointer(), (rt::Point{200, 150}));
}

TEST_F(SdlDisplayOnXvfb, AWindowCoveringTheScreenTurnsTheDesktopIntoOneComposedWindowAndBack) {
    rt::Canvas dialog_pixels(200, 100, rt::rgb_pixel(192, 192, 192));
    rt::Canvas saver_pixels(SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    rt::TopWindow dialog;
    dialog.id = 5;
    dialog.rect = {100, 80, 300, 180};
    dialog.pixels = &dialog_pixels;
    rt::TopWindow saver;
    saver.id = 6;
    saver.rect = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    saver.pixels = &saver_pixels;
    saver.topmost = true;
    ASSERT_EQ(m_display->arrange({&dialog, 1}, dialog.id, false), rt::Presentation::windows);
    settle();
    ASSERT_EQ(m_screen->connection().shown_windows().size(), 1u);

    const std::vector<rt::TopWindow> both{saver, dialog};
    ASSERT_EQ(m_display->arrange(both, saver.id, true), rt::Presentation::composed);
    const rt::Rect all{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    m_display->screen().fill(all, rt::rgb_pixel(0, 0, 255), all);
    m_display->present({&all, 1});
    settle();
    std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 1u) << "the desktop's windows stayed beside the full-screen one";
    EXPECT_TRUE(shown[0].x == 0 && shown[0].y == 0 && shown[0].width == SCREEN_WIDTH &&
                shown[0].height == SCREEN_HEIGHT);
    std::string error;
    std::optional<Image> shot = m_screen->connection().screenshot(error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(count_colour(*shot, rgb(0, 0, 255)), size_t(SCREEN_WIDTH * SCREEN_HEIGHT)) << "the screen is not shown";

    ASSERT_EQ(m_display->arrange({&dialog, 1}, dialog.id, false), rt::Presentation::windows);
    settle();
    shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].x == 100 && shown[0].y == 80 && shown[0].width == 200 && shown[0].height == 100)
        << "the dialog did not come back as a window of its own";
    shot = m_screen->connection().screenshot(error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(count_colour(*shot, rgb(192, 192, 192)), size_t(200 * 100));
}

// What the window system says of an X window: where it is, within which
// parent, whether it is mapped, and the window it is transient for.
struct XFacts {
    bool exists = false;
    ::Window parent = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    ::Window transient_for = 0;
};

XFacts x_facts(::Display* d, unsigned long id) {
    XFacts f;
    XSync(d, False);
    static bool failed;
    failed = false;
    XErrorHandler before = XSetErrorHandler([](::Display*, XErrorEvent*) -> int {
        failed = true;
        return 0;
    });
    XWindowAttributes a;
    if (XGetWindowAttributes(d, ::Window(id), &a) && !failed) {
        f.exists = true;
        f.x = a.x, f.y = a.y, f.width = a.width, f.height = a.height;
        f.viewable = a.map_state == IsViewable;
        ::Window root = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, ::Window(id), &root, &f.parent, &children, &count) && children) XFree(children);
        XGetTransientForHint(d, ::Window(id), &f.transient_for);
    }
    XSync(d, False);
    XSetErrorHandler(before);
    return f;
}

TEST_F(SdlDisplayOnXvfb, ItsWindowsAreHandedToOtherProgramsAndAnotherProgramsWindowOwnsItsDialogs) {
    ::Display* x = XOpenDisplay(m_screen->name().c_str());
    ASSERT_TRUE(x);
    // Another program's window, which owns the windows this program shows
    // without an owner of their own.
    const ::Window foreign = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(x, foreign);
    XSync(x, False);
    char owner[24];
    std::snprintf(owner, sizeof owner, "0x%lx", foreign);
    setenv("BRIVEL_OWNER_WINDOW", owner, 1);

    rt::Canvas pixels(200, 100, rt::rgb_pixel(192, 192, 192));
    rt::TopWindow window = grey_window(pixels);
    ASSERT_EQ(m_display->arrange({&window, 1}, window.id, false), rt::Presentation::windows);
    settle();
    unsetenv("BRIVEL_OWNER_WINDOW");

    EXPECT_FALSE(m_display->native_window(6)) << "a window the display does not show has no window of it";
    const std::optional<std::string> own = m_display->native_window(window.id);
    ASSERT_TRUE(own);
    const unsigned long own_id = std::stoul(*own, nullptr, 16);
    const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].id, own_id) << "the id is not the window that shows it";
    EXPECT_EQ(x_facts(x, own_id).transient_for, foreign) << "the dialog is not owned by the other program's window";

    // A window over part of it, for another program to draw in.
    const std::optional<std::string> hosted = m_display->host_window(window.id, 7, {20, 30, 120, 80});
    ASSERT_TRUE(hosted);
    const unsigned long hosted_id = std::stoul(*hosted, nullptr, 16);
    XFacts f = x_facts(x, hosted_id);
    ASSERT_TRUE(f.exists);
    EXPECT_EQ(f.parent, own_id);
    EXPECT_TRUE(f.x == 20 && f.y == 30 && f.width == 100 && f.height == 50 && f.viewable)
        << f.x << "," << f.y << " " << f.width << "x" << f.height;
    // Another program draws in it: what it draws stays when the window's
    // own pixels are shown again around it.
    GC gc = XCreateGC(x, hosted_id, 0, nullptr);
    XSetForeground(x, gc, 0x00FF00);
    XFillRectangle(x, hosted_id, gc, 0, 0, 100, 50);
    XFreeGC(x, gc);
    XSync(x, False);
    const rt::Rect all{0, 0, 200, 100};
    m_display->present_window(window, {&all, 1});
    settle();
    std::string error;
    std::optional<Image> shot = m_screen->connection().screenshot(error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(count_colour(*shot, rgb(0, 255, 0)), size_t(100 * 50));
    EXPECT_EQ(count_colour(*shot, rgb(192, 192, 192)), size_t(200 * 100 - 100 * 50));

    m_display->end_host_window(7);
    EXPECT_FALSE(x_facts(x, hosted_id).exists) << "the window stayed after its end";
    m_display->end_host_window(7);  // once more: nothing

    // One that goes with the window it stands over.
    const std::optional<std::string> second = m_display->host_window(window.id, 8, {0, 0, 10, 10});
    ASSERT_TRUE(second);
    ASSERT_EQ(m_display->arrange({}, 0, false), rt::Presentation::windows);
    settle();
    EXPECT_FALSE(x_facts(x, std::stoul(*second, nullptr, 16)).exists);
    m_display->end_host_window(8);  // the display no longer has it: nothing happens
    XCloseDisplay(x);
}

}  // namespace
}  // namespace e2e
