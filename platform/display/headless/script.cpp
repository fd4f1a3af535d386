// Reading script lines: splitting into arguments, then one small parser per
// command that checks its argument count, numbers, buttons and key names.
#include "display/headless/script.h"

#include "kernel/utf8_to_cp1252.h"
#include "kernel/us_keyboard.h"
#include "kernel/echo.h"

#include <charconv>
#include <istream>

namespace rt::script {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A parser for one command: fills `out` from the arguments after the
// command's name, or returns what is wrong.
using Args = std::vector<std::string>;

std::string count_error(std::string_view command, std::string_view usage) {
    return "usage: " + echo(command) + (usage.empty() ? "" : " ") + std::string(usage);
}

template <class T>
bool parse_number(const std::string& s, T& out, std::string& error) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    if (ec != std::errc{} || p != end || s.empty()) {
        error = "bad number '" + echo(s) + "'";
        return false;
    }
    return true;
}

bool parse_button(const std::string& s, MouseButton& out, std::string& error) {
    if (s == "left")
        out = MouseButton::left;
    else if (s == "right")
        out = MouseButton::right;
    else if (s == "middle")
        out = MouseButton::middle;
    else {
        error = "unknown button '" + echo(s) + "' (left, right or middle)";
        return false;
    }
    return true;
}

bool parse_key(std::string_view name, uint16_t& vk, std::string& error) {
    if (std::optional<uint16_t> k = vk_from_name(name)) {
        vk = *k;
        return true;
    }
    error = "unknown key name '" + echo(name) + "'";
    return false;
}

bool parse_chord(const std::string& s, Chord& chord, std::string& error) {
    std::vector<std::string_view> parts;
    std::string_view rest = s;
    for (size_t plus; (plus = rest.find('+')) != std::string_view::npos; rest.remove_prefix(plus + 1))
        parts.push_back(rest.substr(0, plus));
    parts.push_back(rest);
    for (std::string_view part : parts) {
        if (part.empty()) {
            error = "bad key chord '" + echo(s) + "'";
            return false;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        uint16_t vk;
        if (!parse_key(parts[i], vk, error)) return false;
        if (!is_modifier_vk(vk)) {
            error = "'" + echo(parts[i]) + "' in '" + echo(s) + "' is not Shift, Ctrl or Alt";
            return false;
        }
        chord.modifiers.push_back(vk);
    }
    return parse_key(parts.back(), chord.key, error);
}

bool parse_text(const std::string& s, std::string& out, std::string& error) {
    Result<std::string> converted = utf8_text_to_cp1252(s);
    if (!converted) {
        error = converted.why();
        return false;
    }
    out = std::move(*converted);
    return true;
}

bool parse_command(const Args& a, Command& out, std::string& error) {
    const std::string& name = a[0];
    const size_t n = a.size() - 1;
    const auto usage = [&](std::string_view u) {
        error = count_error(name, u);
        return false;
    };

    if (name == "wait") {
        if (n != 1) return usage("MS");
        Wait w;
        if (!parse_number(a[1], w.ms, error)) return false;
        out = w;
    } else if (name == "move") {
        if (n != 2) return usage("X Y");
        Move m;
        if (!parse_number(a[1], m.x, error) || !parse_number(a[2], m.y, error)) return false;
        out = m;
    } else if (name == "press" || name == "release" || name == "click" || name == "dblclick") {
        Button b;
        const bool may_move = name == "click" || name == "dblclick";
        if (may_move ? (n != 1 && n != 3) : n != 1) return usage(may_move ? "B [X Y]" : "B");
        if (!parse_button(a[1], b.button, error)) return false;
        if (n == 3) {
            Point p;
            if (!parse_number(a[2], p.x, error) || !parse_number(a[3], p.y, error)) return false;
            b.at = p;
        }
        b.action = name == "press"     ? Button::Action::press
                   : name == "release" ? Button::Action::release
                   : name == "click"   ? Button::Action::click
                                       : Button::Action::dblclick;
        out = b;
    } else if (name == "key" || name == "keydown") {
        if (n != 1) return usage("CHORD");
        Key k;
        k.action = name == "key" ? Key::Action::stroke : Key::Action::down;
        if (!parse_chord(a[1], k.chord, error)) return false;
        out = std::move(k);
    } else if (name == "keyup") {
        if (n != 1) return usage("KEY");
        if (a[1].size() > 1 && a[1].find('+') != std::string::npos) {
            error = "keyup takes one key, not a chord";
            return false;
        }
        Key k;
        k.action = Key::Action::up;
        if (!parse_key(a[1], k.chord.key, error)) return false;
        out = std::move(k);
    } else if (name == "type") {
        if (n != 1) return usage("TEXT (a text with blanks in double quotes)");
        Type t;
        if (!parse_text(a[1], t.text, error)) return false;
        out = std::move(t);
    } else if (name == "focus-out" || name == "focus-in") {
        if (n != 0) return usage("");
        out = Focus{name == "focus-in"};
    } else if (name == "profile") {
        if (n != 3) return usage("SECTION KEY VALUE");
        Profile p;
        if (!parse_text(a[1], p.section, error) || !parse_text(a[2], p.key, error) || !parse_text(a[3], p.value, error))
            return false;
        out = std::move(p);
    } else if (name == "snapshot" || name == "dump") {
        if (n != 1 || a[1].empty()) return usage("FILE");
        if (name == "snapshot")
            out = Snapshot{a[1]};
        else
            out = Dump{a[1]};
    } else {
        error = "unknown command '" + echo(name) + "'";
        return false;
    }
    return true;
}

}  // namespace

