// The configure dialog on a real X display. Outside the saver, each dialog
// of the program is a window of its own on the user's desktop: exactly
// where the runtime put it and showing exactly what the runtime drew (the
// same command run headless, at the same screen size, says where and
// what), with the desktop left alone around it. A user protects the saver
// and sets its password there with the mouse and the keyboard, moves a
// dialog by its caption, switches to another program and back, and uses
// the desktop's close button; then the saver asks for that password.
#include "e2e/dialog_layout.h"
#include "e2e/saver_fixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <thread>

namespace e2e {
namespace {

using nlohmann::json;

// The desktop's background here: a colour the program never draws.
constexpr Rgb DESKTOP = rgb(90, 60, 140);
constexpr Rgb FACE = rgb(192, 192, 192);
constexpr Rgb ACTIVE_CAPTION = rgb(0, 0, 128);
constexpr int CAPTION_ROWS = 18;  // below the frame's top edge
// The change-password dialog's caret blinks on its own clock.
constexpr size_t CARET_PIXELS = 40;

constexpr int ID_OK = 1;
constexpr int ID_PROTECTED = 108;
constexpr int ID_SET_PASSWORD = 109;

// Pixels of `shot` in `area` that differ from `expected` at `expected_area`
// (of the same size).
size_t differing(const Image& shot, const Box& area, const Image& expected, const Box& expected_area) {
    size_t n = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (shot.at(area.left + x, area.top + y) != expected.at(expected_area.left + x, expected_area.top + y)) ++n;
    return n;
}

// Pixels outside all the `windows` that are not the desktop's.
size_t not_desktop_outside(const Image& shot, const std::vector<Box>& windows) {
    size_t n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            bool inside = false;
            for (const Box& w : windows) inside = inside || w.contains(x, y);
            if (!inside && shot.at(x, y) != DESKTOP) ++n;
        }
    return n;
}

size_t count_in(const Image& shot, const Box& area, Rgb colour) {
    size_t n = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, shot.height); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, shot.width); ++x) n += shot.at(x, y) == colour;
    return n;
}

// The active caption's blue in the caption bar of a dialog at `dialog`.
size_t caption_blue(const Image& shot, const Box& dialog) {
    return count_in(shot, {dialog.left, dialog.top, dialog.right, dialog.top + CAPTION_ROWS + 4}, ACTIVE_CAPTION);
}

class ConfigureOnXvfb : public SaverOnXvfb {
protected:
    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
        ASSERT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
        ASSERT_TRUE(headless_layout());
    }

    bool headless_layout() {
        std::optional<Layout> layout = headless_configure_layout(SCREEN_WIDTH, SCREEN_HEIGHT);
        if (!layout) return false;
        m_layout = std::move(*layout);
        m_configure = window_box(m_layout.configure, "Brivel Saver");
        m_change = window_box(m_layout.change, "Change Password");
        return !HasFailure();
    }

    // The windows shown on the desktop, bottom to top, once there are `n`
    // of them (or the last count seen, after `limit`).
    std::vector<XWindowInfo> wait_for_windows(size_t n, std::chrono::milliseconds limit = 8s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
        while (shown.size() != n && std::chrono::steady_clock::now() < until) {
            if (m_saver->wait_exit(0ms)) break;
            std::this_thread::sleep_for(50ms);
            shown = m_screen->connection().shown_windows();
        }
        return shown;
    }

    // A screenshot once `ready` holds for it, or the last one after `limit`.
    template <class Ready>
    std::optional<Image> wait_for_screen(Ready ready, std::chrono::milliseconds limit = 5s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::optional<Image> shot = screenshot();
        while (shot && !ready(*shot) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            shot = screenshot();
        }
        return shot;
    }

    void click(int x, int y) { xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

    // Opens the change-password dialog as a user does: the check box, then
    // Set Password.
    void open_change_password() {
        const Box protect = control_box(m_layout.configure, "Brivel Saver", ID_PROTECTED);
        const Box set = control_box(m_layout.configure, "Brivel Saver", ID_SET_PASSWORD);
        click(protect.cx(), protect.cy());
        click(set.cx(), set.cy());
    }
    // Starts the program with both dialogs up; their windows, the
    // configure dialog's first. Empty (after a failure) when they did not
    // both come up.
    std::optional<std::pair<unsigned long, unsigned long>> both_dialogs() {
        start_program("/c");
        EXPECT_EQ(wait_for_windows(1).size(), 1u) << saver_errors();
        open_change_password();
        const std::vector<XWindowInfo> shown = wait_for_windows(2);
        EXPECT_EQ(shown.size(), 2u) << saver_errors();
        if (shown.size() != 2) return std::nullopt;
        return std::pair{shown[0].id, shown[1].id};
    }

    Layout m_layout;
    Box m_configure;  // where the runtime puts the dialogs
    Box m_change;
};

