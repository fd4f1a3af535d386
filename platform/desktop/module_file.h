// A module file as the desktop sees it: an ELF program file whose ".moddef"
// section holds the module's facts. Nothing in the file is run.
#pragma once

#include "desktop/elf_section.h"
#include "desktop/module_facts.h"

#include <filesystem>
#include <optional>
#include <string>

namespace rt::desktop {

// The prefix of the description by which the desktop knows a screen saver.
inline constexpr std::string_view SAVER_PREFIX = "SCRNSAVE : ";

Result<ModuleFacts> read_module(const ByteSource& file);
Result<ModuleFacts> read_module(const std::filesystem::path& file);

// The name a screen saver is listed under, in UTF-8: the description after
// the prefix. None when the module is not a screen saver (or the name is
// empty).
std::optional<std::string> saver_name(const ModuleFacts& module);

}  // namespace rt::desktop
