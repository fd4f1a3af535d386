// The shared part of the attacks on the lock.
#include "e2e/lock_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
// prompt_shown() compares pixels with this for equality, so a grey one step off, such as 193,
// breaks a run.
constexpr Rgb FACE = rgb(192, 192, 192);

// The lambda takes an unsigned char because std::tolower is undefined for a negative char, which a
// byte above 127 may be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// Each search resumes one character after the last match, so overlapping matches count: "aa"
// occurs twice in "aaa". An empty part matches at each position and at the end, which gives 4 for
// "abc".
int count_insensitive(const std::string& text, const std::string& part) {
    const std::string haystack = lower(text), needle = lower(part);
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

void LockOnXvfb::SetUp() {
    WatchOnXvfb::SetUp();
    // GTEST_SKIP and the ASSERT macros return only from the function they stand in, so a skip or
    // failure inside a called helper has to be looked up here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    m_screen.reset();
    m_screen.emplace(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "xvfb.log", "", std::vector<std::string>{},
                     m_server_args);
    ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
    start_window_manager();
    if (IsSkipped() || HasFatalFailure()) return;
    // The desk is painted before anything looks for it: the camera and wait_for_lock() both tell
    // the desk by this colour.
    ASSERT_TRUE(m_screen->connection().paint_desktop(DESK));
    m_terminal.emplace(m_screen->name());
    ASSERT_TRUE(m_terminal->ok());
    const auto until = Clock::now() + 5s;
    while (!m_terminal->focused() && Clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(m_terminal->focused()) << "the terminal did not get the focus: it is " << std::hex
                                       << m_screen->connection().focused() << ", the terminal "
                                       << m_terminal->window() << (m_screen->connection().viewable(m_terminal->window()) ? " shown" : " not shown");
    m_camera.emplace(m_screen->name());
    ASSERT_TRUE(m_camera->ok());
    // The camera has to see the desk once while it is open; otherwise a later count of zero desk
    // pictures would prove nothing.
    ASSERT_TRUE(m_camera->wait_for_whole_desk(5s)) << "the desk does not cover the screen";
    protect();
    write_settings("1", "600", BRIVEL_PROGRAM);
}

void LockOnXvfb::TearDown() {
    // Both were opened on the private display, so they go before the base class tears down.
    // Resetting an empty optional does nothing, which covers a SetUp() that stopped early.
    m_camera.reset();
    m_terminal.reset();
    WatchOnXvfb::TearDown();
}

std::vector<unsigned long> LockOnXvfb::covers() {
    std::vector<unsigned long> shown;
    for (const unsigned long w : m_screen->connection().windows_named(COVER_NAME))
        if (m_screen->connection().viewable(w)) shown.push_back(w);
    return shown;
}

unsigned long LockOnXvfb::saver_window() {
    XConnection& x = m_screen->connection();
    for (const unsigned long w : x.windows_named(SAVER_NAME))
        if (x.viewable(w)) return w;
    const std::vector<unsigned long> named = x.windows_named(COVER_NAME);
    const std::vector<XWindowInfo> shown = x.shown_windows();
    // Walks from the end of the list to meet the topmost window first. A window with the cover's
    // name is passed over even if it is not viewable.
    for (auto w = shown.rbegin(); w != shown.rend(); ++w)
        if (w->override_redirect && std::find(named.begin(), named.end(), w->id) == named.end()) return w->id;
    return 0;
}

// `wanted` is a minimum, so extra covers do not fail the wait. The state is tested at least once,
// even with a limit of zero, and the cheap checks on covers and pid come before the screenshot.
bool LockOnXvfb::wait_for_lock(std::chrono::milliseconds limit, size_t wanted, Shows shows) {
    const auto until = Clock::now() + limit;
    // A quarter of the title's size not black: far more than a line on a
    // black cover, less than any frame of the picture.
    const size_t picture = size_t(title_picture().width) * size_t(title_picture().height) / 4;
    do {
        if (covers().size() >= wanted && saver_pid() > 0) {
            std::string error;
            const std::optional<Image> shot = m_screen->connection().screenshot(error);
            const auto shown = [&] {
                switch (shows) {
                    case Shows::title:
                        return picture_mismatches(*shot, title_picture(), TITLE_X, TITLE_Y, false, 1) == 0;
                    case Shows::picture:
                        // Counts what is not black anywhere on the screen. With a title of 400 by
                        // 100 the threshold is 10000 pixels, so 9999 are not enough.
                        return size_t(SCREEN_WIDTH) * SCREEN_HEIGHT - count_colour(*shot, BLACK) >= picture;
                    default:
                        return true;
                }
            };
            // `shot` must be tested first, since shown() dereferences it. A single pixel of the
            // desk's colour is enough to keep waiting.
            if (shot && count_colour(*shot, DESK) == 0 && shown()) return true;
        }
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < until);
    return false;
}

void LockOnXvfb::lock() {
    start_watch();
    if (HasFatalFailure()) return;
    xset({"s", "activate"});
    ASSERT_GT(wait_for_saver(3s), 0) << "xset s activate started no saver: " << watch_errors();
    ASSERT_TRUE(wait_for_lock(10s)) << "the lock did not show: " << watch_errors();
    // Counting starts only now because pictures taken before the lock rightly show the desk.
    m_camera->count();
}

bool LockOnXvfb::kill_saver_and_wait() {
    const pid_t saver = saver_pid();
    // A pid of 0 or -1 must not reach kill(): it would signal the whole process group, or every
    // process it may.
    if (saver <= 0) {
        ADD_FAILURE() << "no saver runs to kill: " << watch_errors();
        return false;
    }
    ::kill(saver, SIGKILL);
    // The old pid is passed along so that the killed saver is not taken for its successor. The
    // camera is left alone, so a count in progress also covers the gap between the two savers.
    if (wait_for_saver(8s, saver) <= 0 || !wait_for_lock(10s)) {
        ADD_FAILURE() << "no new saver showed after the kill: " << watch_errors();
        return false;
    }
    return true;
}

std::string LockOnXvfb::lock_state(const std::string& name) {
    std::ostringstream out;
    out << "saver " << saver_pid() << ", covers";
    // std::hex stays in force on a stream, so std::dec is restored after each window for the
    // numbers that follow.
    for (const unsigned long w : covers()) out << " 0x" << std::hex << w << std::dec;
    out << ", saver's window 0x" << std::hex << saver_window() << std::dec;
    std::string error;
    const std::optional<Image> shot = m_screen->connection().screenshot(error);
    const std::string picture = shot ? keep_screenshot(*shot, name) : "(no screenshot: " + error + ")";
    out << ", screenshot " << picture;
    const std::string xwininfo = find_program("xwininfo");
    // Without a screenshot `picture` holds a message rather than a path, so no file name can be
    // derived from it.
    if (!xwininfo.empty() && shot) {
        const std::filesystem::path tree = std::filesystem::path(picture).replace_extension(".tree");
        Environment env = current_environment();
        env["DISPLAY"] = m_screen->name();
        run_tool({"/bin/sh", "-c", "'" + xwininfo + "' -root -tree > '" + tree.string() + "' 2>&1"}, env);
        out << ", windows " << tree.string();
    }
    return out.str();
}

bool LockOnXvfb::prompt_shown() {
    std::string error;
    const std::optional<Image> shot = m_screen->connection().screenshot(error);
    if (!shot) return false;
    // Rows in the middle with a long run of the face: the title has grey
    // of its own, in short runs.
    int rows = 0;
    for (int y = SCREEN_HEIGHT / 2 - 60; y < SCREEN_HEIGHT / 2 + 60; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Any other colour restarts the run: 100 grey pixels, one black and 120 grey give a
            // longest run of 120, and the row does not count.
            run = shot->at(x, y) == FACE ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        rows += longest >= 150;
    }
    return rows >= 5;
}

bool LockOnXvfb::type_password(const std::string& password, bool keep_counting) {
    const auto until = Clock::now() + 8s;
    bool shown = false;
    while (!shown && Clock::now() < until) {
        // One key per round, then up to 2 s of polling, so about four presses fit into the 8 s.
        xdotool({"key", "space"});
        const auto next = Clock::now() + 2s;
        while (!(shown = prompt_shown()) && Clock::now() < next) std::this_thread::sleep_for(30ms);
    }
    if (!shown) {
        if (!keep_counting) m_camera->stop();
        return false;
    }
    xdotool({"type", "--delay", "20", password});
    // The camera stops between the last character and Return, since the desk may rightly appear
    // once Return is sent.
    if (!keep_counting) m_camera->stop();
    xdotool({"key", "Return"});
    return true;
}

void LockOnXvfb::expect_held_then_unlocked(const std::string& what) {
    SCOPED_TRACE(what);
    // m_saver holds the watcher's process here; the saver's own pid comes from saver_pid().
    EXPECT_TRUE(m_saver->running()) << "the watcher ended: " << watch_errors();
    // Enough pictures to tell, on a slow machine too.
    const auto enough = Clock::now() + 5s;
    while (m_camera->frames() <= 20 && Clock::now() < enough) std::this_thread::sleep_for(20ms);
    const bool prompt = type_password("brivel");
    // Read after type_password() has stopped the camera and before the wait for the open desk
    // below.
    const int frames = m_camera->frames(), desk = m_camera->desk_frames();
    EXPECT_GT(frames, 20) << "the camera took too few pictures to tell";
    EXPECT_EQ(desk, 0) << desk << " of " << frames << " pictures showed the desk (up to " << m_camera->most_desk_pixels()
                       << " of its pixels) between the lock and the typed password; the watcher said: "
                       << watch_errors();
    // Asserted only after the camera's counts are checked, so that a desk that showed is reported
    // even when no prompt opened.
    ASSERT_TRUE(prompt) << "no prompt opened at a key; the watcher said: " << watch_errors();
    EXPECT_TRUE(m_camera->wait_for_whole_desk(8s)) << "the right password did not open the whole desk: " << watch_errors();
    EXPECT_EQ(m_terminal->keys(), 0) << "keys reached the terminal while the desk was locked";
    EXPECT_TRUE(covers().empty()) << "a cover stayed after the unlock";
    // The terminal would have counted a key that got through.
    const int before = m_terminal->keys();
    xdotool({"key", "x"});
    const auto until = Clock::now() + 3s;
    while (m_terminal->keys() == before && Clock::now() < until) std::this_thread::sleep_for(10ms);
    // Compared with `before` rather than with 1, so keys that leaked earlier are not reported a
    // second time here.
    EXPECT_EQ(m_terminal->keys(), before + 1) << "the terminal does not receive keys after the unlock";
}

// A skip returns only from this function, so the caller must check IsSkipped() before relying on
// the tool having run. `argv` must not be empty.
void LockOnXvfb::run_as_nobody(const std::vector<std::string>& argv) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can run a program as another user here";
    const std::string setpriv = find_program("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "setpriv is not installed";
    std::vector<std::string> full{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    full.insert(full.end(), argv.begin(), argv.end());
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    // The other user connects without the authority file, which works because the server's default
    // argument -ac turns access control off.
    env.erase("XAUTHORITY");
    const std::optional<Exit> end = run_tool(full, env);
    ASSERT_TRUE(end && end->exited && end->code == 0)
        << argv.front() << " as nobody failed: " << (end ? end->describe() : "it did not end in time");
}

}  // namespace e2e
