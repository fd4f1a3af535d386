// Where the screen cannot be held locked, a protected saver does not run:
// on a compositor without ext-session-lock-v1 (weston), and under
// Xwayland, whose X11 grabs do not keep Wayland programs from the keyboard.
// It ends with exit code 4 and one line that says it cannot lock; an
// unprotected saver runs there as it would anywhere, at the output's own
// pixels on an output of scale 2.
#include "e2e/saver_fixture.h"
#include "wayland/saver_fixture.h"

#include <regex>
#include <thread>

namespace wayland {
namespace {

constexpr int EXIT_CANNOT_LOCK = 4;

// A headless weston on a runtime directory of its own, as a compositor
// that offers no session lock; killed with its clients (its shell and
// keyboard) when it goes. Its one output is 1024x768 in the layout, at
// `scale` (of `scale` times that in pixels).
class Weston {
public:
    Weston(const std::string& program, const std::filesystem::path& runtime, const std::filesystem::path& log,
           int scale = 1) {
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        Environment env = e2e::current_environment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) env.erase(name);
        env["XDG_RUNTIME_DIR"] = runtime.string();
        m_process.emplace(std::vector<std::string>{program, "--backend=headless-backend.so", "--socket=" + SOCKET,
                                                   "--width=1024", "--height=768", "--idle-time=0",
                                                   "--scale=" + std::to_string(scale)},
                          env, log.string(), log.string());
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(runtime / (SOCKET + ".lock")) && m_process->running() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        // The socket is bound before the lock file is written.
        m_up = m_process->running() && std::filesystem::exists(runtime / SOCKET);
    }
    ~Weston() { m_process->kill(500ms); }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool up() const { return m_up; }
    inline static const std::string SOCKET = "wayland-weston";

private:
    std::optional<e2e::Child> m_process;
    bool m_up = false;
};

bool says_cannot_lock(const std::string& errors) {
    return std::regex_search(errors, std::regex("(^|\n)brivel: [^\n]*cannot lock[^\n]*\n"));
}

class NoSessionLock : public ::testing::TestWithParam<bool> {};

TEST_P(NoSessionLock, AProtectedSaverRefusesAndAnUnprotectedOneRuns) {
    const std::string weston = e2e::find_program("weston");
    if (weston.empty())
        GTEST_SKIP() << "weston is not installed: no compositor without ext-session-lock-v1 to refuse on";
    const bool protect = GetParam();
    e2e::TempDir dir;
    Weston compositor(weston, dir.path() / "runtime", dir.path() / "weston.log");
    ASSERT_TRUE(compositor.up()) << "weston did not come up: " << e2e::file_text(dir.path() / "weston.log");
    Environment env = e2e::saver_environment(dir, "");
    env["WAYLAND_DISPLAY"] = Weston::SOCKET;
    if (protect) write_protection(dir.path() / "windows");
    const std::filesystem::path errors = dir.path() / "stderr";
    e2e::Child saver({BRIVEL_PROGRAM, "/s"}, env, "", errors.string());
    if (protect) {
        const std::optional<e2e::Exit> end = saver.wait_exit(10s);
        ASSERT_TRUE(end) << "a protected saver runs where it cannot lock; it said: " << e2e::file_text(errors);
        EXPECT_TRUE(end->exited && end->code == EXIT_CANNOT_LOCK) << end->describe();
        EXPECT_TRUE(says_cannot_lock(e2e::file_text(errors))) << "it said: " << e2e::file_text(errors);
    } else {
        EXPECT_FALSE(saver.wait_exit(2s)) << "an unprotected saver ended: " << e2e::file_text(errors);
        EXPECT_FALSE(says_cannot_lock(e2e::file_text(errors))) << e2e::file_text(errors);
    }
}

INSTANTIATE_TEST_SUITE_P(Weston, NoSessionLock, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Protected" : "Unprotected"; });

// The full-screen window of a saver on an output of 1024x768 at scale 2
// (2048x1536 pixels) gets a buffer of 2048x1536, said to be of scale 2.
TEST(NoSessionLockDense, TheFullScreenSaverDrawsAtTheOutputsOwnPixels) {
    const std::string weston = e2e::find_program("weston");
    if (weston.empty()) GTEST_SKIP() << "weston is not installed: no compositor without ext-session-lock-v1";
    e2e::TempDir dir;
    Weston compositor(weston, dir.path() / "runtime", dir.path() / "weston.log", 2);
    ASSERT_TRUE(compositor.up()) << "weston did not come up: " << e2e::file_text(dir.path() / "weston.log");
    Environment env = e2e::saver_environment(dir, "");
    env["WAYLAND_DISPLAY"] = Weston::SOCKET;
    // The requests the program makes go to its standard error.
    env["WAYLAND_DEBUG"] = "client";
    const std::filesystem::path errors = dir.path() / "stderr";
    e2e::Child saver({BRIVEL_PROGRAM, "/s"}, env, "", errors.string());
    const std::regex scale(R"(wl_surface@\d+\.set_buffer_scale\(2\))");
    const std::regex buffer(R"(create_buffer\(new id wl_buffer@\d+, \d+, 2048, 1536, )");
    std::string said;
    for (const auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        said = e2e::file_text(errors);
        if (std::regex_search(said, scale) && std::regex_search(said, buffer)) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(std::regex_search(said, scale)) << "no buffer of scale 2";
    EXPECT_TRUE(std::regex_search(said, buffer)) << "no buffer of the output's 2048x1536 pixels";
    EXPECT_FALSE(saver.wait_exit(0ms)) << "the saver ended: " << said.substr(said.size() > 4000 ? said.size() - 4000 : 0);
}

class XwaylandSaver : public SaverOnSway {
protected:
    std::vector<std::string> extra_config() const override {
        return {"xwayland enable", "exec echo $DISPLAY > $XDG_RUNTIME_DIR/x-display"};
    }
};

TEST_F(XwaylandSaver, AProtectedSaverOnTheSdlDisplayRefuses) {
    const std::string display = m_sway->x_display();
    ASSERT_FALSE(display.empty()) << "sway said no X display";
    protect();
    start_program({"/s"}, {{"BRIVEL_DISPLAY", "sdl"}, {"DISPLAY", display}}, false);
    const std::optional<e2e::Exit> end = wait_saver_exit(10s);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == EXIT_CANNOT_LOCK) << end->describe();
    EXPECT_TRUE(says_cannot_lock(saver_errors())) << "it said: " << saver_errors();
}

}  // namespace
}  // namespace wayland
