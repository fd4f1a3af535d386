// The resource script preprocessor (see preprocessor.h).
#include "rc/preprocessor.h"

#include "rc/confine.h"
#include "rc/error.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace rc {

namespace fs = std::filesystem;

namespace {

constexpr int MAX_INCLUDE_DEPTH = 32;
// Deeper parentheses and signs in #if, or macros within macros, are no real
// script's, and would overflow the stack.
constexpr int MAX_NESTING = 256;
// The most work that expanding one line may take: tokens read from macro
// bodies and produced, counted at every level of the expansion. Macros that
// each use the one before twice, or long chains of them, would otherwise take
// any memory and time; real scripts stay far below it.
constexpr size_t MAX_EXPANSION_WORK = 1 << 18;

// Replaces every comment by blanks, keeping the line breaks so that line
// numbers stay true; strings and character literals are left alone.
std::string strip_comments(std::string_view text, const std::string& file) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        const char c = text[i];
        // Drops the CR of a CR LF pair, so that a backslash ending a line is its last character,
        // which is what process() tests to join lines.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\n') ++line;
        if (c == '"' || c == '\'') {
            out += c;
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n') {
                // Copies the character after a backslash along with it, so \" does not close the
                // string. A line break is excepted: the outer loop has to see it to count the
                // line.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') out += text[i++];
                out += text[i++];
            }
            if (i < text.size() && text[i] == c) out += text[i++];
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // The error for an unclosed comment names the line where it opens, not the end of the
            // file.
            const int start = line;
            i += 2;
            out += "  ";
            while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') {
                    ++line;
                    out += '\n';
                } else {
                    out += ' ';
                }
                ++i;
            }
            if (i >= text.size()) throw Error(file, start, "comment is not closed");
            i += 2;
            out += "  ";
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// The result is a view into the caller's text and must not outlive it. The casts matter because
// std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Cuts the next word off the front of s, which is left at the character after it: " define X 1"
// gives "define" and leaves " X 1". The word is empty if s starts with anything but a letter,
// digit or underscore.
std::string_view take_word(std::string_view& s) {
    s = trim(s);
    size_t n = 0;
    while (n < s.size() && (std::isalnum(static_cast<unsigned char>(s[n])) || s[n] == '_')) ++n;
    std::string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

bool is_header(const fs::path& p) {
    const std::string ext = upper_case(p.extension().string());
    return ext == ".H" || ext == ".HPP" || ext == ".HH" || ext == ".HXX" || ext == ".C" || ext == ".CPP" ||
           ext == ".CC" || ext == ".CXX";
}

// Integer expression of #if, over tokens in which `defined` is already
// resolved and every remaining name stands for 0. Arithmetic wraps at 64
// bits, so that no expression overflows.
class ConditionParser {
public:
    ConditionParser(const std::vector<Token>& tokens, const std::string& file, int line)
        : m_tokens(tokens), m_file(file), m_line(line) {}

    int64_t parse() {
        const int64_t v = binary(0);
        // binary() stops at the first token it cannot use, so anything left over, as in "1 2" or a
        // stray ")", is an error.
        if (m_at != m_tokens.size()) fail("unexpected '" + m_tokens[m_at].text + "' in #if");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& message) { throw Error(m_file, m_line, message); }

    bool accept(std::string_view p) {
        if (m_at < m_tokens.size() && m_tokens[m_at].is_punct(p)) {
            ++m_at;
            return true;
        }
        return false;
    }

    int64_t unary() {
        // Counts the levels still open; the destructor lowers the count on each return, so
        // operands side by side do not add up: (1) + (2) reaches 2, not 4.
        struct Nested {
            int& depth;
            ~Nested() { --depth; }
        } nested{++m_nesting};
        if (m_nesting > MAX_NESTING) fail("#if expression is nested too deeply");
        // Has to precede the read of m_tokens[m_at++] below, since accept() merely returns false
        // at the end.
        if (m_at >= m_tokens.size()) fail("#if expression ends early");
        if (accept("!")) return !unary();
        if (accept("~")) return ~unary();
        // Negating as unsigned avoids the signed overflow that the lowest 64-bit value would
        // cause.
        if (accept("-")) return wrap(0 - uint64_t(unary()));
        if (accept("+")) return unary();
        if (accept("(")) {
            const int64_t v = binary(0);
            if (!accept(")")) fail("missing ')' in #if");
            return v;
        }
        const Token& t = m_tokens[m_at++];
        if (t.kind == TokenKind::number) return t.value;
        if (t.kind == TokenKind::name) return 0;
        fail("unexpected '" + t.text + "' in #if");
    }

    static int64_t wrap(uint64_t v) { return int64_t(v); }

    // A higher number binds tighter. 0 marks what is no binary operator, such as ")", and ends the
    // loop in binary().
    static int precedence(std::string_view op) {
        static const std::pair<std::string_view, int> TABLE[] = {
            {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
            {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
        for (const auto& [name, p] : TABLE)
            if (name == op) return p;
        return 0;
    }

    // Reads an operand, then each operator that binds tighter than min_precedence. In 1 + 2 * 3
    // the call for the right side of + gets 9, takes the * of level 10 and returns 6, which makes
    // 7.
    int64_t binary(int min_precedence) {
        int64_t left = unary();
        while (m_at < m_tokens.size() && m_tokens[m_at].kind == TokenKind::punct) {
            const std::string op = m_tokens[m_at].text;
            const int p = precedence(op);
            if (p == 0 || p <= min_precedence) break;
            ++m_at;
            // Passing the operator's own level stops the inner call at an equal one, so operators
            // group from the left: 10 - 4 - 3 is 6 - 3 = 3.
            const int64_t right = binary(p);
            if ((op == "/" || op == "%") && right == 0) fail("division by zero in #if");
            if (op == "||")
                left = left || right;
            else if (op == "&&")
                left = left && right;
            else if (op == "|")
                left |= right;
            else if (op == "^")
                left ^= right;
            else if (op == "&")
                left &= right;
            else if (op == "==")
                left = left == right;
            else if (op == "!=")
                left = left != right;
            else if (op == "<")
                left = left < right;
            else if (op == ">")
                left = left > right;
            else if (op == "<=")
                left = left <= right;
            else if (op == ">=")
                left = left >= right;
            else if (op == "<<")
                left = wrap(uint64_t(left) << (right & 63));
            else if (op == ">>")
                left >>= (right & 63);
            else if (op == "+")
                left = wrap(uint64_t(left) + uint64_t(right));
            else if (op == "-")
                left = wrap(uint64_t(left) - uint64_t(right));
            else if (op == "*")
                left = wrap(uint64_t(left) * uint64_t(right));
            else if (op == "/")  // the one quotient that overflows wraps too
                left = right == -1 ? wrap(0 - uint64_t(left)) : left / right;
            else
                left = right == -1 ? 0 : left % right;
        }
        return left;
    }

    // The tokens and the file name are held by reference, so both must outlive the parser.
    const std::vector<Token>& m_tokens;
    const std::string& m_file;
    int m_line;
    size_t m_at = 0;
    int m_nesting = 0;
};

}  // namespace

Preprocessor::Preprocessor(std::vector<fs::path> include_dirs, fs::path confine_to)
    : m_include_dirs(std::move(include_dirs)), m_confine_to(std::move(confine_to)) {}

std::vector<Token> Preprocessor::run(std::string_view text, const std::string& file, const fs::path& dir) {
    std::vector<Token> out;
    // The script itself always yields tokens, whatever its extension; is_header() is asked only
    // about included files.
    process(text, file, dir, false, 0, out);
    return out;
}

void Preprocessor::process(std::string_view text, const std::string& file, const fs::path& dir, bool directives_only,
                           int depth, std::vector<Token>& out) {
    const std::string clean = strip_comments(text, file);
    // Local to this call, so an #if must be closed in the file that opens it.
    std::vector<Conditional> conditions;
    std::istringstream lines(clean);
    std::string physical;
    int line = 0;
    while (std::getline(lines, physical)) {
        ++line;
        // A directive continued over several lines is reported at its first one, while line goes
        // on counting the physical lines.
        const int first_line = line;
        std::string_view view = trim(physical);
        // Directives are handled even in a skipped branch, as the #if and #endif lines there must
        // still be paired up.
        if (!view.empty() && view.front() == '#') {
            std::string logical = physical;
            // Testing for the backslash before std::getline keeps the next line from being read
            // needlessly. "#define A 1 + \" followed by "2" is joined to "#define A 1 + 2". The
            // loop overwrites physical, so view must not be used after it.
            while (!logical.empty() && logical.back() == '\\' && std::getline(lines, physical)) {
                logical.pop_back();
                logical += physical;
                ++line;
            }
            directive(trim(logical).substr(1), file, first_line, dir, directives_only, depth, conditions, out);
            continue;
        }
        // Looking at the innermost block is enough, because its taking flag already includes the
        // state of the blocks around it. Skipped lines are not even lexed.
        if (directives_only || (!conditions.empty() && !conditions.back().taking)) continue;
        std::vector<Token> tokens;
        lex_line(physical, file, first_line, tokens);
        std::set<std::string> active;
        // The work limit applies to each line by itself, so a long script does not use it up.
        m_expansion_work = 0;
        for (Token& t : expand(tokens, active)) out.push_back(std::move(t));
    }
    if (!conditions.empty()) throw Error(file, line, "#if without #endif");
}

void Preprocessor::directive(std::string_view text, const std::string& file, int line, const fs::path& dir,
                             bool directives_only, int depth, std::vector<Conditional>& conditions,
                             std::vector<Token>& out) {
    std::string_view rest = text;
    const std::string name(take_word(rest));
    const bool active = conditions.empty() || conditions.back().taking;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool value = false;
        // Inside a skipped branch the condition is not evaluated, but the block is still pushed so
        // that its #endif has something to close.
        if (active) {
            if (name == "if") {
                value = evaluate_condition(rest, file, line);
            } else {
                std::string_view r = rest;
                const std::string macro(take_word(r));
                if (macro.empty()) throw Error(file, line, "#" + name + " needs a name");
                value = m_macros.contains(macro) == (name == "ifdef");
            }
        }
        conditions.push_back({active, active && value, active && value, false});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (conditions.empty()) throw Error(file, line, "#" + name + " without #if");
        Conditional& c = conditions.back();
        if (name == "endif") {
            conditions.pop_back();
            return;
        }
        if (c.else_seen) throw Error(file, line, "#" + name + " after #else");
        if (name == "else") {
            c.else_seen = true;
            c.taking = c.parent_active && !c.any_taken;
        } else {
            // The order of the tests matters: once a branch has been taken, or if the surrounding
            // code is skipped, the condition is not evaluated and an error in it goes unnoticed.
            c.taking = c.parent_active && !c.any_taken && evaluate_condition(rest, file, line);
        }
        // Remembers that some branch was chosen. For #if 0, #elif 1, #else the taking flag is
        // false, true, false, as any_taken is set from the #elif on.
        c.any_taken = c.any_taken || c.taking;
        return;
    }
    // From here on directives have effects, so in a skipped branch they are ignored, #error and
    // unknown ones included.
    if (!active) return;

    if (name == "define") {
        std::string_view r = rest;
        r = trim(r);
        const std::string macro(take_word(r));
        if (macro.empty() || std::isdigit(static_cast<unsigned char>(macro[0])))
            throw Error(file, line, "#define needs a name");
        Macro m;
        // The parenthesis must follow the name directly: F(x) is function-like, while F (x) is a
        // plain macro with the body (x). That is why r is not trimmed again before this test.
        m.function_like = !r.empty() && r.front() == '(';
        m.body = std::string(trim(r));
        // A second #define replaces the first without complaint. The body is kept as text and
        // lexed at each use, so its tokens carry the position of the use.
        m_macros[macro] = std::move(m);
    } else if (name == "undef") {
        m_macros.erase(std::string(take_word(rest)));
    } else if (name == "include") {
        include(rest, file, line, dir, directives_only, depth, out);
    } else if (name == "pragma") {
        std::string_view r = rest;
        if (take_word(r) == "once") m_once.insert(fs::weakly_canonical(fs::path(file)));
    } else if (name == "error") {
        throw Error(file, line, "#error " + std::string(trim(rest)));
    } else if (name == "warning" || name == "line" || name.empty()) {
        // Nothing to do for a resource script.
    } else {
        throw Error(file, line, "unknown directive '#" + name + "'");
    }
}

void Preprocessor::include(std::string_view rest, const std::string& file, int line, const fs::path& dir,
                           bool in_header, int depth, std::vector<Token>& out) {
    rest = trim(rest);
    if (rest.size() < 2 || (rest.front() != '"' && rest.front() != '<'))
        throw Error(file, line, "#include needs a \"file\" or <file>");
    const char close = rest.front() == '"' ? '"' : '>';
    const size_t end = rest.find(close, 1);
    if (end == std::string_view::npos) throw Error(file, line, "#include name is not closed");
    const std::string name(rest.substr(1, end - 1));
    if (depth + 1 > MAX_INCLUDE_DEPTH) throw Error(file, line, "#include nested too deeply");

    std::vector<fs::path> candidates;
    // Only the quoted form looks next to the including file; both forms then search the include
    // directories in order.
    if (close == '"') candidates.push_back(dir / name);
    for (const fs::path& d : m_include_dirs) candidates.push_back(d / name);
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        // A candidate that may not be read or is no regular file is passed over, so a later
        // directory can still supply the name.
        if (!may_read(m_confine_to, candidate) || !fs::is_regular_file(candidate, ec)) continue;
        const fs::path canonical = fs::weakly_canonical(candidate);
        // Checked on the canonical path, so another spelling of it does not bring the file in
        // again. This is a silent success, not an error.
        if (m_once.contains(canonical)) return;
        std::ifstream in(candidate, std::ios::binary);
        if (!in) throw Error(file, line, "cannot read '" + candidate.string() + "'");
        std::ostringstream text;
        text << in.rdbuf();
        bool seen = false;
        // Lists each file once, in the order of first inclusion, although the file is processed
        // anew every time it is included.
        for (const fs::path& p : m_included) seen = seen || p == canonical;
        if (!seen) m_included.push_back(canonical);
        // The included file's own path and directory are passed on, so its errors name it and its
        // quoted includes start from its directory. Whether it yields tokens depends on its
        // extension, not on the file that includes it.
        process(text.str(), candidate.string(), candidate.parent_path(), is_header(candidate), depth + 1, out);
        return;
    }
    // A C header's own <system> headers carry nothing for a script.
    if (in_header && close == '>') return;
    throw Error(file, line, "cannot find include file '" + name + "'");
}

bool Preprocessor::evaluate_condition(std::string_view text, const std::string& file, int line) {
    std::vector<Token> raw;
    lex_line(text, file, line, raw);
    std::vector<Token> resolved;
    // Resolves `defined` before any macro is expanded; otherwise, with A defined as 0, defined(A)
    // would turn into defined(0) and the name would be lost.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i].kind == TokenKind::name && raw[i].text == "defined") {
            const bool paren = i + 1 < raw.size() && raw[i + 1].is_punct("(");
            const size_t at = i + (paren ? 2 : 1);
            if (at >= raw.size() || raw[at].kind != TokenKind::name) throw Error(file, line, "defined needs a name");
            if (paren && (at + 1 >= raw.size() || !raw[at + 1].is_punct(")")))
                throw Error(file, line, "missing ')' after defined");
            // A copy of the `defined` token keeps its position while it becomes the number 1 or 0.
            Token t = raw[i];
            t.kind = TokenKind::number;
            t.value = m_macros.contains(raw[at].text) ? 1 : 0;
            t.text = std::to_string(t.value);
            resolved.push_back(t);
            // Leaves i on the last token used, and the loop's ++i steps past it: for defined ( A )
            // starting at 0, at is 2 and i becomes 3.
            i = at + (paren ? 1 : 0);
            continue;
        }
        resolved.push_back(raw[i]);
    }
    std::set<std::string> active;
    m_expansion_work = 0;
    const std::vector<Token> expanded = expand(resolved, active);
    // Also reached when the text is not empty but its macros are, as with #define A and then #if
    // A.
    if (expanded.empty()) throw Error(file, line, "#if needs an expression");
    return ConditionParser(expanded, file, line).parse() != 0;
}

