// brivel_modimg: writes the generated sources of a module image from the
// module-definition file and the compiled resource block.
//
//   brivel_modimg --def module.def --res module.res --cpp out.cpp --asm out.s
//                 [--header file.h]...
//
// out.cpp defines g_module_image and includes each --header (which declare
// the exported procedures); out.s puts the resource block into section
// .rsrc and the module's facts into section .moddef. An error in the .def
// prints "file:line: message" on stderr and exits with 1.
#include "modimg/definition.h"
#include "modimg/image_writer.h"
#include "rc/block.h"
#include "rc/error.h"
#include "rc/images.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

int usage() {
    std::cerr << "usage: brivel_modimg --def file.def --res file.res --cpp out.cpp --asm out.s [--header file.h]...\n";
    return 2;
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string def_path, res_path, cpp_path, asm_path;
    std::vector<std::string> headers;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--def")
            def_path = value;
        else if (arg == "--res")
            res_path = value;
        else if (arg == "--cpp")
            cpp_path = value;
        else if (arg == "--asm")
            asm_path = value;
        else if (arg == "--header")
            headers.push_back(value);
        else
            return usage();
    }
    if (argc % 2 == 0 || def_path.empty() || res_path.empty() || cpp_path.empty() || asm_path.empty()) return usage();

    modimg::ModuleDefinition def;
    std::vector<rc::Resource> resources;
    std::vector<uint8_t> block;
    try {
        const std::vector<uint8_t> text = rc::read_file(def_path);
        def = modimg::parse_definition(std::string(text.begin(), text.end()), def_path);
    } catch (const rc::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "brivel_modimg: " << e.what() << "\n";
        return 1;
    }
    try {
        block = rc::read_file(res_path);
        resources = rc::read_block(block);
    } catch (const std::runtime_error& e) {
        std::cerr << "brivel_modimg: " << res_path << ": " << e.what() << "\n";
        return 1;
    }

    namespace fs = std::filesystem;
    const std::string origin =
        fs::path(def_path).filename().string() + " and " + fs::path(res_path).filename().string();
    const std::string block_file = fs::absolute(res_path).lexically_normal().string();
    for (std::string& h : headers) h = fs::absolute(h).lexically_normal().string();
    if (!write(cpp_path, modimg::module_source(def, headers, block.size(), origin)) ||
        !write(asm_path,
               modimg::assembler_source(block_file, block.size(), modimg::moddef_text(def, resources), origin))) {
        std::cerr << "brivel_modimg: cannot write the generated sources\n";
        return 1;
    }
    return 0;
}
