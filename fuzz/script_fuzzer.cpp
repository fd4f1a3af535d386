// Any bytes as the headless display's script, read line by line as the
// display reads it: every line parses without a fault into a command,
// nothing (a blank line or a comment), or an error, never two of these; a
// line whose arguments cannot be split is an error; and a command's texts
// are code page 1252 with no zero byte in them (the programs take them
// zero-terminated). The parser returns its errors; only the display that
// runs the reader turns one into the end of the run.
#include "display/headless/script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "script fuzzer: %s\n", what);
    __builtin_trap();
}

void check(bool ok, const char* what) {
    if (!ok) fault(what);
}

bool has_zero(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

void check_texts(const rt::script::Command& command) {
    if (auto* t = std::get_if<rt::script::Type>(&command)) check(!has_zero(t->text), "a typed text holds a zero");
    if (auto* p = std::get_if<rt::script::Profile>(&command))
        check(!has_zero(p->section) && !has_zero(p->key) && !has_zero(p->value), "a profile text holds a zero");
    if (auto* k = std::get_if<rt::script::Key>(&command))
        check(k->chord.key != 0 || !k->chord.modifiers.empty(), "a key command without a key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t nl = input.find('\n');
        const std::string_view line = input.substr(0, nl);
        input = nl == std::string_view::npos ? std::string_view{} : input.substr(nl + 1);

        const rt::Result<std::optional<rt::script::Command>> parsed = rt::script::parse_line(line);
        if (parsed && *parsed) check_texts(**parsed);
        check(parsed || !parsed.why().empty(), "a line that cannot be read has no reason");

        // The reader drops the CR of a CR LF line end before it splits.
        std::string_view body = line;
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        const rt::Result<std::vector<std::string>> args = rt::script::split_arguments(body);
        if (!args) {
            check(!args.why().empty(), "a line that cannot be split has no reason");
            check(!(parsed && *parsed), "a line that cannot be split is a command");
        }
    }
    return 0;
}
