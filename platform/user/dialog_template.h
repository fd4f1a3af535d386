// Dialog templates as the resource compiler writes them (16-bit form):
//
//   DWORD style; BYTE item count; WORD x, y, cx, cy (dialog units);
//   menu name, class name, caption (zero-terminated texts);
//   with DS_SETFONT: WORD point size, face name;
//   then per item: WORD x, y, cx, cy, id; DWORD style; class (one byte
//   0x80..0x85 for the standard classes, or a zero-terminated name); text;
//   BYTE length of creation data (skipped).
//
// The bytes come from the module; every read is checked against the end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

struct DialogItemTemplate {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DWORD style = 0;
    std::string class_name;
    std::string text;
};

struct DialogTemplate {
    DWORD style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;
    std::string class_name;
    std::string caption;
    WORD point_size = 0;
    std::string face;
    std::vector<DialogItemTemplate> items;
};

std::optional<DialogTemplate> parse_dialog_template(std::span<const uint8_t> bytes);

}  // namespace rt
