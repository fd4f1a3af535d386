// The generated sources of a module image (see image_writer.h).
//
// The ".moddef" section holds plain text, one fact a line, each line ending
// in a line feed, fields separated by single blanks:
//
//   MODDEF 1                          format and version
//   NAME BRIVEL                       module name
//   DESCRIPTION <text to line end>    module description
//   EXETYPE WINDOWS 3.1               executable type (omitted when not given)
//   PROTMODE                          present when protected mode only
//   CODE <option>...                  code segment options as written
//   DATA <option>...                  data segment options as written
//   SEGMENT <name> <class> <option>...   one per SEGMENTS entry ("-" for no class)
//   HEAPSIZE <bytes>                  local heap, decimal
//   STACKSIZE <bytes>                 stack, decimal
//   IMPORT <MODULE>                   one per imported module
//   EXPORT <ordinal> <NAME> <internal name> [RESIDENTNAME] [NODATA]
//   RESOURCE <type> <name or #id> <size> <0xflags> <MOVEABLE|FIXED> [PURE]
//            <PRELOAD|LOADONCALL> [DISCARDABLE]
//   END
//
// Exports come in ordinal order and resources in the order of the resource
// block. The type is BITMAP, ICON, DIALOG, STRING or GROUP_ICON; a named
// resource is listed by its upper-case name, a numbered one as "#id".
// The imported modules are the ones this runtime provides, which every
// module built with it binds: KERNEL, GDI, USER and the floating-point
// emulator WIN87EM. A reader skips lines whose first word it does not know,
// so that later additions keep older readers working.
// Both sections are allocated and read-only, so that
// `objcopy -O binary --only-section=.rsrc` (or .moddef) extracts them from
// the program file.
#include "modimg/image_writer.h"

#include <algorithm>
#include <cstdio>

namespace modimg {

namespace {

// A C or assembler string literal's body: printable ASCII as is, the rest as
// three-digit octal escapes.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += " " + w;
    return out;
}

std::string flag_words(uint16_t flags) {
    std::string out = flags & rc::MEM_MOVEABLE ? "MOVEABLE" : "FIXED";
    if (flags & rc::MEM_PURE) out += " PURE";
    out += flags & rc::MEM_PRELOAD ? " PRELOAD" : " LOADONCALL";
    if (flags & rc::MEM_DISCARDABLE) out += " DISCARDABLE";
    return out;
}

// The modules of the runtime, in the order the system loads them.
constexpr const char* RUNTIME_MODULES[] = {"KERNEL", "GDI", "USER", "WIN87EM"};

std::vector<Export> by_ordinal(const ModuleDefinition& def) {
    std::vector<Export> exports = def.exports;
    std::sort(exports.begin(), exports.end(), [](const Export& a, const Export& b) { return a.ordinal < b.ordinal; });
    return exports;
}

}  // namespace

std::string moddef_text(const ModuleDefinition& def, const std::vector<rc::Resource>& resources) {
    std::string t = "MODDEF 1\n";
    t += "NAME " + def.name + "\n";
    t += "DESCRIPTION " + def.description + "\n";
    if (!def.exetype.empty()) t += "EXETYPE " + def.exetype + "\n";
    if (def.protected_mode) t += "PROTMODE\n";
    if (!def.code_options.empty()) t += "CODE" + join(def.code_options) + "\n";
    if (!def.data_options.empty()) t += "DATA" + join(def.data_options) + "\n";
    for (const Segment& s : def.segments)
        t += "SEGMENT " + s.name + " " + (s.class_name.empty() ? "-" : s.class_name) + join(s.options) + "\n";
    t += "HEAPSIZE " + std::to_string(def.heap_size) + "\n";
    t += "STACKSIZE " + std::to_string(def.stack_size) + "\n";
    for (const char* module : RUNTIME_MODULES) t += std::string("IMPORT ") + module + "\n";
    for (const Export& e : by_ordinal(def)) {
        t += "EXPORT " + std::to_string(e.ordinal) + " " + e.name + " " + e.internal;
        if (e.resident_name) t += " RESIDENTNAME";
        if (e.no_data) t += " NODATA";
        t += "\n";
    }
    for (const rc::Resource& r : resources) {
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%04X", r.flags);
        t += "RESOURCE " + rc::type_name(r.type) + " " + (r.id ? "#" + std::to_string(r.id) : r.name) + " " +
             std::to_string(r.data.size()) + " " + flags + " " + flag_words(r.flags) + "\n";
    }
    return t + "END\n";
}

std::string module_source(const ModuleDefinition& def, const std::vector<std::string>& headers, size_t resources_size,
                          const std::string& origin) {
    std::string s = "// The module image of " + def.name + ", generated by brivel_modimg from " + origin +
                    ".\n// Do not edit: edit the module-definition file or the resource script.\n";
    s += "#include <windows.h>\n#include <winmodule.h>\n";
    for (const std::string& h : headers) s += "#include " + quoted(h) + "\n";
    s += "\n// The resource block, in section .rsrc (see the assembler file).\n";
    s += "extern \"C\" const unsigned char brivel_resource_block[];\n\n";
    const std::vector<Export> exports = by_ordinal(def);
    if (!exports.empty()) {
        s += "namespace {\n\nconst ModuleExport MODULE_EXPORTS[] = {\n";
        for (const Export& e : exports)
            s += "    {" + quoted(e.name) + ", " + std::to_string(e.ordinal) + ", (FARPROC)" + e.internal + "},\n";
        s += "};\n\n}  // namespace\n\n";
    }
    s += "const ModuleImage g_module_image = {\n";
    s += "    " + quoted(def.name) + ",\n";
    s += "    " + quoted(def.description) + ",\n";
    s += "    " + quoted(def.exetype) + ",\n";
    s += "    " + std::to_string(def.heap_size) + ",\n";
    s += "    " + std::to_string(def.stack_size) + ",\n";
    s += exports.empty() ? "    nullptr,\n    0,\n"
                         : "    MODULE_EXPORTS,\n    " + std::to_string(exports.size()) + ",\n";
    s += "    brivel_resource_block,\n";
    s += "    " + std::to_string(resources_size) + ",\n";
    s += "};\n";
    return s;
}

std::string assembler_source(const std::string& block_path, size_t block_size, const std::string& moddef,
                             const std::string& origin) {
    std::string s = "/* The resource block and module facts, generated by brivel_modimg from " + origin +
                    ".\n   Resource block: " + std::to_string(block_size) + " bytes. Do not edit. */\n";
    s += "\t.section .rsrc,\"a\",%progbits\n";
    s += "\t.balign 4\n";
    s += "\t.globl brivel_resource_block\n";
    s += "\t.type brivel_resource_block, %object\n";
    s += "brivel_resource_block:\n";
    s += "\t.incbin " + quoted(block_path) + "\n";
    s += "\t.size brivel_resource_block, . - brivel_resource_block\n\n";
    s += "\t.section .moddef,\"a\",%progbits\n";
    s += "brivel_module_definition:\n";
    size_t start = 0;
    while (start < moddef.size()) {
        const size_t end = moddef.find('\n', start);
        const size_t stop = end == std::string::npos ? moddef.size() : end + 1;
        s += "\t.ascii " + quoted(moddef.substr(start, stop - start)) + "\n";
        start = stop;
    }
    s += "\t.size brivel_module_definition, . - brivel_module_definition\n\n";
    s += "\t.section .note.GNU-stack,\"\",%progbits\n";
    return s;
}

}  // namespace modimg
