// The two binary formats between the resource compiler and the runtime, on
// their own: the dialog template and the resource block, written and read
// back at the limits of every field, and read cut short at every byte or
// with each offset just past what the block holds.
#include "dialog_template_format.h"
#include "little_endian.h"
#include "resource_block_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

using formats::DialogItemTemplate;
using formats::DialogTemplate;

// Builds a test item whose remaining fields follow from its position and id, so a swapped or
// narrowed field shows up on reading back. The size is the position negated, and -32768 stays
// -32768 because its negation does not fit in 16 bits. The style is the id taken from all ones: id
// 0 gives 0xFFFFFFFF, and id 0xFFFF gives 0xFFFF0000.
DialogItemTemplate item(int16_t x, int16_t y, uint16_t id, uint8_t atom, std::string cls, std::string text) {
    DialogItemTemplate i;
    i.x = x;
    i.y = y;
    i.cx = int16_t(-x);
    i.cy = int16_t(-y);
    i.id = id;
    i.style = 0xFFFFFFFFu - id;
    i.class_atom = atom;
    i.class_name = std::move(cls);
    i.text = std::move(text);
    return i;
}

// The style flag and the font fields must go together. Without the flag, the point size and face
// keep their defaults, which is also what the comparison then expects of the dialog read back.
DialogTemplate extreme_dialog(bool font) {
    DialogTemplate d;
    d.style = 0x80C80000u | (font ? formats::TEMPLATE_SETFONT : 0);
    d.x = std::numeric_limits<int16_t>::min();
    d.y = std::numeric_limits<int16_t>::max();
    d.cx = -1;
    d.cy = 0;
    d.menu = "MENU";
    d.class_name = "";
    // A byte above 0x7F, here and in the last item's text, shows that texts pass through as raw
    // bytes.
    d.caption = "Caption \xE9";
    if (font) {
        d.point_size = 0xFFFF;
        d.face = "Helv";
    }
    // For a class given by its atom, the reader supplies the standard class name, so the names
    // here must be spelled as the format spells them. The CLASS_NAMED item has to bring its own
    // name through.
    d.items.push_back(item(-1, 32767, 0xFFFF, formats::CLASS_BUTTON, "Button", "&OK"));
    d.items.push_back(item(-32768, 0, 0, formats::CLASS_COMBOBOX, "ComboBox", ""));
    d.items.push_back(item(7, -7, 1, formats::CLASS_NAMED, "Brivel Arrow", "\xFFtext"));
    return d;
}

void expect_same(const DialogTemplate& a, const DialogTemplate& b) {
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_EQ(a.menu, b.menu);
    EXPECT_EQ(a.class_name, b.class_name);
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.point_size, b.point_size);
    EXPECT_EQ(a.face, b.face);
    // The loop indexes both lists by the first one's size, so a difference in length must end the
    // helper here. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        const DialogItemTemplate &x = a.items[i], &y = b.items[i];
        EXPECT_EQ(x.x, y.x) << i;
        EXPECT_EQ(x.y, y.y) << i;
        EXPECT_EQ(x.cx, y.cx) << i;
        EXPECT_EQ(x.cy, y.cy) << i;
        EXPECT_EQ(x.id, y.id) << i;
        EXPECT_EQ(x.style, y.style) << i;
        EXPECT_EQ(x.class_atom, y.class_atom) << i;
        EXPECT_EQ(x.class_name, y.class_name) << i;
        EXPECT_EQ(x.text, y.text) << i;
    }
}

TEST(DialogTemplateFormat, EveryFieldAtItsLimitsReadsBackAsWritten) {
    for (bool font : {false, true}) {
        SCOPED_TRACE(font ? "with a font" : "without a font");
        const DialogTemplate d = extreme_dialog(font);
        const std::vector<uint8_t> bytes = formats::write_dialog_template(d);
        const auto back = formats::read_dialog_template(bytes);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(back);
        expect_same(*back, d);
        // Cut anywhere, it is refused; one byte more is left unread.
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(formats::read_dialog_template(std::span(bytes).first(n))) << "cut to " << n << " bytes";
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0x55);
        EXPECT_TRUE(formats::read_dialog_template(longer));
    }
}

