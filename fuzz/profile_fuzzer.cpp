// Any bytes as a control.ini, and one write into it.
//
// The input's first line names the write as "[section]key=value"; the rest
// is the file. Bytes that a name cannot hold (line breaks, "=", "[", "]",
// a zero) are dropped from the names, line breaks and zeros from the value,
// so that the write is always one the profile accepts. Then:
//   - the file parses without a fault and serialises back byte for byte;
//   - the write changes only its own line: the entry's line is rewritten
//     after its "=", or one entry line is added to the section, or the
//     section is added at the end (after a blank line unless the file ends
//     with one); every other line keeps every byte, and the only other change
//     is the line end a last line without one gets when lines follow it;
//   - the written value reads back as written, from the changed text;
//   - the same write through WritePrivateProfileString leaves the same bytes
//     on disk, and GetPrivateProfileString gives the value back cut to each
//     buffer size, one byte less than the buffer, zero-terminated, and the
//     lists of sections and of the section's keys cut as lists are cut.
#include <windows.h>

#include "kernel/profile.h"
#include "scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::filesystem::path g_ini;  // control.ini in the Windows directory

// Ends the run with the reason on stderr: libFuzzer keeps the input.
[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "profile fuzzer: %s\n", what);
    __builtin_trap();
}

void check(bool ok, const char* what) {
    if (!ok) fault(what);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string without(std::string_view s, std::string_view dropped) {
    std::string out;
    for (char c : s)
        if (c != '\0' && dropped.find(c) == std::string_view::npos) out += c;
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && is_blank(s.back())) s.pop_back();
    std::size_t lead = 0;
    while (lead < s.size() && is_blank(s[lead])) ++lead;
    return s.substr(lead);
}

struct Write {
    std::string section, key, value;
};

// "[section]key=value", as far as the line goes; missing parts are empty.
Write write_from(std::string_view line) {
    std::string_view section, rest = line;
    if (!rest.empty() && rest.front() == '[') {
        std::size_t close = rest.find(']');
        section = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    }
    std::size_t eq = rest.find('=');
    std::string_view key = rest.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : rest.substr(eq + 1);

    Write w;
    w.section = trimmed(without(section, "\r\n[]"));
    // A key is not empty and does not start with ";" (a comment).
    w.key = trimmed(without(key, "\r\n[]="));
    while (!w.key.empty() && w.key.front() == ';') w.key = trimmed(w.key.substr(1));
    if (w.key.empty()) w.key = "K";
    w.value = without(value, "\r\n");
    return w;
}

