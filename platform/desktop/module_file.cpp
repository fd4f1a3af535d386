// Reading a module file (see module_file.h).
#include "desktop/module_file.h"

#include "kernel/codepage.h"

namespace rt::desktop {

namespace {

// The facts of a module are a few kilobytes; a section beyond this is not
// a module's.
constexpr size_t MAX_FACTS_SIZE = 1u << 20;

}  // namespace

Result<ModuleFacts> read_module(const ByteSource& file) {
    const Result<std::string> section = read_elf_section(file, ".moddef", MAX_FACTS_SIZE);
    if (!section) return section.failure();
    return parse_module_facts(*section);
}

Result<ModuleFacts> read_module(const std::filesystem::path& file) {
    const FileBytes bytes(file);
    if (!bytes.error().empty()) return fail(bytes.error());
    return read_module(static_cast<const ByteSource&>(bytes));
}

std::optional<std::string> saver_name(const ModuleFacts& module) {
    if (!module.description.starts_with(SAVER_PREFIX) || module.description.size() == SAVER_PREFIX.size())
        return std::nullopt;
    return cp1252_to_utf8(std::string_view(module.description).substr(SAVER_PREFIX.size()));
}

}  // namespace rt::desktop
