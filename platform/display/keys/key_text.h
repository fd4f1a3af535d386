// The characters that a key's text brings (UTF-8, as SDL's text input and
// xkbcommon give it), in code page 1252.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The characters of the UTF-8 `text` that code page 1252 has, control
// characters left out. Characters outside the code page (and malformed
// bytes) are passed over: a key whose character the program cannot hold
// is still a key, just without one.
std::string cp1252_chars(std::string_view text);

}  // namespace rt
