// The resource compiler's entry points (see compiler.h).
#include "rc/compiler.h"

#include "rc/block.h"
#include "rc/error.h"
#include "rc/images.h"
#include "rc/parser.h"
#include "rc/preprocessor.h"

namespace rc {

// Takes a script through preprocessing, parsing and block writing, in that order. The parser fills
// the same Compilation that is returned, so the block can be written only after parsing, and the
// dependencies are assigned before it so that nothing the parser adds is overwritten.
Compilation compile(std::string_view text, const std::string& file, const std::filesystem::path& dir,
                    const CompileOptions& options) {
    Preprocessor preprocessor(options.include_dirs, options.confine_to);
    std::vector<Token> tokens = preprocessor.run(text, file, dir);
    Compilation out;
    out.dependencies = preprocessor.included_files();
    ScriptParser(std::move(tokens), file, dir, options, out).parse();
    out.block = write_block(out.resources);
    return out;
}

Compilation compile_file(const std::filesystem::path& script, const CompileOptions& options) {
    std::vector<uint8_t> bytes;
    try {
        bytes = read_file(script);
    } catch (const std::runtime_error& e) {
        throw Error(script.string(), 0, e.what());
    }
    const std::string text(bytes.begin(), bytes.end());
    return compile(text, script.string(), script.parent_path(), options);
}

}  // namespace rc
