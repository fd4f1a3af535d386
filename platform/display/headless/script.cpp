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

// Turns script text into Command values, one line at a time. Reader::next() reads a line, has
// parse_line() split it and choose a parser by the command's name, and goes on past blank and
// comment lines until it has a command. What is wrong with a line comes back as a Result's text,
// to which the reader adds the line number. After a failure or the end of the stream next() gives
// nothing more, so its caller must ask failed() to tell the two apart.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

using Args = std::vector<std::string>;

std::string count_error(std::string_view command, std::string_view usage) {
    return "usage: " + echo(command) + (usage.empty() ? "" : " ") + std::string(usage);
}

template <class T>
Result<T> parse_number(const std::string& s) {
    T out{};
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The number must fill the whole argument: `12x` stops before the end and fails, as does a
    // value out of range. from_chars takes a minus for signed types only, so `move -5 0` is good
    // and `wait -5` is not.
    if (ec != std::errc{} || p != end || s.empty()) return fail("bad number '" + echo(s) + "'");
    return out;
}

Result<Point> parse_point(const std::string& x, const std::string& y) {
    const Result<int> px = parse_number<int>(x);
    if (!px) return px.failure();
    const Result<int> py = parse_number<int>(y);
    if (!py) return py.failure();
    return Point{*px, *py};
}

Result<MouseButton> parse_button(const std::string& s) {
    if (s == "left") return MouseButton::left;
    if (s == "right") return MouseButton::right;
    if (s == "middle") return MouseButton::middle;
    return fail("unknown button '" + echo(s) + "' (left, right or middle)");
}

Result<uint16_t> parse_key(std::string_view name) {
    if (std::optional<uint16_t> k = vk_from_name(name)) return *k;
    return fail("unknown key name '" + echo(name) + "'");
}

// Parts before the last must be modifiers and are kept in the order written; the last may be any
// known key. `Ctrl+Shift+A` gives the modifiers Ctrl and Shift and the key A.
Result<Chord> parse_chord(const std::string& s) {
    std::vector<std::string_view> parts;
    std::string_view rest = s;
    for (size_t plus; (plus = rest.find('+')) != std::string_view::npos; rest.remove_prefix(plus + 1))
        parts.push_back(rest.substr(0, plus));
    parts.push_back(rest);
    // A leading, trailing or doubled plus leaves an empty part: `Ctrl+` splits into `Ctrl` and
    // nothing.
    for (std::string_view part : parts)
        if (part.empty()) return fail("bad key chord '" + echo(s) + "'");
    Chord chord;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const Result<uint16_t> vk = parse_key(parts[i]);
        if (!vk) return vk.failure();
        if (!is_modifier_vk(*vk)) return fail("'" + echo(parts[i]) + "' in '" + echo(s) + "' is not Shift, Ctrl or Alt");
        chord.modifiers.push_back(*vk);
    }
    const Result<uint16_t> key = parse_key(parts.back());
    if (!key) return key.failure();
    chord.key = *key;
    return chord;
}

Result<Command> parse_button_command(const std::string& name, const Args& a) {
    const size_t n = a.size() - 1;
    const bool may_move = name == "click" || name == "dblclick";
    // The count leaves out the command's name. Three means a button and a point; two would be an X
    // without its Y.
    if (may_move ? (n != 1 && n != 3) : n != 1) return fail(count_error(name, may_move ? "B [X Y]" : "B"));
    Button b;
    const Result<MouseButton> button = parse_button(a[1]);
    if (!button) return button.failure();
    b.button = *button;
    if (n == 3) {
        const Result<Point> at = parse_point(a[2], a[3]);
        if (!at) return at.failure();
        b.at = *at;
    }
    // The last case needs no test, as parse_command() sends only these four names here.
    b.action = name == "press"     ? Button::Action::press
               : name == "release" ? Button::Action::release
               : name == "click"   ? Button::Action::click
                                   : Button::Action::dblclick;
    return Command{b};
}

Result<Command> parse_key_command(const std::string& name, const Args& a) {
    const bool up = name == "keyup";
    if (a.size() != 2) return fail(count_error(name, up ? "KEY" : "CHORD"));
    Key k;
    if (up) {
        // A lone `+` is let through to parse_key(), which decides whether it names a key.
        if (a[1].size() > 1 && a[1].find('+') != std::string::npos) return fail("keyup takes one key, not a chord");
        const Result<uint16_t> key = parse_key(a[1]);
        if (!key) return key.failure();
        k.action = Key::Action::up;
        k.chord.key = *key;
    } else {
        Result<Chord> chord = parse_chord(a[1]);
        if (!chord) return chord.failure();
        k.action = name == "key" ? Key::Action::stroke : Key::Action::down;
        k.chord = std::move(*chord);
    }
    return Command{std::move(k)};
}

Result<Command> parse_profile_command(const Args& a) {
    Profile p;
    // The caller has checked that there are three arguments. The first text that cannot be
    // converted fails the whole command, so a half-filled Profile is never returned.
    for (auto [text, into] : {std::pair{&a[1], &p.section}, {&a[2], &p.key}, {&a[3], &p.value}}) {
        Result<std::string> converted = utf8_text_to_cp1252(*text);
        if (!converted) return converted.failure();
        *into = std::move(*converted);
    }
    return Command{std::move(p)};
}

