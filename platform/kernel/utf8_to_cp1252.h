// Text from UTF-8 into code page 1252, the character set of the programs
// the runtime runs. The conversion is strict: a text that is not valid
// UTF-8, or that holds a character the code page lacks, is refused with the
// reason, since guessing a replacement would hand the program other text
// than the one asked for.
#pragma once

#include "kernel/result.h"

#include <string>
#include <string_view>

namespace rt {

// The code page 1252 bytes of `utf8`, or why it has none. U+0000 is
// refused too: the programs take their texts zero-terminated.
Result<std::string> utf8_text_to_cp1252(std::string_view utf8);

}  // namespace rt
