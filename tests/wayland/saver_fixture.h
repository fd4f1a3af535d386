// What the Wayland tests of the saver share: a private headless sway
// (HEADLESS-1, 1024x768, over a desktop in one colour), the tests' virtual
// keyboard and pointer on it, the program started as its client with a
// Windows directory and the compositor's runtime directory, and looks at
// the outputs: whether any of the desktop shows, and whether the title
// shows exactly as the headless display draws it.
//
// Every test skips, in one line, when there is no sway that offers
// ext-session-lock-v1, no grim or no swaybg; the rest of the suite runs on.
#pragma once

#include "e2e/image.h"
#include "e2e/processes.h"
#include "wayland/sway.h"
#include "wayland/virtual_input.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef BRIVEL_PROGRAM
#error "BRIVEL_PROGRAM must name the program under test"
#endif

namespace wayland {

// What the headless display shows and dumps when the saver has run a
// script on a screen of HEADLESS-1's size.
struct HeadlessScreen {
    Image screen;
    nlohmann::json dump;
};

// The headless display's screen and dump after `script` (the saver,
// password protected when `protect`, run with `mode`: "/s" or "/c").
HeadlessScreen headless_screen(const std::string& script, bool protect, const std::string& mode = "/s");

// The share of the pixels of the frontmost dialog of `headless` that
// `shot` shows alike (0 when it has no dialog).
double dialog_likeness(const Image& shot, const HeadlessScreen& headless);

// Writes control.ini into the Windows directory `windows` so that the
// saver is password protected, with the password "brivel".
void write_protection(const std::filesystem::path& windows);

// The unlock prompt, and the notice of a wrong password over it, as the
// headless display draws them. A dialog counts as shown on HEADLESS-1 when
// nearly all its pixels are alike there (its caret may blink otherwise),
// and as gone when few are.
const HeadlessScreen& prompt_screen();
const HeadlessScreen& notice_screen();
inline bool shows(const Image& shot, const HeadlessScreen& dialog) { return dialog_likeness(shot, dialog) > 0.95; }
inline bool lacks(const Image& shot, const HeadlessScreen& dialog) { return dialog_likeness(shot, dialog) < 0.5; }

class SaverOnSway : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lines added to the compositor's config.
    virtual std::vector<std::string> extra_config() const { return {}; }

    // Writes a control.ini that turns protection on, with the password
    // "brivel".
    void protect();
    // Starts the program with this command line as a client of the
    // compositor (`env` added to its environment); `wayland` false leaves
    // WAYLAND_DISPLAY out. `program` is the saver unless given (the
    // desktop's for its settings dialog).
    void start_program(const std::vector<std::string>& args, const Environment& env = {}, bool wayland = true,
                       const std::string& program = BRIVEL_PROGRAM);
    void start_saver() { start_program({"/s"}); }
    // Adds a second output, 800x600, right of the first; its name.
    std::string add_second_output() { return m_sway->add_output(800, 600, FIRST_WIDTH, 0); }
    // Starts `brivel-desktop watch` on the Windows directory with the
    // saver `saver` set to start after `timeout_seconds` of no input, on no
    // session bus unless `env` names one (DBUS_SESSION_BUS_ADDRESS); `env`
    // is added to its environment, and so to its saver's.
    void start_watcher(int timeout_seconds, bool active = true, const Environment& env = {},
                       const std::string& saver = BRIVEL_PROGRAM);
    // The saver the watcher runs now: its pid, or 0.
    pid_t watched_saver();
    // Waits at most `limit` for the watcher to run a saver other than
    // `not_this`; its pid, or 0.
    pid_t wait_for_watched_saver(std::chrono::milliseconds limit, pid_t not_this = 0);
    // Waits at most `limit` until the watcher runs no saver.
    bool wait_no_watched_saver(std::chrono::milliseconds limit);

    // A screenshot of one output once the cursor is hidden; fails the test
    // (and is empty) when none can be taken.
    std::optional<Image> screenshot(const std::string& output = "HEADLESS-1");
    // The pixels of the desktop's colour in one output's screenshot (-1
    // when none can be taken).
    long desktop_pixels(const std::string& output);
    // Waits, at most `limit`, until no output of `outputs` shows any of the
    // desktop; false (saying what the last screenshots showed) when one did.
    bool wait_covered(const std::vector<std::string>& outputs, std::chrono::milliseconds limit = 5s);
    // Waits, at most `limit`, until HEADLESS-1 shows the desktop whole.
    bool wait_desktop(std::chrono::milliseconds limit = 5s);
    // Waits, at most `limit`, until HEADLESS-1 shows exactly what the
    // headless display shows when the saver starts on a screen of the
    // same size (the title); false after a failure saying how it differs.
    // The title stands for three seconds once shown, so a slow start is
    // still seen.
    bool wait_for_title(std::chrono::milliseconds limit = 6s);
    // Waits, at most `limit`, until a screenshot of HEADLESS-1 passes `test`.
    template <class Test>
    bool wait_for_screen(Test test, std::chrono::milliseconds limit = 3s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            const std::optional<Image> shot = screenshot();
            if (!shot) return false;
            if (test(*shot)) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // Presses a key and waits for the unlock prompt; false after a failure
    // saying what showed.
    bool open_prompt();
    // Types the password "brivel" into a prompt it opens, and Return.
    void unlock();
    // The headless display's snapshot of the saver's first frame at
    // 1024x768.
    static const Image& headless_title();
    // Waits, at most `limit`, for the program to end; fails the test when
    // it does not.
    std::optional<e2e::Exit> wait_saver_exit(std::chrono::milliseconds limit = 5s);
    // What the program said on its standard error so far (the saver
    // started by the watcher shares the watcher's).
    std::string saver_errors() const;
    std::string watcher_errors() const;

    e2e::TempDir m_dir;
    std::optional<SwayProgram> m_program;
    std::optional<Sway> m_sway;
    std::optional<VirtualInput> m_input;
    std::optional<e2e::Child> m_saver;
    std::optional<e2e::Child> m_watcher;
    int m_runs = 0;
};

}  // namespace wayland
