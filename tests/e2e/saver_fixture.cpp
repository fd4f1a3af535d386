// The shared part of the saver's end-to-end tests.
#include "e2e/saver_fixture.h"

#include "scrnsave.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace e2e {
namespace {

// Without the macro, three parent_path() calls strip the file name, then "e2e", then "tests":
// /src/tests/e2e/saver_fixture.cpp gives /src. If the compiler was given a relative path, the
// result is relative too and holds only from the matching working directory.
std::filesystem::path source_dir() {
#ifdef BRIVEL_SOURCE_DIR
    return BRIVEL_SOURCE_DIR;
#else
    // This file lies in tests/e2e/ of the source tree.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

// A last resort against a wait that has no limit of its own (an X call to
// a server that stopped answering): the test binary ends, and its children
// with it.
constexpr unsigned WATCHDOG_SECONDS = 120;

}  // namespace

// Looks at a box of 120 by 40 pixels, x 340 to 459 and y 280 to 319 on the 800x600 screen, so the
// result lies between 0 and 4800. Only the exact grey counts, and the loops take the screen's size
// rather than the shot's, so the shot must cover the whole screen.
size_t grey_around_centre(const Image& shot) {
    size_t n = 0;
    for (int y = SCREEN_HEIGHT / 2 - 20; y < SCREEN_HEIGHT / 2 + 20; ++y)
        for (int x = SCREEN_WIDTH / 2 - 60; x < SCREEN_WIDTH / 2 + 60; ++x)
            if (shot.at(x, y) == rgb(192, 192, 192)) ++n;
    return n;
}

// A file that cannot be opened yields no characters, so a caller cannot tell a missing file from
// an empty one.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Environment saver_environment(const TempDir& dir, const std::string& display) {
    Environment env = current_environment();
    // DISPLAY is dropped here and set again below only for a non-empty `display`; with an empty
    // one the program gets no DISPLAY at all, rather than the one the tests were run from.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "BRIVEL_DISPLAY", "BRIVEL_SCREEN", "BRIVEL_SCRIPT",
                             "SDL_VIDEODRIVER", "BRIVEL_WINDIR", "XDG_CONFIG_HOME", "BRIVEL_SCALE"})
        env.erase(name);
    const std::filesystem::path windows = dir.path() / "windows";
    const std::filesystem::path runtime = dir.path() / "runtime";
    std::filesystem::create_directories(windows);
    std::filesystem::create_directories(runtime);
    // Replaces whatever mode the umask left with access for the owner alone, as the XDG rules
    // demand of a runtime directory.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    env["BRIVEL_WINDIR"] = windows.string();
    // The one-instance lock lives in the runtime directory: a private one
    // keeps other tests' runs of the program from counting as instances.
    env["XDG_RUNTIME_DIR"] = runtime.string();
    if (!display.empty()) env["DISPLAY"] = display;
    return env;
}

// The directory must exist already. Each stream is a temporary that closes at the end of its
// statement, so both files are complete on return.
void choose_the_saver(const std::filesystem::path& windows) {
    std::ofstream(windows / "win.ini") << "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=120\n";
    std::ofstream(windows / "system.ini") << "[boot]\nSCRNSAVE.EXE=" << BRIVEL_PROGRAM << "\n";
}

// The file is read once per test binary. A failed read is reported only in the test that calls
// first; later calls quietly return the empty image, which is why SetUp() checks the pixels
// itself.
const Image& title_picture() {
    static const std::optional<Image> picture = [] {
        std::string error;
        std::optional<Image> p = read_4bit_dib((source_dir() / "bouncer" / "titlebmp.bmp").string(), error);
        if (!p) ADD_FAILURE() << error;
        return p;
    }();
    static const Image none;
    return picture ? *picture : none;
}

size_t picture_mismatches(const Image& shot, const Image& picture, int x, int y, bool without_addition,
                          size_t stop_after) {
    size_t wrong = 0;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            if (without_addition && RED_ADDITION.contains(px, py)) continue;
            const int sx = x + px, sy = y + py;
            const bool on_screen = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height;
            // A picture pixel that falls off the screen counts as wrong, and the bounds are tested
            // before the shot is read. The count rises only on a mismatch: with `stop_after` 1, as
            // find_drift() passes, the first wrong pixel ends the search.
            if ((!on_screen || shot.at(sx, sy) != picture.at(px, py)) && ++wrong >= stop_after) return wrong;
        }
    return wrong;
}

size_t non_black_outside(const Image& shot, int x, int y, int width, int height) {
    size_t lit = 0;
    for (int sy = 0; sy < shot.height; ++sy)
        for (int sx = 0; sx < shot.width; ++sx) {
            // The right and bottom edges are exclusive: x 215 with width 370 covers columns 215 to
            // 584.
            const bool inside = sx >= x && sx < x + width && sy >= y && sy < y + height;
            if (!inside && shot.at(sx, sy) != BLACK) ++lit;
        }
    return lit;
}

size_t count_colour(const Image& shot, Rgb colour) {
    return static_cast<size_t>(std::count(shot.pixels.begin(), shot.pixels.end(), colour));
}

