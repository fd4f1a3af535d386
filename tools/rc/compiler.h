// The resource compiler: from a resource script to the resource block.
//
// The script language is the ordinary one: comments, #include and #define
// (see preprocessor.h), and the statements
//
//   STRINGTABLE [options] BEGIN  id, "text"  ...  END
//   name BITMAP [options] "file.bmp"
//   id ICON [options] "file.ico"
//   id DIALOG [options] x, y, cx, cy
//       [STYLE style] [CAPTION "text"] [FONT points, "face"] [MENU name] [CLASS "name"]
//   BEGIN  controls  END
//
// where { } may stand for BEGIN and END, ids and names are numbers or
// names (named resources are stored in upper case), and options are the
// memory options MOVEABLE, FIXED, PURE, IMPURE, PRELOAD, LOADONCALL and
// DISCARDABLE. A statement that gives options gets exactly those (so
// "MOVEABLE LOADONCALL" is moveable and not discardable); one that gives
// none is MOVEABLE PURE DISCARDABLE.
//
// Dialog controls are CONTROL "text", id, class, style, x, y, cx, cy and the
// short forms LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, GROUPBOX,
// CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON ("text", id, x, y,
// cx, cy [, style]), EDITTEXT and COMBOBOX (id, x, y, cx, cy [, style]) and
// ICON ("text", id, x, y [, cx, cy [, style]]). A control's style is added to
// its default (WS_CHILD | WS_VISIBLE and the form's own bits); "NOT x"
// removes x. A combo box is CBS_SIMPLE | WS_TABSTOP by default, and a style
// that names its type (CBS_DROPDOWN, CBS_DROPDOWNLIST) replaces CBS_SIMPLE,
// since the type is a field of two bits rather than flags. A
// dialog without STYLE is WS_POPUP | WS_BORDER | WS_SYSMENU, with
// WS_CAPTION when it has a CAPTION; a STYLE is taken as written. FONT adds
// DS_SETFONT.
//
// Expressions combine numbers and names with | & + - * / ~ and
// parentheses; names are #define'd constants or the built-in ones of
// styles.h. Relative file names are looked up beside the script, then in
// the include directories; a script that is not trusted can be kept from
// reading any file outside one folder.
#pragma once

#include "rc/resource.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct CompileOptions {
    std::vector<std::filesystem::path> include_dirs;
    // When set, every file outside this folder reads as missing (confine.h).
    std::filesystem::path confine_to;
};

struct Compilation {
    std::vector<Resource> resources;  // in script order
    std::vector<uint8_t> block;       // the resource block
    // The files the script read besides itself: included files, bitmaps, icons.
    std::vector<std::filesystem::path> dependencies;
};

// Compiles script text; `file` names the script in messages and `dir` is
// where its relative file names are looked up first. Throws rc::Error.
Compilation compile(std::string_view text, const std::string& file, const std::filesystem::path& dir,
                    const CompileOptions& options);

// Reads and compiles a script file.
Compilation compile_file(const std::filesystem::path& script, const CompileOptions& options);

}  // namespace rc
