// The statement parser of resource scripts, over the preprocessed token
// stream. Used by compiler.cpp; the dialog statements are in
// dialog_parser.cpp.
#pragma once

#include "rc/compiler.h"
#include "rc/dialog.h"
#include "rc/token.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace rc {

class ScriptParser {
public:
    ScriptParser(std::vector<Token> tokens, const std::string& file, const std::filesystem::path& dir,
                 const CompileOptions& options, Compilation& out);

    // Parses every statement; the resources go into the compilation.
    void parse();

private:
    // Tokens
    bool at_end() const { return m_at >= m_tokens.size(); }
    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] static void fail_at(const Token& at, const std::string& message);
    bool accept_punct(std::string_view p);
    void expect_punct(std::string_view p, const std::string& context);
    bool peek_word(std::string_view word, size_t ahead = 0) const;
    bool accept_word(std::string_view word);
    bool accept_begin();
    bool accept_end();
    std::string expect_string(const std::string& what);
    // A string that is kept zero-terminated (dialog texts, file names): a
    // zero byte in it is an error, as it would cut the text short.
    std::string expect_text(const std::string& what);
    static void refuse_zero_byte(const Token& at, const std::string& what);

    // Expressions
    uint32_t expression();
    uint32_t or_expression();
    uint32_t and_expression();
    uint32_t additive();
    uint32_t multiplicative();
    uint32_t unary();
    uint32_t style(uint32_t base);
    int16_t coordinate(const std::string& what);
    uint16_t control_id();
    uint16_t memory_options();

    // Statements
    void statement();
    void string_table();
    void bitmap(const Token& at, uint16_t id, const std::string& name);
    void icon(const Token& at, uint16_t id, const std::string& name);
    void dialog(const Token& at, uint16_t id, const std::string& name);
    void dialog_options(Dialog& d, bool& has_style, bool& has_font);
    DialogItem control();
    std::filesystem::path find_file(const std::string& name, const Token& at);
    void add(Resource r, const Token& at);
    void finish_string_table();

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_nesting = 0;  // of the expression being read: parentheses and signs
    std::string m_file;
    std::filesystem::path m_dir;
    const CompileOptions& m_options;
    Compilation& m_out;
    std::set<std::tuple<uint16_t, uint16_t, std::string>> m_defined;
    uint16_t m_next_icon_image = 1;

    struct StringBlock {
        uint16_t flags = 0;
        std::string texts[16];
        bool present[16] = {};
    };
    std::map<uint16_t, StringBlock> m_string_blocks;
};

}  // namespace rc
