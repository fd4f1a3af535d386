// The desktop's settings dialog on a real X display, under a window
// manager: the chosen saver runs in the monitor picture, in a window of the
// display's own over it, and stops with the dialog; Setup's dialog is owned
// by the settings window.
#include "e2e/saver_fixture.h"
#include "e2e/x11_screenshot.h"

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {
namespace {

// How many pixels of the rectangle are not black.
size_t lit_pixels(const Image& shot, const XWindowInfo& r) {
    size_t n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, shot.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, shot.width); ++x)
            if (!(shot.at(x, y) == BLACK)) ++n;
    return n;
}

size_t changed_pixels(const Image& a, const Image& b, const XWindowInfo& r) {
    size_t n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, a.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, a.width); ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++n;
    return n;
}

// Whether a process whose environment names this window for a saver runs.
bool saver_in_window_runs(unsigned long window) {
    char wanted[40];
    std::snprintf(wanted, sizeof wanted, "XSCREENSAVER_WINDOW=0x%lx", window);
    return !processes_with_environment(wanted).empty();
}

class SettingsOnXvfb : public SaverOnXvfb {
protected:
    void start_settings() {
        // The environment's Windows directory, which it makes, holds the
        // choice of the bouncing saver.
        Environment env = saver_environment(m_dir, m_screen->name());
        const std::filesystem::path windows = env["BRIVEL_WINDIR"];
        std::ofstream(windows / "win.ini") << "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=120\n";
        std::ofstream(windows / "system.ini") << "[boot]\nSCRNSAVE.EXE=" << BRIVEL_PROGRAM << "\n";
        m_settings.emplace(std::vector<std::string>{BRIVEL_DESKTOP, "settings"}, env,
                           (m_dir.path() / "settings.out").string(), (m_dir.path() / "settings.err").string());
        ASSERT_TRUE(m_settings->started());
    }
    // Waits until `find` gives something, at most `limit`.
    template <class F>
    auto wait_for(F find, std::chrono::milliseconds limit = 8s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto found = find();
            if (found || std::chrono::steady_clock::now() >= until) return found;
            std::this_thread::sleep_for(50ms);
        }
    }

    std::optional<Child> m_settings;
};

TEST_F(SettingsOnXvfb, TheChosenSaverRunsInTheMonitorAndSetupsDialogIsOwnedByTheSettings) {
    start_window_manager();
    XConnection x(m_screen->name());
    ASSERT_TRUE(x.ok());
    start_settings();

    const std::optional<unsigned long> dialog = wait_for([&]() -> std::optional<unsigned long> {
        const std::vector<unsigned long> found = x.windows_named("Screen Saver Settings");
        if (found.empty()) return std::nullopt;
        return found.front();
    });
    ASSERT_TRUE(dialog) << "the settings dialog did not show";

    // The monitor's screen: a window of the display over the dialog, in
    // which the bouncing saver draws and moves.
    const std::optional<XWindowInfo> screen = wait_for([&]() -> std::optional<XWindowInfo> {
        const std::vector<XWindowInfo> children = x.shown_children(*dialog);
        if (children.size() != 1) return std::nullopt;
        return children.front();
    });
    ASSERT_TRUE(screen) << "no window stands over the monitor's screen";
    EXPECT_TRUE(screen->width > 40 && screen->width < 400 && screen->height > 30 && screen->height < 300)
        << screen->width << "x" << screen->height;
    const std::optional<Image> first = wait_for([&]() -> std::optional<Image> {
        std::optional<Image> shot = screenshot();
        if (!shot || lit_pixels(*shot, *screen) == 0) return std::nullopt;
        return shot;
    });
    ASSERT_TRUE(first) << "the saver never drew in the monitor";
    const std::optional<Image> later = wait_for([&]() -> std::optional<Image> {
        std::optional<Image> shot = screenshot();
        if (!shot || changed_pixels(*first, *shot, *screen) == 0) return std::nullopt;
        return shot;
    });
    EXPECT_TRUE(later) << "the picture in the monitor does not move";
    if (later) keep_screenshot(*later, "settings-dialog");
    EXPECT_TRUE(saver_in_window_runs(screen->id));

    // Setup: the saver's configure dialog, owned by the settings window.
    xdotool({"key", "alt+u"});
    const std::optional<unsigned long> setup = wait_for([&]() -> std::optional<unsigned long> {
        const std::vector<unsigned long> found = x.windows_named("Brivel Saver");
        if (found.empty()) return std::nullopt;
        return found.front();
    });
    ASSERT_TRUE(setup) << "Setup's dialog did not show; settings said: " << file_text(m_dir.path() / "settings.err");
    EXPECT_EQ(x.transient_for(*setup), *dialog) << "Setup's dialog is not owned by the settings window";
    EXPECT_FALSE(saver_in_window_runs(screen->id)) << "the preview runs on while Setup's dialog is open";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_for([&] { return x.windows_named("Brivel Saver").empty(); }))
        << "Setup's dialog did not close";

    // Closing the settings ends the preview.
    const std::optional<XWindowInfo> again = wait_for([&]() -> std::optional<XWindowInfo> {
        const std::vector<XWindowInfo> children = x.shown_children(*dialog);
        if (children.size() != 1 || !saver_in_window_runs(children.front().id)) return std::nullopt;
        return children.front();
    });
    ASSERT_TRUE(again) << "the preview did not start again after Setup";
    xdotool({"key", "Escape"});
    const std::optional<Exit> end = m_settings->wait_exit(5s);
    ASSERT_TRUE(end) << "the settings did not close";
    EXPECT_TRUE(end->exited && end->code == 1) << "Escape is Cancel, which stores nothing and ends with 1";
    EXPECT_TRUE(wait_for([&] { return !saver_in_window_runs(again->id); }, 3s))
        << "the preview's saver outlived the dialog";
}

}  // namespace
}  // namespace e2e
