// The headless display's script: the commands it knows, the reading of one
// line into a command, and the reader that hands the commands out one at a
// time as the display consumes them.
//
// A script is read lazily, line by line, so that a tool can drive the
// program through standard input, and so that a bad line is reported only
// when it is reached, after the commands before it ran. A bad line ends the
// script: the display then ends the run with exit code 2 and
// `brivel: script line N: <what is wrong>`.
#pragma once

#include "display/display.h"
#include "kernel/result.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt::script {

struct Wait {
    uint64_t ms = 0;
};
struct Move {
    int x = 0;
    int y = 0;
};
struct Button {
    enum class Action : uint8_t { press, release, click, dblclick };
    Action action{};
    MouseButton button{};
    std::optional<Point> at;  // click and dblclick move there first
};
// Modifiers (Shift, Ctrl, Alt) in the order they are pressed, then the key.
struct Chord {
    std::vector<uint16_t> modifiers;
    uint16_t key = 0;
};
struct Key {
    enum class Action : uint8_t { stroke, down, up };
    Action action{};
    Chord chord;  // keyup: one key and no modifiers
};
struct Type {
    std::string text;  // code page 1252
};
struct Focus {
    bool in = false;
};
struct Profile {
    std::string section, key, value;  // code page 1252
};
struct Snapshot {
    std::string file;
};
struct Dump {
    std::string file;
};

using Command = std::variant<Wait, Move, Button, Key, Type, Focus, Profile, Snapshot, Dump>;

// What one line says: a command, nothing (a blank line or a comment), or
// the failure saying what is wrong with it.
Result<std::optional<Command>> parse_line(std::string_view line);

// The arguments of a line: separated by blanks; an argument that starts
// with a double quote runs to the closing quote, with \" and \\ inside it
// standing for a quote and a backslash. A line it cannot split fails, with
// the reason.
Result<std::vector<std::string>> split_arguments(std::string_view line);

class Reader {
public:
    // Reads from a stream of its own, or from one owned elsewhere (standard
    // input), which must outlive the reader.
    explicit Reader(std::unique_ptr<std::istream> owned);
    explicit Reader(std::istream& borrowed);

    // The next command; none at the end of the script, and none from a
    // line that cannot be read on (failed() then says so).
    std::optional<Command> next();

    // Marks the line last read as failed (carrying it out went wrong): no
    // command follows it.
    void fail(std::string_view what);
    bool failed() const { return !m_failure.empty(); }
    // "script line N: <what is wrong>" once a line failed.
    const std::string& failure() const { return m_failure; }

private:
    std::unique_ptr<std::istream> m_owned;
    std::istream* m_in;
    int m_line = 0;
    bool m_ended = false;
    std::string m_failure;
};

}  // namespace rt::script
