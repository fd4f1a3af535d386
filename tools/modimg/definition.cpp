// The module-definition parser (see definition.h).
#include "modimg/definition.h"

#include "rc/error.h"
#include "rc/token.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace modimg {

namespace {

// Turns the text of a module-definition file into a ModuleDefinition in two passes. split cuts the
// text into words that remember their line and whether they were quoted; DefinitionParser then
// walks that list once with the cursor m_at, takes a statement keyword per round and lets the
// matching branch or helper consume the words that belong to it. Option, segment and export lists
// have no end mark: they stop at the next unquoted statement keyword. Errors leave as rc::Error
// with a line number, and no partial result is returned.
struct Word {
    std::string text;
    bool quoted = false;
    int line = 0;
};

// '=' and '@' are words of their own and need no blanks around them: `FOO=bar@3` gives FOO, =,
// bar, @ and 3. Line ends yield no word; they survive only in each word's line number, which the
// SEGMENTS parsing depends on.
std::vector<Word> split(std::string_view text, const std::string& file) {
    std::vector<Word> out;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ';') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '\'' || c == '"') {
            const size_t end = text.find(c, i + 1);
            const size_t eol = text.find('\n', i + 1);
            // Quoted text must close on its own line. When no line feed follows, eol is npos, the
            // largest value, so a closing quote on the last line still passes.
            if (end == std::string_view::npos || end > eol) throw rc::Error(file, line, "quoted text is not closed");
            out.push_back({std::string(text.substr(i + 1, end - i - 1)), true, line});
            i = end + 1;
        } else if (c == '=' || c == '@') {
            out.push_back({std::string(1, c), false, line});
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '=' &&
                   text[i] != '@' && text[i] != ';' && text[i] != '\'' && text[i] != '"')
                ++i;
            out.push_back({std::string(text.substr(start, i - start)), false, line});
        }
    }
    return out;
}

// Keywords that parse turns down, such as LIBRARY and IMPORTS, are listed too, so that they end a
// preceding list and get the "not supported" message instead of "unknown statement".
constexpr std::string_view STATEMENTS[] = {"NAME",    "LIBRARY", "DESCRIPTION", "EXETYPE",  "PROTMODE", "REALMODE",
                                           "STUB",    "CODE",    "DATA",        "SEGMENTS", "HEAPSIZE", "STACKSIZE",
                                           "EXPORTS", "IMPORTS", "APPLOADER",   "OLD"};
constexpr std::string_view CODE_OPTIONS[] = {"PRELOAD",     "LOADONCALL",     "MOVEABLE",    "FIXED",
                                             "DISCARDABLE", "NONDISCARDABLE", "EXECUTEONLY", "EXECUTEREAD",
                                             "CONFORMING",  "NONCONFORMING"};
constexpr std::string_view DATA_OPTIONS[] = {"PRELOAD",        "LOADONCALL", "MOVEABLE",  "FIXED", "DISCARDABLE",
                                             "NONDISCARDABLE", "READONLY",   "READWRITE", "NONE",  "SINGLE",
                                             "MULTIPLE",       "SHARED",     "NONSHARED"};

// Options of which a segment can have one only.
const std::vector<std::vector<std::string_view>> EXCLUSIVE = {
    {"PRELOAD", "LOADONCALL"},      {"MOVEABLE", "FIXED"},           {"DISCARDABLE", "NONDISCARDABLE"},
    {"EXECUTEONLY", "EXECUTEREAD"}, {"CONFORMING", "NONCONFORMING"}, {"READONLY", "READWRITE"},
    {"NONE", "SINGLE", "MULTIPLE"}, {"SHARED", "NONSHARED"}};

// A quoted word never matches, so a name spelt like a keyword can be given in quotes, as in NAME
// 'CODE'.
template <size_t N>
bool is_one_of(const Word& w, const std::string_view (&words)[N]) {
    return !w.quoted && std::any_of(std::begin(words), std::end(words),
                                    [&](std::string_view k) { return rc::same_word(w.text, k); });
}

