// GetPrivateProfileInt, GetPrivateProfileString and
// WritePrivateProfileString: each call reads the file afresh, works on it in
// memory (profile.h) and, for a write, replaces it whole under the folder's
// lock (profile_file.h). Nothing is cached between calls, so changes by
// other programs are seen at the next call.
//
// A file that is missing or cannot be read gives the defaults; one that
// cannot be read is said on stderr (profile_report.h). A write to a file
// that exists but cannot be read fails rather than replace what it cannot
// see. A write that changes nothing touches no file. Each call leaves
// behind why it could not read or write its file, or that nothing failed,
// for GetProfileFailure.
//
// Texts handed out are zero-terminated, so a value or a name in the file
// that holds a NUL byte is handed out as far as its first NUL, and the
// count returned is the length of what the caller sees.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/profile.h"
#include "kernel/profile_call.h"
#include "kernel/profile_file.h"
#include "kernel/profile_report.h"
#include "kernel/text.h"
#include "kernel/windows_dir.h"

namespace {

// The part of a text that a zero-terminated string can carry.
std::string_view up_to_nul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Copies as much as fits, leaving room for the terminator.
int copy_text(std::string_view text, LPSTR buffer, int size) {
    text = up_to_nul(text);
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
    std::size_t count = 0;
    for (const std::string& whole : names) {
        std::string_view name = up_to_nul(whole);
        if (name.empty()) continue;  // it would end the list early
        list.append(name).push_back('\0');
        ++count;
    }
    if (list.empty()) list.push_back('\0');
    list.push_back('\0');
    auto room = static_cast<std::size_t>(size);
    if (list.size() <= room) {
        std::memcpy(buffer, list.data(), list.size());
        return count == 0 ? 0 : static_cast<int>(list.size() - 1);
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

// Whether a key names a password, as the profile matches keys: without
// regard to case or to the blanks around it.
bool is_password_key(std::string_view key) {
    const std::string_view blanks = " \t\r";
    std::size_t first = key.find_first_not_of(blanks);
    if (first == std::string_view::npos) return false;
    key = key.substr(first, key.find_last_not_of(blanks) - first + 1);
    return rt::equal_text_nocase(key, "Password");
}

}  // namespace

// A null section lists the names of all sections; a null entry lists the
// keys of the section. A missing file, section or key gives the default.
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                                   int cbReturnBuffer, LPCSTR lpszFileName) {
    rt::profile_call_succeeded();
    if (!lpszReturnBuffer || cbReturnBuffer <= 0) return 0;
    std::string_view fallback = lpszDefault ? lpszDefault : "";
    std::optional<rt::Profile> profile = rt::read_called_profile(lpszFileName);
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
    rt::profile_call_succeeded();
    if (!lpszSection || !lpszEntry) return fallback;
    std::optional<rt::Profile> profile = rt::read_called_profile(lpszFileName);
    if (!profile) return fallback;
    std::optional<std::string> value = profile->value(lpszSection, lpszEntry);
    return value ? rt::profile_int(*value, fallback) : fallback;
}

// A null string removes the entry; a null entry removes the whole section.
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFileName) {
    rt::profile_call_succeeded();
    if (!lpszSection) return FALSE;
    std::filesystem::path path = rt::resolve_profile_path(lpszFileName);
    if (path.empty()) return FALSE;
    auto edit = [&](const std::string& text) -> std::optional<std::string> {
        rt::Profile profile = rt::Profile::parse(text);
        if (!lpszEntry)
            profile.remove_section(lpszSection);
        else if (!lpszString)
            profile.remove_key(lpszSection, lpszEntry);
        else if (!profile.set(lpszSection, lpszEntry, lpszString))
            return std::nullopt;
        return profile.serialise();
    };
    rt::ProfileWrite how;
    // Only the Windows directory is made on demand; a folder named by the
    // caller must exist.
    how.make_folder = std::strchr(lpszFileName, '/') == nullptr;
    // A password put in a file is a secret, however readable the file was
    // before: the file is left for its owner's eyes alone. Other entries
    // leave the mode as its owner chose it.
    how.make_private = lpszEntry && lpszString && is_password_key(lpszEntry);
    rt::ProfileFailure failure;
    if (rt::update_profile_file(path, how, edit, &failure)) return TRUE;
    rt::profile_call_failed(failure);
    return FALSE;
}

// An extension of this runtime (windows.h): the last call's failure.
int WINAPI GetProfileFailure(LPSTR lpszText, int cbText) {
    const std::string& text = rt::last_profile_failure();
    if (!lpszText || cbText <= 0) return 0;
    return copy_text(text, lpszText, cbText);
}
