// The lexer of resource scripts: names, numbers (decimal, 0x hex, leading-0
// octal, with optional L and U suffixes), strings and punctuators.
#include "rc/error.h"
#include "rc/token.h"

#include <cctype>

namespace rc {

namespace {

// Splits one line of script text into tokens and appends them to the caller's list. The first
// character of a token decides its kind; strings and numbers go to helpers that take the start
// position and return the position after what they consumed, where the scan resumes. Each token
// carries its file and line, and malformed input throws an Error with the same place. The word
// helpers at the end of the character functions ignore case, as the script's keywords do.
bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
// The cast is needed because bytes from 0x80 up can be negative as char, which the ctype functions
// do not accept.
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool is_octal(char c) {
    return c >= '0' && c <= '7';
}

// Gives -1 for a character that is no hex digit, which is how the callers find the end of the
// digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the string whose opening quote is at text[pos]; returns the
// position after the closing quote.
size_t lex_string(std::string_view text, size_t pos, const std::string& file, int line, std::string& bytes) {
    size_t i = pos + 1;
    while (true) {
        if (i >= text.size()) throw Error(file, line, "string is not terminated");
        const char c = text[i];
        if (c == '"') {
            // A doubled quote stands for one quote and does not end the string: "a""b" gives a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                bytes += '"';
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (c != '\\') {
            bytes += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) throw Error(file, line, "string is not terminated");
        const char e = text[i + 1];
        // Moves past the backslash and the escape letter, so the numeric escapes below read their
        // further digits from i.
        i += 2;
        switch (e) {
            case 'n':
                bytes += '\n';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 'a':
                bytes += '\a';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'v':
                bytes += '\v';
                break;
            case '\\':
                bytes += '\\';
                break;
            case '"':
                bytes += '"';
                break;
            case '\'':
                bytes += '\'';
                break;
            case '?':
                bytes += '?';
                break;
            case 'x': {
                int value = 0, digits = 0;
                // Stops after two digits, so the value fits a byte: \x414 is the byte 0x41
                // followed by the character 4.
                while (digits < 2 && i < text.size() && hex_digit(text[i]) >= 0) {
                    value = value * 16 + hex_digit(text[i++]);
                    ++digits;
                }
                if (digits == 0) throw Error(file, line, "\\x in a string needs hexadecimal digits");
                bytes += static_cast<char>(value);
                break;
            }
            default:
                if (is_octal(e)) {
                    int value = e - '0', digits = 1;
                    // The digit after the backslash counts as the first of three. \101 gives 65,
                    // and \400 gives 256, which is refused.
                    while (digits < 3 && i < text.size() && is_octal(text[i])) {
                        value = value * 8 + (text[i++] - '0');
                        ++digits;
                    }
                    if (value > 255) throw Error(file, line, "octal escape in a string is larger than 255");
                    bytes += static_cast<char>(value);
                    break;
                }
                // An unknown escape is an error, so a path written as "c:\dir" fails at \d instead
                // of losing its backslash.
                throw Error(file, line, std::string("unknown escape '\\") + e + "' in a string");
        }
    }
}

// Expects a digit at pos. The value is kept modulo 2^32 by masking at every step, so 4294967297
// yields 1 without an error and the 64-bit sum cannot overflow.
size_t lex_number(std::string_view text, size_t pos, const std::string& file, int line, uint32_t& value) {
    size_t i = pos;
    uint64_t v = 0;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        const size_t start = i;
        while (i < text.size() && hex_digit(text[i]) >= 0) v = (v * 16 + hex_digit(text[i++])) & 0xFFFFFFFFu;
        if (i == start) throw Error(file, line, "hexadecimal number without digits");
    } else if (text[i] == '0') {
        while (i < text.size() && is_octal(text[i])) v = (v * 8 + (text[i++] - '0')) & 0xFFFFFFFFu;
    } else {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            v = (v * 10 + (text[i++] - '0')) & 0xFFFFFFFFu;
    }
    while (i < text.size() && (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) ++i;
    // Catches digits that do not fit the base as well as stray letters: in 089 the octal scan
    // stops at 8, and the message quotes '08'.
    if (i < text.size() && is_name_char(text[i]))
        throw Error(file, line, "malformed number '" + std::string(text.substr(pos, i + 1 - pos)) + "'");
    value = static_cast<uint32_t>(v);
    return i;
}

}  // namespace

// Comparing the lengths first also keeps b[i] within range.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string upper_case(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Tokens found before an error on the same line have already been appended when the exception
// leaves.
void lex_line(std::string_view text, const std::string& file, int line, std::vector<Token>& out) {
    static constexpr std::string_view TWO_CHAR[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
    static constexpr std::string_view ONE_CHAR = ",|&(){}+-~*/%!<>=^?:";
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        if (c == '"') {
            // The text holds the decoded bytes without the quotes, so an empty text is valid for a
            // string.
            t.kind = TokenKind::string;
            i = lex_string(text, i, file, line, t.text);
        } else if ((c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"') {
            // Tested before names, since L"x" would otherwise become the name L followed by a
            // string. A name that merely starts with L is unaffected.
            throw Error(file, line, "wide strings are not supported; write the text as a plain string");
        } else if (is_name_start(c)) {
            t.kind = TokenKind::name;
            const size_t start = i;
            while (i < text.size() && is_name_char(text[i])) ++i;
            t.text = text.substr(start, i - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = TokenKind::number;
            const size_t start = i;
            // The token keeps both forms: 0x10 has the value 16 and the text 0x10.
            i = lex_number(text, i, file, line, t.value);
            t.text = text.substr(start, i - start);
        } else {
            t.kind = TokenKind::punct;
            for (std::string_view two : TWO_CHAR)
                if (text.substr(i, 2) == two) t.text = two;
            // Empty text means that no two-character operator matched. Those are tried first so
            // that << does not become two < tokens.
            if (t.text.empty()) {
                if (ONE_CHAR.find(c) == std::string_view::npos)
                    throw Error(file, line, std::string("unexpected character '") + c + "'");
                t.text = std::string(1, c);
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
}

}  // namespace rc