std::string converted_password(const std::string& password) {
    char buf[PASSWORDBUF] = {};
    // copy() writes no terminator; the zeroed buffer supplies it. Characters beyond MAXPASSWORD
    // are dropped, and ConvertString() then works on the buffer in place.
    password.copy(buf, MAXPASSWORD);
    ConvertString(buf);
    return buf;
}

std::string keep_screenshot(const Image& shot, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "e2e-screenshots";
    // An error here is not checked, because write_png() would then fail too and the returned text
    // says so.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / (name + ".png");
    return write_png(shot, file.string()) ? file.string() : "(could not write " + file.string() + ")";
}

// The alarm is set before the server starts, so that a hang in the start is covered as well. A
// failed assertion leaves only SetUp(); googletest then passes over the test body but still calls
// TearDown(), which copes with members never filled.
void SaverOnXvfb::SetUp() {
    if (find_program("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed (the setup script installs it)";
    ::alarm(WATCHDOG_SECONDS);
    ASSERT_FALSE(m_dir.path().empty()) << "cannot make a temporary directory";
    m_screen.emplace(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "xvfb.log");
    ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
    ASSERT_FALSE(title_picture().pixels.empty());
}

void SaverOnXvfb::TearDown() {
    // The program goes before its X server, so that it is not left to
    // complain about a lost display.
    m_saver.reset();
    m_manager.reset();
    m_screen.reset();
    ::alarm(0);
}

// Skipping or failing returns from this function only, so a caller has to check for either before
// it goes on. The loop polls because a started process need not be managing windows yet.
void SaverOnXvfb::start_window_manager() {
    const std::string openbox = find_program("openbox");
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed (the setup script installs it)";
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    env["HOME"] = m_dir.path().string();
    m_manager.emplace(std::vector<std::string>{openbox}, env, "", (m_dir.path() / "openbox.log").string());
    ASSERT_TRUE(m_manager->started());
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!m_screen->connection().window_manager_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(m_screen->connection().window_manager_running()) << "openbox did not come up";
}

void SaverOnXvfb::protect() {
    // start_program() would create this directory too, but protect() may be called before it.
    std::filesystem::create_directories(m_dir.path() / "windows");
    std::ofstream(m_dir.path() / "windows" / "control.ini")
        << "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" << converted_password("brivel")
        << "\n";
}

void SaverOnXvfb::start_saver() {
    start_program("/s");
}

void SaverOnXvfb::start_program(const std::string& switch_text) {
    start_program(std::vector<std::string>{switch_text});
}

void SaverOnXvfb::start_program(const std::vector<std::string>& arguments) {
    // Taken before the launch, so times measured from it include the program's start-up;
    // BouncesWithoutSpinning counts its 3.5 s and 8.5 s from here.
    m_started = std::chrono::steady_clock::now();
    Environment env = saver_environment(m_dir, m_screen->name());
    // Applied last, so a test's own values win over the fixture's, even for DISPLAY.
    for (const auto& [name, value] : m_extra_env) env[name] = value;
    std::vector<std::string> command{BRIVEL_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    m_saver.emplace(command, env, (m_dir.path() / "stdout").string(), (m_dir.path() / "stderr").string());
    ASSERT_TRUE(m_saver->started()) << "cannot start " << BRIVEL_PROGRAM;
}

std::optional<Image> SaverOnXvfb::screenshot() {
    std::string error;
    std::optional<Image> shot = m_screen->connection().screenshot(error);
    if (!shot) ADD_FAILURE() << error;
    return shot;
}

std::optional<Image> SaverOnXvfb::wait_for_title(std::chrono::milliseconds limit) {
    const Image& title = title_picture();
    const auto until = std::chrono::steady_clock::now() + limit;
    std::optional<Image> last;
    size_t wrong = 0;
    while (std::chrono::steady_clock::now() < until) {
        last = screenshot();
        if (!last) return std::nullopt;
        // The red addition is compared too, so frame 0 at the same place does not pass for the
        // title.
        wrong = picture_mismatches(*last, title, TITLE_X, TITLE_Y, false);
        if (wrong == 0) return last;
        // A zero limit only polls. Noticing the end here reports the exit and the error output at
        // once instead of after the whole limit.
        if (const std::optional<Exit> end = m_saver->wait_exit(0ms)) {
            ADD_FAILURE() << "the program ended (" << end->describe()
                          << ") before it showed the title; it said: " << saver_errors() << "; the X server "
                          << m_screen->name() << " said: " << file_text(m_dir.path() / "xvfb.log");
            return std::nullopt;
        }
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "the title did not show at (" << TITLE_X << ", " << TITLE_Y << "): " << wrong
                  << " of its pixels differ; last screenshot: " << keep_screenshot(*last, "title-not-shown")
                  << "; the program said: " << saver_errors();
    return std::nullopt;
}

void SaverOnXvfb::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    // Uses run_tool()'s default limit of 5 s; an empty result means that xdotool did not start or
    // was killed for taking too long.
    const std::optional<Exit> end = run_tool(argv, env);
    ASSERT_TRUE(end && end->exited && end->code == 0)
        << "xdotool " << args.front() << " failed: " << (end ? end->describe() : "it did not end in time");
}

std::string SaverOnXvfb::saver_errors() const {
    return file_text(m_dir.path() / "stderr");
}

}  // namespace e2e
