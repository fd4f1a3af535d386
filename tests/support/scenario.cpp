/*
 * Runs a saver program as a child process in a temporary folder of its own and reads back what it
 * leaves there. run() writes the script to a file and blocks until the child ends, while start()
 * feeds the script through a pipe and returns a handle to a child that goes on running. Both start
 * it through spawn() and collect its exit code through wait_child(). Dumps, snapshots and stderr
 * are files in the folder, so they must be read before the Scenario is destroyed and the folder
 * with it. The image readers turn PNG and 4-bit BMP files into one top-down picture form.
 */
#include "support/scenario.h"

#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace scenario {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, which dump() and read_bmp() rely on.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Scenario::Scenario() : Scenario(BRIVEL_PROGRAM) {}

Scenario::Scenario(fs::path program) : m_program(std::move(program)) {
    std::random_device rd;
    m_dir = fs::temp_directory_path() / ("brivel-scenario-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(m_dir / "windir");
    fs::create_directories(m_dir / "run");
    // The XDG rules require the runtime directory to be accessible to its owner alone, mode 0700.
    fs::permissions(m_dir / "run", fs::perms::owner_all);
}

Scenario::~Scenario() {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

void Scenario::write_ini(const std::string& text) {
    std::ofstream(windir() / "control.ini", std::ios::binary) << text;
}

std::string Scenario::read_ini() const { return read_file(windir() / "control.ini"); }

bool Scenario::ini_exists() const { return fs::exists(windir() / "control.ini"); }

namespace {

// Waits for a child; kills it when it outlives the deadline. -1 when killed.
int wait_child(pid_t pid, int timeout_s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    for (;;) {
        // Polling without blocking leaves room to check the deadline. After a kill the second
        // waitpid blocks, so that the child is reaped and leaves no zombie.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Death by a signal is reported as a shell does: signal 11 gives 139. A real exit code is 0 to
    // 255, so -1 stays free for a killed run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

pid_t Scenario::spawn(const std::vector<std::string>& args, const std::string& screen,
                      const std::map<std::string, std::string>& env, const std::string& script_path,
                      int stdin_fd) const {
    const fs::path err_path = m_dir / "stderr.txt";

    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // The interface's scale of the environment would change every layout.
    vars.erase("BRIVEL_SCALE");
    vars["BRIVEL_DISPLAY"] = "headless";
    vars["BRIVEL_SCREEN"] = screen;
    vars["BRIVEL_SCRIPT"] = script_path;
    vars["BRIVEL_WINDIR"] = windir().string();
    vars["XDG_RUNTIME_DIR"] = (m_dir / "run").string();
    // The caller's variables come last, so a test can override both the inherited ones and those
    // set above.
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // The pointers lead into env_strings, which must therefore be complete by now and stay
    // unchanged until posix_spawn returns. The same holds for argv_strings.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{m_program.string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A descriptor duplicated onto itself loses its close-on-exec flag.
    for (const int fd : m_passed_fds) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    // The script's files (dumps, snapshots) land in the scenario's folder.
    posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
    pid_t pid = 0;
    // The child changes folder before the exec, so a relative program path would be looked up in
    // the scenario's folder.
    const int rc = posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

Result Scenario::run(const std::vector<std::string>& args, const std::string& script, const std::string& screen,
                     const std::map<std::string, std::string>& env, int timeout_s) const {
    const fs::path script_path = m_dir / "script.txt";
    std::ofstream(script_path, std::ios::binary) << script;
    Result result;
    const pid_t pid = spawn(args, screen, env, script_path.string(), -1);
    if (pid < 0) {
        result.err = "could not start " + m_program.string();
        return result;
    }
    result.exit_code = wait_child(pid, timeout_s);
    result.err = read_file(m_dir / "stderr.txt");
    if (result.exit_code == -1) result.err += "\n(killed: the run did not end in time)";
    return result;
}

std::unique_ptr<Scenario::Running> Scenario::start(const std::vector<std::string>& args,
                                                   const std::string& screen) const {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    // Without close-on-exec the child would inherit the write end of its own script pipe and would
    // not see the end of input after close_script().
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    const pid_t pid = spawn(args, screen, {}, "-", fds[0]);
    // With the parent's copy of the read end gone, a write after the child has ended fails with
    // EPIPE.
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return nullptr;
    }
    return std::make_unique<Running>(pid, fds[1]);
}

Scenario::Running::~Running() {
    close_script();
    // The closed pipe lets the child finish by itself; one still running after five seconds is
    // killed, so none outlives its handle.
    if (!m_done) wait(5);
}

// The program may have stopped reading (what some tests check): the write
// then fails with EPIPE, and the SIGPIPE it raises is held and taken back,
// so that it does not end the test program.
void Scenario::Running::write_script(const std::string& lines) {
    if (m_fd < 0) return;
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t written = ::write(m_fd, lines.data(), lines.size());
    // Raised for a write cut short too, not only for one that wrote nothing.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
        // The zero timeout takes the pending signal without waiting. This must come before the old
        // mask is restored, which would deliver it.
        const timespec none{};
        sigtimedwait(&pipe_signal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (written < 0) close_script();
}

void Scenario::Running::close_script() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

int Scenario::Running::wait(int timeout_s) {
    if (!m_done) {
        // A child can be reaped once, so the code is kept for later calls, whose timeout then has
        // no effect.
        m_code = wait_child(m_pid, timeout_s);
        m_done = true;
    }
    return m_code;
}

nlohmann::json Scenario::dump(const std::string& name) const {
    const std::string text = read_file(m_dir / name);
    if (text.empty()) return nlohmann::json();
    // Malformed text gives a discarded value instead of an exception.
    return nlohmann::json::parse(text, nullptr, false);
}

Image Scenario::snapshot(const std::string& name) const { return read_png(m_dir / name); }

Image read_png(const fs::path& path) {
    Image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
    png.format = PNG_FORMAT_RGB;
    // The buffer size depends on the format, so the format must be set first.
    std::vector<unsigned char> buf(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buf.data(), 0, nullptr)) return img;
    img.width = int(png.width);
    img.height = int(png.height);
    img.pixels.resize(size_t(img.width) * size_t(img.height));
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = (uint32_t(buf[i * 3]) << 16) | (uint32_t(buf[i * 3 + 1]) << 8) | buf[i * 3 + 2];
    return img;
}

Image read_bmp(const fs::path& path) {
    Image img;
    const std::string d = read_file(path);
    auto u8 = [&](size_t at) { return uint32_t(uint8_t(d[at])); };
    auto u32 = [&](size_t at) { return u8(at) | (u8(at + 1) << 8) | (u8(at + 2) << 16) | (u8(at + 3) << 24); };
    // A BMP file has a 14-byte header before the bitmap header; a packed one starts with the
    // bitmap header itself.
    size_t base = (d.size() > 2 && d[0] == 'B' && d[1] == 'M') ? 14 : 0;
    if (d.size() < base + 40 + 64) return img;
    const int width = int(u32(base + 4));
    const int height = int(int32_t(u32(base + 8)));
    if ((u32(base + 14) & 0xFFFF) != 4 || width <= 0 || height <= 0) return img;
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) {
        const size_t e = base + 40 + size_t(i) * 4;
        palette[i] = (u8(e + 2) << 16) | (u8(e + 1) << 8) | u8(e);
    }
    // Rows are padded to four bytes: 10 pixels take 40 bits, and (40 + 31) / 32 * 4 gives 8 bytes.
    const size_t stride = ((size_t(width) * 4 + 31) / 32) * 4;
    const size_t pixels_at = base + 40 + 64;
    if (d.size() < pixels_at + stride * size_t(height)) return img;
    img.width = width;
    img.height = height;
    img.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const size_t row = pixels_at + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t byte = u8(row + size_t(x) / 2);
            // The left pixel of a pair is in the high half of the byte: x = 5 reads the low half
            // of byte 2.
            img.pixels[size_t(y) * size_t(width) + size_t(x)] = palette[x % 2 ? byte & 0xF : byte >> 4];
        }
    }
    return img;
}

}  // namespace scenario
