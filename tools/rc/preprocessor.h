// The preprocessor of resource scripts: removes comments, follows #include,
// keeps #define'd constants and expands them where the script uses them, and
// honours #if/#ifdef/#ifndef/#elif/#else/#endif. Its result is the script's
// token stream.
//
// An included C or C++ header (.h, .hpp, .c, ...) contributes only its
// directives: its declarations are skipped, so a header that declares ids
// for the program's code can be shared with the script; a <system> header
// that such a header includes and that is not on the include path is
// skipped too. Any other included file is read as more script.
#pragma once

#include "rc/token.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

class Preprocessor {
public:
    // With `confine_to` set, a file outside that folder is never read: it
    // is not found.
    explicit Preprocessor(std::vector<std::filesystem::path> include_dirs, std::filesystem::path confine_to = {});

    // Preprocesses the script text. `file` names it in messages; relative
    // #include names are looked up first in `dir`, then in the include
    // directories.
    std::vector<Token> run(std::string_view text, const std::string& file, const std::filesystem::path& dir);

    // Every file that an #include read, in the order they were first read.
    const std::vector<std::filesystem::path>& included_files() const { return m_included; }

private:
    struct Macro {
        std::string body;
        bool function_like = false;
    };
    struct Conditional {
        bool parent_active;
        bool taking;     // this branch is being read
        bool any_taken;  // some branch of this group was taken
        bool else_seen;
    };

    void process(std::string_view text, const std::string& file, const std::filesystem::path& dir, bool directives_only,
                 int depth, std::vector<Token>& out);
    void directive(std::string_view text, const std::string& file, int line, const std::filesystem::path& dir,
                   bool directives_only, int depth, std::vector<Conditional>& conditions, std::vector<Token>& out);
    void include(std::string_view rest, const std::string& file, int line, const std::filesystem::path& dir,
                 bool in_header, int depth, std::vector<Token>& out);
    bool evaluate_condition(std::string_view text, const std::string& file, int line);
    std::vector<Token> expand(const std::vector<Token>& in, std::set<std::string>& active);

    std::vector<std::filesystem::path> m_include_dirs;
    std::filesystem::path m_confine_to;
    std::vector<std::filesystem::path> m_included;
    std::set<std::filesystem::path> m_once;
    std::map<std::string, Macro> m_macros;
    size_t m_expansion_work = 0;  // tokens the current line's expansion produced
};

}  // namespace rc
