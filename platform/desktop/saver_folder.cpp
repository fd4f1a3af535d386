// Finding the screen savers of a folder (see saver_folder.h).
#include "desktop/saver_folder.h"

#include "desktop/module_file.h"

#include <algorithm>

namespace rt::desktop {

namespace {

// Lists a folder's screen savers: each executable regular file is read as a module, those with a
// saver name are kept, and the list is sorted and rid of repeated names. find_saver compares names
// the same way, so a lookup in such a list can match one entry at most.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only A to Z are folded; other UTF-8 bytes compare by value, unsigned so that they sort after
// ASCII. When one name begins the other, the shorter comes first: "Star" before "stars".
int compare_ignoring_case(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = ascii_lower(a[i]), y = ascii_lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool is_executable_file(const std::filesystem::directory_entry& entry) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = entry.status(ec);  // through symbolic links
    if (ec || !fs::is_regular_file(status)) return false;
    const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & exec) != fs::perms::none;
}

}  // namespace

Result<std::vector<Saver>> savers_in(const std::filesystem::path& dir) {
    std::error_code error;
    std::vector<Saver> found;
    std::filesystem::directory_iterator it(dir, error), end;
    // A failed increment sets `error` and ends the loop; the check below then drops the partial
    // list.
    for (; !error && it != end; it.increment(error)) {
        if (!is_executable_file(*it)) continue;
        const auto module = read_module(it->path());
        if (!module) continue;
        if (auto name = saver_name(*module)) found.push_back({std::move(*name), it->path()});
    }
    if (error) return fail(dir.string() + ": cannot read the folder (" + error.message() + ")");
    // Puts equal names side by side, which std::unique needs, and orders them by file name, which
    // decides the one that stays.
    std::sort(found.begin(), found.end(), [](const Saver& a, const Saver& b) {
        if (int c = compare_ignoring_case(a.name, b.name)) return c < 0;
        return a.file.filename() < b.file.filename();
    });
    // One entry per name, letter case aside: the first file in name order.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Saver& a, const Saver& b) { return compare_ignoring_case(a.name, b.name) == 0; }),
                found.end());
    return found;
}

std::optional<Saver> find_saver(const std::vector<Saver>& savers, std::string_view name) {
    for (const Saver& s : savers)
        if (compare_ignoring_case(s.name, name) == 0) return s;
    return std::nullopt;
}

}  // namespace rt::desktop
