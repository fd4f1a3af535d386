/*
 * Converts a dialog template between its packed bytes and a DialogTemplate. Writing appends the
 * fields one after another; reading takes them back in the same order through a Reader, which
 * holds the position and a failure flag. Fields carry no offset or tag, so a change to the order
 * or width of one must be made in both functions. Because a failure sticks, the parser can read
 * whole groups of fields and test for short input afterwards.
 */
#include "dialog_template_format.h"

#include "little_endian.h"

namespace formats {

namespace {

void append_text(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Reads fields in turn; past the end it fails once and gives zeros after.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : m_b(b) {}
    bool ok() const { return m_ok; }
    uint8_t u8() {
        if (m_at + 1 > m_b.size()) return fail();
        return m_b[m_at++];
    }
    uint16_t u16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation. Bytes 34 12 give 0x1234.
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
    // Neither advances nor fails. At the end it gives 0, which sends the item parser to text(),
    // and that call records the failure.
    uint8_t peek() const { return m_at < m_b.size() ? m_b[m_at] : 0; }

private:
    // Nothing sets the flag back to true, so one ok() check covers all the reads before it.
    uint8_t fail() {
        m_ok = false;
        m_at = m_b.size();
        return 0;
    }
    std::span<const uint8_t> m_b;
    size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

const char* standard_class_name(uint8_t atom) {
    switch (atom) {
        case CLASS_BUTTON:
            return "Button";
        case CLASS_EDIT:
            return "Edit";
        case CLASS_STATIC:
            return "Static";
        case CLASS_LISTBOX:
            return "ListBox";
        case CLASS_SCROLLBAR:
            return "ScrollBar";
        case CLASS_COMBOBOX:
            return "ComboBox";
        default:
            return nullptr;
    }
}

std::vector<uint8_t> write_dialog_template(const DialogTemplate& d) {
    std::vector<uint8_t> out;
    append32(out, d.style);
    out.push_back(uint8_t(d.items.size()));
    append16(out, uint16_t(d.x));
    append16(out, uint16_t(d.y));
    append16(out, uint16_t(d.cx));
    append16(out, uint16_t(d.cy));
    append_text(out, d.menu);
    append_text(out, d.class_name);
    append_text(out, d.caption);
    if (d.style & TEMPLATE_SETFONT) {
        append16(out, d.point_size);
        append_text(out, d.face);
    }
    for (const DialogItemTemplate& item : d.items) {
        append16(out, uint16_t(item.x));
        append16(out, uint16_t(item.y));
        append16(out, uint16_t(item.cx));
        append16(out, uint16_t(item.cy));
        append16(out, item.id);
        append32(out, item.style);
        // A class byte wins over class_name. An item read from a class byte carries both and so is
        // written back as the byte.
        if (item.class_atom != CLASS_NAMED)
            out.push_back(item.class_atom);
        else
            append_text(out, item.class_name);
        append_text(out, item.text);
        out.push_back(0);  // no creation data
    }
    return out;
}

std::optional<DialogTemplate> read_dialog_template(std::span<const uint8_t> bytes) {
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
    if (t.style & TEMPLATE_SETFONT) {
        t.point_size = r.u16();
        t.face = r.text();
    }
    // The count comes from the input, so ok() ends the loop once the bytes run out instead of
    // adding zeroed items up to the count.
    for (uint8_t i = 0; i < count && r.ok(); ++i) {
        DialogItemTemplate item;
        item.x = int16_t(r.u16());
        item.y = int16_t(r.u16());
        item.cx = int16_t(r.u16());
        item.cy = int16_t(r.u16());
        item.id = r.u16();
        item.style = r.u32();
        // The high bit tells a class byte from the first character of a name: 0x81 becomes "Edit",
        // 0x86 is refused, and 0x4D ("M") starts a name.
        if (r.peek() & 0x80) {
            item.class_atom = r.u8();
            const char* name = standard_class_name(item.class_atom);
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
    // An item cut short has already been appended by now, so the whole template is dropped. Bytes
    // after the last item are ignored.
    if (!r.ok()) return std::nullopt;
    return t;
}

}  // namespace formats
