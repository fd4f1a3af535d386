// A private headless sway for the Wayland tests: started with a runtime
// directory of its own (0700) and a config of the tests' own (HEADLESS-1 at
// 1024x768 at 0,0, a desktop in one colour, no bar, the software cursor
// hidden after 100 ms), asked through its IPC (swaymsg) until it answers,
// and killed with its whole process group (Xwayland, swaybg) when it goes.
// It adds and unplugs outputs and takes screenshots of one output (grim).
//
// find_sway() looks for a sway that offers ext-session-lock-v1: the one the
// setup builds in /opt/brivel-test-sway, or a packaged one of version 1.8
// or later on PATH; the tests never build it themselves.
#pragma once

#include "e2e/image.h"
#include "e2e/processes.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef BRIVEL_VIRTUAL_INPUT
#error "BRIVEL_VIRTUAL_INPUT must name the tests' virtual input tool"
#endif

namespace wayland {

using e2e::Environment;
using e2e::Image;
using e2e::Rgb;
using namespace std::chrono_literals;

inline constexpr int FIRST_WIDTH = 1024;
inline constexpr int FIRST_HEIGHT = 768;
// The desktop's colour as the config asks for it.
inline constexpr Rgb GREEN = e2e::rgb(0, 255, 0);

struct SwayProgram {
    std::filesystem::path sway;
    std::filesystem::path swaymsg;
    // Where its own wlroots lies (LD_LIBRARY_PATH), empty for a packaged one.
    std::string library_dir;
};

// The sway to test with; empty, with the one-line reason in `why`, when
// there is none.
std::optional<SwayProgram> find_sway(std::string& why);

class Sway {
public:
    // Starts `program` on `runtime_dir` (made 0700 if missing), its log in
    // `log`; `extra_config` lines are added to the config.
    Sway(const SwayProgram& program, const std::filesystem::path& runtime_dir, const std::filesystem::path& log,
         const std::vector<std::string>& extra_config = {});
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // Empty when it came up and answers; else why not (with its log).
    const std::string& error() const { return m_error; }
    // The socket's name in the runtime directory ("wayland-1").
    const std::string& wayland_display() const { return m_wayland_display; }
    // The environment of a client of this compositor: `base` with
    // XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK set to it.
    Environment client_environment(Environment base) const;
    // The Wayland globals it offers (their interface names).
    std::vector<std::string> globals() const;
    bool offers(const std::string& interface) const;

    // Runs one sway command; false (after a test failure) when it fails.
    bool command(const std::string& text);
    // The outputs' names as sway reports them, in its order.
    std::vector<std::string> outputs();
    // Adds a headless output of this size at this place; its name, or
    // empty (after a test failure).
    std::string add_output(int width, int height, int x, int y);
    bool unplug(const std::string& output) { return command("output " + output + " unplug"); }
    // Where sway shows the window titled `title` (its surface, in the
    // layout's coordinates: x, y, width, height); empty when none is.
    std::optional<std::array<int, 4>> window_place(const std::string& title) const;
    // A screenshot of one output; empty (with the reason in `error`).
    std::optional<Image> screenshot(const std::string& output, std::string& error) const;
    // X11's DISPLAY of its Xwayland, given "xwayland enable" in the
    // config; empty when it did not say within `limit`.
    std::string x_display(std::chrono::milliseconds limit = 5s) const;
    bool running() { return m_process && m_process->running(); }

private:
    std::optional<std::string> ipc(const std::vector<std::string>& args) const;

    SwayProgram m_program;
    std::filesystem::path m_runtime;
    std::filesystem::path m_log;
    std::optional<e2e::Child> m_process;
    std::string m_error;
    std::string m_wayland_display;
    std::string m_ipc_socket;
};

// A PPM (P6, 8-bit) picture as grim writes it; empty when it is not one.
std::optional<Image> read_ppm(const std::filesystem::path& path);

}  // namespace wayland