TEST_F(ConfigureOnXvfb, AUserProtectsTheSaverAndUnlocksItWithThePasswordSet) {
    start_program("/c");
    std::vector<XWindowInfo> shown = wait_for_windows(1);
    ASSERT_EQ(shown.size(), 1u) << "the configure dialog is not one window of its own; the program said: "
                                << saver_errors();
    EXPECT_EQ(box_of(shown[0]), m_configure) << "the configure dialog's window is not where the runtime put it";
    EXPECT_LT(shown[0].width, SCREEN_WIDTH / 2);
    std::optional<Image> shot = wait_for_screen(
        [&](const Image& s) { return differing(s, m_configure, m_layout.configure_screen, m_configure) == 0; });
    ASSERT_TRUE(shot);
    std::string kept = keep_screenshot(*shot, "configure-dialog");
    EXPECT_EQ(differing(*shot, m_configure, m_layout.configure_screen, m_configure), 0u)
        << "the window does not show what the runtime drew; " << kept;
    EXPECT_EQ(not_desktop_outside(*shot, {m_configure}), 0u) << "the desktop around the dialog changed; " << kept;
    EXPECT_GT(caption_blue(*shot, m_configure), size_t(m_configure.width() * 10)) << "no active caption; " << kept;
    EXPECT_GT(count_in(*shot, m_configure, FACE), size_t(m_configure.width() * m_configure.height() / 2))
        << "no grey face; " << kept;

    open_change_password();
    shown = wait_for_windows(2);
    ASSERT_EQ(shown.size(), 2u) << "the change-password dialog is not a second window of its own";
    EXPECT_EQ(box_of(shown[0]), m_configure);
    EXPECT_EQ(box_of(shown[1]), m_change) << "the change-password dialog is not above the configure dialog, where "
                                             "the runtime put it";
    shot = wait_for_screen(
        [&](const Image& s) { return differing(s, m_change, m_layout.change_screen, m_change) <= CARET_PIXELS; });
    ASSERT_TRUE(shot);
    kept = keep_screenshot(*shot, "change-password-dialog");
    EXPECT_LE(differing(*shot, m_change, m_layout.change_screen, m_change), CARET_PIXELS)
        << "the change-password dialog does not show what the runtime drew; " << kept;
    EXPECT_EQ(not_desktop_outside(*shot, {m_configure, m_change}), 0u) << kept;
    EXPECT_GT(caption_blue(*shot, m_change), size_t(m_change.width() * 10)) << kept;

    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Return"});
    shown = wait_for_windows(1);
    ASSERT_EQ(shown.size(), 1u) << "the change-password dialog did not close";
    // The focus went back to the configure dialog without the program
    // taking it for a switch to another program: its caption is active.
    shot = wait_for_screen([&](const Image& s) { return caption_blue(s, m_configure) > 0; });
    ASSERT_TRUE(shot);
    EXPECT_GT(caption_blue(*shot, m_configure), size_t(m_configure.width() * 10))
        << keep_screenshot(*shot, "configure-dialog-after-change");

    const Box ok = control_box(m_layout.configure, "Brivel Saver", ID_OK);
    click(ok.cx(), ok.cy());
    std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "OK did not end the configure dialog";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; the program said: " << saver_errors();
    const std::string ini = file_text(m_dir.path() / "windows" / "control.ini");
    EXPECT_NE(ini.find("PWProtected=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Password=" + converted_password("secret") + "\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("secret"), std::string::npos) << "the password is stored as typed";

    // The saver covers the screen (its window over a black backdrop of its
    // own), and asks for that password.
    start_saver();
    ASSERT_TRUE(wait_for_title());
    shown = m_screen->connection().shown_windows();
    ASSERT_FALSE(shown.empty());
    for (const XWindowInfo& w : shown) EXPECT_EQ(box_of(w), (Box{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}));
    xdotool({"key", "space"});
    const Box centre{SCREEN_WIDTH / 2 - 60, SCREEN_HEIGHT / 2 - 20, SCREEN_WIDTH / 2 + 60, SCREEN_HEIGHT / 2 + 20};
    shot = wait_for_screen([&](const Image& s) { return count_in(s, centre, FACE) > 500; });
    ASSERT_TRUE(shot);
    EXPECT_GT(count_in(*shot, centre, FACE), 500u) << "no prompt; " << keep_screenshot(*shot, "prompt-after-configure");
    EXPECT_FALSE(m_saver->wait_exit(300ms)) << "the protected saver ended without the password";
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Return"});
    end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "the password set in the configure dialog did not end the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; the program said: " << saver_errors();
}

// The configure dialog's edit controls take the user's Compose table: a
// dead key and a letter type one accented letter (code page 1252's).
TEST_F(ConfigureOnXvfb, ADeadKeyComposesInThePasswordItsEditControlsTake) {
    ASSERT_TRUE(both_dialogs());
    for (int field = 0; field < 2; ++field) {
        xdotool({"type", "--delay", "20", "s"});
        xdotool({"key", "dead_acute"});
        xdotool({"type", "--delay", "20", "e"});
        xdotool({"key", field == 0 ? "Tab" : "Return"});
    }
    ASSERT_EQ(wait_for_windows(1).size(), 1u) << "the change-password dialog did not close; " << saver_errors();
    const Box ok = control_box(m_layout.configure, "Brivel Saver", ID_OK);
    click(ok.cx(), ok.cy());
    const std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "OK did not end the configure dialog";
    const std::string ini = file_text(m_dir.path() / "windows" / "control.ini");
    EXPECT_NE(ini.find("Password=" + converted_password("s\xe9") + "\n"), std::string::npos)
        << "the dead key did not compose: " << ini;
}

TEST_F(ConfigureOnXvfb, ADialogMovesByItsCaptionAndFollowsTheFocusOfTheDesktop) {
    start_program("/c");
    std::vector<XWindowInfo> shown = wait_for_windows(1);
    ASSERT_EQ(shown.size(), 1u) << saver_errors();
    const unsigned long window = shown[0].id;

    // A drag on the caption moves the window on the desktop, pixels and all.
    const int x = m_configure.cx(), y = m_configure.top + CAPTION_ROWS / 2 + 3;
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    xdotool({"mousemove", std::to_string(x + 40), std::to_string(y + 25)});
    xdotool({"mousemove", std::to_string(x + 90), std::to_string(y + 140)});
    xdotool({"mouseup", "1"});
    const Box moved = m_configure.moved(90, 140);
    std::optional<Image> shot = wait_for_screen(
        [&](const Image& s) { return differing(s, moved, m_layout.configure_screen, m_configure) == 0; });
    ASSERT_TRUE(shot);
    std::string kept = keep_screenshot(*shot, "configure-dialog-moved");
    shown = m_screen->connection().shown_windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(box_of(shown[0]), moved) << "the window did not follow the drag";
    EXPECT_EQ(differing(*shot, moved, m_layout.configure_screen, m_configure), 0u) << kept;
    EXPECT_EQ(not_desktop_outside(*shot, {moved}), 0u) << "the old place was not given back to the desktop; " << kept;

    // Another program takes the focus: the dialog looks inactive; it comes
    // back when the focus does.
    ASSERT_TRUE(m_screen->connection().focus_elsewhere());
    shot = wait_for_screen([&](const Image& s) { return caption_blue(s, moved) == 0; });
    ASSERT_TRUE(shot);
    EXPECT_EQ(caption_blue(*shot, moved), 0u)
        << "the dialog still looks active; " << keep_screenshot(*shot, "configure-dialog-inactive");
    ASSERT_TRUE(m_screen->connection().focus(window));
    shot = wait_for_screen([&](const Image& s) { return caption_blue(s, moved) > 0; });
    ASSERT_TRUE(shot);
    EXPECT_GT(caption_blue(*shot, moved), size_t(moved.width() * 10)) << "the dialog did not become active again";
    EXPECT_TRUE(m_saver->running());
}

TEST_F(ConfigureOnXvfb, TheDialogStaysAboveItsOwnerWhenTheDesktopBringsTheOwnerForward) {
    const auto dialogs = both_dialogs();
    ASSERT_TRUE(dialogs);
    const unsigned long configure = dialogs->first, change = dialogs->second;
    std::vector<XWindowInfo> shown;
    EXPECT_EQ(m_screen->connection().focused(), change) << "the new dialog does not have the keyboard";

    // The user picks the configure dialog, which is disabled while the
    // change-password dialog is up: that dialog comes back in front, with
    // the keyboard, as the program's stacking has it.
    ASSERT_TRUE(m_screen->connection().raise_and_focus(configure));
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        shown = m_screen->connection().shown_windows();
        if (shown.size() == 2 && shown[1].id == change && m_screen->connection().focused() == change) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].id, change) << "the change-password dialog stayed under its owner";
    EXPECT_EQ(m_screen->connection().focused(), change);
    const std::optional<Image> shot = screenshot();
    ASSERT_TRUE(shot);
    EXPECT_LE(differing(*shot, m_change, m_layout.change_screen, m_change), CARET_PIXELS)
        << keep_screenshot(*shot, "change-password-dialog-kept-in-front");
    // And it still takes the keys: Escape cancels it.
    xdotool({"key", "Escape"});
    EXPECT_EQ(wait_for_windows(1).size(), 1u) << "the keys did not reach the change-password dialog";
}

