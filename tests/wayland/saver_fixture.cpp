// The shared part of the saver's Wayland tests.
#include "wayland/saver_fixture.h"

#include "e2e/saver_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace wayland {
namespace {

// A last resort against a wait without a limit of its own: the test binary
// ends, and its children with it.
constexpr unsigned WATCHDOG_SECONDS = 120;

// Writes `text` aside and renames it over `path`, as the settings dialog
// does, so that a reader never sees half a file.
void replace_file(const std::filesystem::path& path, const std::string& text) {
    // The aside file is in the same directory as its target, win.ini.new beside win.ini, because a
    // rename is a single step only within one file system.
    const std::filesystem::path aside = path.string() + ".new";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // text is written out before the rename below.
    std::ofstream(aside) << text;
    std::filesystem::rename(aside, path);
}

}  // namespace

// Each skip or failed assertion here returns from SetUp, and the test body then does not run;
// TearDown still does. The input comes after sway because it needs the client environment that
// sway provides.
void SaverOnSway::SetUp() {
    std::string why;
    m_program = find_sway(why);
    if (!m_program) GTEST_SKIP() << why;
    if (e2e::find_program("grim").empty()) GTEST_SKIP() << "grim is not installed (the setup script installs it)";
    // Without it the desktop is sway's own dark grey, which the saver's
    // dialogs draw too.
    if (e2e::find_program("swaybg").empty())
        GTEST_SKIP() << "swaybg is not installed: no green desktop to look for (the setup script installs it)";
    ::alarm(WATCHDOG_SECONDS);
    ASSERT_FALSE(m_dir.path().empty()) << "cannot make a temporary directory";
    // The program's runtime directory (its one-instance lock) is the
    // compositor's: its clients find the socket there.
    m_sway.emplace(*m_program, m_dir.path() / "runtime", m_dir.path() / "sway.log", extra_config());
    ASSERT_TRUE(m_sway->error().empty()) << m_sway->error();
    if (!m_sway->offers("ext_session_lock_manager_v1"))
        GTEST_SKIP() << m_program->sway.string() << " offers no ext-session-lock-v1: run ../shared/tools/test-compositor.sh";
    m_input.emplace(m_sway->client_environment(e2e::current_environment()), m_dir.path() / "input.out");
    ASSERT_TRUE(m_input->error().empty()) << m_input->error();
    // The desktop before any client: green over the whole output, once
    // swaybg has painted it.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Later checks take green pixels to mean an uncovered output. If a test began before the green
    // was painted, wait_covered() would find none and pass with no saver on the screen. So every
    // pixel has to be green before SetUp returns.
    for (;;) {
        const std::optional<Image> desktop = screenshot();
        ASSERT_TRUE(desktop);
        if (e2e::count_colour(*desktop, GREEN) == desktop->pixels.size()) break;
        ASSERT_LT(std::chrono::steady_clock::now(), until)
            << "the desktop is not green: " << e2e::keep_screenshot(*desktop, "wayland-desktop");
        std::this_thread::sleep_for(20ms);
    }
}

// This also runs after SetUp has skipped or failed, when some of these members may still be empty;
// resetting an empty optional does nothing. The watched saver is found as the watcher's child, so
// it has to be looked up and killed before the watcher is reset.
void SaverOnSway::TearDown() {
    // The clients go before their compositor. The watcher's saver runs in
    // a process group of its own, so it goes by itself.
    if (const pid_t saver = m_watcher ? watched_saver() : 0) ::kill(saver, SIGKILL);
    m_saver.reset();
    m_watcher.reset();
    m_input.reset();
    m_sway.reset();
    ::alarm(0);
}

// Replaces the whole of control.ini with two sections: the protection flag under the saver's own
// name and the converted password under [ScreenSaver]. The password is the word that
// SaverOnSway::unlock() types, so the two have to change together.
void write_protection(const std::filesystem::path& windows) {
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "control.ini") << "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword="
                                           << e2e::converted_password("brivel") << "\n";
}

// control.ini is written in place, not by way of replace_file(), so this belongs before the start
// of the program that reads it.
void SaverOnSway::protect() {
    write_protection(m_dir.path() / "windows");
}

