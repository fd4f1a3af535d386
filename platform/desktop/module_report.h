// The module's identity as `brivel-desktop info` prints it: one labelled
// line per header fact, then the exports by ordinal and the resources with
// their types, names or ids, sizes and memory options, in words.
#pragma once

#include "desktop/module_facts.h"

#include <string>
#include <string_view>

namespace rt::desktop {

std::string describe_module(const ModuleFacts& module);

// The Windows version that an EXETYPE asks for, as the system writes it:
// "WINDOWS 3.1" expects 3.10. A missing version is the default, 3.00.
std::string expected_version(std::string_view exetype);

// Memory options in words: "moveable, discardable, loaded on demand".
std::string memory_options(uint16_t flags);

}  // namespace rt::desktop