std::vector<Token> Preprocessor::expand(const std::vector<Token>& in, std::set<std::string>& active) {
    std::vector<Token> out;
    for (const Token& t : in) {
        auto it = t.kind == TokenKind::name ? m_macros.find(t.text) : m_macros.end();
        // A macro already being expanded stays a plain name, which ends self-reference: with A
        // defined as A + 1, A gives A + 1 and no more. Function-like macros are not expanded
        // either, though #ifdef and defined do see them.
        if (it == m_macros.end() || it->second.function_like || active.contains(t.text)) {
            out.push_back(t);
            continue;
        }
        // The names in active are the macros open at this moment, so their number is the recursion
        // depth.
        if (active.size() >= MAX_NESTING) throw Error(t.file, t.line, "macros are nested too deeply");
        std::vector<Token> body;
        lex_line(it->second.body, t.file, t.line, body);
        active.insert(t.text);
        std::vector<Token> expanded = expand(body, active);
        // Taken out again so that the same macro can be expanded when it next appears on the line.
        active.erase(t.text);
        // Inner calls have already added their own share. With A defined as 1 and B as A A, each A
        // costs 1 + 1 + 1 = 3 and B itself 1 + 2 + 2 = 5, in all 11. As inner calls check the
        // limit too, a doubling chain is stopped before its full output is built.
        m_expansion_work += 1 + body.size() + expanded.size();
        if (m_expansion_work > MAX_EXPANSION_WORK)
            throw Error(t.file, t.line, "the macros of this line expand to too many tokens");
        for (Token& e : expanded) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace rc
