// The statement parser of resource scripts: tokens, expressions, memory
// options, string tables, bitmaps and icons (dialogs: dialog_parser.cpp).
#include "rc/parser.h"

#include "rc/confine.h"
#include "rc/error.h"
#include "rc/images.h"
#include "rc/styles.h"

#include <algorithm>

namespace rc {

namespace fs = std::filesystem;

// Turns a token list into resources appended to the compilation. parse() goes one statement at a
// time: statement() reads the id or name and the type, and the method of that type reads the rest.
// The methods share one cursor, m_at, and the accept_ ones move it only on a match, so a failed
// try leaves the token for the next one. Strings are gathered in blocks across the string tables
// and become resources only after the last statement. An error throws out of parse(), and
// resources added by earlier statements stay in the compilation.
ScriptParser::ScriptParser(std::vector<Token> tokens, const std::string& file, const fs::path& dir,
                           const CompileOptions& options, Compilation& out)
    : m_tokens(std::move(tokens)), m_file(file), m_dir(dir), m_options(options), m_out(out) {}

// ---- Tokens ----

const Token& ScriptParser::peek(size_t ahead) const {
    // With ahead above 0 the cursor itself may still be on a token; fail() then blames that token,
    // not the end.
    if (m_at + ahead >= m_tokens.size()) fail("unexpected end of script");
    return m_tokens[m_at + ahead];
}

const Token& ScriptParser::next() {
    // The reference points into m_tokens, so it outlives the step of the cursor but not a change
    // of the vector.
    const Token& t = peek();
    ++m_at;
    return t;
}

void ScriptParser::fail(const std::string& message) const {
    if (!at_end()) fail_at(m_tokens[m_at], message);
    const int line = m_tokens.empty() ? 1 : m_tokens.back().line;
    throw Error(m_tokens.empty() ? m_file : m_tokens.back().file, line, message);
}

void ScriptParser::fail_at(const Token& at, const std::string& message) {
    throw Error(at.file, at.line, message);
}

bool ScriptParser::accept_punct(std::string_view p) {
    if (!at_end() && m_tokens[m_at].is_punct(p)) {
        ++m_at;
        return true;
    }
    return false;
}

void ScriptParser::expect_punct(std::string_view p, const std::string& context) {
    if (!accept_punct(p)) {
        // The end is handled first because peek() in the message below would throw its own, vaguer
        // error there.
        if (at_end()) fail("expected '" + std::string(p) + "' " + context + " before the end of the script");
        fail("expected '" + std::string(p) + "' " + context + ", found '" + peek().text + "'");
    }
}

// Past the end this is false, not an error. Only name tokens match, so a quoted "END" is never
// taken for the keyword.
bool ScriptParser::peek_word(std::string_view word, size_t ahead) const {
    return m_at + ahead < m_tokens.size() && m_tokens[m_at + ahead].kind == TokenKind::name &&
           same_word(m_tokens[m_at + ahead].text, word);
}

bool ScriptParser::accept_word(std::string_view word) {
    if (!peek_word(word)) return false;
    ++m_at;
    return true;
}

// The two spellings are interchangeable and not paired: a block opened with BEGIN may be closed
// with }.
bool ScriptParser::accept_begin() {
    return accept_word("BEGIN") || accept_punct("{");
}
bool ScriptParser::accept_end() {
    return accept_word("END") || accept_punct("}");
}

std::string ScriptParser::expect_string(const std::string& what) {
    if (at_end() || peek().kind != TokenKind::string) {
        if (at_end()) fail("expected " + what + " in quotes before the end of the script");
        fail("expected " + what + " in quotes, found '" + peek().text + "'");
    }
    return next().text;
}

std::string ScriptParser::expect_text(const std::string& what) {
    // Remembered before the string is read, because by the time the zero byte is found the cursor
    // has moved on.
    const Token& at = peek();
    std::string text = expect_string(what);
    if (text.find('\0') != std::string::npos) refuse_zero_byte(at, what);
    return text;
}

void ScriptParser::refuse_zero_byte(const Token& at, const std::string& what) {
    fail_at(at, what + " holds a zero byte");
}

// ---- Expressions ----

uint32_t ScriptParser::expression() {
    // From loosest to tightest the levels are |, &, + and -, * and /, then signs and parentheses,
    // each method calling the next tighter one. So 4 | 2 & 1 is 4 | 0 = 4. Values are unsigned
    // 32-bit and wrap; callers that need a sign cast the result to int32_t.
    return or_expression();
}

uint32_t ScriptParser::or_expression() {
    uint32_t v = and_expression();
    while (accept_punct("|")) v |= and_expression();
    return v;
}

uint32_t ScriptParser::and_expression() {
    uint32_t v = additive();
    while (accept_punct("&")) v &= additive();
    return v;
}

uint32_t ScriptParser::additive() {
    uint32_t v = multiplicative();
    // Looping, rather than recursing on the right side, makes the operators group from the left:
    // 10 - 3 - 2 is 7 - 2 = 5.
    while (true) {
        if (accept_punct("+"))
            v += multiplicative();
        else if (accept_punct("-"))
            v -= multiplicative();
        else
            return v;
    }
}

uint32_t ScriptParser::multiplicative() {
    uint32_t v = unary();
    while (true) {
        // Kept so that a division by zero is reported at its operator. An expression may end the
        // script, where peek() would throw; the last token then stands in, and there is one
        // because unary() has just read it.
        const Token& op = at_end() ? m_tokens.back() : peek();
        if (accept_punct("*")) {
            v *= unary();
        } else if (accept_punct("/")) {
            // A negative operand arrives as its wrapped unsigned value, so the quotient below is
            // taken on signed casts: -7 / 2 is 0xFFFFFFF9 / 2 here and gives -3, not a huge
            // positive number.
            const uint32_t d = unary();
            if (d == 0) fail_at(op, "division by zero");
            // Signed, wrapping at 32 bits: 0x80000000 / -1 is 0x80000000.
            v = int32_t(d) == -1 ? uint32_t(0) - v : uint32_t(int32_t(v) / int32_t(d));
        } else {
            return v;
        }
    }
}

// Nesting deeper than this is no real script's, and would overflow the stack.
constexpr int MAX_NESTING = 256;

uint32_t ScriptParser::unary() {
    // Lowers the count on every way out, returns and exceptions alike, so that only levels still
    // open are counted. The number itself takes a level too: 255 signs or parentheses around it
    // pass, one more fails.
    struct Nested {
        int& depth;
        ~Nested() { --depth; }
    } nested{++m_nesting};
    if (m_nesting > MAX_NESTING) fail("the expression is nested too deeply");
    if (accept_punct("-")) return uint32_t(0) - unary();
    if (accept_punct("+")) return unary();
    if (accept_punct("~")) return ~unary();
    if (accept_punct("(")) {
        const uint32_t v = expression();
        expect_punct(")", "to close the expression");
        return v;
    }
    const Token& t = peek();
    if (t.kind == TokenKind::number) {
        ++m_at;
        return t.value;
    }
    if (t.kind == TokenKind::name) {
        // style() consumes NOT before it reads a term, so one that arrives here stands elsewhere,
        // such as inside parentheses or in a plain number.
        if (same_word(t.text, "NOT")) fail("NOT is only allowed in a style");
        if (auto v = builtin_constant(t.text)) {
            ++m_at;
            return *v;
        }
        fail("unknown name '" + t.text + "'");
    }
    fail("expected a number, found '" + t.text + "'");
}

// Applies the terms to base from left to right: a plain term sets its bits, one after NOT clears
// them. With base 5, NOT 1 | 2 gives 4, then 6.
uint32_t ScriptParser::style(uint32_t base) {
    uint32_t v = base;
    do {
        const bool remove = accept_word("NOT");
        // Reads one level below |, which leaves each | to this loop; expression() would swallow
        // the terms that follow and NOT would cover them all.
        const uint32_t term = and_expression();
        v = remove ? v & ~term : v | term;
    } while (accept_punct("|"));
    return v;
}

int16_t ScriptParser::coordinate(const std::string& what) {
    const Token& at = peek();
    // The cast brings the sign back: -1 is 0xFFFFFFFF as an expression and would fail the range
    // check unsigned.
    const int32_t v = int32_t(expression());
    if (v < -32768 || v > 32767) fail_at(at, what + " " + std::to_string(v) + " is out of range");
    return int16_t(v);
}

uint16_t ScriptParser::control_id() {
    const Token& at = peek();
    const int32_t v = int32_t(expression());
    // Both the signed and the unsigned 16-bit spelling are accepted, so -1 and 65535 give the same
    // id.
    if (v < -32768 || v > 65535) fail_at(at, "control id " + std::to_string(v) + " is out of range");
    return uint16_t(v);
}

uint16_t ScriptParser::memory_options() {
    static constexpr std::string_view WORDS[] = {"MOVEABLE", "FIXED",      "PURE",       "IMPURE",
                                                 "PRELOAD",  "LOADONCALL", "DISCARDABLE"};
    // Once a word is given, the flags build up from 0 and not from DEFAULT_MEMORY_FLAGS, which
    // applies only when there is no word at all. Of two opposite words the later one wins.
    bool any = false;
    uint16_t flags = 0;
    while (!at_end() && peek().kind == TokenKind::name) {
        const std::string& w = peek().text;
        // The first name that is no memory option stays unread for the caller, such as the BEGIN
        // of a string table.
        if (std::none_of(std::begin(WORDS), std::end(WORDS), [&](std::string_view k) { return same_word(w, k); }))
            break;
        any = true;
        if (same_word(w, "MOVEABLE"))
            flags |= MEM_MOVEABLE;
        else if (same_word(w, "FIXED"))
            flags &= uint16_t(~MEM_MOVEABLE);
        else if (same_word(w, "PURE"))
            flags |= MEM_PURE;
        else if (same_word(w, "IMPURE"))
            flags &= uint16_t(~MEM_PURE);
        else if (same_word(w, "PRELOAD"))
            flags |= MEM_PRELOAD;
        else if (same_word(w, "LOADONCALL"))
            flags &= uint16_t(~MEM_PRELOAD);
        else
            flags |= MEM_DISCARDABLE;
        ++m_at;
    }
    return any ? flags : DEFAULT_MEMORY_FLAGS;
}

// ---- Statements ----

void ScriptParser::parse() {
    while (!at_end()) statement();
    finish_string_table();
}

void ScriptParser::statement() {
    const Token& start = peek();
    // Tested before the id or name, since this statement has neither and its keyword would pass
    // for a resource name.
    if (accept_word("STRINGTABLE")) {
        string_table();
        return;
    }
    uint16_t id = 0;
    std::string name;
    if (start.kind == TokenKind::name) {
        // Upper case makes names that differ only in case count as the same resource in add(). A
        // named resource keeps id 0, which add() uses to tell the two kinds apart.
        name = upper_case(start.text);
        ++m_at;
    } else if (start.kind == TokenKind::number || start.is_punct("(") || start.is_punct("-")) {
        // Goes through int32_t so that -1 is reported as -1 and not as 4294967295.
        const int64_t v = int32_t(expression());
        if (v < 1 || v > 65535) fail_at(start, "resource id " + std::to_string(v) + " is not between 1 and 65535");
        id = uint16_t(v);
    } else {
        fail("expected a resource statement, found '" + start.text + "'");
    }
    if (at_end()) fail("expected a resource type after '" + start.text + "'");
    const Token& type = next();
    if (type.kind == TokenKind::name) {
        if (same_word(type.text, "BITMAP")) return bitmap(start, id, name);
        if (same_word(type.text, "ICON")) return icon(start, id, name);
        if (same_word(type.text, "DIALOG")) return dialog(start, id, name);
        // Known types get a clearer message than a misspelt one. STRINGTABLE lands here only when
        // an id or name precedes it.
        static constexpr std::string_view UNSUPPORTED[] = {"CURSOR",       "MENU",        "MENUEX",     "ACCELERATORS",
                                                           "RCDATA",       "VERSIONINFO", "FONT",       "DIALOGEX",
                                                           "MESSAGETABLE", "HTML",        "STRINGTABLE"};
        for (std::string_view u : UNSUPPORTED)
            if (same_word(type.text, u)) fail_at(type, upper_case(type.text) + " resources are not supported");
    }
    fail_at(type, "unknown resource type '" + type.text + "'");
}

void ScriptParser::string_table() {
    const uint16_t flags = memory_options();
    if (!accept_begin()) fail("expected BEGIN after STRINGTABLE");
    while (!accept_end()) {
        const Token& at = peek();
        const int64_t v = int32_t(expression());
        if (v < 0 || v > 65535) fail_at(at, "string id " + std::to_string(v) + " is not between 0 and 65535");
        // The comma between id and text is optional.
        accept_punct(",");
        // Zero bytes are allowed here, unlike in file names, because each string is stored with
        // its length.
        const std::string text = expect_string("the text of string " + std::to_string(v));
        // finish_string_table() writes the length as a single byte.
        if (text.size() > 255)
            fail_at(at, "string " + std::to_string(v) + " is " + std::to_string(text.size()) +
                            " bytes long; at most 255 fit");
        // Sixteen strings share a block, numbered from 1: string 35 goes to block 35 / 16 + 1 = 3,
        // slot 35 % 16 = 3. Separate tables may fill the same block.
        auto [it, fresh] = m_string_blocks.try_emplace(uint16_t(v / 16 + 1));
        StringBlock& block = it->second;
        if (fresh) block.flags = flags;  // a block keeps the options of the first table that fills it
        const int slot = int(v % 16);
        // A separate mark is needed because an empty text is legal and looks like an unused slot.
        if (block.present[slot]) fail_at(at, "string " + std::to_string(v) + " is defined twice");
        block.present[slot] = true;
        block.texts[slot] = text;
    }
}

// Must run once, after the last statement, as any table may still add to an earlier block. The map
// yields the blocks by ascending number.
void ScriptParser::finish_string_table() {
    for (const auto& [number, block] : m_string_blocks) {
        Resource r;
        r.type = RT_STRING;
        r.id = number;
        r.flags = block.flags;
        // All 16 slots are written, an unused one as a lone zero length byte, since a string is
        // found by counting entries. A block with just "Hi" in slot 1 becomes 0, 2, 'H', 'i' and
        // 14 zeros.
        for (const std::string& text : block.texts) {
            r.data.push_back(uint8_t(text.size()));
            r.data.insert(r.data.end(), text.begin(), text.end());
        }
        m_out.resources.push_back(std::move(r));
    }
}

fs::path ScriptParser::find_file(const std::string& name, const Token& at) {
    const fs::path p(name);
    std::vector<fs::path> candidates;
    if (p.is_absolute()) {
        candidates.push_back(p);
    } else {
        // The script's own directory comes before the include directories, which are tried in
        // their given order; the first match wins.
        candidates.push_back(m_dir / p);
        for (const fs::path& d : m_options.include_dirs) candidates.push_back(d / p);
    }
    for (const fs::path& c : candidates) {
        std::error_code ec;
        // A path that may_read() refuses is skipped like a missing one and ends in the same
        // message. The error_code keeps is_regular_file() from throwing on a path it cannot
        // examine.
        if (may_read(m_options.confine_to, c) && fs::is_regular_file(c, ec)) {
            // The canonical form lets two spellings of one path share a single dependency entry.
            const fs::path found = fs::weakly_canonical(c);
            if (std::find(m_out.dependencies.begin(), m_out.dependencies.end(), found) == m_out.dependencies.end())
                m_out.dependencies.push_back(found);
            return found;
        }
    }
    fail_at(at, "cannot find file '" + name + "'");
}

void ScriptParser::add(Resource r, const Token& at) {
    // Type, id and name together form the key, so a bitmap and an icon may both have id 1.
    if (!m_defined.insert({r.type, r.id, r.name}).second) {
        const std::string what = r.id ? std::to_string(r.id) : r.name;
        fail_at(at, type_name(r.type) + " " + what + " is defined twice");
    }
    m_out.resources.push_back(std::move(r));
}

void ScriptParser::bitmap(const Token& at, uint16_t id, const std::string& name) {
    Resource r;
    r.type = RT_BITMAP;
    r.id = id;
    r.name = name;
    r.flags = memory_options();
    // Kept so that a missing file and a malformed one are both reported at the file name in the
    // script.
    const Token& file_token = peek();
    const fs::path path = find_file(expect_text("the bitmap's file name"), file_token);
    try {
        r.data = packed_dib_from_bmp(read_file(path));
    } catch (const std::runtime_error& e) {
        fail_at(file_token, path.string() + ": " + e.what());
    }
    add(std::move(r), at);
}

void ScriptParser::icon(const Token& at, uint16_t id, const std::string& name) {
    const uint16_t flags = memory_options();
    const Token& file_token = peek();
    const fs::path path = find_file(expect_text("the icon's file name"), file_token);
    IconSet set;
    try {
        set = icons_from_ico(read_file(path));
    } catch (const std::runtime_error& e) {
        fail_at(file_token, path.string() + ": " + e.what());
    }
    if (size_t(m_next_icon_image) + set.images.size() > 65536) fail_at(file_token, "too many icon images");
    Resource group;
    group.type = RT_GROUP_ICON;
    group.id = id;
    group.name = name;
    group.flags = flags;
    // Must come before the loop, which advances m_next_icon_image and moves the image bytes out of
    // the set.
    group.data = set.group(m_next_icon_image);
    for (std::vector<uint8_t>& image : set.images) {
        Resource r;
        r.type = RT_ICON;
        // Image ids run on through the whole script, independent of the id the statement gives to
        // the group.
        r.id = m_next_icon_image++;
        r.flags = flags;
        r.data = std::move(image);
        add(std::move(r), at);
    }
    add(std::move(group), at);
}

}  // namespace rc
