// Environment variables set or unset for as long as an object lives: each
// variable it touches is put back as it was before the first change (its
// value, or unset) when the object goes, in the reverse order of touching.
// For a test that points the process's own code at a folder, a display or
// a script, and must leave the next test the environment it found.
//
//     test_support::ScopedEnvironment env{{"BRIVEL_WINDIR", dir.c_str()}, {"DISPLAY", nullptr}};
//     env.set("BRIVEL_SCREEN", "800x600");  // put back too
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class ScopedEnvironment {
public:
    // A value of nullptr unsets the variable.
    using Setting = std::pair<const char*, const char*>;

    ScopedEnvironment() = default;
    ScopedEnvironment(const char* name, const char* value) { set(name, value); }
    ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const Setting& s : settings) set(s.first, s.second);
    }
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) put(it->first.c_str(), it->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value` (nullptr: unsets it) until the object goes.
    void set(const char* name, const char* value) {
        remember(name);
        put(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void set(const char* name, const std::string& value) { set(name, value.c_str()); }
    void unset(const char* name) { set(name, nullptr); }

private:
    void remember(const char* name) {
        for (const auto& saved : m_saved)
            if (saved.first == name) return;
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    static void put(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace test_support
