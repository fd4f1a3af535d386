// Tokens of a resource script, and the lexer that cuts one logical line of
// the script into them. Strings come out decoded: escapes replaced, "" made
// one quote, the bytes otherwise as written (the script is code page 1252).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

enum class TokenKind { name, number, string, punct };

struct Token {
    TokenKind kind = TokenKind::punct;
    std::string text;    // a name as written, a punctuator, or the decoded bytes of a string
    uint32_t value = 0;  // a number's value, modulo 2^32
    std::string file;
    int line = 0;

    bool is_punct(std::string_view p) const { return kind == TokenKind::punct && text == p; }
};

// Appends the tokens of `text` (one logical line, comments already removed)
// to `out`; throws Error on a malformed token.
void lex_line(std::string_view text, const std::string& file, int line, std::vector<Token>& out);

// Case-insensitive comparison of an ASCII name with a keyword.
bool same_word(std::string_view a, std::string_view b);
std::string upper_case(std::string_view s);

}  // namespace rc