// The empty test must come before s[0] is examined. The casts keep bytes above 127 from reaching
// the character tests as negative values, which those do not accept.
bool is_identifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// all_of is true for an empty range, so the empty string has to be ruled out separately.
bool is_digits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Good for one parse: the cursor only moves forward and m_def fills up as it goes.
class DefinitionParser {
public:
    DefinitionParser(std::vector<Word> words, const std::string& file) : m_words(std::move(words)), m_file(file) {}

    ModuleDefinition parse() {
        bool seen_name = false;
        std::set<std::string> seen;
        while (m_at < m_words.size()) {
            // References to words stay valid through the whole parse because m_words is not
            // resized after construction.
            const Word& w = m_words[m_at++];
            if (!is_one_of(w, STATEMENTS)) fail(w, "unknown statement '" + w.text + "'");
            const std::string keyword = rc::upper_case(w.text);
            // SEGMENTS and EXPORTS may come several times, each adding to its list. Any other
            // keyword is recorded in `seen`, and a second insert of it fails.
            if (keyword != "SEGMENTS" && keyword != "EXPORTS" && !seen.insert(keyword).second)
                fail(w, keyword + " is given twice");
            if (keyword == "NAME") {
                m_def.name = value(w, "the module's name").text;
                while (more() && is_one_of(peek(), NAME_OPTIONS)) ++m_at;
                seen_name = true;
            } else if (keyword == "DESCRIPTION") {
                const Word& d = value(w, "the description");
                if (!d.quoted) fail(d, "the description must be in quotes");
                m_def.description = d.text;
            } else if (keyword == "EXETYPE") {
                const Word& t = value(w, "the executable type");
                if (!rc::same_word(t.text, "WINDOWS")) fail(t, "only EXETYPE WINDOWS is supported");
                m_def.exetype = "WINDOWS";
                // The version is optional, so the next word is taken only if it is unquoted and
                // does not start a statement: `EXETYPE WINDOWS 3.1` stores "WINDOWS 3.1".
                if (more() && !m_words[m_at].quoted && !is_one_of(peek(), STATEMENTS))
                    m_def.exetype += " " + m_words[m_at++].text;
            } else if (keyword == "PROTMODE") {
                m_def.protected_mode = true;
            } else if (keyword == "STUB") {
                m_def.stub = value(w, "the stub's file name").text;
            } else if (keyword == "CODE") {
                m_def.code_options = options(w, CODE_OPTIONS, "CODE");
            } else if (keyword == "DATA") {
                m_def.data_options = options(w, DATA_OPTIONS, "DATA");
            } else if (keyword == "HEAPSIZE") {
                m_def.heap_size = number(value(w, "the heap size"), "heap size");
            } else if (keyword == "STACKSIZE") {
                m_def.stack_size = number(value(w, "the stack size"), "stack size");
            } else if (keyword == "SEGMENTS") {
                segments(w);
            } else if (keyword == "EXPORTS") {
                exports();
            } else {
                fail(w, keyword + " is not supported: the module is a protected-mode Windows application");
            }
        }
        if (!seen_name) throw rc::Error(m_file, 1, "the file has no NAME statement");
        return m_def;
    }

private:
    static constexpr std::string_view NAME_OPTIONS[] = {"WINDOWAPI", "WINDOWCOMPAT", "NOTWINDOWCOMPAT"};

    [[noreturn]] void fail(const Word& at, const std::string& message) const {
        throw rc::Error(m_file, at.line, message);
    }
    bool more() const { return m_at < m_words.size(); }
    const Word& peek() const { return m_words[m_at]; }

    // Takes the single word a statement requires. At the end of the text there is no word to
    // blame, so the error then falls on the keyword's line.
    const Word& value(const Word& keyword, const std::string& what) {
        if (!more() || is_one_of(peek(), STATEMENTS) || peek().text == "=" || peek().text == "@")
            fail(more() ? peek() : keyword, rc::upper_case(keyword.text) + " needs " + what);
        return m_words[m_at++];
    }

