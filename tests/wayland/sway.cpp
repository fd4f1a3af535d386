// Starting, asking and photographing the tests' private headless sway.
#include "wayland/sway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace wayland {
namespace {

// The prefix find_sway tries before PATH; it expects bin/sway, bin/swaymsg and
// lib/x86_64-linux-gnu beneath it.
const std::filesystem::path SELF_BUILT = "/opt/brivel-test-sway";
const std::string BUILD_IT = "run ../shared/tools/test-compositor.sh (as root)";

// "1.8.1" of "sway version 1.8.1"; 0 parts when it says no version.
std::vector<int> version_of(const std::filesystem::path& sway, const std::string& library_dir) {
    e2e::TempDir dir;
    Environment env = e2e::current_environment();
    if (!library_dir.empty()) env["LD_LIBRARY_PATH"] = library_dir;
    e2e::Child probe({sway.string(), "--version"}, env, (dir.path() / "out").string());
    const std::optional<e2e::Exit> end = probe.wait_exit(5s);
    std::ifstream in(dir.path() / "out");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    std::vector<int> parts;
    // Only major and minor are kept: "sway version 1.8.1" gives {1, 8}. A probe that does not end
    // in time, or prints something else, leaves the list empty, which find_sway turns down.
    if (end && std::regex_search(text, m, std::regex(R"(version (\d+)\.(\d+))")))
        parts = {std::stoi(m[1]), std::stoi(m[2])};
    return parts;
}

// Keeps asking until `ready` holds or `limit` passes.
template <class Ready>
bool wait_until(Ready ready, std::chrono::milliseconds limit) {
    // The condition is tested before the clock, so it runs at least once even with a limit of
    // zero. The limit is looked at only between tries, so a slow `ready` can overrun it.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

std::optional<SwayProgram> find_sway(std::string& why) {
    // Taken because it exists, without asking its version; its libraries lie outside the loader's
    // usual path, so their directory travels along in library_dir.
    if (std::filesystem::exists(SELF_BUILT / "bin" / "sway"))
        return SwayProgram{SELF_BUILT / "bin" / "sway", SELF_BUILT / "bin" / "swaymsg",
                           (SELF_BUILT / "lib" / "x86_64-linux-gnu").string()};
    const std::string packaged = e2e::find_program("sway");
    const std::string swaymsg = e2e::find_program("swaymsg");
    if (packaged.empty() || swaymsg.empty()) {
        why = "no sway with ext-session-lock-v1 (" + (SELF_BUILT / "bin" / "sway").string() +
              " is missing, none on PATH): " + BUILD_IT;
        return std::nullopt;
    }
    const std::vector<int> v = version_of(packaged, "");
    // Compared as numbers, so 1.10 counts as later than 1.8: 1.7 is refused, while 1.8, 1.10 and
    // 2.0 pass. An empty list, from a sway that told no version, is refused here too.
    if (v.size() != 2 || v[0] < 1 || (v[0] == 1 && v[1] < 8)) {
        why = "no sway with ext-session-lock-v1 (" + packaged + " is older than 1.8): " + BUILD_IT;
        return std::nullopt;
    }
    return SwayProgram{packaged, swaymsg, ""};
}

// Writes the config, starts sway on it and waits until its IPC answers. A sway that does not come
// up is reported through m_error, so callers look at error() before using the object.
Sway::Sway(const SwayProgram& program, const std::filesystem::path& runtime_dir, const std::filesystem::path& log,
           const std::vector<std::string>& extra_config)
    : m_program(program), m_runtime(runtime_dir), m_log(log) {
    std::filesystem::create_directories(m_runtime);
    // Set explicitly because create_directories leaves the mode to the umask, and a runtime
    // directory must belong to its user alone.
    std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path config = m_runtime / "sway.config";
    {
        // The stream lives in a block of its own so that the file is flushed and closed before
        // sway reads it.
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << FIRST_WIDTH << "x" << FIRST_HEIGHT << " position 0 0\n"
            << "output * bg #00ff00 solid_color\n"
            << "seat * hide_cursor 100\n";
        // These come last, so they can add to the settings above: "output HEADLESS-1 scale 2"
        // keeps the resolution and changes only the scale.
        for (const std::string& line : extra_config) out << line << "\n";
    }
    Environment env = e2e::current_environment();
    // These name the session the tests may be running in; dropped, so that neither sway nor what
    // it starts turns to that display or IPC socket.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "I3SOCK"}) env.erase(name);
    env["XDG_RUNTIME_DIR"] = m_runtime.string();
    // The headless backend needs no screen, the next setting lets sway start without input
    // devices, and pixman draws on the CPU, so no GPU is needed.
    env["WLR_BACKENDS"] = "headless";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    env["WLR_RENDERER"] = "pixman";
    if (!program.library_dir.empty()) env["LD_LIBRARY_PATH"] = program.library_dir;
    m_process.emplace(std::vector<std::string>{program.sway.string(), "-c", config.string()}, env, m_log.string(),
                      m_log.string());

    // Ready once its IPC answers (60 to 100 ms on an idle machine).
    const bool up = wait_until(
        [&] {
            // A sway that has died ends the wait at once instead of using up the 10 s. `up` is
            // then true as well, which is why running() is asked again below.
            if (!m_process->running()) return true;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(m_runtime, ec)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("sway-ipc.", 0) == 0) m_ipc_socket = entry.path().string();
                // The dot tells the socket "wayland-1" from its lock file "wayland-1.lock".
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                    m_wayland_display = name;
            }
            // The order matters: ipc() needs the socket's path found just above, and a socket file
            // may exist before sway answers on it.
            return !m_ipc_socket.empty() && !m_wayland_display.empty() && ipc({"-t", "get_version"});
        },
        10s);
    if (!up || !m_process->running()) {
        std::ifstream in(m_log);
        m_error = std::string(up ? "sway ended at its start" : "sway did not answer within 10 s") + "; it said: " +
                  std::string((std::istreambuf_iterator<char>(in)), {});
    }
}

