// The constants that a resource script may use without including any
// header: window, dialog, button, edit, static and combo box styles and the
// dialog command ids, with the platform's values. A #define of the same name
// in the script or in a header it includes takes precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

std::optional<uint32_t> builtin_constant(std::string_view name);

}  // namespace rc
