// Any bytes as a resource script, with the files it may read.
//
// The input is the script, then any number of files, each starting with a
// line "//@file NAME" (NAME of letters, digits, ".", "_" and "-"); the
// files are written to a folder of their own, the only folder the script
// may read from: no include directories, and every name that leads out of
// the folder (an absolute path, "..") is a file that does not exist.
//
// A script compiles or fails with rc::Error; any other exception, and any
// fault, is a finding. A script that compiles read nothing outside its
// folder, and its resource block reads back as the resources compiled, both
// by the compiler's own reader and by the runtime's loader; the runtime
// reads every dialog template in it, and its pictures decode or are
// refused without a fault. With BRIVEL_FUZZ_VERBOSE set, each input's
// outcome is printed.
// The compiler's headers first: windows.h makes macros of the names of its
// resource types.
#include "rc/block.h"
#include "rc/compiler.h"
#include "rc/confine.h"
#include "rc/error.h"

#include "gdi/dib.h"
#include "kernel/module.h"
#include "user/dialog_template.h"
#include "scratch_folder.h"

#include <winmodule.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path g_folder;  // the script's folder, emptied for each input
// BRIVEL_FUZZ_VERBOSE=1 says what became of each input (for checking seeds).
const bool g_verbose = std::getenv("BRIVEL_FUZZ_VERBOSE") != nullptr;

// Resource types, as the compiler numbers them.
constexpr uint16_t BITMAP = 2, ICON = 3, DIALOG = 5;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "rc fuzzer: %s\n", what);
    __builtin_trap();
}

void check(bool ok, const char* what) {
    if (!ok) fault(what);
}

constexpr std::string_view FILE_MARK = "//@file ";

bool valid_name(std::string_view name) {
    if (name.empty() || name.size() > 32 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// Splits off the files, writing each into the folder; returns the script.
std::string_view write_files(std::string_view input) {
    std::size_t at = input.starts_with(FILE_MARK) ? 0 : input.find("\n" + std::string(FILE_MARK));
    if (at == std::string_view::npos) return input;
    std::string_view script = input.substr(0, at);
    std::string_view rest = input.substr(at == 0 ? 0 : at + 1);
    while (!rest.empty()) {
        // rest starts with the mark.
        std::size_t name_end = rest.find('\n');
        std::string_view name =
            rest.substr(FILE_MARK.size(),
                        name_end == std::string_view::npos ? std::string_view::npos : name_end - FILE_MARK.size());
        if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
        rest = name_end == std::string_view::npos ? std::string_view{} : rest.substr(name_end + 1);
        std::size_t next = rest.find("\n" + std::string(FILE_MARK));
        std::string_view body = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        if (!valid_name(name)) continue;
        std::ofstream out(g_folder / std::string(name), std::ios::binary | std::ios::trunc);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
    return script;
}

using Key = std::tuple<uint16_t, uint16_t, std::string, uint16_t, std::vector<uint8_t>>;

std::vector<Key> keys_of(const std::vector<rc::Resource>& resources) {
    std::vector<Key> keys;
    for (const rc::Resource& r : resources) keys.emplace_back(r.type, r.id, r.name, r.flags, r.data);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void check_compiled(const rc::Compilation& out) {
    for (const fs::path& file : out.dependencies)
        check(rc::may_read(g_folder, file), "the script read a file outside its folder");

    const std::vector<Key> compiled = keys_of(out.resources);
    std::vector<rc::Resource> read;
    try {
        read = rc::read_block(out.block);
    } catch (const std::runtime_error&) {
        fault("the compiler's own reader refuses its block");
    }
    check(keys_of(read) == compiled, "the block reads back as other resources");

    const ModuleImage image{
        "FUZZ", "", "WINDOWS 3.1", 0, 0, nullptr, 0, out.block.data(), static_cast<DWORD>(out.block.size())};
    const rt::Module module(image);
    std::vector<Key> loaded;
    for (const rt::Resource& r : module.resources())
        loaded.emplace_back(r.type, r.id, r.name, r.flags, std::vector<uint8_t>(r.data.begin(), r.data.end()));
    std::sort(loaded.begin(), loaded.end());
    check(loaded == compiled, "the runtime's loader reads other resources from the block");

    for (const rt::Resource& r : module.resources()) {
        if (r.type == DIALOG) check(rt::parse_dialog_template(r.data).has_value(), "a compiled dialog is unreadable");
        if (r.type == BITMAP) (void)rt::decode_dib(r.data);
        if (r.type == ICON) (void)rt::decode_dib(r.data, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = make_scratch_folder("rc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(g_folder, ec)) fs::remove_all(entry.path(), ec);
    const std::string_view script = write_files(std::string_view(reinterpret_cast<const char*>(data), size));

    rc::CompileOptions options;
    options.confine_to = g_folder;
    rc::Compilation out;
    try {
        out = rc::compile(script, "fuzz.rc", g_folder, options);
    } catch (const rc::Error& e) {
        check(!e.message().empty(), "an error without a message");
        if (g_verbose) std::fprintf(stderr, "rc fuzzer: %s\n", e.what());
        return 0;
    }
    check_compiled(out);
    if (g_verbose) std::fprintf(stderr, "rc fuzzer: %zu resources compiled\n", out.resources.size());
    return 0;
}
