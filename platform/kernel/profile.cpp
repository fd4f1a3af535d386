// The in-memory profile: parsing into lines, lookups, changes and
// serialising back. See profile.h for the format and the rules of change.
#include "kernel/profile.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "kernel/text.h"

namespace rt {
namespace {

constexpr std::size_t NOT_FOUND = std::numeric_limits<std::size_t>::max();
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

enum class Kind { OTHER, SECTION, ENTRY };

// The views point into the text given to classify, so they are valid only until that line is
// changed or moved.
struct LineInfo {
    Kind kind = Kind::OTHER;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed, quotes kept
};

// Tells what a line is from its text alone. The line is trimmed first, so an indented ";" or "["
// still counts, and both are tested before "=", so "[a=b]" is a section and ";a=b" is no entry.
LineInfo classify(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty() || s.front() == ';') return {};
    if (s.front() == '[') {
        s.remove_prefix(1);
        // Text after the "]" is ignored. Without a "]" the find gives npos and substr takes the
        // rest, so "[Name" is the section "Name".
        return {Kind::SECTION, trim(s.substr(0, s.find(']'))), {}};
    }
    // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view key = trim(s.substr(0, eq));
    if (key.empty()) return {};
    return {Kind::ENTRY, key, trim(s.substr(eq + 1))};
}

std::string_view unquote(std::string_view value) {
    // The size test keeps a lone double quote, which is both first and last character, as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// The text that reads back, through trim and unquote, as the value itself.
std::string encode_value(std::string_view value) {
    // A value already in quotes gets a second pair, because unquote removes only the outer one:
    // "a" is stored as ""a"" and reads back with its own quotes.
    bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    bool padded = !value.empty() && (is_blank(value.front()) || is_blank(value.back()));
    if (quoted || padded) return '"' + std::string(value) + '"';
    return std::string(value);
}

bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool valid_section(std::string_view name) {
    return !has_line_break(name) && name.find(']') == std::string_view::npos;
}

bool valid_key(std::string_view key) {
    // A key starting with "[" or ";" would be read back by classify as a header or a comment, and
    // one holding "=" would be split too early.
    return !key.empty() && !has_line_break(key) && key.find('=') == std::string_view::npos && key.front() != '[' &&
           key.front() != ';';
}

}  // namespace

// Every byte goes into a line's text, its line end or the mark's flag, so serialise gives an
// unchanged profile back exactly.
Profile Profile::parse(std::string_view text) {
    Profile profile;
    if (text.starts_with(BYTE_ORDER_MARK)) {
        profile.m_byte_order_mark = true;
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    profile.m_lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    bool first_end = true;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        Line line;
        if (nl == std::string_view::npos) {
            // Only the last line can lack a line end, which is why insert_line looks just at the
            // line before the new one.
            line = {std::string(text), LineEnd::NONE};
            text = {};
        } else {
            std::string_view body = text.substr(0, nl);
            bool crlf = !body.empty() && body.back() == '\r';
            // Only one carriage return belongs to the line end; a further one stays in the text
            // and is written back.
            if (crlf) body.remove_suffix(1);
            line = {std::string(body), crlf ? LineEnd::CRLF : LineEnd::LF};
            text.remove_prefix(nl + 1);
            if (first_end) profile.m_new_line_end = line.end;
            first_end = false;
        }
        profile.m_lines.push_back(std::move(line));
    }
    return profile;
}

std::string Profile::serialise() const {
    std::size_t size = 0;
    // Two is the longest line end, so the sum is an upper bound and the string is allocated once.
    for (const Line& line : m_lines) size += line.text.size() + 2;
    std::string out;
    out.reserve(size + BYTE_ORDER_MARK.size());
    if (m_byte_order_mark) out += BYTE_ORDER_MARK;
    for (const Line& line : m_lines) {
        out += line.text;
        if (line.end == LineEnd::CRLF) out += "\r\n";
        if (line.end == LineEnd::LF) out += '\n';
    }
    return out;
}

std::size_t Profile::find_section(std::string_view name) const {
    name = trim(name);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        LineInfo info = classify(m_lines[i].text);
        if (info.kind == Kind::SECTION && equal_text_nocase(info.name, name)) return i;
    }
    return NOT_FOUND;
}

// The index just past the section's last line: the next header, or the number of lines when no
// header follows.
std::size_t Profile::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && classify(m_lines[i].text).kind != Kind::SECTION) ++i;
    return i;
}

void Profile::insert_line(std::size_t at, std::string text) {
    // Without this, adding "b=2" after an unterminated "a=1" would write the single line "a=1b=2".
    if (at > 0 && m_lines[at - 1].end == LineEnd::NONE) m_lines[at - 1].end = m_new_line_end;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), m_new_line_end});
}

