#include "kernel/echo.h"

#include <cstdio>

namespace rt {

namespace {

// Enough to recognise the value, short enough to keep the line one line.
constexpr std::size_t ECHO_LIMIT = 40;

}  // namespace

std::string echo(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size() && i < ECHO_LIMIT; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (value.size() > ECHO_LIMIT) out += "...";
    return out;
}

}  // namespace rt
