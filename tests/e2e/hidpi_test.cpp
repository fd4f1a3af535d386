// The interface's scale on a real X display: on a dense screen each window
// of a program outside saver mode is twice its size at twice its place,
// every pixel the runtime drew a 2x2 block (the same command run headless
// on a screen of half the size says where and what), and a click at a
// doubled place lands on the control the runtime has there. Whether the
// screen is dense comes from BRIVEL_SCALE, from the X server's size in
// millimetres (Xvfb's -dpi) or from the desktop's Xft.dpi resource. The
// saver itself covers the screen at its own pixels.
#include "e2e/dialog_layout.h"
#include "e2e/preview_probe.h"
#include "e2e/saver_fixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

namespace e2e {
namespace {

using nlohmann::json;

// The X screen, and the runtime's screen on it at a scale of 2.
constexpr int WIDTH = 1600, HEIGHT = 1200;
constexpr int SCALE = 2;
constexpr Rgb DESKTOP = rgb(90, 60, 140);
constexpr Rgb ACTIVE_CAPTION = rgb(0, 0, 128);

constexpr int ID_OK = 1;
constexpr int ID_PROTECTED = 108;
constexpr int ID_SET_PASSWORD = 109;

// Pixels of `shot` in `area` (the runtime's `expected_area` at n times its
// size) that are not their runtime pixel's colour.
size_t not_in_blocks(const Image& shot, const Box& expected_area, const Image& expected, int n) {
    size_t wrong = 0;
    for (int y = expected_area.top * n; y < expected_area.bottom * n; ++y)
        for (int x = expected_area.left * n; x < expected_area.right * n; ++x)
            if (x >= shot.width || y >= shot.height || shot.at(x, y) != expected.at(x / n, y / n)) ++wrong;
    return wrong;
}

// How the screen comes to be dense.
struct Density {
    const char* name;
    std::vector<std::string> server;  // added to Xvfb's command line
    Environment env;                  // added to the program's environment
    const char* resources;            // merged into the server's resources with xrdb, when not null
};

void PrintTo(const Density& d, std::ostream* out) {
    *out << d.name;
}

class HiDpiOnXvfb : public SaverOnXvfb, public ::testing::WithParamInterface<Density> {
protected:
    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
        m_screen.reset();
        m_screen.emplace(WIDTH, HEIGHT, m_dir.path() / "xvfb.log", "", std::vector<std::string>{}, GetParam().server);
        ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
        ASSERT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
        if (const char* resources = GetParam().resources) {
            if (find_program("xrdb").empty()) GTEST_SKIP() << "xrdb is not installed (the setup script installs it)";
            const std::filesystem::path file = m_dir.path() / "Xresources";
            std::ofstream(file) << resources;
            Environment env = current_environment();
            env["DISPLAY"] = m_screen->name();
            const std::optional<Exit> merged = run_tool({find_program("xrdb"), "-merge", file.string()}, env);
            ASSERT_TRUE(merged && merged->exited && merged->code == 0) << "xrdb did not merge the resources";
        }
        for (const auto& [name, value] : GetParam().env) m_extra_env[name] = value;
        ASSERT_TRUE(headless_layout());
    }

    // The configure dialog run headless on the runtime's screen.
    bool headless_layout() {
        std::optional<Layout> layout = headless_configure_layout(WIDTH / SCALE, HEIGHT / SCALE);
        if (!layout) return false;
        m_layout = std::move(*layout);
        return true;
    }

    std::vector<XWindowInfo> wait_for_windows(size_t n, std::chrono::milliseconds limit = 8s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
        while (shown.size() != n && std::chrono::steady_clock::now() < until) {
            if (m_saver && m_saver->wait_exit(0ms)) break;
            std::this_thread::sleep_for(50ms);
            shown = m_screen->connection().shown_windows();
        }
        return shown;
    }

    // A click at a runtime position, on the desktop's pixels.
    void click_scaled(int x, int y) {
        xdotool({"mousemove", std::to_string(x * SCALE), std::to_string(y * SCALE), "click", "1"});
    }