TEST_F(ConfigureOnXvfb, TheSystemMenuIsAPopupOfItsOwnThatTheKeyboardWorks) {
    start_program("/c");
    ASSERT_EQ(wait_for_windows(1).size(), 1u) << saver_errors();
    // Alt is still held when the menu comes up and takes the focus: the
    // menu must not take that for a fresh press of Alt, which closes it.
    xdotool({"key", "alt+space"});
    std::vector<XWindowInfo> shown = wait_for_windows(2);
    ASSERT_EQ(shown.size(), 2u) << "no menu came up";
    const Box menu = box_of(shown[1]);
    EXPECT_TRUE(shown[1].override_redirect) << "the menu is left to a window manager";
    EXPECT_TRUE(m_configure.contains(menu.left, menu.top) && menu.top > m_configure.top + CAPTION_ROWS / 2)
        << "the menu " << menu << " is not under the system-menu box of " << m_configure;
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(m_screen->connection().shown_windows().size(), 2u) << "the menu closed by itself";
    // Down to Close, Enter: the dialog closes as cancelled.
    xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    const std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "Close from the system menu did not end the program";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; the program said: " << saver_errors();
}

TEST_F(ConfigureOnXvfb, IdlesWithoutSpinning) {
    start_program("/c");
    ASSERT_EQ(wait_for_windows(1).size(), 1u) << saver_errors();
    open_change_password();
    ASSERT_EQ(wait_for_windows(2).size(), 2u);
    const auto from = std::chrono::steady_clock::now();
    const auto cpu_from = m_saver->cpu_time();
    std::this_thread::sleep_for(2s);
    const double used = (m_saver->cpu_time() - cpu_from).count();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    // A busy loop burns the whole wall time; a program waiting for input
    // uses next to nothing.
    EXPECT_LT(used, 0.10 * wall) << "the program used " << used << " s of processor time in " << wall
                                 << " s with its dialogs up";
    EXPECT_TRUE(m_saver->running());
}

