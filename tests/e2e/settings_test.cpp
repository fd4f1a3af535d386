// The desktop's settings dialog on a real X display, under a window
// manager: the monitor picture shows the chosen saver's whole screen
// reduced (the preview's frame, which the test reads too), and the preview
// stops with the dialog; Setup's dialog is owned by the settings window.
#include "e2e/preview_probe.h"
#include "e2e/saver_fixture.h"
#include "e2e/x11_screenshot.h"
#include "support/miniature.h"

#include "display/miniature/preview_frame.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {
namespace {

size_t changed_pixels(const Image& a, const Image& b, const XWindowInfo& r) {
    size_t n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, a.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, a.width); ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++n;
    return n;
}

// Where `part` lies in `shot` within `area`, pixel for pixel.
std::optional<std::pair<int, int>> find_part(const Image& shot, const Image& part, const XWindowInfo& area) {
    for (int y = std::max(area.y, 0); y + part.height <= std::min(area.y + area.height, shot.height); ++y)
        for (int x = std::max(area.x, 0); x + part.width <= std::min(area.x + area.width, shot.width); ++x) {
            bool same = true;
            for (int py = 0; same && py < part.height; ++py)
                for (int px = 0; same && px < part.width; ++px) same = shot.at(x + px, y + py) == part.at(px, py);
            if (same) return std::pair{x, y};
        }
    return std::nullopt;
}

class SettingsOnXvfb : public SaverOnXvfb {
protected:
    void start_settings() {
        // The environment's Windows directory, which it makes, holds the
        // choice of the bouncing saver.
        Environment env = saver_environment(m_dir, m_screen->name());
        const std::filesystem::path windows = env["BRIVEL_WINDIR"];
        choose_the_saver(windows);
        m_windir = windows.string();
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

    std::vector<std::pair<pid_t, std::string>> previews() const { return e2e::previews(m_windir); }
    std::optional<rt::preview::Frame> preview_frame() const { return e2e::preview_frame(m_windir); }

    std::optional<Child> m_settings;
    std::string m_windir;
};

TEST_F(SettingsOnXvfb, TheMonitorShowsTheChosenSaverReducedAndSetupsDialogIsOwnedByTheSettings) {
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

    // The preview: the saver on a screen of the display's size in memory,
    // whose frame holds it reduced. For its first three seconds the bouncer
    // shows its title in the middle of that screen: the frame is that
    // screen through the same filter, the whole title, not a slice of it.
    const std::optional<Image> screen_shot = screenshot();
    ASSERT_TRUE(screen_shot);
    std::optional<rt::preview::Frame> frame = wait_for([&] { return preview_frame(); });
    ASSERT_TRUE(frame) << "no preview runs; settings said: " << file_text(m_dir.path() / "settings.err");
    EXPECT_EQ(frame->screen_width(), screen_shot->width);
    EXPECT_EQ(frame->screen_height(), screen_shot->height);
    EXPECT_TRUE(frame->width() > 40 && frame->width() < 400 && frame->height() > 30 && frame->height() < 300)
        << frame->width() << "x" << frame->height();
    Image screen{screen_shot->width, screen_shot->height, std::vector<Rgb>(screen_shot->pixels.size(), BLACK)};
    const Image& title = title_picture();
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x)
            screen.pixels[size_t(screen.height / 2 - 180 + y) * size_t(screen.width) + size_t(screen.width / 2 - 185 + x)] =
                title.at(x, y);
    const Image expected = scenario::reduced(screen, frame->width(), frame->height());
    rt::Canvas copy;
    const bool framed = bool(wait_for(
        [&] { return frame->read(copy) && std::equal(expected.pixels.begin(), expected.pixels.end(),
                                                     copy.row(0), copy.row(0) + copy.width() * copy.height()); },
        3s));
    EXPECT_TRUE(framed) << "the frame never held the title reduced";