    // Accepts decimal or 0x-prefixed hexadecimal, up to 65535. `used` tells how far the conversion
    // got: "12K" stops after 2 of 3 characters and is refused, while "0x400" is used up and gives
    // 1024.
    uint16_t number(const Word& w, const std::string& what) {
        const std::string& s = w.text;
        unsigned long v = 0;
        size_t used = 0;
        try {
            v = std::stoul(s, &used, s.starts_with("0x") || s.starts_with("0X") ? 16 : 10);
        } catch (const std::exception&) {
            // A conversion that throws counts as having used nothing, so the check below reports
            // it along with trailing characters.
            used = 0;
        }
        if (w.quoted || used != s.size() || s.empty()) fail(w, "the " + what + " '" + s + "' is not a number");
        if (v > 0xFFFF) fail(w, "the " + what + " " + s + " is larger than 65535");
        return uint16_t(v);
    }

    template <size_t N>
    std::vector<std::string> options(const Word& keyword, const std::string_view (&allowed)[N],
                                     const std::string& what) {
        std::vector<std::string> out;
        // Line ends do not matter here, unlike in SEGMENTS: the options of CODE or DATA may run
        // over several lines until the next statement.
        while (more() && !is_one_of(peek(), STATEMENTS)) {
            const Word& o = m_words[m_at++];
            if (!is_one_of(o, allowed)) fail(o, "unknown " + what + " option '" + o.text + "'");
            add_option(out, o, what);
        }
        if (out.empty()) fail(keyword, what + " needs at least one option");
        return out;
    }

    // One segment a line: its name, CLASS 'class' if any, then its options,
    // which must be those of a code segment when the class is CODE or ends
    // in CODE, as the linker takes it, or when there is no class (the class
    // is CODE then), and those of a data segment otherwise. Keeping each
    // segment on its own line is what tells a misspelt option from the name
    // of the next segment.
    void segments(const Word& keyword) {
        // An earlier SEGMENTS statement may already have filled the list, so the emptiness check
        // at the end compares with this count.
        const size_t before = m_def.segments.size();
        while (more() && !is_one_of(peek(), STATEMENTS)) {
            const Word& name = m_words[m_at++];
            if (!is_identifier(name.text)) fail(name, "'" + name.text + "' is not a segment name");
            for (const Segment& other : m_def.segments)
                if (rc::same_word(other.name, name.text)) fail(name, "segment " + name.text + " is declared twice");
            Segment s;
            s.name = name.text;
            // on_line also checks that a word is left, so it has to come before peek. The
            // segment's name is already consumed here, so a segment may itself be called CLASS.
            if (on_line(name) && !peek().quoted && rc::same_word(peek().text, "CLASS")) {
                const Word& c = m_words[m_at++];
                if (!more() || peek().line != c.line || !is_identifier(peek().text))
                    fail(c, "CLASS needs the class name of segment " + s.name);
                s.class_name = m_words[m_at++].text;
            }
            // A class MYCODE takes the code options, a class DATA the data options. The comparison
            // is made on an upper-case copy; class_name keeps the spelling of the file.
            const std::string cls = rc::upper_case(s.class_name);
            const bool code = cls.empty() || cls.ends_with("CODE");
            while (on_line(name) && !is_one_of(peek(), STATEMENTS)) {
                const Word& o = m_words[m_at++];
                if (!(code ? is_one_of(o, CODE_OPTIONS) : is_one_of(o, DATA_OPTIONS)))
                    fail(o, "unknown " + std::string(code ? "code" : "data") + " segment option '" + o.text + "'");
                add_option(s.options, o, "segment " + s.name);
            }
            m_def.segments.push_back(std::move(s));
        }
        if (m_def.segments.size() == before) fail(keyword, "SEGMENTS needs at least one segment");
    }

