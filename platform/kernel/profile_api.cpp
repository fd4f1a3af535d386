// GetPrivateProfileInt, GetPrivateProfileString and
// WritePrivateProfileString: each call reads the file afresh, works on it in
// memory (profile.h) and, for a write, replaces it whole (profile_file.h).
// Nothing is cached between calls, so changes by other programs are seen at
// the next call.
//
// A file that is missing or cannot be read gives the defaults. A write to a
// file that exists but cannot be read fails rather than replace what it
// cannot see. A write that changes nothing touches no file.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/profile.h"
#include "kernel/profile_file.h"
#include "kernel/windows_dir.h"

namespace {

// The profile in a file, if the file could be read.
std::optional<rt::Profile> load(LPCSTR file_name) {
    std::filesystem::path path = rt::resolve_profile_path(file_name);
    if (path.empty()) return std::nullopt;
    rt::ProfileText file = rt::read_profile_file(path);
    if (file.status != rt::ProfileText::READ) return std::nullopt;
    return rt::Profile::parse(file.text);
}

// Copies as much as fits, leaving room for the terminator.
int copy_text(std::string_view text, LPSTR buffer, int size) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Copies names, each zero-terminated, and one more zero after the last.
// When they do not fit, the list is cut and still ends in two zeros. The
// result counts the bytes before the final zero.
int copy_names(const std::vector<std::string>& names, LPSTR buffer, int size) {
    std::string list;
    for (const std::string& name : names) list.append(name).push_back('\0');
    if (list.empty()) list.push_back('\0');
    list.push_back('\0');
    auto room = static_cast<std::size_t>(size);
    if (list.size() <= room) {
        std::memcpy(buffer, list.data(), list.size());
        return names.empty() ? 0 : static_cast<int>(list.size() - 1);
    }
    if (room == 1) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, list.data(), room - 2);
    buffer[room - 2] = 0;
    buffer[room - 1] = 0;
    return static_cast<int>(room - 2);
}

}  // namespace

// A null section lists the names of all sections; a null entry lists the
// keys of the section. A missing file, section or key gives the default.
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                                   int cbReturnBuffer, LPCSTR lpszFileName) {
    if (!lpszReturnBuffer || cbReturnBuffer <= 0) return 0;
    std::string_view fallback = lpszDefault ? lpszDefault : "";
    std::optional<rt::Profile> profile = load(lpszFileName);
    if (!profile) return copy_text(fallback, lpszReturnBuffer, cbReturnBuffer);
    if (!lpszSection) return copy_names(profile->sections(), lpszReturnBuffer, cbReturnBuffer);
    if (!lpszEntry) {
        std::optional<std::vector<std::string>> keys = profile->keys(lpszSection);
        if (!keys) return copy_text(fallback, lpszReturnBuffer, cbReturnBuffer);
        return copy_names(*keys, lpszReturnBuffer, cbReturnBuffer);
    }
    std::optional<std::string> value = profile->value(lpszSection, lpszEntry);
    return copy_text(value ? std::string_view(*value) : fallback, lpszReturnBuffer, cbReturnBuffer);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFileName) {
    auto fallback = static_cast<UINT>(nDefault);
    if (!lpszSection || !lpszEntry) return fallback;
    std::optional<rt::Profile> profile = load(lpszFileName);
    if (!profile) return fallback;
    std::optional<std::string> value = profile->value(lpszSection, lpszEntry);
    return value ? rt::profile_int(*value, fallback) : fallback;
}

// A null string removes the entry; a null entry removes the whole section.
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFileName) {
    if (!lpszSection) return FALSE;
    std::filesystem::path path = rt::resolve_profile_path(lpszFileName);
    if (path.empty()) return FALSE;
    rt::ProfileText file = rt::read_profile_file(path);
    if (file.status == rt::ProfileText::FAILED) return FALSE;

    rt::Profile profile = rt::Profile::parse(file.text);
    if (!lpszEntry)
        profile.remove_section(lpszSection);
    else if (!lpszString)
        profile.remove_key(lpszSection, lpszEntry);
    else if (!profile.set(lpszSection, lpszEntry, lpszString))
        return FALSE;

    std::string text = profile.serialise();
    if (text == file.text) return TRUE;
    // Only the Windows directory is made on demand; a folder named by the
    // caller must exist.
    bool in_windows_directory = std::strchr(lpszFileName, '/') == nullptr;
    return rt::replace_profile_file(path, text, in_windows_directory) ? TRUE : FALSE;
}
