// Built-in constants of resource scripts (see styles.h).
#include "rc/styles.h"

#include <utility>

namespace rc {

namespace {

// Maps style and command names to 32-bit values with a linear search over one table fixed at
// compile time. Nothing here looks at macros, so a caller that lets a #define win must try its own
// definitions first. Some values combine others: WS_CAPTION, 0x00C00000, is WS_BORDER 0x00800000
// or'ed with WS_DLGFRAME 0x00400000.
constexpr std::pair<std::string_view, uint32_t> CONSTANTS[] = {
    // Window styles
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    // Dialog styles
    {"DS_ABSALIGN", 0x01},
    {"DS_SYSMODAL", 0x02},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    // Button styles
    {"BS_PUSHBUTTON", 0x00},
    {"BS_DEFPUSHBUTTON", 0x01},
    {"BS_CHECKBOX", 0x02},
    {"BS_AUTOCHECKBOX", 0x03},
    {"BS_RADIOBUTTON", 0x04},
    {"BS_3STATE", 0x05},
    {"BS_AUTO3STATE", 0x06},
    {"BS_GROUPBOX", 0x07},
    {"BS_AUTORADIOBUTTON", 0x09},
    {"BS_LEFTTEXT", 0x20},
    // Edit styles
    {"ES_LEFT", 0x0000},
    {"ES_CENTER", 0x0001},
    {"ES_RIGHT", 0x0002},
    {"ES_MULTILINE", 0x0004},
    {"ES_UPPERCASE", 0x0008},
    {"ES_LOWERCASE", 0x0010},
    {"ES_PASSWORD", 0x0020},
    {"ES_AUTOVSCROLL", 0x0040},
    {"ES_AUTOHSCROLL", 0x0080},
    // Static styles
    {"SS_LEFT", 0x00},
    {"SS_CENTER", 0x01},
    {"SS_RIGHT", 0x02},
    {"SS_ICON", 0x03},
    {"SS_NOPREFIX", 0x80},
    // Combo box styles
    {"CBS_SIMPLE", 0x0001},
    {"CBS_DROPDOWN", 0x0002},
    {"CBS_DROPDOWNLIST", 0x0003},
    {"CBS_SORT", 0x0100},
    {"CBS_HASSTRINGS", 0x0200},
    // Dialog command ids
    {"IDOK", 1},
    {"IDCANCEL", 2},
};

}  // namespace

// The match is exact and case-sensitive: "WS_CHILD" gives 0x40000000, "ws_child" gives nothing.
std::optional<uint32_t> builtin_constant(std::string_view name) {
    // Entries are tried in table order, so if a name were listed twice the first value would win.
    for (const auto& [n, v] : CONSTANTS)
        if (n == name) return v;
    // An unknown name yields an empty optional, not 0, because 0 is a real value for names such as
    // WS_OVERLAPPED and ES_LEFT.
    return std::nullopt;
}

}  // namespace rc
