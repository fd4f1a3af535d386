// The 16-bit dialog template, as the resource compiler writes it and the
// dialog manager reads it. Little-endian and unaligned:
//
//   header
//     DWORD  style
//     BYTE   number of items
//     WORD   x, y, cx, cy      (dialog units)
//     text   menu name         (zero-terminated; empty = no menu)
//     text   class name        (zero-terminated; empty = the dialog class)
//     text   caption           (zero-terminated)
//     -- only when style has DS_SETFONT (0x40):
//     WORD   point size
//     text   face name         (zero-terminated)
//
//   then each item, in template order (which is the tab order)
//     WORD   x, y, cx, cy
//     WORD   id                (-1 is stored as 0xFFFF)
//     DWORD  style
//     class  one byte 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
//            0x84 scroll bar, 0x85 combo box; or a zero-terminated class name
//     text   zero-terminated
//     BYTE   length of creation data (the writer writes 0; the reader skips it)
//
// Texts are code page 1252 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// The style bit that puts the font in the header (the platform's DS_SETFONT).
inline constexpr uint32_t TEMPLATE_SETFONT = 0x40;

// Predefined control classes, stored as one byte in the template.
enum ControlClass : uint8_t {
    CLASS_NAMED = 0,  // the class is given by name
    CLASS_BUTTON = 0x80,
    CLASS_EDIT = 0x81,
    CLASS_STATIC = 0x82,
    CLASS_LISTBOX = 0x83,
    CLASS_SCROLLBAR = 0x84,
    CLASS_COMBOBOX = 0x85,
};

// The window class of a predefined class byte ("Button", ...); null for
// any other byte.
const char* standard_class_name(uint8_t atom);

struct DialogItemTemplate {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint32_t style = 0;
    uint8_t class_atom = CLASS_NAMED;
    // The class by name; read from a class byte, the predefined class's name.
    std::string class_name;
    std::string text;
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;
    std::string class_name;
    std::string caption;
    uint16_t point_size = 0;  // with TEMPLATE_SETFONT only
    std::string face;
    std::vector<DialogItemTemplate> items;  // at most 255
};

std::vector<uint8_t> write_dialog_template(const DialogTemplate& dialog);

// None when the bytes end early or name a class byte that is not predefined.
std::optional<DialogTemplate> read_dialog_template(std::span<const uint8_t> bytes);

}  // namespace formats
