// The module-definition file (.def): what a module declares about itself.
//
// Statements, keywords in any case, comments from ';' to the end of the line:
//
//   NAME modulename [WINDOWAPI | WINDOWCOMPAT | NOTWINDOWCOMPAT]
//   DESCRIPTION 'text'
//   EXETYPE WINDOWS [version]
//   PROTMODE
//   STUB 'file'
//   CODE options        (PRELOAD LOADONCALL MOVEABLE FIXED DISCARDABLE
//                        NONDISCARDABLE EXECUTEONLY EXECUTEREAD CONFORMING
//                        NONCONFORMING)
//   DATA options        (PRELOAD LOADONCALL MOVEABLE FIXED DISCARDABLE
//                        NONDISCARDABLE READONLY READWRITE NONE SINGLE
//                        MULTIPLE SHARED NONSHARED)
//   SEGMENTS            then one segment a line:
//     'name' [CLASS 'class'] options   (the code options when the class is
//                        CODE, ends in CODE or is not given; else the data
//                        options)
//   HEAPSIZE bytes
//   STACKSIZE bytes
//   EXPORTS   entryname [=internalname] @ordinal [RESIDENTNAME] [NODATA] [words] ...
//
// An option given twice counts once; two that contradict each other
// (PRELOAD LOADONCALL, MOVEABLE FIXED, SINGLE MULTIPLE, ...) are an error.
// Exported names are stored in upper case; the internal name, the program's
// own name of the procedure, defaults to the entry name as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modimg {

struct Export {
    std::string name;      // upper case
    std::string internal;  // the procedure's name in the program
    uint16_t ordinal = 0;
    bool resident_name = false;
    bool no_data = false;
};

struct Segment {
    std::string name;
    std::string class_name;
    std::vector<std::string> options;
};

struct ModuleDefinition {
    std::string name;
    std::string description;
    std::string exetype;
    std::string stub;
    bool protected_mode = false;
    std::vector<std::string> code_options;
    std::vector<std::string> data_options;
    std::vector<Segment> segments;
    uint16_t heap_size = 0;
    uint16_t stack_size = 0;
    std::vector<Export> exports;
};

// Throws rc::Error ("file:line: message") on a malformed file.
ModuleDefinition parse_definition(std::string_view text, const std::string& file);

}  // namespace modimg
