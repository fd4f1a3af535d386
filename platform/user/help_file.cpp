// The help file reader: the format of user/help_file.h, line by line, with
// every limit checked before anything is kept.
#include "user/help_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

namespace rt {

// Scans in file order. The pointer points into this file's own topics, so it lasts only while the
// HelpFile lives and its topics stay unchanged.
const HelpTopic* HelpFile::find(DWORD context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context) return &t;
    return nullptr;
}

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A context number: 1 to 10 decimal digits, at most 4294967295.
std::optional<DWORD> parse_context(std::string_view s) {
    // The length is tested first so that the sum below cannot overflow: ten digits give at most
    // 9999999999, which fits 64 bits and is then held to the 32-bit limit. Leading zeros count as
    // digits, so eleven zeros are refused.
    if (s.empty() || s.size() > 10) return std::nullopt;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFFFFFFull) return std::nullopt;
    return DWORD(v);
}

// "NUMBER TEXT": the context number (none when it is no number) and the
// text after it.
std::pair<std::optional<DWORD>, std::string_view> numbered(std::string_view args) {
    size_t end = 0;
    while (end < args.size() && !is_blank(args[end])) ++end;
    // For "12 Getting started" the scan stops at 2, giving 12 and "Getting started". With no
    // blank, the text comes back empty, and the callers report that.
    return {parse_context(args.substr(0, end)), trim(args.substr(end))};
}

// Takes the lines in order through line() and gives the result through finish(). After the first
// false no more lines should be fed, since finish() reports the error kept last. The topics are
// built in place, so a failed parse leaves a partial file here that finish() never hands out.
class Reader {
public:
    // False, with the reason kept, at the first fault.
    bool line(std::string_view text);
    HelpFileResult finish();

private:
    bool fail(std::string reason) {
        m_error = "line " + std::to_string(m_line) + ": " + std::move(reason);
        return false;
    }
    bool directive(std::string_view name, std::string_view args);
    bool text_line(std::string_view text);
    bool add_text(std::string_view text);
    void end_paragraph() { m_open = false; }

    HelpFile m_file;
    // The numbers of the topics so far, to refuse duplicates and, in finish(), to check where
    // jumps lead.
    std::set<DWORD> m_contexts;
    std::vector<std::pair<size_t, DWORD>> m_jumps;  // each jump's line and topic, checked at the end
    size_t m_line = 0;
    bool m_started = false;  // "@help 1" seen
    bool m_open = false;     // the last paragraph of the topic takes more lines
    std::string m_error;
};

bool Reader::line(std::string_view raw) {
    ++m_line;
    if (raw.size() > MAX_HELP_LINE_BYTES)
        return fail("the line is longer than " + std::to_string(MAX_HELP_LINE_BYTES) + " characters");
    for (char c : raw) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t') || b == 0x7F) return fail("the line holds a control character");
    }
    // Returns before the paragraph is ended, so a comment between two text lines does not split
    // their paragraph.
    if (!raw.empty() && raw[0] == '#') return true;
    const std::string_view text = trim(raw);
    if (text.empty()) {
        end_paragraph();
        return true;
    }
    // Tests the untrimmed line: an "@" after a blank is ordinary text. "@topic 12 Start" splits
    // into "topic" and "12 Start".
    if (raw[0] == '@') {
        size_t end = 1;
        while (end < raw.size() && !is_blank(raw[end])) ++end;
        return directive(raw.substr(1, end - 1), trim(raw.substr(end)));
    }
    if (!m_started) return fail("a help file starts with the line \"@help 1\"");
    // Passes the untrimmed line, because a bullet's "-" and the leading backslash count only in
    // the first column.
    return text_line(raw);
}