std::optional<std::string> Profile::value(std::string_view section, std::string_view key) const {
    std::size_t header = find_section(section);
    if (header == NOT_FOUND) return std::nullopt;
    key = trim(key);
    // The search stays inside the first section of this name; a key found only in a later section
    // of the same name is not seen.
    std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        LineInfo info = classify(m_lines[i].text);
        if (info.kind == Kind::ENTRY && equal_text_nocase(info.name, key)) return std::string(unquote(info.value));
    }
    return std::nullopt;
}

// A missing section gives none, while a section without entries gives an empty list. A key that
// occurs twice is listed twice.
std::optional<std::vector<std::string>> Profile::keys(std::string_view section) const {
    std::size_t header = find_section(section);
    if (header == NOT_FOUND) return std::nullopt;
    std::vector<std::string> names;
    std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        LineInfo info = classify(m_lines[i].text);
        if (info.kind == Kind::ENTRY) names.emplace_back(info.name);
    }
    return names;
}

std::vector<std::string> Profile::sections() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        LineInfo info = classify(line.text);
        if (info.kind == Kind::SECTION) names.emplace_back(info.name);
    }
    return names;
}

bool Profile::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    // The checks come after trimming, so a key of blanks alone is refused as empty, and before any
    // change, so a refusal leaves the lines as they were.
    if (!valid_section(section) || !valid_key(key) || has_line_break(value)) return false;
    std::string encoded = encode_value(value);

    std::size_t header = find_section(section);
    if (header == NOT_FOUND) {
        // A last line holding only blanks already separates the sections, and an empty profile
        // needs no separator.
        if (!m_lines.empty() && !trim(m_lines.back().text).empty()) insert_line(m_lines.size(), "");
        insert_line(m_lines.size(), '[' + std::string(section) + ']');
        insert_line(m_lines.size(), std::string(key) + '=' + encoded);
        return true;
    }

    std::size_t end = section_end(header);
    // Starting at the header makes the insertion below land right after it when the section has no
    // entries.
    std::size_t last_entry = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        LineInfo info = classify(m_lines[i].text);
        if (info.kind != Kind::ENTRY) continue;
        if (equal_text_nocase(info.name, key)) {
            // Keep the line up to its value: the key as spelt in the file and
            // the blanks around "=" (but no blank dangling after an empty value).
            std::string& text = m_lines[i].text;
            std::size_t start = text.find('=') + 1;
            // With "Key = old", the value "new" gives "Key = new", while an empty value cuts right
            // after the "=" and gives "Key =".
            if (!encoded.empty())
                while (start < text.size() && is_blank(text[start])) ++start;
            text.replace(start, std::string::npos, encoded);
            return true;
        }
        last_entry = i;
    }
    // Line indexes shift from here on, so header and end must not be used after the insertion.
    insert_line(last_entry + 1, std::string(key) + '=' + encoded);
    return true;
}

void Profile::remove_key(std::string_view section, std::string_view key) {
    std::size_t header = find_section(section);
    if (header == NOT_FOUND) return;
    key = trim(key);
    std::size_t end = section_end(header);
    auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
    auto last = m_lines.begin() + static_cast<std::ptrdiff_t>(end);
    // remove_if moves the kept lines to the front of the range and erase drops the rest up to the
    // section's end, so later sections are not touched.
    m_lines.erase(std::remove_if(first, last,
                                 [&](const Line& line) {
                                     LineInfo info = classify(line.text);
                                     return info.kind == Kind::ENTRY && equal_text_nocase(info.name, key);
                                 }),
                  last);
}

void Profile::remove_section(std::string_view section) {
    // Erasing shifts the lines, so the search starts afresh each time; it ends because every round
    // removes at least the header.
    for (std::size_t header = find_section(section); header != NOT_FOUND; header = find_section(section)) {
        std::size_t end = section_end(header);
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

uint16_t profile_int(std::string_view value, uint16_t fallback) {
    bool negative = !value.empty() && value.front() == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty() || value.front() < '0' || value.front() > '9') return fallback;
    uint16_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        // The sum is formed in int, where 65535 * 10 + 9 still fits, and the cast then wraps it:
        // "65537" gives 1.
        n = static_cast<uint16_t>(n * 10 + (c - '0'));
    }
    // The minus is applied modulo 65536, so "-5" gives 65531.
    return negative ? static_cast<uint16_t>(0 - n) : n;
}

std::optional<unsigned long> profile_number(std::string_view value) {
    unsigned long n = 0;
    // from_chars skips no blanks and takes no sign for an unsigned type, so " 5" and "-5" both
    // stop at the start and give none.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (end == value.data()) return std::nullopt;
    // On overflow from_chars leaves n at 0, so without this test a huge number would read as zero.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<unsigned long>::max();
    return n;
}

}  // namespace rt
