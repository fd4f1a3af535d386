// A dialog template as the script describes it, and its writer (the byte
// format is described in dialog.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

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

struct DialogItem {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint32_t style = 0;
    uint8_t class_atom = CLASS_NAMED;
    std::string class_name;  // when class_atom is CLASS_NAMED
    std::string text;
};

struct Dialog {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;
    std::string class_name;
    std::string caption;
    uint16_t point_size = 0;  // written only with DS_SETFONT
    std::string face;
    std::vector<DialogItem> items;
};

constexpr uint32_t DIALOG_DS_SETFONT = 0x40;

// The class byte of a predefined class name ("button", "EDIT", ...), or
// CLASS_NAMED.
uint8_t class_atom(std::string_view name);

std::vector<uint8_t> write_dialog(const Dialog& dialog);

}  // namespace rc