bool split_arguments(std::string_view line, std::vector<std::string>& args, std::string& error) {
    args.clear();
    size_t i = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) return true;
        std::string arg;
        if (line[i] != '"') {
            while (i < line.size() && !is_blank(line[i])) arg.push_back(line[i++]);
            args.push_back(std::move(arg));
            continue;
        }
        for (++i;; ++i) {
            if (i == line.size()) {
                error = "a quoted argument has no closing quote";
                return false;
            }
            if (line[i] == '"') break;
            if (line[i] == '\\') {
                if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                    error = "a backslash in a quoted argument must be followed by \" or \\";
                    return false;
                }
                ++i;
            }
            arg.push_back(line[i]);
        }
        ++i;  // past the closing quote
        if (i < line.size() && !is_blank(line[i])) {
            error = "a closing quote must be followed by a blank or the end of the line";
            return false;
        }
        args.push_back(std::move(arg));
    }
}

ParsedLine parse_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') return {};

    ParsedLine result;
    Args args;
    if (!split_arguments(line, args, result.error)) return result;
    Command command;
    if (parse_command(args, command, result.error)) result.command = std::move(command);
    return result;
}

namespace {

// No command needs more; a longer line is a broken script, and the reader
// would otherwise hold all of it in memory before saying so.
constexpr std::size_t MAX_LINE = 64 * 1024;

enum class LineRead : uint8_t { line, end, too_long };

// The next line without its LF, as std::getline reads it (a last line
// without an LF counts), but read byte by byte from the stream's buffer and
// given up as soon as it passes MAX_LINE, the rest of it left unread.
LineRead read_line(std::istream& in, std::string& line) {
    using traits = std::char_traits<char>;
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return LineRead::end;
    bool any = false;
    for (;;) {
        const traits::int_type c = buf->sbumpc();
        if (traits::eq_int_type(c, traits::eof())) return any ? LineRead::line : LineRead::end;
        any = true;
        if (traits::to_char_type(c) == '\n') return LineRead::line;
        if (line.size() == MAX_LINE) return LineRead::too_long;
        line.push_back(traits::to_char_type(c));
    }
}

}  // namespace

Reader::Reader(std::unique_ptr<std::istream> owned) : m_owned(std::move(owned)), m_in(m_owned.get()) {}

Reader::Reader(std::istream& borrowed) : m_in(&borrowed) {}

std::optional<Command> Reader::next() {
    std::string line;
    while (!m_ended && !failed()) {
        const LineRead read = read_line(*m_in, line);
        if (read == LineRead::end) {
            m_ended = true;
            break;
        }
        ++m_line;
        if (read == LineRead::too_long) {
            fail("the line is longer than " + std::to_string(MAX_LINE) + " bytes");
            break;
        }
        ParsedLine parsed = parse_line(line);
        if (!parsed.error.empty()) {
            fail(parsed.error);
            break;
        }
        if (parsed.command) return std::move(parsed.command);
    }
    return std::nullopt;
}

void Reader::fail(std::string_view what) {
    if (!failed()) m_failure = "script line " + std::to_string(m_line) + ": " + std::string(what);
}

}  // namespace rt::script