// Starts the program on the test's sway, or without WAYLAND_DISPLAY when `wayland` is false.
// Settings and protection come from m_dir, so a second run in the same test finds what the first
// one left there.
void SaverOnSway::start_program(const std::vector<std::string>& args, const Environment& extra, bool wayland,
                                const std::string& program) {
    Environment env = m_sway->client_environment(e2e::saver_environment(m_dir, ""));
    if (!wayland) env.erase("WAYLAND_DISPLAY");
    // Applied last, so a value in `extra` wins over the fixture's and can even bring back a
    // variable erased above.
    for (const auto& [name, value] : extra) env[name] = value;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // Each run its own log, so that a second saver's words are its own.
    ++m_runs;
    // emplace() destroys the Child of an earlier run before it makes the new one. The first run
    // writes stderr.1 and the second stderr.2; saver_errors() reads the one m_runs names.
    m_saver.emplace(argv, env, "", (m_dir.path() / ("stderr." + std::to_string(m_runs))).string());
    ASSERT_TRUE(m_saver->started()) << "cannot start " << program;
}

// Writes the settings before the watcher starts, so that it finds them at its first look. Each
// file is replaced whole, so nothing from an earlier call stays in it.
void SaverOnSway::start_watcher(int timeout_seconds, bool active, const Environment& extra,
                                const std::string& saver) {
    const std::filesystem::path windows = m_dir.path() / "windows";
    std::filesystem::create_directories(windows);
    replace_file(windows / "win.ini", "[windows]\nScreenSaveActive=" + std::string(active ? "1" : "0") +
                                          "\nScreenSaveTimeOut=" + std::to_string(timeout_seconds) + "\n");
    replace_file(windows / "system.ini", "[boot]\nSCRNSAVE.EXE=" + saver + "\n");
    Environment env = m_sway->client_environment(e2e::saver_environment(m_dir, ""));
    // Keeps the watcher off the session bus of whoever runs the tests; a test that wants a bus
    // names one in `extra`.
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    for (const auto& [name, value] : extra) env[name] = value;
    m_watcher.emplace(std::vector<std::string>{BRIVEL_DESKTOP, "watch"}, env, "",
                      (m_dir.path() / "watcher.err").string());
    ASSERT_TRUE(m_watcher->started()) << "cannot start " << BRIVEL_DESKTOP;
}

// The answer holds only for the moment of the call, and 0 means no saver. A watcher that has ended
// also gives 0.
pid_t SaverOnSway::watched_saver() {
    if (!m_watcher || !m_watcher->running()) return 0;
    return e2e::first_child(m_watcher->pid());
}