TEST_F(ConfigureOnXvfb, TheDesktopsCloseButtonClosesTheWindowItBelongsTo) {
    const auto dialogs = both_dialogs();
    ASSERT_TRUE(dialogs);
    const unsigned long configure = dialogs->first, change = dialogs->second;
    std::vector<XWindowInfo> shown;

    // The configure dialog is disabled while the change-password dialog is
    // up: it takes no command.
    ASSERT_TRUE(m_screen->connection().ask_to_close(configure));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(m_screen->connection().shown_windows().size(), 2u) << "a disabled dialog closed";
    ASSERT_TRUE(m_saver->running());

    // Closing the change-password dialog cancels it; closing the configure
    // dialog then cancels that one: exit code 1, nothing written.
    ASSERT_TRUE(m_screen->connection().ask_to_close(change));
    shown = wait_for_windows(1);
    ASSERT_EQ(shown.size(), 1u) << "the change-password dialog did not close";
    EXPECT_EQ(shown[0].id, configure);
    ASSERT_TRUE(m_screen->connection().ask_to_close(configure));
    const std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "closing the configure dialog did not end the program";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; the program said: " << saver_errors();
    EXPECT_EQ(file_text(m_dir.path() / "windows" / "control.ini").find("PWProtected"), std::string::npos);
}

