// Icons and cursors: a picture with a transparency mask. Loading the same
// icon resource twice gives the same handle, as on the platform; the
// system's own images (the arrow, the message-box icons) are made by the
// runtime the first time they are asked for.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"
#include "kernel/handle_table.h"

#include <map>
#include <memory>
#include <vector>

namespace rt {

struct IconImage {
    Canvas pixels;
    std::vector<uint8_t> mask;  // 1 where transparent
    bool cursor = false;
};

class IconTable {
public:
    IconTable() : m_icons(0x7000, 0x7FFF) {}
    IconImage* find(HICON h) const { return h ? m_icons.find(h.value) : nullptr; }
    HICON add(std::unique_ptr<IconImage> icon) { return HICON(m_icons.add(std::move(icon))); }
    // Handles already made, by resource data or by system image id.
    std::map<const void*, HICON>& loaded() { return m_loaded; }
    std::map<WORD, HICON>& system() { return m_system; }

private:
    HandleTable<IconImage> m_icons;
    std::map<const void*, HICON> m_loaded;
    std::map<WORD, HICON> m_system;
};

// The system's image for an IDI_ or IDC_ id, drawn by the runtime.
std::unique_ptr<IconImage> make_system_image(WORD id);

}  // namespace rt
