// Running the program as a user would, headless: a scenario has its own
// Windows directory and runtime directory, writes a script, runs
// build/brivel (or another saver program of the build) on it, and reads
// back the exit code, the dumps and the snapshots the script asked for.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/types.h>
#include <string>
#include <vector>

namespace scenario {

struct Result {
    int exit_code = -1;
    std::string err;  // what the program wrote on stderr
};

// An RGB picture, pixels as 0xRRGGBB, rows top down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class Scenario {
public:
    Scenario();  // runs build/brivel
    explicit Scenario(std::filesystem::path program);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    std::filesystem::path windir() const { return m_dir / "windir"; }
    // Writes control.ini in the Windows directory.
    void write_ini(const std::string& text);
    std::string read_ini() const;
    bool ini_exists() const;

    // Hands `fd` to every program this scenario runs from now on, open
    // across exec under the same number (as a locker hands the saver its
    // end of the channel).
    void pass_fd(int fd) { m_passed_fds.push_back(fd); }

    // Runs the program with `args` on a headless screen of `screen` ("WxH")
    // with `script`; a run that does not end within `timeout_s` is killed
    // and reported as exit code -1.
    Result run(const std::vector<std::string>& args, const std::string& script, const std::string& screen = "640x480",
               const std::map<std::string, std::string>& env = {}, int timeout_s = 30) const;

    // Starts the program with its script on a pipe that stays open until
    // close_script(), so that it keeps running in real time meanwhile.
    class Running {
    public:
        Running(pid_t pid, int script_fd) : m_pid(pid), m_fd(script_fd) {}
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        void write_script(const std::string& lines);
        void close_script();
        // The exit code, after at most timeout_s seconds (-1 when killed).
        int wait(int timeout_s = 30);

    private:
        pid_t m_pid;
        int m_fd;
        bool m_done = false;
        int m_code = -1;
    };
    std::unique_ptr<Running> start(const std::vector<std::string>& args, const std::string& screen = "640x480") const;

    nlohmann::json dump(const std::string& name) const;
    Image snapshot(const std::string& name) const;
    // Where a script's dump or snapshot of this name goes.
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

private:
    pid_t spawn(const std::vector<std::string>& args, const std::string& screen,
                const std::map<std::string, std::string>& env, const std::string& script_path, int stdin_fd) const;

    std::filesystem::path m_program;
    std::filesystem::path m_dir;
    std::vector<int> m_passed_fds;
};

// Reads a PNG file; an empty image when it cannot.
Image read_png(const std::filesystem::path& path);
// Reads a packed-or-file BMP of 4 bits per pixel as displayed (top row first).
Image read_bmp(const std::filesystem::path& path);

}  // namespace scenario
