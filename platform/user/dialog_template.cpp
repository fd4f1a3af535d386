/*
 * Decodes a dialog resource, packed little-endian bytes, into a DialogTemplate. The parser draws
 * the header and then the controls through one Reader that only moves forward, so fields must be
 * read in stored order. A read past the end sets a lasting failure, which makes the parser return
 * nothing.
 */
#include "user/dialog_template.h"

namespace rt {

namespace {

class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : m_b(b) {}
    bool ok() const { return m_ok; }
    uint8_t u8() {
        if (m_at + 1 > m_b.size()) return fail();
        return m_b[m_at++];
    }
    uint16_t u16() {
        // The low byte needs its own statement, as C++ does not order the operands of |; bytes 34
        // 12 give 0x1234.
        const uint16_t lo = u8();
        return uint16_t(lo | (u8() << 8));
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    std::string text() {
        std::string s;
        for (;;) {
            if (m_at >= m_b.size()) {
                fail();
                return s;
            }
            const char c = char(m_b[m_at++]);
            if (!c) return s;
            s += c;
        }
    }
    // At the end this gives 0 without failing; the parser then calls text(), which records the
    // failure.
    uint8_t peek() const { return m_at < m_b.size() ? m_b[m_at] : 0; }

private:
    uint8_t fail() {
        m_ok = false;
        m_at = m_b.size();
        return 0;
    }
    std::span<const uint8_t> m_b;
    size_t m_at = 0;
    bool m_ok = true;
};

const char* standard_class(uint8_t atom) {
    switch (atom) {
        case 0x80: return "Button";
        case 0x81: return "Edit";
        case 0x82: return "Static";
        case 0x83: return "ListBox";
        case 0x84: return "ScrollBar";
        case 0x85: return "ComboBox";
        default: return nullptr;
    }
}

}  // namespace

std::optional<DialogTemplate> parse_dialog_template(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    DialogTemplate t;
    t.style = r.u32();
    const uint8_t count = r.u8();
    t.x = int16_t(r.u16());
    t.y = int16_t(r.u16());
    t.cx = int16_t(r.u16());
    t.cy = int16_t(r.u16());
    t.menu = r.text();
    t.class_name = r.text();
    t.caption = r.text();
    // Without this flag the next bytes already belong to the first control.
    if (t.style & DS_SETFONT) {
        t.point_size = r.u16();
        t.face = r.text();
    }
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
        DialogItemTemplate item;
        item.x = int16_t(r.u16());
        item.y = int16_t(r.u16());
        item.cx = int16_t(r.u16());
        item.cy = int16_t(r.u16());
        item.id = r.u16();
        item.style = r.u32();
        // The high bit marks a one-byte class: 0x81 gives "Edit" with no terminator to read, and
        // an unlisted 0x86 rejects the whole template.
        if (r.peek() & 0x80) {
            const char* name = standard_class(r.u8());
            if (!name) return std::nullopt;
            item.class_name = name;
        } else {
            item.class_name = r.text();
        }
        item.text = r.text();
        const uint8_t extra = r.u8();
        for (uint8_t k = 0; k < extra; ++k) r.u8();
        t.items.push_back(std::move(item));
    }
    // The loop stores a control before testing ok(), so a cut-off last one is caught here.
    if (!r.ok()) return std::nullopt;
    return t;
}

}  // namespace rt
