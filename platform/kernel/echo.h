// A value from outside (an environment variable, a script line, a file
// name) as it may stand in an error line on standard error: a value is
// whatever its writer made it, and it must neither run on for megabytes nor
// bring a terminal its escape sequences, nor break the line in two.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// At most the first 40 bytes of `value`, each control byte (below 0x20, and
// 0x7F) written as \xNN, and "..." after a value that was cut.
std::string echo(std::string_view value);

}  // namespace rt