// `not_this` is the pid of a saver the caller already knows, so that a wait for the next one does
// not return the old one. The loop looks at least once, even with a limit of 0, and gives 0 when
// time runs out.
pid_t SaverOnSway::wait_for_watched_saver(std::chrono::milliseconds limit, pid_t not_this) {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        const pid_t pid = watched_saver();
        if (pid > 0 && pid != not_this) return pid;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

// True as soon as no saver is found, which is also the case when the watcher itself has ended.
bool SaverOnSway::wait_no_watched_saver(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (watched_saver() != 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A failed screenshot is recorded as a test failure here, so callers that get an empty result need
// only stop.
std::optional<Image> SaverOnSway::screenshot(const std::string& output) {
    if (m_input) m_input->settled();
    std::string error;
    std::optional<Image> shot = m_sway->screenshot(output, error);
    if (!shot) ADD_FAILURE() << error;
    return shot;
}

// -1 means that no screenshot could be taken, as distinct from 0, an output without a green pixel.
long SaverOnSway::desktop_pixels(const std::string& output) {
    const std::optional<Image> shot = screenshot(output);
    return shot ? static_cast<long>(e2e::count_colour(*shot, GREEN)) : -1;
}

// Covered means that one round of screenshots finds no pixel of the desktop's green on the named
// outputs; it does not say what is shown instead. With a limit of 0 there is exactly one round,
// which is how tests ask whether the outputs are covered right now.
bool SaverOnSway::wait_covered(const std::vector<std::string>& outputs, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string shown;
    do {
        // Emptied each round, so a failure tells only what the last round saw.
        shown.clear();
        for (const std::string& output : outputs) {
            const std::optional<Image> shot = screenshot(output);
            if (!shot) return false;
            if (const size_t n = e2e::count_colour(*shot, GREEN))
                shown += " " + output + " shows " + std::to_string(n) + " desktop pixels (" +
                         e2e::keep_screenshot(*shot, "wayland-uncovered-" + output) + ");";
        }
        if (shown.empty()) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "not covered:" << shown << " the program said: " << saver_errors();
    return false;
}

// The opposite of wait_covered(), and stricter: every pixel of HEADLESS-1 has to be green. At
// 1024x768 that is 786432 pixels, and one fewer keeps it waiting. A failed screenshot gives -1 and
// ends the wait at once.
bool SaverOnSway::wait_desktop(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    long shown = 0;
    do {
        shown = desktop_pixels("HEADLESS-1");
        if (shown == static_cast<long>(FIRST_WIDTH) * FIRST_HEIGHT) return true;
        std::this_thread::sleep_for(20ms);
    } while (shown >= 0 && std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "the desktop did not come back whole: " << shown << " of its pixels show";
    return false;
}

// Runs the program once on its headless display and returns the picture with the window list that
// goes with it. The dump and snapshot commands are appended to `script`, so a script that is not
// empty has to end in a newline, or its last command would run into "dump".
HeadlessScreen headless_screen(const std::string& script, bool protect, const std::string& mode) {
    e2e::TempDir run;
    const std::filesystem::path d = run.path();
    std::ofstream(d / "script") << script << "dump " << (d / "screen.json").string() << "\nsnapshot "
                                << (d / "screen.png").string() << "\n";
    Environment env = e2e::saver_environment(run, "");
    if (protect) write_protection(d / "windows");
    env["BRIVEL_DISPLAY"] = "headless";
    env["BRIVEL_SCREEN"] = std::to_string(FIRST_WIDTH) + "x" + std::to_string(FIRST_HEIGHT);
    env["BRIVEL_SCRIPT"] = (d / "script").string();
    e2e::Child headless({BRIVEL_PROGRAM, mode}, env, "", (d / "stderr").string());
    const std::optional<e2e::Exit> end = headless.wait_exit(10s);
    // The script ends with the saver or its dialog running.
    if (!end || !end->exited || end->code != 3)
        ADD_FAILURE() << "the headless run of " << mode << " did not end as expected: " << (end ? end->describe() : "still running")
                      << "; it said: " << e2e::file_text(d / "stderr");
    // Neither reader throws: an unreadable picture becomes an empty Image, and bad JSON a
    // discarded value that is_object() rejects. Both are read before `run` goes out of scope.
    return {e2e::read_png((d / "screen.png").string()).value_or(Image{}),
            nlohmann::json::parse(e2e::file_text(d / "screen.json"), nullptr, false)};
}

// Drawn on first use and kept for the rest of the test process, so the tests share one headless
// run.
const HeadlessScreen& prompt_screen() {
    static const HeadlessScreen s = headless_screen("wait 100\nkey a\n", true);
    return s;
}

// The prompt's script carried on with a wrong password and Enter, which leaves the notice open.
const HeadlessScreen& notice_screen() {
    static const HeadlessScreen s = headless_screen("wait 100\nkey a\ntype wrong\nkey Enter\n", true);
    return s;
}

// Presses a key and waits until the prompt is seen, so that what is typed next goes to the prompt.
bool SaverOnSway::open_prompt() {
    if (!m_input->key("space")) return false;
    if (wait_for_screen([](const Image& shot) { return shows(shot, prompt_screen()); })) return true;
    const std::optional<Image> last = screenshot();
    ADD_FAILURE() << "no unlock prompt on HEADLESS-1 as headless draws it ("
                  << (last ? dialog_likeness(*last, prompt_screen()) : 0)
                  << " of it alike): " << (last ? e2e::keep_screenshot(*last, "wayland-no-prompt") : "")
                  << "; the program said: " << saver_errors();
    return false;
}

// A failed assertion here returns from unlock() only, and the calling test goes on. It does not
// wait for the saver to end either; that is left to the caller.
void SaverOnSway::unlock() {
    ASSERT_TRUE(open_prompt());
    ASSERT_TRUE(m_input->type("brivel"));
    ASSERT_TRUE(m_input->key("Return"));
}

const Image& SaverOnSway::headless_title() {
    static const Image title = headless_screen("", false).screen;
    return title;
}

// The share of the dialog's pixels that have the same colour in both pictures. A dialog with the
// rect 100, 50, 300, 150 has 200 x 100 = 20000 pixels; if 19000 agree, the result is 0.95.
// Pictures of different sizes, a dump without a dialog and a dialog wholly off the screen give 0.
double dialog_likeness(const Image& shot, const HeadlessScreen& headless) {
    if (!headless.dump.is_object() || shot.width != headless.screen.width || shot.height != headless.screen.height)
        return 0;
    for (const nlohmann::json& w : headless.dump.at("windows")) {
        // "#32770" is the window class of Windows dialogs. The first such window in the dump
        // decides the result.
        if (w.at("class") != "#32770") continue;
        const nlohmann::json& r = w.at("rect");
        // The rect holds left, top, right and bottom, with right and bottom just outside the
        // dialog. It is clipped to the picture, so at() is not asked for a pixel beyond it.
        const int left = std::max(0, r.at(0).get<int>()), top = std::max(0, r.at(1).get<int>());
        const int right = std::min(shot.width, r.at(2).get<int>()), bottom = std::min(shot.height, r.at(3).get<int>());
        size_t alike = 0, all = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x, ++all)
                if (shot.at(x, y) == headless.screen.at(x, y)) ++alike;
        return all ? static_cast<double>(alike) / static_cast<double>(all) : 0;
    }
    return 0;
}

// Waits for a screenshot equal to the headless title. A screenshot of another size counts as wrong
// in every pixel, so the wait goes on.
bool SaverOnSway::wait_for_title(std::chrono::milliseconds limit) {
    const Image& title = headless_title();
    if (title.pixels.empty()) return false;
    const auto until = std::chrono::steady_clock::now() + limit;
    std::optional<Image> last;
    size_t wrong = 0;
    do {
        last = screenshot();
        if (!last) return false;
        wrong = last->width == title.width && last->height == title.height
                    ? e2e::picture_mismatches(*last, title, 0, 0, false)
                    : title.pixels.size();
        if (wrong == 0) return true;
        // Looked at only after the picture, so a title that is already shown counts even if the
        // program has just ended. Otherwise an early end is reported at once instead of after the
        // whole limit. m_saver is empty when a watcher started the saver.
        if (const std::optional<e2e::Exit> end = m_saver ? m_saver->wait_exit(0ms) : std::nullopt) {
            ADD_FAILURE() << "the program ended (" << end->describe()
                          << ") before it showed the title; it said: " << saver_errors();
            return false;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "HEADLESS-1 did not show the headless display's title: " << wrong
                  << " pixels differ; last screenshot: " << e2e::keep_screenshot(*last, "wayland-title-not-shown")
                  << "; the program said: " << saver_errors();
    return false;
}

std::optional<e2e::Exit> SaverOnSway::wait_saver_exit(std::chrono::milliseconds limit) {
    const std::optional<e2e::Exit> end = m_saver->wait_exit(limit);
    if (!end) ADD_FAILURE() << "the program still runs; it said: " << saver_errors();
    return end;
}

std::string SaverOnSway::watcher_errors() const {
    return e2e::file_text(m_dir.path() / "watcher.err");
}

// While start_program() has not been called, a watcher's words stand in for the saver's; after
// that the newest run's log is read, even if a watcher runs too.
std::string SaverOnSway::saver_errors() const {
    if (m_runs == 0 && m_watcher) return watcher_errors();
    return e2e::file_text(m_dir.path() / ("stderr." + std::to_string(m_runs)));
}

}  // namespace wayland
