// The SDL display in this process, on a private X server, showing windows
// of the desktop's own: where the pointer lies on the screen over them, also
// for the movements that were on their way while a window moved, which the
// window system reports from where the window was.
#include "display/sdl/sdl_display.h"
#include "e2e/saver_fixture.h"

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
    rt::TopWindow window;
    window.id = 5;
    window.rect = {100, 80, 300, 180};
    window.pixels = &pixels;
    window.title = "Window";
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

}  // namespace
}  // namespace e2e