Sway::~Sway() {
    // SIGTERM first: sway then ends its clients' connections and removes
    // its sockets; the group goes with it either way.
    if (m_process) m_process->kill(500ms);
}

Environment Sway::client_environment(Environment base) const {
    base.erase("DISPLAY");
    base["XDG_RUNTIME_DIR"] = m_runtime.string();
    base["WAYLAND_DISPLAY"] = m_wayland_display;
    base["SWAYSOCK"] = m_ipc_socket;
    return base;
}

// Runs swaymsg once and returns its standard output. A timeout, a death by signal or a nonzero
// exit gives nullopt, while an empty output still counts as success. `dir` is declared before the
// child, so it outlives it.
std::optional<std::string> Sway::ipc(const std::vector<std::string>& args) const {
    e2e::TempDir dir;
    std::vector<std::string> argv{m_program.swaymsg.string(), "-s", m_ipc_socket};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::Child tool(argv, {{"XDG_RUNTIME_DIR", m_runtime.string()}}, (dir.path() / "out").string());
    const std::optional<e2e::Exit> end = tool.wait_exit(5s);
    if (!end || !end->exited || end->code != 0) return std::nullopt;
    std::ifstream in(dir.path() / "out");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool Sway::command(const std::string& text) {
    const std::optional<std::string> reply = ipc({text});
    if (!reply) ADD_FAILURE() << "swaymsg '" << text << "' failed";
    return reply.has_value();
}

std::vector<std::string> Sway::outputs() {
    std::vector<std::string> names;
    const std::optional<std::string> reply = ipc({"-r", "-t", "get_outputs"});
    if (!reply) return names;
    // Parsing without exceptions: a reply that is no JSON yields a discarded value, fails
    // is_array() and leaves the list empty.
    const nlohmann::json list = nlohmann::json::parse(*reply, nullptr, false);
    if (list.is_array())
        for (const auto& o : list) names.push_back(o.value("name", ""));
    return names;
}

// The new output's name is found by comparing the lists before and after create_output: with
// HEADLESS-1 there before, a HEADLESS-2 that appears is the one added. Only then can it be given
// its size and place by name.
std::string Sway::add_output(int width, int height, int x, int y) {
    const std::vector<std::string> before = outputs();
    if (!command("create_output")) return {};
    std::string added;
    wait_until(
        [&] {
            for (const std::string& name : outputs())
                if (std::find(before.begin(), before.end(), name) == before.end()) added = name;
            return !added.empty();
        },
        2s);
    if (added.empty()) {
        ADD_FAILURE() << "create_output made no output";
        return {};
    }
    if (!command("output " + added + " resolution " + std::to_string(width) + "x" + std::to_string(height) +
                 " position " + std::to_string(x) + " " + std::to_string(y)))
        return {};
    return added;
}

std::optional<std::array<int, 4>> Sway::window_place(const std::string& title) const {
    const std::optional<std::string> reply = ipc({"-r", "-t", "get_tree"});
    if (!reply) return std::nullopt;
    std::optional<std::array<int, 4>> place;
    // A lambda cannot call itself by name, so it is handed itself as `self`.
    const auto visit = [&](const auto& self, const nlohmann::json& node) -> void {
        // Sway gives a pid to windows only, so a workspace or container of the same name does not
        // match. With several windows of this title the last one visited wins.
        if (node.value("name", "") == title && node.contains("pid")) {
            const nlohmann::json& r = node.at("rect");
            const nlohmann::json& w = node.at("window_rect");
            // window_rect is relative to rect, which includes the borders and title bar: a rect at
            // 100,50 with a window_rect at 2,24 puts the surface at 102,74.
            place = std::array<int, 4>{r.at("x").get<int>() + w.at("x").get<int>(),
                                       r.at("y").get<int>() + w.at("y").get<int>(), w.at("width").get<int>(),
                                       w.at("height").get<int>()};
        }
        // Tiled and floating windows hang in separate lists, so both are walked.
        for (const char* children : {"nodes", "floating_nodes"})
            if (node.contains(children))
                for (const nlohmann::json& child : node.at(children)) self(self, child);
    };
    const nlohmann::json tree = nlohmann::json::parse(*reply, nullptr, false);
    if (tree.is_object()) visit(visit, tree);
    return place;
}

std::optional<Image> Sway::screenshot(const std::string& output, std::string& error) const {
    const std::string grim = e2e::find_program("grim");
    // One file for each output, overwritten by its next screenshot.
    const std::filesystem::path file = m_runtime / ("shot-" + output + ".ppm");
    const std::optional<e2e::Exit> end =
        e2e::run_tool({grim, "-t", "ppm", "-o", output, file.string()}, client_environment({}), 5s);
    if (!end || !end->exited || end->code != 0) {
        error = "grim -o " + output + " failed: " + (end ? end->describe() : "it did not end in time");
        return std::nullopt;
    }
    std::optional<Image> shot = read_ppm(file);
    if (!shot) error = "grim wrote no PPM picture for " + output;
    return shot;
}

std::vector<std::string> Sway::globals() const {
    e2e::TempDir dir;
    e2e::Child lister({BRIVEL_VIRTUAL_INPUT, "--globals"}, client_environment({}), (dir.path() / "out").string());
    std::vector<std::string> names;
    // A lister that does not end in time gives an empty list, so offers() then answers false.
    if (!lister.wait_exit(5s)) return names;
    std::ifstream in(dir.path() / "out");
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

bool Sway::offers(const std::string& interface) const {
    const std::vector<std::string> all = globals();
    return std::find(all.begin(), all.end(), interface) != all.end();
}

std::string Sway::x_display(std::chrono::milliseconds limit) const {
    std::string display;
    wait_until(
        [&] {
            // Opened afresh on each try, since the file may not exist yet; a missing or empty one
            // keeps the wait going.
            std::ifstream in(m_runtime / "x-display");
            std::getline(in, display);
            return !display.empty();
        },
        limit);
    return display;
}

std::optional<Image> read_ppm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    // For a 1024x768 picture the header reads "P6", "1024 768", "255". Other formats, sample
    // depths and empty sizes are refused before anything is allocated.
    if (!(in >> magic >> width >> height >> max) || magic != "P6" || max != 255 || width <= 0 || height <= 0)
        return std::nullopt;
    // The reads above stop before this blank; left in, it would shift every colour byte by one.
    in.get();  // the one blank after the header
    // Widened before multiplying, so the product is not computed in int; 1024x768 makes 2359296
    // bytes. A file with fewer is refused below.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    Image image{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height)};
    // Three bytes a pixel, row after row from the top: pixel 1 takes bytes 3, 4 and 5.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = e2e::rgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return image;
}

}  // namespace wayland