bool Reader::directive(std::string_view name, std::string_view args) {
    if (name == "help") {
        if (m_started) return fail("\"@help\" is given twice");
        if (args != "1") return fail("this Help reads version 1 of the help format, not \"" + std::string(args) + "\"");
        m_started = true;
        return true;
    }
    if (!m_started) return fail("a help file starts with the line \"@help 1\"");
    if (name == "title") {
        if (!m_file.topics.empty()) return fail("\"@title\" must come before the first topic");
        if (!m_file.title.empty()) return fail("\"@title\" is given twice");
        if (args.empty()) return fail("\"@title\" needs a text");
        if (args.size() > MAX_HELP_TITLE_BYTES)
            return fail("the title is longer than " + std::to_string(MAX_HELP_TITLE_BYTES) + " characters");
        m_file.title = args;
        return true;
    }
    if (name == "topic") {
        const auto [context, title] = numbered(args);
        if (!context) return fail("a topic's number must be a decimal number from 0 to 4294967295");
        if (title.empty()) return fail("topic " + std::to_string(*context) + " has no title");
        if (title.size() > MAX_HELP_TITLE_BYTES)
            return fail("the title is longer than " + std::to_string(MAX_HELP_TITLE_BYTES) + " characters");
        if (!m_contexts.insert(*context).second) return fail("topic " + std::to_string(*context) + " is given twice");
        if (m_file.topics.size() == MAX_HELP_TOPICS)
            return fail("the file holds more than " + std::to_string(MAX_HELP_TOPICS) + " topics");
        m_file.topics.push_back({*context, std::string(title), {}});
        // The new topic has no paragraphs yet. Were the old one still open, the next text line
        // would skip making one and add_text() would call back() on an empty vector.
        end_paragraph();
        return true;
    }
    if (name == "heading") {
        if (m_file.topics.empty()) return fail("\"@heading\" outside a topic");
        if (args.empty()) return fail("\"@heading\" needs a text");
        m_file.topics.back().paragraphs.push_back({ParagraphKind::HEADING, std::string(args)});
        // Closed at once, so that text on the next line starts its own paragraph instead of
        // running on into the heading.
        end_paragraph();
        return true;
    }
    if (name == "jump") {
        if (m_file.topics.empty()) return fail("\"@jump\" outside a topic");
        const auto [target, text] = numbered(args);
        if (!target) return fail("a jump's topic must be a decimal number from 0 to 4294967295");
        if (text.empty()) return fail("the jump to topic " + std::to_string(*target) + " has no text");
        m_file.topics.back().paragraphs.push_back({ParagraphKind::JUMP, std::string(text), *target});
        // A jump may name a topic further down the file, so its target can be checked only after
        // the last line.
        m_jumps.emplace_back(m_line, *target);
        end_paragraph();
        return true;
    }
    return fail("unknown directive \"@" + std::string(name) + "\"");
}

bool Reader::text_line(std::string_view raw) {
    if (m_file.topics.empty()) return fail("text before the first topic");
    // A dash needs a blank after it to make a bullet: "-5 degrees" stays text. A bullet starts a
    // new paragraph even while another is open, and later lines continue it.
    if (raw.size() >= 2 && raw[0] == '-' && is_blank(raw[1])) {
        m_file.topics.back().paragraphs.push_back({ParagraphKind::BULLET, ""});
        m_open = true;
        return add_text(trim(raw.substr(2)));
    }
    // Drops one leading backslash, which lets text begin with a character that is otherwise
    // special: "\# 5" gives "# 5". line() has already turned blank lines away, so raw[0] exists.
    if (raw[0] == '\\') raw.remove_prefix(1);
    if (!m_open) {
        m_file.topics.back().paragraphs.push_back({ParagraphKind::TEXT, ""});
        m_open = true;
    }
    return add_text(trim(raw));
}

bool Reader::add_text(std::string_view text) {
    std::string& p = m_file.topics.back().paragraphs.back().text;
    if (text.empty()) return true;
    // Joins the lines of a paragraph with one space: "one" and "two" become "one two".
    if (!p.empty()) p += ' ';
    for (char c : text) p += c == '\t' ? ' ' : c;
    if (p.size() > MAX_HELP_PARAGRAPH_BYTES)
        return fail("the paragraph is longer than " + std::to_string(MAX_HELP_PARAGRAPH_BYTES) + " characters");
    return true;
}

HelpFileResult Reader::finish() {
    if (!m_error.empty()) return {std::nullopt, m_error};
    if (!m_started) return {std::nullopt, "the file does not start with \"@help 1\""};
    // WinHelp's page_for() takes topics.front() without a test, so a file with no topic must not
    // get through.
    if (m_file.topics.empty()) return {std::nullopt, "the file holds no topic"};
    for (const auto& [line, target] : m_jumps)
        if (!m_contexts.count(target))
            return {std::nullopt, "line " + std::to_string(line) + ": the jump goes to topic " +
                                      std::to_string(target) + ", which the file does not hold"};
    return {std::move(m_file), ""};
}

}  // namespace

HelpFileResult parse_help_file(std::string_view bytes) {
    if (bytes.size() > MAX_HELP_FILE_BYTES) return {std::nullopt, "the file is larger than 1 MB"};
    Reader reader;
    while (!bytes.empty()) {
        const size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        // The last line may lack a line feed. npos + 1 would wrap to 0, removing nothing, and the
        // loop would not end.
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!reader.line(line)) break;
    }
    return reader.finish();
}

HelpFileResult read_help_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {std::nullopt, "it is not a file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, std::string("it cannot be opened: ") + std::strerror(errno)};
    // One byte over the limit is enough for parse_help_file() to refuse a larger file, without
    // reading the rest of it.
    std::string bytes(MAX_HELP_FILE_BYTES + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // Only bad() is tested: a file shorter than the buffer also sets the fail and end-of-file
    // bits, and that is the normal case.
    if (in.bad()) return {std::nullopt, "it cannot be read"};
    bytes.resize(size_t(in.gcount()));
    return parse_help_file(bytes);
}

}  // namespace rt
