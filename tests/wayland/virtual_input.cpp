// Driving the tests' virtual input tool through a pipe.
#include "wayland/virtual_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace wayland {

using namespace std::chrono_literals;

// Starts the tool with the pipe's read end and a file for its answers, then blocks until the first
// answer line or 5 s pass. Failure throws nothing: it is left in m_error, which makes every later
// send() fail.
VirtualInput::VirtualInput(const e2e::Environment& env, const std::filesystem::path& answers)
    : m_answers(answers) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        m_error = "cannot make a pipe";
        return;
    }
    // The tool keeps the read end across its exec; no other child gets
    // either end.
    ::fcntl(ends[0], F_SETFD, 0);
    m_tool.emplace(std::vector<std::string>{BRIVEL_VIRTUAL_INPUT, "--commands-fd", std::to_string(ends[0])}, env,
                   m_answers.string(), (m_answers.string() + ".err"), ends[0]);
    ::close(ends[0]);
    m_commands = ends[1];
    const std::optional<std::string> first = answer(1, 5s);
    // A timeout, an early exit and a different first line all count as failure. The fixed text
    // keeps m_error non-empty even when the tool wrote no error output.
    if (!first || *first != "ready") {
        std::ifstream in(m_answers.string() + ".err");
        m_error = "the virtual keyboard and pointer did not come up: " +
                  std::string((std::istreambuf_iterator<char>(in)), {});
    }
    m_sent = 1;
    m_pointer_moved = std::chrono::steady_clock::now();
}

VirtualInput::~VirtualInput() {
    // Closing the only write end gives the tool end of file before kill() is called.
    if (m_commands >= 0) ::close(m_commands);
    if (m_tool) m_tool->kill(500ms);
}

bool VirtualInput::move(int dx, int dy) {
    m_pointer_moved = std::chrono::steady_clock::now();
    return send("move " + std::to_string(dx) + " " + std::to_string(dy));
}

bool VirtualInput::move_to(int x, int y, int width, int height) {
    m_pointer_moved = std::chrono::steady_clock::now();
    return send("abs " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                std::to_string(height));
}

bool VirtualInput::click(int button) {
    m_pointer_moved = std::chrono::steady_clock::now();
    // Button 0 sends a bare "click", leaving the choice of button to the tool.
    return send(button ? "click " + std::to_string(button) : std::string("click"));
}

void VirtualInput::settled() const {
    // A move 100 ms ago leaves 150 ms to sleep; type() and key() do not restart this count.
    const auto still = m_pointer_moved + 250ms;
    const auto now = std::chrono::steady_clock::now();
    if (now < still) std::this_thread::sleep_for(still - now);
}

bool VirtualInput::send(const std::string& line) {
    const std::string text = line + "\n";
    // m_error is tested first, so write() is never reached without a pipe.
    if (!m_error.empty() || ::write(m_commands, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ADD_FAILURE() << "cannot give the virtual input '" << line << "'";
        return false;
    }
    // The count rises even when no answer comes, so a late reply cannot pass for the next
    // command's.
    const std::optional<std::string> reply = answer(++m_sent, 5s);
    if (!reply || *reply != "ok") {
        ADD_FAILURE() << "the virtual input did not carry out '" << line << "': " << reply.value_or("no answer");
        return false;
    }
    return true;
}

std::optional<std::string> VirtualInput::answer(size_t lines, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(m_answers);
        std::string line, last;
        size_t n = 0;
        while (std::getline(in, line)) ++n, last = line;
        // Checked before the tool's state, so an answer written just before it exited still
        // counts.
        if (n >= lines) return last;
        if (!m_tool->running() || std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace wayland