    Layout m_layout;
};

TEST_P(HiDpiOnXvfb, TheConfigureDialogIsShownInBlocksAndTakesClicksAtDoubledPlaces) {
    const Box configure = window_box(m_layout.configure, "Brivel Saver");
    const Box change = window_box(m_layout.change, "Change Password");
    start_program("/c");
    std::vector<XWindowInfo> shown = wait_for_windows(1);
    ASSERT_EQ(shown.size(), 1u) << saver_errors();
    EXPECT_EQ(box_of(shown[0]), configure.times(SCALE))
        << "the dialog's window is not twice the runtime's, at twice its place";

    // Every pixel the runtime drew is a 2x2 block of its colour.
    size_t wrong = 0;
    std::optional<Image> shot;
    for (const auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        shot = screenshot();
        ASSERT_TRUE(shot);
        wrong = not_in_blocks(*shot, configure, m_layout.configure_screen, SCALE);
        if (wrong == 0) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(wrong, 0u) << "the dialog is not the runtime's picture doubled; "
                         << keep_screenshot(*shot, "hidpi-" + std::string(GetParam().name));
    EXPECT_EQ(shot->at(0, 0), DESKTOP);

    // The check box and Set Password at doubled places open the
    // change-password dialog, itself doubled.
    const Box protect = control_box(m_layout.configure, "Brivel Saver", ID_PROTECTED);
    const Box set = control_box(m_layout.configure, "Brivel Saver", ID_SET_PASSWORD);
    click_scaled(protect.cx(), protect.cy());
    click_scaled(set.cx(), set.cy());
    shown = wait_for_windows(2);
    ASSERT_EQ(shown.size(), 2u) << "Set Password was not hit; the program said: " << saver_errors();
    EXPECT_EQ(box_of(shown[1]), change.times(SCALE));
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Return"});
    ASSERT_EQ(wait_for_windows(1).size(), 1u) << "the change-password dialog did not close";
    // The configure dialog is active again (its caption's blue) before
    // the click.
    const Box caption = Box{configure.left, configure.top, configure.right, configure.top + 20}.times(SCALE);
    bool active = false;
    for (const auto until = std::chrono::steady_clock::now() + 5s;
         !active && std::chrono::steady_clock::now() < until;) {
        shot = screenshot();
        ASSERT_TRUE(shot);
        size_t blue = 0;
        for (int y = caption.top; y < caption.bottom; ++y)
            for (int x = caption.left; x < caption.right; ++x) blue += shot->at(x, y) == ACTIVE_CAPTION;
        active = blue > size_t(caption.right - caption.left) * 10;
        if (!active) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(active) << "the configure dialog did not become active again";

    // OK at its doubled place stores the check box and ends the dialog.
    const Box ok = control_box(m_layout.configure, "Brivel Saver", ID_OK);
    click_scaled(ok.cx(), ok.cy());
    const std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "OK was not hit";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; the program said: " << saver_errors();
    const std::string ini = file_text(m_dir.path() / "windows" / "control.ini");
    EXPECT_NE(ini.find("PWProtected=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Password=" + converted_password("secret") + "\n"), std::string::npos) << ini;
}

TEST_P(HiDpiOnXvfb, TheSaverCoversTheScreenAtItsOwnPixels) {
    start_saver();
    const Image& title = title_picture();
    const int x = WIDTH / 2 - 185, y = HEIGHT / 2 - 180;
    size_t wrong = SIZE_MAX;
    std::optional<Image> shot;
    for (const auto until = std::chrono::steady_clock::now() + 8s; std::chrono::steady_clock::now() < until;) {
        shot = screenshot();
        ASSERT_TRUE(shot);
        wrong = picture_mismatches(*shot, title, x, y, false);
        if (wrong == 0) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(wrong, 0u) << "the title is not at the middle of the screen at its own size; "
                         << keep_screenshot(*shot, "hidpi-saver-" + std::string(GetParam().name))
                         << "; the program said: " << saver_errors();
    EXPECT_EQ(non_black_outside(*shot, x, y, title.width, title.height), 0u);
    for (const XWindowInfo& w : m_screen->connection().shown_windows())
        EXPECT_EQ(box_of(w), (Box{0, 0, WIDTH, HEIGHT}));
}

// The settings dialog at the scale, and the configure dialog that its
// Setup starts (another program, which finds the same scale) placed in its
// client area as at 1x, at twice the distance from its corner.
TEST_P(HiDpiOnXvfb, TheSettingsDialogAndItsSetupAreDoubledTogether) {
    XConnection& x = m_screen->connection();
    const auto open_settings = [&](const std::string& scale) -> std::optional<XWindowInfo> {
        Environment env = saver_environment(m_dir, m_screen->name());
        for (const auto& [name, value] : m_extra_env) env[name] = value;
        if (!scale.empty()) env["BRIVEL_SCALE"] = scale;
        choose_the_saver(env["BRIVEL_WINDIR"]);
        m_saver.emplace(std::vector<std::string>{BRIVEL_DESKTOP, "settings"}, env, "",
                        (m_dir.path() / "stderr").string());
        for (const auto until = std::chrono::steady_clock::now() + 8s; std::chrono::steady_clock::now() < until;) {
            for (const XWindowInfo& w : x.shown_windows())
                if (!x.windows_named("Screen Saver Settings").empty() &&
                    w.id == x.windows_named("Screen Saver Settings").front())
                    return w;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the settings dialog did not show; it said: " << saver_errors();
        return std::nullopt;
    };
    const std::optional<XWindowInfo> plain = open_settings("1");
    ASSERT_TRUE(plain);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(m_saver->wait_exit(5s)) << "the settings did not close";

    const std::optional<XWindowInfo> dense = open_settings("");
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->width, plain->width * SCALE);
    EXPECT_EQ(dense->height, plain->height * SCALE);
    // The monitor's preview runs the saver on a screen of the X screen's
    // own pixels, not on the dialog's screen of half their size.
    std::optional<rt::preview::Frame> frame;
    for (const auto until = std::chrono::steady_clock::now() + 8s;
         !frame && std::chrono::steady_clock::now() < until;) {
        frame = preview_frame((m_dir.path() / "windows").string());
        if (!frame) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(frame) << "no preview runs; the settings said: " << saver_errors();
    EXPECT_EQ(frame->screen_width(), WIDTH);
    EXPECT_EQ(frame->screen_height(), HEIGHT);

    xdotool({"key", "alt+u"});
    std::optional<XWindowInfo> setup;
    for (const auto until = std::chrono::steady_clock::now() + 8s;
         !setup && std::chrono::steady_clock::now() < until;) {
        const std::vector<unsigned long> found = x.windows_named("Brivel Saver");
        for (const XWindowInfo& w : x.shown_windows())
            if (!found.empty() && w.id == found.front()) setup = w;
        if (!setup) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(setup) << "Setup's dialog did not show; the settings said: " << saver_errors();
    EXPECT_EQ(x.transient_for(setup->id), dense->id);
    const Box configure = window_box(m_layout.configure, "Brivel Saver");
    EXPECT_EQ(setup->width, configure.width() * SCALE);
    EXPECT_EQ(setup->height, configure.height() * SCALE);
    // The configure dialog's client area lies 51 x 52 pixels from its
    // owner's corner, its frame and caption 4 and 22 around it.
    EXPECT_EQ(setup->x - dense->x, (51 - 4) * SCALE) << "Setup's dialog is not placed in the settings window";
    EXPECT_EQ(setup->y - dense->y, (52 - 22) * SCALE) << "Setup's dialog is not placed in the settings window";
    xdotool({"key", "Escape"});
    for (const auto until = std::chrono::steady_clock::now() + 5s;
         !x.windows_named("Brivel Saver").empty() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(x.windows_named("Brivel Saver").empty()) << "Setup's dialog did not close";
    // No window manager hands the focus back: the desktop's close button,
    // which the settings window takes once it is enabled again (when it
    // has seen Setup end).
    std::optional<Exit> end;
    for (const auto until = std::chrono::steady_clock::now() + 5s; !end && std::chrono::steady_clock::now() < until;) {
        ASSERT_TRUE(x.ask_to_close(dense->id));
        end = m_saver->wait_exit(200ms);
    }
    EXPECT_TRUE(end) << "the settings did not close; they said: " << saver_errors();
}

INSTANTIATE_TEST_SUITE_P(Dense, HiDpiOnXvfb,
                         ::testing::Values(Density{"scale_setting", {}, {{"BRIVEL_SCALE", "2"}}, nullptr},
                                           Density{"server_dpi", {"-dpi", "192"}, {}, nullptr},
                                           Density{"xft_dpi", {}, {}, "Xft.dpi: 192\n"}),
                         [](const ::testing::TestParamInfo<Density>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