// The command of a line split into arguments (the command's name first),
// or what is wrong with it.
Result<Command> parse_command(const Args& a) {
    // There is a first argument, since parse_line() has already dropped lines with nothing but
    // blanks.
    const std::string& name = a[0];
    const size_t n = a.size() - 1;
    const auto usage = [&](std::string_view u) -> Result<Command> { return fail(count_error(name, u)); };

    if (name == "wait") {
        if (n != 1) return usage("MS");
        const Result<uint64_t> ms = parse_number<uint64_t>(a[1]);
        if (!ms) return ms.failure();
        return Command{Wait{*ms}};
    }
    if (name == "move") {
        if (n != 2) return usage("X Y");
        const Result<Point> to = parse_point(a[1], a[2]);
        if (!to) return to.failure();
        return Command{Move{to->x, to->y}};
    }
    if (name == "press" || name == "release" || name == "click" || name == "dblclick")
        return parse_button_command(name, a);
    if (name == "key" || name == "keydown" || name == "keyup") return parse_key_command(name, a);
    if (name == "type") {
        if (n != 1) return usage("TEXT (a text with blanks in double quotes)");
        Result<std::string> text = utf8_text_to_cp1252(a[1]);
        if (!text) return text.failure();
        return Command{Type{std::move(*text)}};
    }
    if (name == "focus-out" || name == "focus-in") {
        if (n != 0) return usage("");
        return Command{Focus{name == "focus-in"}};
    }
    if (name == "profile") {
        if (n != 3) return usage("SECTION KEY VALUE");
        return parse_profile_command(a);
    }
    if (name == "snapshot" || name == "dump") {
        // A quoted empty name, as in `dump ""`, is refused like a missing one.
        if (n != 1 || a[1].empty()) return usage("FILE");
        if (name == "snapshot") return Command{Snapshot{a[1]}};
        return Command{Dump{a[1]}};
    }
    return fail("unknown command '" + echo(name) + "'");
}

}  // namespace

// A quote starts a quoted argument only at the argument's beginning; inside an unquoted one it is
// an ordinary character. `type "say \"hi\""` gives `type` and `say "hi"`, and `""` gives an empty
// argument.
Result<std::vector<std::string>> split_arguments(std::string_view line) {
    Args args;
    size_t i = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) return args;
        std::string arg;
        if (line[i] != '"') {
            while (i < line.size() && !is_blank(line[i])) arg.push_back(line[i++]);
            args.push_back(std::move(arg));
            continue;
        }
        for (++i;; ++i) {
            if (i == line.size()) return fail("a quoted argument has no closing quote");
            if (line[i] == '"') break;
            if (line[i] == '\\') {
                // The length is tested before the next character is read, so a backslash at the
                // very end stays within the line.
                if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
                    return fail("a backslash in a quoted argument must be followed by \" or \\");
                ++i;
            }
            arg.push_back(line[i]);
        }
        ++i;  // past the closing quote
        if (i < line.size() && !is_blank(line[i]))
            return fail("a closing quote must be followed by a blank or the end of the line");
        args.push_back(std::move(arg));
    }
}

Result<std::optional<Command>> parse_line(std::string_view line) {
    // Without this, a line ending in CR LF would keep the CR in its last argument, and `wait 5`
    // would fail as a bad number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    // A `#` starts a comment only as the first character after blanks; further on it belongs to
    // the arguments. The empty optional tells the reader to go on, unlike a failure.
    if (first == line.size() || line[first] == '#') return std::optional<Command>();

    const Result<Args> args = split_arguments(line);
    if (!args) return args.failure();
    Result<Command> command = parse_command(*args);
    if (!command) return command.failure();
    return std::optional<Command>(std::move(*command));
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
        // The result stays an int_type until it has been compared with eof, so that a byte 0xFF is
        // not taken for the end.
        const traits::int_type c = buf->sbumpc();
        if (traits::eq_int_type(c, traits::eof())) return any ? LineRead::line : LineRead::end;
        any = true;
        if (traits::to_char_type(c) == '\n') return LineRead::line;
        // Tested after the LF, so a line of exactly 65536 bytes still passes and the next byte
        // makes it too long.
        if (line.size() == MAX_LINE) return LineRead::too_long;
        line.push_back(traits::to_char_type(c));
    }
}

}  // namespace

// The pointer is taken from m_owned because `owned` is null once it has been moved from.
Reader::Reader(std::unique_ptr<std::istream> owned) : m_owned(std::move(owned)), m_in(m_owned.get()) {}

// The stream is not owned and must outlive the reader.
Reader::Reader(std::istream& borrowed) : m_in(&borrowed) {}

std::optional<Command> Reader::next() {
    std::string line;
    while (!m_ended && !failed()) {
        const LineRead read = read_line(*m_in, line);
        if (read == LineRead::end) {
            m_ended = true;
            break;
        }
        // Counted before parsing, blank and comment lines included, so that messages match the
        // numbering in an editor, from 1.
        ++m_line;
        if (read == LineRead::too_long) {
            fail("the line is longer than " + std::to_string(MAX_LINE) + " bytes");
            break;
        }
        Result<std::optional<Command>> parsed = parse_line(line);
        if (!parsed) {
            fail(parsed.why());
            break;
        }
        if (*parsed) return std::move(*parsed);
    }
    return std::nullopt;
}

// The first failure is kept and later ones are dropped. The display calls this too when a command
// cannot be carried out; m_line is then still that command's line, as no further line has been
// read.
void Reader::fail(std::string_view what) {
    if (!failed()) m_failure = "script line " + std::to_string(m_line) + ": " + std::string(what);
}

}  // namespace rt::script
