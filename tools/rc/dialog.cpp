// The writer of 16-bit dialog templates.
//
// A template is little-endian and unaligned:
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
//     BYTE   length of creation data, always 0 (no data follows)
//
// Texts are code page 1252 bytes.
#include "rc/dialog.h"

#include "rc/token.h"

namespace rc {

namespace {

void put8(std::vector<uint8_t>& out, uint8_t v) {
    out.push_back(v);
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}
void put_text(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

}  // namespace

uint8_t class_atom(std::string_view name) {
    static constexpr std::pair<std::string_view, uint8_t> CLASSES[] = {
        {"BUTTON", CLASS_BUTTON},   {"EDIT", CLASS_EDIT},           {"STATIC", CLASS_STATIC},
        {"LISTBOX", CLASS_LISTBOX}, {"SCROLLBAR", CLASS_SCROLLBAR}, {"COMBOBOX", CLASS_COMBOBOX},
    };
    for (const auto& [n, atom] : CLASSES)
        if (same_word(n, name)) return atom;
    return CLASS_NAMED;
}

std::vector<uint8_t> write_dialog(const Dialog& d) {
    std::vector<uint8_t> out;
    put32(out, d.style);
    put8(out, uint8_t(d.items.size()));
    put16(out, uint16_t(d.x));
    put16(out, uint16_t(d.y));
    put16(out, uint16_t(d.cx));
    put16(out, uint16_t(d.cy));
    put_text(out, d.menu);
    put_text(out, d.class_name);
    put_text(out, d.caption);
    if (d.style & DIALOG_DS_SETFONT) {
        put16(out, d.point_size);
        put_text(out, d.face);
    }
    for (const DialogItem& item : d.items) {
        put16(out, uint16_t(item.x));
        put16(out, uint16_t(item.y));
        put16(out, uint16_t(item.cx));
        put16(out, uint16_t(item.cy));
        put16(out, item.id);
        put32(out, item.style);
        if (item.class_atom != CLASS_NAMED)
            put8(out, item.class_atom);
        else
            put_text(out, item.class_name);
        put_text(out, item.text);
        put8(out, 0);
    }
    return out;
}

}  // namespace rc
