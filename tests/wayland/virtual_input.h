// The tests' own virtual keyboard and pointer on a compositor: the tool
// tests/tools/virtual_input.cpp, started once and kept for the whole test,
// fed one command a line through a pipe. Each call waits until the tool
// says the compositor has handled the command. A screenshot should wait
// for settled(): sway draws its cursor into the output until the pointer
// has been still for 100 ms.
#pragma once

#include "e2e/processes.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace wayland {

class VirtualInput {
public:
    // Starts the tool as a client with `env`; its answers go to `answers`.
    VirtualInput(const e2e::Environment& env, const std::filesystem::path& answers);
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // Empty once the keyboard and pointer exist; else why not.
    const std::string& error() const { return m_error; }

    // The tool's commands (see the tool): each false, after a test
    // failure, when it was not carried out.
    bool type(const std::string& text) { return send("type " + text); }
    bool key(const std::string& name) { return send("key " + name); }
    bool move(int dx, int dy);
    bool move_to(int x, int y, int width, int height);
    bool click(int button = 0);

    // Waits until the pointer has been still long enough for the
    // compositor to hide its cursor.
    void settled() const;

private:
    bool send(const std::string& line);
    // Waits, at most `limit`, until the tool's answers hold `lines` lines;
    // the last one.
    std::optional<std::string> answer(size_t lines, std::chrono::milliseconds limit);

    std::filesystem::path m_answers;
    int m_commands = -1;
    size_t m_sent = 0;
    std::optional<e2e::Child> m_tool;
    std::string m_error;
    std::chrono::steady_clock::time_point m_pointer_moved;
};

}  // namespace wayland
