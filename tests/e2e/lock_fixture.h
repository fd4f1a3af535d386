// What the attacks on the lock share: `brivel-desktop watch` with a
// password-protected saver on a private X server that any local program
// may connect to (-ac, so that a program of another user can try too),
// under a window manager, over a desk of its own colour with a terminal
// on it that holds the focus; a camera that counts every picture of the
// screen showing any of the desk, from the lock to the typed password;
// and the lock's windows as the watcher names them.
#pragma once

#include "e2e/desk.h"
#include "e2e/watch_fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const char* COVER_NAME = "brivel-desktop cover";
inline constexpr const char* SAVER_NAME = "brivel-desktop saver";

class LockOnXvfb : public WatchOnXvfb {
protected:
    void SetUp() override;
    void TearDown() override;

    // The watcher's covers that are shown, bottom to top.
    std::vector<unsigned long> covers();
    // The window the saver draws in; where none has the watcher's name,
    // the topmost shown window that no window manager handles and that is
    // no cover (a saver that made its own), or 0.
    unsigned long saver_window();
    // Starts the watcher, locks with `xset s activate` and waits until the
    // saver shows its title over a screen without the desk; the camera
    // counts from then.
    void lock();
    // What the saver shows when wait_for_lock() is content: anything (a
    // prompt may cover its picture), its picture anywhere (the title, or
    // the picture drifting after it), or its title, as a saver shows at its
    // start.
    enum class Shows { anything, picture, title };
    // Waits, at most `limit`, until a saver runs, with `covers` covers
    // shown and none of the desk, and the saver showing what `shows` says.
    bool wait_for_lock(std::chrono::milliseconds limit, size_t covers = 1, Shows shows = Shows::title);
    // Kills the saver with SIGKILL and waits until another shows its
    // title; false (after a failure) when none does.
    bool kill_saver_and_wait();
    // Opens the prompt with a key (again every 2 s until it shows, as a
    // new saver may be starting), types `password` and stops the camera,
    // then Enter. Whether the prompt showed. A wrong password, typed with
    // `keep_counting`, leaves the camera counting.
    bool type_password(const std::string& password, bool keep_counting = false);
    // The right password then opens the desk: checked with the camera's
    // count up to the typed password (no picture of the desk), the keys
    // the terminal received (none), the desk shown whole, the watcher
    // still running, and the terminal receiving a key again afterwards
    // (which proves it would have counted one).
    void expect_held_then_unlocked(const std::string& what);
    // Runs a tool on the private display as the user nobody (65534);
    // skips the test when this one cannot change its user.
    void run_as_nobody(const std::vector<std::string>& argv);
    // Whether the screen shows the prompt or the notice (a dialog's grey
    // face in its middle).
    bool prompt_shown();
    // What the screen holds, for a failure's message: the saver's pid, the
    // covers, the saver's window, a screenshot kept as `name` and the
    // window tree (xwininfo), kept beside it.
    std::string lock_state(const std::string& name);

    // The X server's command line beyond the fixture's own, set before
    // SetUp.
    std::vector<std::string> m_server_args{"-ac"};
    std::optional<Terminal> m_terminal;
    std::optional<DeskCamera> m_camera;
};

// How often `part` occurs in `text`, case-insensitively.
int count_insensitive(const std::string& text, const std::string& part);

}  // namespace e2e