// The same on a desktop with a window manager, which places, stacks and
// focuses the windows itself (and first maps a full-screen window where an
// ordinary one would go).
class UnderAWindowManager : public ConfigureOnXvfb {
protected:
    void SetUp() override {
        ConfigureOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        start_window_manager();
    }

    // The program's windows as the window manager frames them: its own
    // windows (a 1x1 one off the screen) left out.
    std::vector<Box> framed(size_t n) {
        const auto until = std::chrono::steady_clock::now() + 8s;
        std::vector<Box> boxes;
        do {
            boxes.clear();
            for (const XWindowInfo& w : m_screen->connection().shown_windows())
                if (w.width > 1 && w.height > 1) boxes.push_back(box_of(w));
            if (boxes.size() == n) break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        return boxes;
    }
};

TEST_F(UnderAWindowManager, TheDialogsStandWhereTheRuntimePutThemAndTheSaverWaitsForTheUser) {
    start_program("/c");
    std::vector<Box> boxes = framed(1);
    ASSERT_EQ(boxes.size(), 1u) << saver_errors();
    EXPECT_EQ(boxes[0], m_configure) << "the window manager framed or moved the borderless dialog";
    std::optional<Image> shot = wait_for_screen(
        [&](const Image& s) { return differing(s, m_configure, m_layout.configure_screen, m_configure) == 0; });
    ASSERT_TRUE(shot);
    const std::string kept = keep_screenshot(*shot, "configure-dialog-window-manager");
    EXPECT_EQ(differing(*shot, m_configure, m_layout.configure_screen, m_configure), 0u) << kept;
    open_change_password();
    boxes = framed(2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], m_change) << "the change-password dialog is not above its owner";
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Tab"});
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Return"});
    ASSERT_EQ(framed(1).size(), 1u) << "the change-password dialog did not close";
    xdotool({"key", "Return"});  // OK has the focus again
    std::optional<Exit> end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "Enter did not reach OK of the configure dialog";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe();

    // Nothing but the user's own input brings up the prompt.
    start_saver();
    ASSERT_TRUE(wait_for_title()) << "the saver did not show its title undisturbed";
    const Box centre{SCREEN_WIDTH / 2 - 60, SCREEN_HEIGHT / 2 - 20, SCREEN_WIDTH / 2 + 60, SCREEN_HEIGHT / 2 + 20};
    std::this_thread::sleep_for(500ms);
    shot = screenshot();
    ASSERT_TRUE(shot);
    // The title stays for its first seconds: nothing covers it.
    EXPECT_EQ(picture_mismatches(*shot, title_picture(), TITLE_X, TITLE_Y, false), 0u)
        << "the prompt came up without any input; " << keep_screenshot(*shot, "saver-window-manager");
    xdotool({"key", "space"});
    shot = wait_for_screen([&](const Image& s) { return count_in(s, centre, FACE) > 500; });
    ASSERT_TRUE(shot);
    EXPECT_GT(count_in(*shot, centre, FACE), 500u) << "no prompt; " << keep_screenshot(*shot, "prompt-window-manager");
    xdotool({"type", "--delay", "20", "secret"});
    xdotool({"key", "Return"});
    end = m_saver->wait_exit(8s);
    ASSERT_TRUE(end) << "the password did not end the saver; "
                     << (screenshot() ? keep_screenshot(*screenshot(), "prompt-window-manager-after") : "");
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; the program said: " << saver_errors();
}

}  // namespace
}  // namespace e2e