    bool on_line(const Word& w) const { return more() && peek().line == w.line; }

    // An option once, and never with one that says the opposite.
    void add_option(std::vector<std::string>& options, const Word& o, const std::string& what) const {
        // Options are stored in upper case, which lets the comparisons below and those with
        // EXCLUSIVE be exact.
        const std::string option = rc::upper_case(o.text);
        if (std::find(options.begin(), options.end(), option) != options.end()) return;
        // Looks in each group that holds the new option for one already stored. After PRELOAD, the
        // word LOADONCALL finds PRELOAD in its group and fails. The repeat check above must run
        // first, or a second PRELOAD would clash with itself.
        for (const auto& group : EXCLUSIVE) {
            if (std::find(group.begin(), group.end(), option) == group.end()) continue;
            for (const std::string& other : options)
                if (std::find(group.begin(), group.end(), other) != group.end())
                    fail(o, what + " cannot be both " + other + " and " + option);
        }
        options.push_back(option);
    }

    // Reads entries until the next statement, without regard to line ends. `Foo=bar @3 NODATA`
    // gives name FOO, internal name bar, ordinal 3 and no_data set.
    void exports() {
        while (more() && !is_one_of(peek(), STATEMENTS)) {
            const Word& entry = m_words[m_at++];
            if (entry.quoted || !is_identifier(entry.text)) fail(entry, "'" + entry.text + "' is not an entry name");
            Export e;
            e.name = rc::upper_case(entry.text);
            // The default keeps the spelling of the file, because the name is upper-cased only for
            // the export itself.
            e.internal = entry.text;
            if (more() && peek().text == "=" && !peek().quoted) {
                ++m_at;
                if (!more() || !is_identifier(peek().text)) fail(entry, "'=' needs the internal name of " + e.name);
                e.internal = m_words[m_at++].text;
            }
            if (!more() || peek().text != "@" || peek().quoted) fail(entry, "export " + e.name + " has no @ordinal");
            ++m_at;
            if (!more()) fail(entry, "'@' needs the ordinal of " + e.name);
            const Word& ordinal = m_words[m_at++];
            e.ordinal = number(ordinal, "ordinal");
            if (e.ordinal == 0) fail(ordinal, "ordinal 0 is not allowed");
            // Attributes may come in any order. The first word that is none of them stays unread
            // and becomes the next entry's name, so an entry called NODATA would be taken as an
            // attribute of the entry before it.
            while (more() && !peek().quoted) {
                if (rc::same_word(peek().text, "RESIDENTNAME"))
                    e.resident_name = true;
                else if (rc::same_word(peek().text, "NODATA"))
                    e.no_data = true;
                else if (is_digits(peek().text)) { /* the count of parameter words: no use here */
                } else
                    break;
                ++m_at;
            }
            // Ordinals and names must both be unique over all EXPORTS statements. Names are
            // compared in upper case, so Foo and FOO collide.
            for (const Export& other : m_def.exports) {
                if (other.ordinal == e.ordinal)
                    fail(ordinal,
                         "ordinal " + std::to_string(e.ordinal) + " is given to both " + other.name + " and " + e.name);
                if (other.name == e.name) fail(entry, e.name + " is exported twice");
            }
            m_def.exports.push_back(std::move(e));
        }
    }

    std::vector<Word> m_words;
    // Index of the next unread word; equal to m_words.size() when the text is used up. peek does
    // not check this, so callers test more() or on_line() first.
    size_t m_at = 0;
    // Held by reference, so the caller's string must outlive the parser; parse_definition meets
    // this with a parser that lasts for one expression.
    const std::string& m_file;
    ModuleDefinition m_def;
};

}  // namespace

ModuleDefinition parse_definition(std::string_view text, const std::string& file) {
    return DefinitionParser(split(text, file), file).parse();
}

}  // namespace modimg
