// brivel_rc: compiles a resource script into the resource block.
//
//   brivel_rc [-I dir]... [--depfile file] -o output script.rc
//
// On success it writes the block to `output` and, with --depfile, a
// make-style dependency file naming the script and every file it read. An
// error in the script prints one line "file:line: message" on stderr and
// exits with 1, writing nothing.
#include "rc/compiler.h"
#include "rc/error.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: brivel_rc [-I dir]... [--depfile file] -o output script.rc\n";
    return 2;
}

// Make-style escaping of a file name.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

bool write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    rc::CompileOptions options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc)
            options.include_dirs.emplace_back(argv[++i]);
        else if (arg.starts_with("-I") && arg.size() > 2)
            options.include_dirs.emplace_back(arg.substr(2));
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else if (!arg.starts_with("-") && script.empty())
            script = arg;
        else
            return usage();
    }
    if (output.empty() || script.empty()) return usage();

    rc::Compilation result;
    try {
        result = rc::compile_file(script, options);
    } catch (const rc::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (!write(output, std::string(result.block.begin(), result.block.end()))) {
        std::cerr << "brivel_rc: cannot write '" << output << "'\n";
        std::remove(output.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = escape(output) + ":";
        deps += " " + escape(std::filesystem::weakly_canonical(script).string());
        for (const auto& d : result.dependencies) deps += " \\\n  " + escape(d.string());
        deps += "\n";
        if (!write(depfile, deps)) {
            std::cerr << "brivel_rc: cannot write '" << depfile << "'\n";
            return 1;
        }
    }
    return 0;
}
