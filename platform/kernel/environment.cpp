/*
 * Wraps the C library's environment calls; value and is_set build on raw.
 */
#include "kernel/environment.h"

#include <cstdlib>

namespace rt::environment {

std::optional<std::string> raw(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    // Copied at once, since a later set or remove may invalidate getenv's pointer.
    return std::string(v);
}

std::optional<std::string> value(const char* name) {
    std::optional<std::string> v = raw(name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

bool is_set(const char* name) { return value(name).has_value(); }

void remove(const char* name) { ::unsetenv(name); }

// The 1 replaces an existing value.
void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace rt::environment
