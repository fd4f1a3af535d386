// The parser of the ".moddef" text (see module_facts.h).
#include "desktop/module_facts.h"

#include <algorithm>
#include <set>

namespace rt::desktop {

namespace {

// Builds a ModuleFacts in one forward pass over the text. parse_module_facts cuts the text at line
// feeds, checks the frame (first line, END, padding) and hands the lines after the first to one
// FactsParser, which stores their words by keyword. The parser gathers its facts, the keywords
// seen and the END mark across lines, so one object serves one text. A line it refuses ends the
// whole parse with a failure that gives the line's number, and no partial facts come back.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < text.size()) {
        // With no further space, find gives npos and min turns that into the end of the text. A
        // run of spaces gives end == at, so no empty word is stored. The words are views into the
        // caller's text and are copied when they become facts.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A decimal number of at most `max`.
bool decimal(std::string_view s, uint64_t max, uint64_t& out) {
    // Ten digits hold the largest limit in use, 4294967295, and keep v far below 64-bit overflow.
    // Leading zeros count as digits, so eleven characters are refused whatever their value. On
    // failure `out` stays as it was.
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

// "0x" and one to four hexadecimal digits.
bool hex16(std::string_view s, uint16_t& out) {
    // Four digits at most keep v within 0xFFFF, so the cast at the end loses nothing: "0x1030"
    // runs through 1, 0x10 and 0x103 to 0x1030.
    if (s.size() < 3 || s.size() > 6 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    uint32_t v = 0;
    for (char c : s.substr(2)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + uint32_t(d);
    }
    out = uint16_t(v);
    return true;
}

class FactsParser {
public:
    // Takes one line (without its line feed); false when it is damaged.
    bool line(std::string_view text) {
        // Without a space, blank is npos: substr then takes the whole line as the keyword, and the
        // rest is empty, as in "END".
        const size_t blank = text.find(' ');
        const std::string_view keyword = text.substr(0, blank);
        const std::string_view rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        const std::vector<std::string_view> words = words_of(rest);

        static const std::set<std::string_view> ONCE = {"NAME", "DESCRIPTION", "EXETYPE",  "PROTMODE",
                                                        "CODE", "DATA",        "HEAPSIZE", "STACKSIZE"};
        // insert reports false in `second` for a keyword already there, so a repeated header line
        // is damage rather than a silent overwrite. SEGMENT, IMPORT, EXPORT and RESOURCE are left
        // out because they may repeat.
        if (ONCE.contains(keyword) && !m_seen.insert(std::string(keyword)).second) return false;

        uint64_t n = 0;
        if (keyword == "NAME") {
            if (words.size() != 1) return false;
            m_facts.name = words[0];
        } else if (keyword == "DESCRIPTION") {
            // Takes the raw rest, not the words, so that runs of spaces survive; saver_name later
            // compares the start of this text with its prefix character by character.
            m_facts.description = rest;
        } else if (keyword == "EXETYPE") {
            if (words.empty()) return false;
            m_facts.exetype = rest;
        } else if (keyword == "PROTMODE") {
            if (!words.empty()) return false;
            m_facts.protected_mode = true;
        } else if (keyword == "CODE" || keyword == "DATA") {
            if (words.empty()) return false;
            (keyword == "CODE" ? m_facts.code_options : m_facts.data_options).assign(words.begin(), words.end());
        } else if (keyword == "SEGMENT") {
            // The words are name, class and then options. A "-" in the class place means no class,
            // so it is refused as a name.
            if (words.size() < 2 || words[0] == "-") return false;
            for (const SegmentFacts& other : m_facts.segments)
                if (other.name == words[0]) return false;
            SegmentFacts s{std::string(words[0]), words[1] == "-" ? "" : std::string(words[1]), {}};
            s.options.assign(words.begin() + 2, words.end());
            m_facts.segments.push_back(std::move(s));
        } else if (keyword == "HEAPSIZE" || keyword == "STACKSIZE") {
            // The limit of 0xFFFF makes the cast to uint16_t lossless.
            if (words.size() != 1 || !decimal(words[0], 0xFFFF, n)) return false;
            (keyword == "HEAPSIZE" ? m_facts.heap_size : m_facts.stack_size) = uint16_t(n);
        } else if (keyword == "IMPORT") {
            if (words.size() != 1) return false;
            m_facts.imports.emplace_back(words[0]);
        } else if (keyword == "EXPORT") {
            return export_line(words);
        } else if (keyword == "RESOURCE") {
            return resource_line(words);
        } else if (keyword == "END") {
            if (!rest.empty()) return false;
            m_ended = true;
        }
        // Any other line is a fact this reader does not know yet.
        return true;
    }

    bool ended() const { return m_ended; }
    ModuleFacts& facts() { return m_facts; }

private:
    bool export_line(const std::vector<std::string_view>& words) {
        uint64_t ordinal = 0;
        // The words are ordinal, exported name and internal name, then flags. Ordinals run from 1
        // to 65535, and an unknown flag refuses the line, unlike an unknown keyword.
        if (words.size() < 3 || !decimal(words[0], 0xFFFF, ordinal) || ordinal == 0) return false;
        ExportFacts e{uint16_t(ordinal), std::string(words[1]), std::string(words[2])};
        for (size_t i = 3; i < words.size(); ++i) {
            if (words[i] == "RESIDENTNAME")
                e.resident_name = true;
            else if (words[i] == "NODATA")
                e.no_data = true;
            else
                return false;
        }
        // An ordinal may stand for one export only; names are not compared.
        for (const ExportFacts& other : m_facts.exports)
            if (other.ordinal == e.ordinal) return false;
        m_facts.exports.push_back(std::move(e));
        return true;
    }

    // RESOURCE <type> <name or #id> <size> <0xflags> and the flags in words,
    // which say nothing that the number does not.
    bool resource_line(const std::vector<std::string_view>& words) {
        if (words.size() < 4) return false;
        ResourceFacts r;
        r.type = words[0];
        uint64_t n = 0;
        if (words[1].starts_with('#')) {
            // "#12" gives id 12 and leaves the name empty. "#0" is refused because id 0 marks a
            // resource that has a name.
            if (!decimal(words[1].substr(1), 0xFFFF, n) || n == 0) return false;
            r.id = uint16_t(n);
        } else {
            r.name = words[1];
        }
        if (!decimal(words[2], 0xFFFFFFFF, n) || !hex16(words[3], r.flags)) return false;
        r.size = uint32_t(n);
        m_facts.resources.push_back(std::move(r));
        return true;
    }

    ModuleFacts m_facts;
    // Keywords from ONCE that have already come, kept as copies of their own.
    std::set<std::string> m_seen;
    bool m_ended = false;
};

Failure damaged(const std::string& what) {
    return Failure{"damaged .moddef section: " + what};
}

}  // namespace

Result<ModuleFacts> parse_module_facts(std::string_view text) {
    FactsParser parser;
    size_t at = 0;
    int number = 0;
    // Stops right after the END line, with `at` just past its line feed, where the padding check
    // then begins.
    while (at < text.size() && !parser.ended()) {
        ++number;
        const std::string where = "line " + std::to_string(number);
        const size_t end = text.find('\n', at);
        // Every line needs its line feed, END included, so a text cut off in its last line is
        // noticed.
        if (end == std::string_view::npos) return damaged(where + " is cut short");
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Tabs and carriage returns count too, so lines ending in CR LF are refused. The cast
        // matters where char is signed: without it, code page 1252 letters from 0x80 up would be
        // negative and pass for control characters.
        if (std::any_of(line.begin(), line.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; }))
            return damaged(where + " holds a control character");
        if (number == 1) {
            // Only this exact line goes on. "MODDEF 2" is reported as an unknown version, not as
            // damage, since the text may be whole.
            if (line == "MODDEF 1") continue;
            if (line.starts_with("MODDEF ")) return fail("module facts of an unknown version");
            return damaged("it does not begin with MODDEF");
        }
        if (!parser.line(line))
            return damaged(where + " (" + std::string(line.substr(0, line.find(' ')).substr(0, 20)) +
                           ") is not understood");
    }
    if (number == 0) return fail("the .moddef section is empty");
    if (!parser.ended()) return damaged("no END line");
    // Padding after the text is harmless; anything else is not.
    if (text.find_first_not_of('\0', at) != std::string_view::npos) return damaged("text after END");
    // A NAME line must hold exactly one word, so an empty name here means that the line never
    // came.
    if (parser.facts().name.empty()) return damaged("no NAME line");
    return std::move(parser.facts());
}

}  // namespace rt::desktop