// Without items or a font, the caption is the last field: cut inside it,
// the template is refused too.
TEST(DialogTemplateFormat, ACaptionCutShortAtTheEndIsRefused) {
    DialogTemplate d;
    d.caption = "Caption";
    const std::vector<uint8_t> bytes = formats::write_dialog_template(d);
    ASSERT_TRUE(formats::read_dialog_template(bytes));
    // Starts where the caption's text begins and ends with just its terminator missing. By the
    // header sizes given in one_item, the template is 4 + 1 + 8 + 1 + 1 + 8 = 23 bytes, so the
    // cuts run from 15 to 22.
    for (size_t n = bytes.size() - d.caption.size() - 1; n < bytes.size(); ++n)
        EXPECT_FALSE(formats::read_dialog_template(std::span(bytes).first(n))) << "cut to " << n << " bytes";
}

TEST(DialogTemplateFormat, HoldsTwoHundredAndFiftyFiveItems) {
    DialogTemplate d;
    // Ids run from 0 to 254, so the last item's id tells that the list was read to its end and in
    // order. 255 is the largest count a single byte can hold.
    for (int i = 0; i < 255; ++i) d.items.push_back(item(int16_t(i), 0, uint16_t(i), formats::CLASS_EDIT, "Edit", ""));
    const auto back = formats::read_dialog_template(formats::write_dialog_template(d));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 255u);
    EXPECT_EQ(back->items.back().id, 254);
}

// The bytes of a dialog with one item, its class byte and its creation
// data as given.
std::vector<uint8_t> one_item(uint8_t class_byte, std::vector<uint8_t> creation) {
    DialogTemplate d;
    d.items.push_back(item(1, 2, 3, formats::CLASS_STATIC, "Static", "t"));
    std::vector<uint8_t> bytes = formats::write_dialog_template(d);
    // header: 4 + 1 + 8 + three empty texts; item: 10 + 4, then the class byte.
    const size_t class_at = 4 + 1 + 8 + 3 + 10 + 4;
    // Should the layout change, this reports it; otherwise the patch below would quietly land on
    // some other field.
    EXPECT_EQ(bytes[class_at], formats::CLASS_STATIC);
    bytes[class_at] = class_byte;
    // This works because the only item comes last, which makes its creation-data size the final
    // byte of the template.
    bytes.pop_back();  // the writer's empty creation data
    // The size is a single byte, so callers may pass at most 255 bytes; 256 would be written as 0.
    bytes.push_back(uint8_t(creation.size()));
    bytes.insert(bytes.end(), creation.begin(), creation.end());
    return bytes;
}

TEST(DialogTemplateFormat, ClassBytesAndCreationData) {
    // Patches each standard atom in turn over the same item, so the name read back can only come
    // from the atom. The values on both sides of the range, 0x7F and 0x86, are tried below.
    for (uint8_t atom = 0x80; atom <= 0x85; ++atom) {
        const auto t = formats::read_dialog_template(one_item(atom, {}));
        ASSERT_TRUE(t) << int(atom);
        EXPECT_EQ(t->items[0].class_name, formats::standard_class_name(atom)) << int(atom);
    }
    for (uint8_t atom : {0x86, 0xFF}) EXPECT_FALSE(formats::read_dialog_template(one_item(atom, {}))) << int(atom);
    EXPECT_EQ(formats::standard_class_name(0x7F), nullptr);
    // Creation data is passed over, however long; cut short, refused.
    const std::vector<uint8_t> most(255, 0xAB);
    EXPECT_TRUE(formats::read_dialog_template(one_item(0x82, most)));
    std::vector<uint8_t> cut = one_item(0x82, most);
    // The size byte still says 255 while only 254 bytes follow.
    cut.pop_back();
    EXPECT_FALSE(formats::read_dialog_template(cut));
}

// ---- The resource block ----

using formats::BlockEntry;

TEST(ResourceBlockFormat, EntriesReadBackWithTheirDataOnFourByteBoundaries) {
    // Lengths of 1 and 5 both end off a four-byte boundary, so whatever follows them is aligned
    // only if the writer pads. The empty vector covers entries without data.
    const std::vector<uint8_t> one{1}, five{1, 2, 3, 4, 5}, none;
    const std::vector<BlockEntry> entries{
        {5, 0, "ABOUTBOX", 0x1030, one},
        {3, 0xFFFF, "", 0xFFFF, five},
        {6, 1, "", 0, none},
        {14, 0, "X", 0, none},
    };
    const std::vector<uint8_t> block = formats::write_resource_block(entries);
    std::string why;
    const auto back = formats::read_resource_block(block, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const BlockEntry &a = (*back)[i], &b = entries[i];
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.id, b.id) << i;
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.flags, b.flags) << i;
        EXPECT_EQ(std::vector<uint8_t>(a.data.begin(), a.data.end()), std::vector<uint8_t>(b.data.begin(), b.data.end()))
            << i;
        // Measures from the start of the block, not from address zero. It also relies on the data
        // read back pointing into the block rather than at a copy, so the block must outlive the
        // entries.
        EXPECT_EQ((a.data.data() - block.data()) % 4, 0) << i;
    }
    // A block without entries is valid, not an error.
    EXPECT_TRUE(formats::read_resource_block(formats::write_resource_block({})));
}