    // The dialog's monitor shows the frame.
    const std::optional<std::pair<int, int>> at = wait_for([&]() -> std::optional<std::pair<int, int>> {
        std::optional<Image> shot = screenshot();
        if (!shot) return std::nullopt;
        return find_part(*shot, expected, XWindowInfo{0, 0, 0, shot->width, shot->height});
    }, 3s);
    ASSERT_TRUE(at) << "the monitor does not show the title reduced";
    const XWindowInfo monitor{0, at->first, at->second, expected.width, expected.height};
    const std::optional<Image> first = screenshot();
    ASSERT_TRUE(first);
    const std::optional<Image> later = wait_for([&]() -> std::optional<Image> {
        std::optional<Image> shot = screenshot();
        if (!shot || changed_pixels(*first, *shot, monitor) == 0) return std::nullopt;
        return shot;
    });
    EXPECT_TRUE(later) << "the picture in the monitor does not move";
    if (later) keep_screenshot(*later, "settings-dialog");
    frame.reset();

    // Setup: the saver's configure dialog, owned by the settings window, and
    // placed in it as a dialog in its owner's client area. The settings
    // window is moved first, so that the screen's corner and the owner's
    // are told apart.
    ASSERT_TRUE(x.move(*dialog, 300, 200));
    const auto moved = wait_for([&]() -> std::optional<std::pair<int, int>> {
        const auto at = x.position(*dialog);
        return at && at->first >= 250 ? at : std::nullopt;
    }, 3s);
    ASSERT_TRUE(moved) << "the settings window did not move";
    xdotool({"key", "alt+u"});
    const std::optional<unsigned long> setup = wait_for([&]() -> std::optional<unsigned long> {
        const std::vector<unsigned long> found = x.windows_named("Brivel Saver");
        if (found.empty()) return std::nullopt;
        return found.front();
    });
    ASSERT_TRUE(setup) << "Setup's dialog did not show; settings said: " << file_text(m_dir.path() / "settings.err");
    EXPECT_EQ(x.transient_for(*setup), *dialog) << "Setup's dialog is not owned by the settings window";
    // The configure dialog's template puts its client area 34 x 32 dialog
    // units (51 x 52 pixels in its font) from its owner's corner; its frame
    // and caption lie around that, 4 and 22 pixels.
    const auto placed = x.position(*setup);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->first - moved->first, 51 - 4) << "Setup's dialog is not placed in the settings window";
    EXPECT_EQ(placed->second - moved->second, 52 - 22) << "Setup's dialog is not placed in the settings window";
    EXPECT_TRUE(wait_for([&] { return previews().empty(); }, 3s)) << "the preview runs on while Setup's dialog is open";
    // The desktop gives the focus to the settings window, disabled while
    // Setup runs, as a click on it does: it hands the focus on to Setup's
    // dialog, so that the keyboard never goes dead.
    ASSERT_TRUE(wait_for([&] { return x.focused() == *setup; }, 3s)) << "Setup's dialog did not take the focus";
    ASSERT_TRUE(x.raise_and_focus(*dialog));
    EXPECT_TRUE(wait_for([&] { return x.focused() == *setup; }, 3s))
        << "the disabled settings window kept the focus (" << x.focused() << ")";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(wait_for([&] { return x.windows_named("Brivel Saver").empty(); }))
        << "Setup's dialog did not close";

    // Closing the settings ends the preview.
    ASSERT_TRUE(wait_for([&] { return previews().size() == 1; })) << "the preview did not start again after Setup";
    xdotool({"key", "Escape"});
    const std::optional<Exit> end = m_settings->wait_exit(5s);
    ASSERT_TRUE(end) << "the settings did not close";
    EXPECT_TRUE(end->exited && end->code == 1) << "Escape is Cancel, which stores nothing and ends with 1";
    EXPECT_TRUE(wait_for([&] { return previews().empty(); }, 3s)) << "the preview's saver outlived the dialog";
}

}  // namespace
}  // namespace e2e