struct Line {
    std::string_view text, end;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines_of(std::string_view s) {
    std::vector<Line> lines;
    while (!s.empty()) {
        std::size_t nl = s.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back({s, {}});
            break;
        }
        std::size_t body = nl > 0 && s[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back({s.substr(0, body), s.substr(body, nl + 1 - body)});
        s.remove_prefix(nl + 1);
    }
    return lines;
}

// The line end of lines that a change adds: the file's first one, LF when
// it has none.
std::string_view new_line_end(const std::vector<Line>& lines) {
    return !lines.empty() && !lines.front().end.empty() ? lines.front().end : std::string_view("\n");
}

bool blank_line(std::string_view text) {
    for (char c : text)
        if (!is_blank(c)) return false;
    return true;
}

// Whether `after` is `before` with only the write's own line changed or
// added, as the header of this file says.
bool only_its_line_changed(std::string_view before, std::string_view after, const Write& w) {
    if (before == after) return true;
    const std::string_view end = new_line_end(lines_of(before));
    // Lines added after a last line without an end give it one (compared as
    // bytes: a last line of a lone CR and an added LF read as one CR LF).
    std::string kept(before);
    if (!kept.empty() && kept.back() != '\n' && after.size() > kept.size() &&
        after.starts_with(kept + std::string(end)))
        kept += end;
    std::vector<Line> a = lines_of(kept), b = lines_of(after);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const std::string entry_start = w.key + "=";

    if (b.size() == a.size()) {  // the entry's line, rewritten after its "="
        if (prefix + suffix + 1 != a.size()) return false;
        const Line& old_line = a[prefix];
        const Line& new_line = b[prefix];
        std::size_t eq = old_line.text.find('=');
        return eq != std::string_view::npos && old_line.end == new_line.end &&
               new_line.text.substr(0, eq + 1) == old_line.text.substr(0, eq + 1);
    }
    if (b.size() == a.size() + 1) {  // one entry line, added to the section
        if (prefix + suffix != a.size()) return false;
        const Line& added = b[prefix];
        return added.end == end && added.text.starts_with(entry_start);
    }
    // The section, added at the end of the file.
    if (prefix != a.size() || suffix != 0) return false;
    std::vector<std::string> expected;
    if (!a.empty() && !blank_line(a.back().text)) expected.push_back("");
    expected.push_back("[" + w.section + "]");
    if (b.size() != a.size() + expected.size() + 1) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (b[a.size() + i].text != expected[i] || b[a.size() + i].end != end) return false;
    return b.back().end == end && b.back().text.starts_with(entry_start);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The write through the Windows profile functions, on a file on disk.
void check_api(std::string_view before, std::string_view after, const Write& w) {
    write_file(g_ini, before);
    check(WritePrivateProfileString(w.section.c_str(), w.key.c_str(), w.value.c_str(), "control.ini"),
          "WritePrivateProfileString refused a valid write");
    check(read_file(g_ini) == after, "the file on disk differs from the text in memory");

    const int length = static_cast<int>(w.value.size());
    for (int size : {1, 2, length / 2 + 1, length, length + 1, length + 2}) {
        if (size < 1) continue;
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\x7F');
        int got =
            GetPrivateProfileString(w.section.c_str(), w.key.c_str(), "(default)", buffer.data(), size, "control.ini");
        const int kept = std::min(length, size - 1);
        check(got == kept, "GetPrivateProfileString counts other than what fits");
        check(std::string_view(buffer.data(), static_cast<std::size_t>(kept)) ==
                  std::string_view(w.value).substr(0, kept),
              "GetPrivateProfileString gives other bytes than were written");
        check(buffer[static_cast<std::size_t>(kept)] == '\0', "the value read is not terminated");
        check(buffer[static_cast<std::size_t>(size)] == '\x7F', "GetPrivateProfileString wrote past its buffer");
    }
}

// A list of names as GetPrivateProfileString gives it for a null section
// (the sections) or a null key (the section's keys), at every buffer size:
// each name as far as a zero-terminated string carries it, zero-terminated,
// without the empty ones (which would end the list), and a zero after the
// last; cut to the buffer, still ending in two zeros; counted without the
// final zero.
void check_list(const char* section, const std::vector<std::string>& names) {
    std::string full;
    bool any = false;
    for (const std::string& name : names) {
        const std::string_view carried = std::string_view(name).substr(0, name.find('\0'));
        if (carried.empty()) continue;
        full.append(carried).push_back('\0');
        any = true;
    }
    if (full.empty()) full.push_back('\0');
    full.push_back('\0');
    const int whole = static_cast<int>(full.size());
    for (int size = 1; size <= whole + 1; size += size < 40 ? 1 : whole / 8 + 1) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\x7F');
        int got = GetPrivateProfileString(section, nullptr, "", buffer.data(), size, "control.ini");
        check(buffer[static_cast<std::size_t>(size)] == '\x7F', "a list of names went past its buffer");
        const std::string_view list(buffer.data(), static_cast<std::size_t>(size));
        if (size >= whole) {
            check(list.substr(0, full.size()) == full, "a list of names that fits is not the names");
            check(got == (any ? whole - 1 : 0), "a list of names that fits is miscounted");
        } else if (size == 1) {
            check(list[0] == '\0' && got == 0, "a list of names in one byte is not empty");
        } else {
            const std::size_t cut = static_cast<std::size_t>(size - 2);
            check(list.substr(0, cut) == std::string_view(full).substr(0, cut) && list[cut] == '\0' &&
                      list[cut + 1] == '\0',
                  "a list of names cut to its buffer does not end in two zeros");
            check(got == size - 2, "a list of names cut to its buffer is miscounted");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path windir = make_scratch_folder("profile");
    setenv("BRIVEL_WINDIR", windir.c_str(), 1);
    g_ini = windir / "control.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    const Write w = write_from(input.substr(0, nl));
    const std::string_view before = nl == std::string_view::npos ? std::string_view{} : input.substr(nl + 1);

    rt::Profile profile = rt::Profile::parse(before);
    check(profile.serialise() == before, "the text does not serialise back as it was read");
    // Every lookup runs over every line.
    for (const std::string& section : profile.sections())
        if (auto keys = profile.keys(section))
            for (const std::string& key : *keys)
                check(profile.value(section, key).has_value(), "a listed key has no value");

    check(profile.set(w.section, w.key, w.value), "a valid write was refused");
    const std::string after = profile.serialise();
    check(only_its_line_changed(before, after, w), "the write changed more than its own line");
    check(profile.value(w.section, w.key) == w.value, "the written value does not read back");
    check(rt::Profile::parse(after).value(w.section, w.key) == w.value,
          "the written value does not read back from the written text");

    check_api(before, after, w);
    const rt::Profile written = rt::Profile::parse(after);
    check_list(nullptr, written.sections());
    check_list(w.section.c_str(), written.keys(w.section).value_or(std::vector<std::string>{}));
    return 0;
}