// A block of one named entry whose data is the block's last bytes; its
// fields patched by the cases.
struct Patch {
    const char* what;
    // Offset 0 is free to mean "none" because the magic stands there and is tested separately at
    // the end.
    size_t at;  // 0: none
    uint32_t value;
    bool is16;
    const char* why;  // nullptr: read
};

TEST(ResourceBlockFormat, EachOffsetAndCountUpToTheBlocksEndAndNotPast) {
    const std::vector<uint8_t> data{9, 8, 7, 6};
    const std::vector<BlockEntry> entries{{2, 0, "NAME", 0, data}};
    const std::vector<uint8_t> block = formats::write_resource_block(entries);
    // The four data bytes end the block, so their offset is its size less 4. The name's offset is
    // read from its field at 16.
    const uint32_t size = uint32_t(block.size()), data_at = size - 4, name_at = formats::get32(block, 16);
    // The limits follow from data at size - 4. A length of 5 ends at size + 1, one too far. A
    // length of 0xFFFFFFFF added in 32 bits would wrap to size - 5 and seem to fit. A name at size
    // - 1 starts inside the block, but that byte is 6, not zero, and nothing follows it, hence the
    // different message.
    const Patch patches[] = {
        {"as written", 0, 0, false, nullptr},
        {"data of no bytes at the very end", 28, 0, false, nullptr},
        {"data of no bytes past the end", 24, size + 1, false, "resource data out of bounds"},
        {"data one byte longer", 28, 5, false, "resource data out of bounds"},
        {"data that wraps past 4 GB", 28, 0xFFFFFFFFu, false, "resource data out of bounds"},
        {"data at the last byte", 24, size - 1, false, "resource data out of bounds"},
        {"the name at the block's end", 16, size, false, "resource name out of bounds"},
        {"the name at offset 0", 16, 0, false, "resource name out of bounds"},
        {"the name as the data's last byte", 16, size - 1, false, "resource name is not terminated"},
        {"one entry more than the block holds", 8, 2, false, "resource block is cut short"},
        {"a count past 4 GB of entries", 8, 0xFFFFFFFFu, false, "resource block is cut short"},
        {"version 2", 4, 2, false, "resource block of an unknown version"},
        {"version 0", 4, 0, false, "resource block of an unknown version"},
        {"a numbered entry ignores its name", 14, 1, true, nullptr},
    };
    for (const Patch& p : patches) {
        // Each case patches a fresh copy, so no patch carries over into the next.
        std::vector<uint8_t> b = block;
        // Offsets are patched as given; 28 is the data's size (24 its offset).
        if (p.at == 28) {
            formats::put32(b, 28, p.value);
        } else if (p.at == 14) {
            // Gives the entry a number and also sets its name offset to 0, the offset refused for
            // a named entry, to show that the name is not looked at once there is an id.
            formats::put16(b, 14, uint16_t(p.value));
            formats::put32(b, 16, 0);
        } else if (p.at) {
            formats::put32(b, p.at, p.value);
        }
        // Empty data may start exactly at the block's end, so this case moves the offset there as
        // well as clearing the size.
        if (p.at == 28 && p.value == 0) formats::put32(b, 24, size);
        std::string why;
        const auto got = formats::read_resource_block(b, &why);
        if (!p.why) {
            EXPECT_TRUE(got) << p.what << ": " << why;
        } else {
            EXPECT_FALSE(got) << p.what;
            // Comparing the message shows that the intended check refused the block, not another
            // one that happened to fail first.
            EXPECT_EQ(why, p.why) << p.what;
        }
    }
    // Confirms that the field patched at 24 really is the data's offset, and below that the name
    // comes before the data, as the cases assume.
    EXPECT_EQ(formats::get32(block, 24), data_at);
    EXPECT_LT(name_at, data_at);
    // Cut anywhere, it is refused; the magic is checked whole.
    for (size_t n = 0; n < block.size(); ++n)
        EXPECT_FALSE(formats::read_resource_block(std::span(block).first(n))) << "cut to " << n << " bytes";
    std::vector<uint8_t> magic = block;
    // Only the fourth byte differs, so a comparison of the first three would let this block
    // through.
    magic[3] = 'T';
    EXPECT_FALSE(formats::read_resource_block(magic));
}

}  // namespace
