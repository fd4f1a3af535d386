// The resource compiler and the module-definition parser: string tables and
// their escapes, memory options, named bitmaps, icons, dialog templates, the
// preprocessor, script errors; and the module image that the build made
// from bouncer.def and bouncer.rc.
#include "dialog_template_format.h"
#include "modimg/definition.h"
#include "rc/compiler.h"
#include "rc/error.h"
#include "rc/styles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winmodule.h>

#include "scrnsave.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The tests read the real bouncer sources from this directory at run time, so the source tree has
// to be present where the tests run, not only where they are built.
const fs::path SOURCE_DIR = BRIVEL_SOURCE_DIR;

// Reads low byte first, whatever the host's byte order: 0x50 0x10 gives 0x1050. at() throws past
// the end, so a block cut short fails the test instead of reading stray memory.
uint16_t u16(const Bytes& b, size_t at) {
    return uint16_t(b.at(at) | (b.at(at + 1) << 8));
}
// The low half comes first. The high half is cast before the shift because a uint16_t promotes to
// int, where a top bit moved up by 16 would not fit.
uint32_t u32(const Bytes& b, size_t at) {
    return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

// One resource as the block's directory describes it. An id of 0 marks a named resource, with the
// name in `name`; a numbered one leaves `name` empty.
struct Entry {
    uint16_t type, id, flags;
    std::string name;
    Bytes data;
};

// Reads a resource block independently of the compiler's own reader,
// checking its layout on the way.
std::vector<Entry> entries(const Bytes& block) {
    // The header takes 12 bytes: the tag, a word that must be 1, and the entry count. The checks
    // here are EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_GE(block.size(), 12u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "BRES");
    EXPECT_EQ(u32(block, 4), 1u);
    std::vector<Entry> out;
    const uint32_t count = u32(block, 8);
    for (uint32_t i = 0; i < count; ++i) {
        // Directory records are 20 bytes each and follow the header, so record 2 starts at 12 + 40
        // = 52. Within a record: type at 0, id at 2, name offset at 4, flags at 8, a zero word at
        // 10, data offset at 12, data size at 16.
        const size_t e = 12 + 20 * size_t(i);
        Entry r{u16(block, e), u16(block, e + 2), u16(block, e + 8), {}, {}};
        EXPECT_EQ(u16(block, e + 10), 0u);
        const uint32_t name = u32(block, e + 4), at = u32(block, e + 12), size = u32(block, e + 16);
        // A resource has either a name or a number. The name offset counts from the start of the
        // block and leads to zero-terminated text; for a numbered resource it must be 0.
        if (r.id == 0) {
            EXPECT_NE(name, 0u);
            r.name = reinterpret_cast<const char*>(block.data() + name);
        } else {
            EXPECT_EQ(name, 0u);
        }
        // Widened to size_t so that a large offset plus a large size cannot wrap round in 32 bits
        // and pass the check.
        EXPECT_LE(size_t(at) + size, block.size());
        r.data.assign(block.begin() + at, block.begin() + at + size);
        out.push_back(std::move(r));
    }
    return out;
}

// Named resources are looked up with id 0 and their stored name; numbered ones with the default
// empty name. The result points into `all`, so that vector must outlive it and stay unchanged. It
// is null when nothing matches, hence the ASSERT_TRUE in many callers.
const Entry* find(const std::vector<Entry>& all, uint16_t type, uint16_t id, const std::string& name = "") {
    for (const Entry& e : all)
        if (e.type == type && e.id == id && e.name == name) return &e;
    return nullptr;
}

// The 16 strings of a string table block.
std::vector<std::string> strings_of(const Bytes& block) {
    // Each string is one length byte followed by that many bytes, with no terminator. An unused
    // slot is still present as a single zero byte, so a block without any text is 16 bytes long.
    std::vector<std::string> out;
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        const size_t n = block.at(at);
        out.emplace_back(block.begin() + at + 1, block.begin() + at + 1 + n);
        at += 1 + n;
    }
    // The sixteenth string must end exactly at the end of the block, which catches padding or
    // left-over bytes after it.
    EXPECT_EQ(at, block.size());
    return out;
}

// A scratch directory for scripts and the files they name.
class RcTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so each gets its own directory. The random
    // suffix keeps test processes that run at the same time out of each other's files.
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("brivel_rc_test_" + std::to_string(std::random_device()()));
        fs::create_directories(m_dir);
    }
    // Runs after a failed ASSERT in the test body too, so the files do not pile up.
    void TearDown() override { fs::remove_all(m_dir); }

    // The stream is a temporary, destroyed at the end of the statement, so the bytes are in the
    // file before a following compile opens it. A name with a folder in it needs that folder made
    // first, as the art/gap.bmp case does.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    void write(const std::string& name, const Bytes& bytes) const {
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    // No test.rc is written: the script goes in as text, and the name is what error messages
    // carry. Files the script names are looked up from m_dir. An rc::Error is not caught here, so
    // a script that should compile but does not fails its test.
    std::vector<Entry> compile(const std::string& script) const {
        return entries(rc::compile(script, "test.rc", m_dir, {}).block);
    }

    // The message of the error the script raises ("" when none).
    std::string error_of(const std::string& script) const {
        // Only rc::Error counts as a script error; an exception of another type escapes and fails
        // the test. As success gives "", comparing with an expected message also fails when the
        // script compiles.
        try {
            rc::compile(script, "test.rc", m_dir, {});
        } catch (const rc::Error& e) {
            return e.what();
        }
        return "";
    }

    fs::path m_dir;
};

// A 3 x 2, 4-bit bitmap file; `gap` bytes between the colour table and the
// pixels.
Bytes bitmap_file(size_t gap = 0) {
    // A BITMAPINFOHEADER with its own size at 0, width at 4, height at 8, planes at 12, bits per
    // pixel at 14 and colours used at 32. Every value is below 256, so setting the low byte of a
    // little-endian field is enough.
    Bytes info(40, 0), pixels;
    info[0] = 40;
    info[4] = 3;
    info[8] = 2;
    info[12] = 1;
    info[14] = 4;
    info[32] = 16;
    // Sixteen colours of four bytes. The bytes run 0, 3, 6 up to 189, all different, so a table
    // copied from the wrong place would not compare equal.
    Bytes table(64);
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 3);
    // Three 4-bit pixels fill 12 bits, so a row needs two bytes and is padded to four; two rows
    // make 8 bytes.
    pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
    // Where the pixels start, counted from the start of the file: 14 + 40 + 64 = 118 without a
    // gap, 128 with a gap of 10.
    const uint32_t offset = uint32_t(14 + 40 + 64 + gap);
    Bytes f = {'B', 'M'};
    // The rest of the 14-byte file header: file size, two reserved words written as one zero, and
    // the pixel offset, each low byte first. Without a gap the size is 118 + 8 = 126.
    for (uint32_t v : {uint32_t(offset + pixels.size()), 0u, offset})
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
    f.insert(f.end(), info.begin(), info.end());
    f.insert(f.end(), table.begin(), table.end());
    // 0xEE occurs in neither the table nor the pixels, so a gap that leaked into the output would
    // show.
    f.insert(f.end(), gap, 0xEE);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// ---- bouncer.rc ----

TEST(BouncerResources, StringTableHoldsTheTextsInBlocks63And64) {
    // The script is compiled from the source tree with the folders its headers come from.
    rc::CompileOptions options;
    options.include_dirs = {SOURCE_DIR / "platform/include", SOURCE_DIR / "scrnsave", SOURCE_DIR / "arrow"};
    const rc::Compilation c = rc::compile_file(SOURCE_DIR / "bouncer/bouncer.rc", options);
    const std::vector<Entry> all = entries(c.block);

    // Block n holds the ids from (n - 1) * 16 on, so block 63 covers 992 to 1007 and block 64
    // covers 1008 to 1023. The first text, id 1000, therefore lands in slot 8 of block 63.
    const Entry* first = find(all, 6, 63);
    const Entry* second = find(all, 6, 64);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->flags, 0x1050);  // moveable, discardable, preloaded
    EXPECT_EQ(second->flags, 0x1050);

    const std::vector<std::string> a = strings_of(first->data), b = strings_of(second->data);
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(a[size_t(slot)], "") << "string " << 992 + slot;
    EXPECT_EQ(a[8], "PWProtected");
    EXPECT_EQ(a[9], "control.ini");
    EXPECT_EQ(a[10], "ScreenSaver");
    EXPECT_EQ(a[11], "Password");
    EXPECT_EQ(a[12], "The values for New Password and Retype New Password do not match.\n\nTry again.");
    EXPECT_EQ(a[13], "Change Password");
    EXPECT_EQ(a[14],
              "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again.");
    EXPECT_EQ(a[15], "Screen Saver.Brivel Saver");
    EXPECT_EQ(b[0],
              "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and "
              "then try again.");
    EXPECT_EQ(b[1], "control.hlp");
    EXPECT_EQ(b[2],
              "The value for New Password is empty. A password-protected screen saver needs a password.\n\nType a "
              "new password, or choose Cancel.");
    EXPECT_EQ(b[3], "The password was incorrect.  You can type it again in %ld seconds.");
    EXPECT_EQ(b[4], "The password was incorrect.  You can type it again in 1 second.");
    // The last text is id 1012, in slot 4; ids 1013 to 1023 have none and must read back empty.
    for (int slot = 5; slot < 16; ++slot) EXPECT_EQ(b[size_t(slot)], "") << "string " << 1008 + slot;
}

TEST(BouncerResources, BitmapsAndIconHaveTheirNamesOptionsAndData) {
    rc::CompileOptions options;
    options.include_dirs = {SOURCE_DIR / "platform/include", SOURCE_DIR / "scrnsave", SOURCE_DIR / "arrow"};
    const rc::Compilation c = rc::compile_file(SOURCE_DIR / "bouncer/bouncer.rc", options);
    const std::vector<Entry> all = entries(c.block);

    // Type 2 is a bitmap. Both are named in the script, so they are looked up with id 0 and the
    // upper-case name.
    for (const auto& [name, file_name] : {std::pair{"TITLEBMP", "titlebmp.bmp"}, {"BOUNCEDIB", "bouncedib.bmp"}}) {
        const Entry* bitmap = find(all, 2, 0, name);
        ASSERT_TRUE(bitmap) << name;
        EXPECT_EQ(bitmap->flags, 0x0010) << name;  // moveable, not discardable, load on call
        std::ifstream in(SOURCE_DIR / "bouncer" / file_name, std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), {}};
        // A bitmap file that could not be opened gives an empty vector. Stopping here keeps
        // begin() + 14 below from going past its end.
        ASSERT_GT(file.size(), 14u);
        // A bitmap resource is the file without its 14-byte file header. The plain comparison
        // works for files whose pixels directly follow the colour table, because the compiler
        // drops a gap between the two.
        EXPECT_EQ(bitmap->data, Bytes(file.begin() + 14, file.end())) << name;
    }

    // One ICON statement yields two resources: the group (type 14), which has the script's id 100,
    // and the image (type 3), which the compiler numbers itself, starting at 1.
    const Entry* group = find(all, 14, 100);
    const Entry* image = find(all, 3, 1);
    ASSERT_TRUE(group && image);
    EXPECT_EQ(group->flags, 0x1010);  // moveable, discardable, load on call
    EXPECT_EQ(image->flags, 0x1010);
    // A group is a 6-byte header (zero, type 1, image count) and 14 bytes for each image: width,
    // height, colours, a spare byte, planes, bits, a 32-bit size and a 16-bit image id.
    ASSERT_EQ(group->data.size(), 6u + 14u);
    EXPECT_EQ(u16(group->data, 0), 0);
    EXPECT_EQ(u16(group->data, 2), 1);
    EXPECT_EQ(u16(group->data, 4), 1);
    EXPECT_EQ(group->data[6], 32);  // width
    EXPECT_EQ(group->data[7], 32);  // height
    EXPECT_EQ(group->data[8], 16);  // colours
    EXPECT_EQ(u16(group->data, 10), 1);
    EXPECT_EQ(u16(group->data, 12), 4);
    // The size must be that of the stored image, since a loader takes the length from the group.
    EXPECT_EQ(u32(group->data, 14), image->data.size());
    EXPECT_EQ(u16(group->data, 18), 1);  // the id of the icon image
    EXPECT_EQ(u32(image->data, 0), 40u);
    EXPECT_EQ(u32(image->data, 8), 64u);  // doubled height: colour image and mask

    // Ten resources in all: the two string blocks, two bitmaps, the icon and
    // its group, and the four dialogs, moveable and discardable.
    EXPECT_EQ(all.size(), 10u);
    for (uint16_t id : {2000, 2001, 2002, 2003}) {
        const Entry* dialog = find(all, 5, id);
        ASSERT_TRUE(dialog) << id;
        EXPECT_EQ(dialog->flags, 0x1010) << id;
    }
    // The dependency list holds full canonical paths, so each expected path is brought to that
    // form before the search. Headers count as well as pictures.
    for (const char* p : {"bouncer/titlebmp.bmp", "bouncer/bouncedib.bmp", "bouncer/brivel.ico", "scrnsave/scrnsave.h"})
        EXPECT_NE(std::find(c.dependencies.begin(), c.dependencies.end(), fs::weakly_canonical(SOURCE_DIR / p)),
                  c.dependencies.end())
            << p;
}

// ---- The module image the build made ----

TEST(ModuleImage, CarriesTheDefinitionExportsAndCompiledResources) {
    // These values are the ones bouncer.def gives, read here from the image linked into the test
    // program rather than from the parser.
    EXPECT_STREQ(g_module_image.name, "BRIVEL");
    EXPECT_STREQ(g_module_image.description, "SCRNSAVE : Brivel Saver");
    EXPECT_STREQ(g_module_image.exetype, "WINDOWS 3.1");
    EXPECT_EQ(g_module_image.heap_size, 4000);
    EXPECT_EQ(g_module_image.stack_size, 5000);

    // Comparing `proc` by address shows that an entry leads to the real function, not merely that
    // its name is right.
    struct Expected {
        const char* name;
        WORD ordinal;
        FARPROC proc;
    };
    const Expected expected[] = {
        {"SCREENSAVERPROC", 1, (FARPROC)ScreenSaverProc},
        {"SCREENSAVERCONFIGUREDIALOG", 2, (FARPROC)ScreenSaverConfigureDialog},
        {"ARROWCONTROLPROC", 3, (FARPROC)ARROWCONTROLPROC},
        {"DLGCHANGEPASSWORD", 4, (FARPROC)DLGCHANGEPASSWORD},
        {"DLGGETPASSWORD", 5, (FARPROC)DLGGETPASSWORD},
        {"DLGINVALIDPASSWORD", 6, (FARPROC)DLGINVALIDPASSWORD},
        {"HELPMESSAGEFILTERHOOKFUNCTION", 7, (FARPROC)HELPMESSAGEFILTERHOOKFUNCTION},
        {"ARROWTIMERPROC", 8, (FARPROC)ARROWTIMERPROC},
    };
    // The loop indexes both tables together, so a different count has to stop the test first.
    // Entries are expected in ordinal order.
    ASSERT_EQ(g_module_image.export_count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(g_module_image.exports[i].name, expected[i].name);
        EXPECT_EQ(g_module_image.exports[i].ordinal, expected[i].ordinal) << expected[i].name;
        EXPECT_EQ(g_module_image.exports[i].proc, expected[i].proc) << expected[i].name;
    }

    // Compiling the same script again must give the very bytes in the module, so a block may not
    // depend on anything that changes between runs, such as a time or a temporary path. The sizes
    // are asserted first so that memcmp stays within both buffers.
    rc::CompileOptions options;
    options.include_dirs = {SOURCE_DIR / "platform/include", SOURCE_DIR / "scrnsave", SOURCE_DIR / "arrow"};
    const Bytes block = rc::compile_file(SOURCE_DIR / "bouncer/bouncer.rc", options).block;
    ASSERT_EQ(g_module_image.resources_size, block.size());
    EXPECT_EQ(std::memcmp(g_module_image.resources, block.data(), block.size()), 0);
}

// ---- Strings ----

TEST_F(RcTest, StringEscapesGiveTheirBytes) {
    // The C++ literals are unescaped once by the C++ compiler, so \\n here reaches the script as a
    // backslash and an n, which the resource compiler then turns into a newline.
    const std::vector<Entry> all = compile(
        "STRINGTABLE\n"
        "BEGIN\n"
        "  0, \"a\\nb\"\n"
        "  1, \"tab\\there\"\n"
        "  2, \"back\\\\slash\"\n"
        "  3, \"say \\\"hi\\\"\"\n"
        "  4, \"say \"\"hi\"\"\"\n"
        "  5, \"\\101\\60\\0619\"\n"
        "  6, \"\\x41\\x4a\\x7Fz\"\n"
        "  7, \"caf\xe9 \x80\"\n"
        "  8  \"no comma // not a comment\"\n"
        "  9, \"\"\n"
        "END\n");
    const Entry* block = find(all, 6, 1);
    ASSERT_TRUE(block);
    const std::vector<std::string> s = strings_of(block->data);
    EXPECT_EQ(s[0], "a\nb");
    EXPECT_EQ(s[1], "tab\there");
    EXPECT_EQ(s[2], "back\\slash");
    EXPECT_EQ(s[3], "say \"hi\"");
    EXPECT_EQ(s[4], "say \"hi\"");
    // An octal escape takes at most three digits and may be shorter: \101 is 'A', \60 is '0' and
    // stops at the next backslash, \061 is '1' and leaves the 9 as an ordinary character.
    EXPECT_EQ(s[5], "A019");
    EXPECT_EQ(s[6], "AJ\x7Fz");
    EXPECT_EQ(s[7], "caf\xe9 \x80");  // code page 1252 bytes as written
    EXPECT_EQ(s[8], "no comma // not a comment");
    EXPECT_EQ(s[9], "");
    // Sixteen length bytes, then the bytes of each text after its escapes are resolved: 92 in all.
    // Slots 9 to 15 add only their length byte.
    EXPECT_EQ(block->data.size(), 16 + 3 + 8 + 10 + 8 + 8 + 4 + 4 + 6 + 25u);
}

TEST_F(RcTest, StringsFillBlocksOfSixteenByIdAcrossTables) {
    const std::vector<Entry> all = compile(
        "STRINGTABLE PRELOAD { 15, \"last of 1\" }\n"
        "STRINGTABLE { 16, \"first of 2\" 33 \"two of 3\" }\n"
        "STRINGTABLE { 0, \"first of 1\" }\n");
    // Id 15 goes to block 15 / 16 + 1 = 1, slot 15; id 16 to block 2, slot 0; id 33 to block 3,
    // slot 1. Id 0 joins the block that id 15 began, though it comes from another table, so three
    // tables give three blocks.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(strings_of(find(all, 6, 1)->data)[0], "first of 1");
    EXPECT_EQ(strings_of(find(all, 6, 1)->data)[15], "last of 1");
    EXPECT_EQ(find(all, 6, 1)->flags, 0x0040);  // the first table to fill block 1 gave its options
    EXPECT_EQ(strings_of(find(all, 6, 2)->data)[0], "first of 2");
    EXPECT_EQ(strings_of(find(all, 6, 3)->data)[1], "two of 3");
}

// Arithmetic wraps, at 32 bits in statements and at 64 bits in #if, even for
// the one quotient that overflows.
TEST_F(RcTest, ArithmeticWrapsWithoutOverflowing) {
    // The first id is worked out at 32 bits. 0x80000000 / -1 is the most negative number over -1,
    // whose true quotient does not fit; it wraps back to 0x80000000. Adding 0x80000001 gives
    // 0x100000001, cut to 1, so the text belongs to string 1.
    const std::vector<Entry> all = compile(
        "STRINGTABLE { 0x80000000 / -1 + 0x80000001, \"one\" }\n"
        "#if 4294967295 * 4294967295 == 0 - 4294967295 - 4294967295 - 1\n"
        "#if 2147483648 * 2147483648 * 2 / -1 < 0 && 2147483648 * 2147483648 * 2 % -1 == 0\n"
        "STRINGTABLE { 2, \"two\" }\n"
        "#endif\n"
        "#endif\n");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(strings_of(find(all, 6, 1)->data)[1], "one");
    // String 2 exists only if both #if lines hold. (2^32 - 1) squared wraps at 64 bits to 1 -
    // 2^33, which is also the right-hand side. 2^31 * 2^31 * 2 wraps to the most negative 64-bit
    // number; divided by -1 it stays negative, and its remainder is 0.
    EXPECT_EQ(strings_of(find(all, 6, 1)->data)[2], "two");
}

// ---- Memory options ----

TEST_F(RcTest, MemoryOptionsGiveExactlyTheFlagsNamed) {
    // MOVEABLE is 0x0010, PURE 0x0020, PRELOAD 0x0040 and DISCARDABLE 0x1000. FIXED, IMPURE and
    // LOADONCALL each clear the bit of their opposite, so MOVEABLE FIXED DISCARDABLE leaves
    // 0x1000. Naming one option starts from zero, not from the default 0x1030: FIXED alone gives
    // 0.
    const struct {
        const char* options;
        uint16_t flags;
    } cases[] = {
        {"", 0x1030},  // none given: moveable, pure, discardable
        {"MOVEABLE LOADONCALL", 0x0010},
        {"MOVEABLE DISCARDABLE PRELOAD", 0x1050},
        {"moveable discardable loadoncall", 0x1010},
        {"FIXED", 0x0000},
        {"MOVEABLE PURE", 0x0030},
        {"MOVEABLE PURE IMPURE", 0x0010},
        {"PRELOAD LOADONCALL", 0x0000},
        {"MOVEABLE FIXED DISCARDABLE", 0x1000},
    };
    // Must exist before the first compile, since the BITMAP statement below reads it each time
    // round.
    write("b.bmp", bitmap_file());
    for (const auto& c : cases) {
        const std::string opts = c.options;
        const std::vector<Entry> all = compile("STRINGTABLE " + opts + " BEGIN 1, \"x\" END\n" +  //
                                               "PIC BITMAP " + opts + " \"b.bmp\"\n" +            //
                                               "5 DIALOG " + opts + " 0, 0, 10, 10 BEGIN END\n");
        // One string block, one bitmap and one dialog, so the same option words are checked on
        // three kinds of statement.
        ASSERT_EQ(all.size(), 3u);
        for (const Entry& e : all) EXPECT_EQ(e.flags, c.flags) << "'" << opts << "' on type " << e.type;
    }
}

// ---- Bitmaps and icons ----

TEST_F(RcTest, BitmapsAreNamedInUpperCaseOrNumberedAndStoredAsPackedDibs) {
    const Bytes file = bitmap_file();
    write("pic.bmp", file);
    fs::create_directories(m_dir / "art");
    write("art/gap.bmp", bitmap_file(10));
    // The word before BITMAP goes through the preprocessor: IDB_PLAIN becomes 7 and so a number,
    // while titleBmp has no define and stays a name, put into upper case.
    const std::vector<Entry> all = compile(
        "#define IDB_PLAIN 7\n"
        "titleBmp BITMAP \"pic.bmp\"\n"
        "IDB_PLAIN BITMAP \"pic.bmp\"\n"
        "Gapped BITMAP \"art/gap.bmp\"\n");
    ASSERT_EQ(all.size(), 3u);
    const Entry* named = find(all, 2, 0, "TITLEBMP");
    const Entry* numbered = find(all, 2, 7);
    const Entry* gapped = find(all, 2, 0, "GAPPED");
    ASSERT_TRUE(named && numbered && gapped);
    // The 40-byte header, 64-byte colour table and 8 bytes of pixels: 112 bytes. The file with the
    // gap must come out the same.
    const Bytes packed(file.begin() + 14, file.end());
    EXPECT_EQ(named->data, packed);
    EXPECT_EQ(numbered->data, packed);
    EXPECT_EQ(gapped->data, packed);  // the gap before the pixels is dropped
    // Named entries come first, by name, then numbered ones.
    EXPECT_EQ(all[0].name, "GAPPED");
    // The order is the block's own, not the script's, where titleBmp stood before Gapped.
    EXPECT_EQ(all[1].name, "TITLEBMP");
    EXPECT_EQ(all[2].id, 7);
}

TEST_F(RcTest, IconFilesBecomeNumberedImagesAndAGroup) {
    // Two icon files of one and two images.
    auto ico = [](std::initializer_list<uint8_t> sizes) {
        // The file's directory header: a zero word, type 1 for icons, and the number of images.
        Bytes f = {0, 0, 1, 0, uint8_t(sizes.size()), 0};
        // The images follow the 6-byte header and one 16-byte record each, so in two.ico the first
        // starts at 38 and the second at 38 + 48 = 86.
        size_t offset = 6 + 16 * sizes.size();
        Bytes images;
        for (uint8_t s : sizes) {
            // A 40-byte header and 8 bytes of picture, all filled with the icon's size. Only the
            // header size, planes and bits are then overwritten, so byte 16 still tells which
            // image this is.
            Bytes image(40 + 8, s);
            image[0] = 40, image[1] = image[2] = image[3] = 0;
            image[12] = 1, image[13] = 0, image[14] = 4, image[15] = 0;
            f.insert(f.end(), {s, s, 16, 0, 0, 0, 0, 0});  // planes and bits left 0: taken from the image
            // The record ends with the image's length and its place in the file, both 32 bits, low
            // byte first.
            for (uint32_t v : {uint32_t(image.size()), uint32_t(offset)})
                for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
            offset += image.size();
            images.insert(images.end(), image.begin(), image.end());
        }
        f.insert(f.end(), images.begin(), images.end());
        return f;
    };
    write("one.ico", ico({32}));
    write("two.ico", ico({16, 32}));
    const std::vector<Entry> all = compile("100 ICON \"one.ico\"\nApp ICON DISCARDABLE \"two.ico\"\n");
    // Three images and two groups. Images are numbered through the whole script: one.ico gives
    // image 1, two.ico images 2 and 3.
    ASSERT_EQ(all.size(), 5u);
    for (uint16_t id : {1, 2, 3}) ASSERT_TRUE(find(all, 3, id)) << id;
    // Byte 16 still holds the fill value, so image 2 is the 16-pixel one, the first in two.ico.
    EXPECT_EQ(find(all, 3, 2)->data[16], 16);
    // The statement's options go to its images as well as its group. DISCARDABLE alone gives
    // 0x1000, without the moveable bit.
    EXPECT_EQ(find(all, 3, 2)->flags, 0x1000);
    const Entry* app = find(all, 14, 0, "APP");
    ASSERT_TRUE(app);
    // The image id is the last word of a 14-byte entry: at 6 + 12 = 18 for the first image and at
    // 32 for the second.
    ASSERT_EQ(app->data.size(), 6u + 2 * 14u);
    EXPECT_EQ(u16(app->data, 4), 2);
    EXPECT_EQ(app->data[6], 16);
    EXPECT_EQ(u16(app->data, 10), 1);  // planes
    EXPECT_EQ(u16(app->data, 12), 4);  // bits
    EXPECT_EQ(u32(app->data, 14), 48u);
    EXPECT_EQ(u16(app->data, 18), 2);
    EXPECT_EQ(u16(app->data, 18 + 14), 3);
    EXPECT_EQ(u16(find(all, 14, 100)->data, 18), 1);
}

// ---- Dialogs ----

struct TemplateBytes {
    // Builds the expected template bytes by hand, so the compiler's output is compared with
    // something it had no part in. Each call appends to `b` and returns the object, so calls chain
    // in the order of the bytes.
    Bytes b;
    TemplateBytes& w8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    TemplateBytes& w16(uint16_t v) { return w8(uint8_t(v)).w8(uint8_t(v >> 8)); }
    TemplateBytes& w32(uint32_t v) { return w16(uint16_t(v)).w16(uint16_t(v >> 16)); }
    // Texts are zero-terminated, so text("") writes one zero byte, which in a header also stands
    // for no menu or the default class.
    TemplateBytes& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return w8(0);
    }
    // The fixed part of a control: five words and the style, 14 bytes. The caller adds the class,
    // the text and a closing zero byte. A coordinate of -1 is stored as 0xFFFF.
    TemplateBytes& item(int16_t x, int16_t y, int16_t cx, int16_t cy, uint16_t id, uint32_t style) {
        return w16(uint16_t(x)).w16(uint16_t(y)).w16(uint16_t(cx)).w16(uint16_t(cy)).w16(id).w32(style);
    }
};

TEST_F(RcTest, DialogTemplateBytes) {
    const std::vector<Entry> all = compile(
        "#define IDC_EDIT 107\n"
        "prompt DIALOG MOVEABLE DISCARDABLE 250, 175, 170, 96\n"
        "STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME\n"
        "CAPTION \"Prompt\"\n"
        "FONT 8, \"MS Sans Serif\"\n"
        "BEGIN\n"
        "    LTEXT \"Pass&word:\", 103, 31, 45, 40, 14\n"
        "    EDITTEXT IDC_EDIT, 71, 45, 80, 14, ES_PASSWORD\n"
        "    DEFPUSHBUTTON \"OK\", IDOK, 31, 66, 40, 14\n"
        "    PUSHBUTTON \"Cancel\", IDCANCEL, 111, 66, 40, 14, NOT WS_TABSTOP\n"
        "    ICON \"\", -1, 3, 3\n"
        "    GROUPBOX \"Options\", -1, 8, 7, 180, 30\n"
        "    CONTROL \"&Check\", 108, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP | NOT WS_VISIBLE, 12, 20, 78, 10\n"
        "    CONTROL \"\", 300, cpArrow, WS_BORDER, -1, 2, (3 + 4) * 2, 0x10\n"
        "    AUTOCHECKBOX \"&Auto\", 109, 1, 2, 3, 4\n"
        "    RTEXT \"r\", 110, 1, 2, 3, 4\n"
        "    CTEXT \"c\", 111, 1, 2, 3, 4\n"
        "    CHECKBOX \"b\", 112, 1, 2, 3, 4\n"
        "END\n");
    const Entry* d = find(all, 5, 0, "PROMPT");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->flags, 0x1010);

    TemplateBytes t;
    // The style is WS_POPUP, WS_CAPTION, WS_SYSMENU and DS_MODALFRAME (0x80) as written, plus
    // DS_SETFONT (0x40), which the FONT statement adds. Next come the count of 12 controls, the
    // position and size, then empty menu and class and the caption.
    t.w32(0x80C800C0).w8(12).w16(250).w16(175).w16(170).w16(96).text("").text("").text("Prompt");
    // The point size and face name are in the template only when DS_SETFONT is set.
    t.w16(8).text("MS Sans Serif");
    // Each control is WS_CHILD and WS_VISIBLE (0x50000000) to begin with, and its statement adds
    // its own bits; LTEXT adds WS_GROUP (0x00020000). Standard classes take one byte: 0x80 for a
    // button, 0x81 for an edit field, 0x82 for a static text.
    t.item(31, 45, 40, 14, 103, 0x50020000).w8(0x82).text("Pass&word:").w8(0);
    // An edit field gets a border and a tab stop by default, and the written ES_PASSWORD (0x20) is
    // added to them.
    t.item(71, 45, 80, 14, 107, 0x50810020).w8(0x81).text("").w8(0);
    t.item(31, 66, 40, 14, 1, 0x50010001).w8(0x80).text("OK").w8(0);
    // NOT takes a default away: a push button starts at 0x50010000 and loses WS_TABSTOP.
    t.item(111, 66, 40, 14, 2, 0x50000000).w8(0x80).text("Cancel").w8(0);
    // The id -1 is stored as 0xFFFF. The ICON statement gave no size, so width and height are 0.
    t.item(3, 3, 0, 0, 0xFFFF, 0x50000003).w8(0x82).text("").w8(0);
    t.item(8, 7, 180, 30, 0xFFFF, 0x50000007).w8(0x80).text("Options").w8(0);
    // NOT also removes WS_VISIBLE, leaving 0x40000000 with the tab stop and BS_AUTOCHECKBOX (3).
    // The class name "Button" is stored as its one-byte code.
    t.item(12, 20, 78, 10, 108, 0x40010003).w8(0x80).text("&Check").w8(0);
    // A class that is not a standard one is stored as text in its own case, even when written
    // without quotes. The width (3 + 4) * 2 gives 14, and the height 0x10 gives 16.
    t.item(-1, 2, 14, 16, 300, 0x50800000).text("cpArrow").text("").w8(0);
    t.item(1, 2, 3, 4, 109, 0x50010003).w8(0x80).text("&Auto").w8(0);
    t.item(1, 2, 3, 4, 110, 0x50020002).w8(0x82).text("r").w8(0);
    t.item(1, 2, 3, 4, 111, 0x50020001).w8(0x82).text("c").w8(0);
    t.item(1, 2, 3, 4, 112, 0x50010002).w8(0x80).text("b").w8(0);
    EXPECT_EQ(d->data, t.b);
}

TEST_F(RcTest, DialogHeaderDefaultsMenuAndClass) {
    const std::vector<Entry> all = compile(
        "1 DIALOG 1, 2, 3, 4\nBEGIN\nEND\n"
        "2 DIALOG 1, 2, 3, 4\nCAPTION \"Hi\"\nMENU mainMenu\nCLASS \"MyDlg\"\n{\n}\n");
    TemplateBytes plain;
    // Without STYLE the dialog is WS_POPUP, WS_BORDER and WS_SYSMENU (0x80880000). There is no
    // font, so the template ends after the three empty texts.
    plain.w32(0x80880000).w8(0).w16(1).w16(2).w16(3).w16(4).text("").text("").text("");
    EXPECT_EQ(find(all, 5, 1)->data, plain.b);
    TemplateBytes captioned;
    // CAPTION raises the border to a full WS_CAPTION: 0x80880000 becomes 0x80C80000. The menu name
    // is put into upper case but the class keeps its own. The template's order is menu, class,
    // caption, whatever the order of the statements.
    captioned.w32(0x80C80000).w8(0).w16(1).w16(2).w16(3).w16(4).text("MAINMENU").text("MyDlg").text("Hi");
    EXPECT_EQ(find(all, 5, 2)->data, captioned.b);
}

TEST_F(RcTest, ComboBoxStatementGivesTheComboClassAndItsType) {
    const std::vector<Entry> all = compile(
        "1 DIALOG 0, 0, 100, 100\nBEGIN\n"
        "    COMBOBOX 101, 10, 20, 80, 60\n"
        "    COMBOBOX 102, 10, 20, 80, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL\n"
        "    COMBOBOX 103, 10, 20, 80, 60, CBS_DROPDOWN\n"
        "    COMBOBOX 104, 10, 20, 80, 60, WS_DISABLED | NOT WS_TABSTOP\n"
        "    CONTROL \"\", 105, \"combobox\", CBS_DROPDOWNLIST, 1, 2, 3, 4\n"
        "END\n");
    TemplateBytes t;
    t.w32(0x80880000).w8(5).w16(0).w16(0).w16(100).w16(100).text("").text("").text("");
    // By default a simple combo that is a tab stop; a named type takes the
    // place of CBS_SIMPLE (CBS_DROPDOWN is not made a drop-down list by it).
    t.item(10, 20, 80, 60, 101, 0x50010001).w8(0x85).text("").w8(0);
    // CBS_DROPDOWNLIST (3), CBS_SORT (0x100) and WS_VSCROLL (0x00200000) on top of the child,
    // visible and tab-stop bits.
    t.item(10, 20, 80, 60, 102, 0x50210103).w8(0x85).text("").w8(0);
    t.item(10, 20, 80, 60, 103, 0x50010002).w8(0x85).text("").w8(0);
    // WS_DISABLED names no combo type, so CBS_SIMPLE (1) stays; only the tab stop is taken away.
    t.item(10, 20, 80, 60, 104, 0x58000001).w8(0x85).text("").w8(0);
    // CONTROL adds no tab stop of its own, and it knows the standard class whatever the case of
    // its name.
    t.item(1, 2, 3, 4, 105, 0x50000003).w8(0x85).text("").w8(0);
    EXPECT_EQ(find(all, 5, 1)->data, t.b);
    // The dialog manager reads the class byte as the combo box's class.
    const auto tmpl = formats::read_dialog_template(t.b);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->items[0].class_name, "ComboBox");
    EXPECT_NE(error_of("1 DIALOG 0, 0, 9, 9\nBEGIN\n COMBOBOX \"text\", 101, 1, 2, 3, 4\nEND\n"), "")
        << "the statement takes no text";
}

// ---- Preprocessor ----

TEST_F(RcTest, HeadersLendTheirDefinesAndConditionsChooseText) {
    // The header has what a C header may hold and a script may not: declarations, a quote inside a
    // character literal that must not open a string, and a define continued on the next line.
    write("ids.h",
          "#ifndef IDS_H\n#define IDS_H\n#include <stdint.h>\n"
          "#define IDS_FIRST 1000 /* first */\n#define IDS_NEXT (IDS_FIRST + \\\n  1)\n"
          "int declared(void);  // declarations are skipped\nstruct S { char c = '\"'; };\n#endif\n");
    // The second #include meets the guard. The #if holds, so #elif 1 is passed over although it is
    // true, and the #error in the skipped #else must not be raised.
    const rc::Compilation c = rc::compile(
        "#include \"ids.h\"\n#include \"ids.h\"\n"
        "/* a comment\n   over lines */\n"
        "#if defined(IDS_H) && IDS_NEXT == 1001\n"
        "STRINGTABLE { IDS_FIRST, \"first\" IDS_NEXT, \"next\" }\n"
        "#elif 1\n"
        "STRINGTABLE { 1, \"wrong\" }\n"
        "#else\n"
        "#error not this one\n"
        "#endif\n"
        "#ifdef NOT_DEFINED\n"
        "STRINGTABLE { 2, \"wrong\" }\n"
        "#endif\n",
        "test.rc", m_dir, {});
    const std::vector<Entry> all = entries(c.block);
    ASSERT_EQ(all.size(), 1u);
    // Ids 1000 and 1001 fall in block 63, slots 8 and 9.
    const std::vector<std::string> s = strings_of(find(all, 6, 63)->data);
    EXPECT_EQ(s[8], "first");
    EXPECT_EQ(s[9], "next");
    // ids.h is listed once though it is included twice, and stdint.h is not listed.
    ASSERT_EQ(c.dependencies.size(), 1u);
    EXPECT_EQ(c.dependencies[0], fs::weakly_canonical(m_dir / "ids.h"));
}

TEST(RcStyles, BuiltInConstantsMatchThePlatformHeader) {
    // The macro C makes each row from one name: #n keeps the spelling as text, while uint32_t(n)
    // takes the value from windows.h. A constant therefore cannot be compared under the wrong
    // name.
    const struct {
        const char* name;
        uint32_t value;
    } constants[] = {
#define C(n) {#n, uint32_t(n)}
        C(WS_OVERLAPPED),    C(WS_POPUP),        C(WS_CHILD),           C(WS_MINIMIZE),    C(WS_VISIBLE),
        C(WS_DISABLED),      C(WS_CLIPSIBLINGS), C(WS_CLIPCHILDREN),    C(WS_MAXIMIZE),    C(WS_CAPTION),
        C(WS_BORDER),        C(WS_DLGFRAME),     C(WS_VSCROLL),         C(WS_HSCROLL),     C(WS_SYSMENU),
        C(WS_THICKFRAME),    C(WS_GROUP),        C(WS_TABSTOP),         C(DS_ABSALIGN),    C(DS_SYSMODAL),
        C(DS_LOCALEDIT),     C(DS_SETFONT),      C(DS_MODALFRAME),      C(DS_NOIDLEMSG),   C(BS_PUSHBUTTON),
        C(BS_DEFPUSHBUTTON), C(BS_CHECKBOX),     C(BS_AUTOCHECKBOX),    C(BS_RADIOBUTTON), C(BS_3STATE),
        C(BS_AUTO3STATE),    C(BS_GROUPBOX),     C(BS_AUTORADIOBUTTON), C(BS_LEFTTEXT),    C(ES_LEFT),
        C(ES_CENTER),        C(ES_RIGHT),        C(ES_MULTILINE),       C(ES_UPPERCASE),   C(ES_LOWERCASE),
        C(ES_PASSWORD),      C(ES_AUTOVSCROLL),  C(ES_AUTOHSCROLL),     C(SS_LEFT),        C(SS_CENTER),
        C(SS_RIGHT),         C(SS_ICON),         C(SS_NOPREFIX),        C(IDOK),           C(IDCANCEL),
        C(CBS_SIMPLE),       C(CBS_DROPDOWN),    C(CBS_DROPDOWNLIST),   C(CBS_SORT),       C(CBS_HASSTRINGS),
#undef C
    };
    for (const auto& c : constants) {
        const std::optional<uint32_t> v = rc::builtin_constant(c.name);
        // An unknown name gives an empty optional, which must not be dereferenced, so the test
        // stops here.
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
}

// ---- Errors ----

TEST_F(RcTest, ScriptErrorsNameTheLine) {
    // The error arises in the included file, so its message has to name this header and its second
    // line, not test.rc.
    write("bad.h", "#define A 1\n#error stop here\n");
    // Scripts that would take any time, memory or stack: each macro using
    // the one before twice, a chain of 300 macros, 300 parentheses.
    std::string doubling = "#define M0 x x\n", chain = "#define C0 1\n";
    for (int i = 1; i <= 24; ++i)
        doubling +=
            "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    for (int i = 1; i < 300; ++i) chain += "#define C" + std::to_string(i) + " C" + std::to_string(i - 1) + "\n";
    const std::string parentheses = std::string(300, '(') + "1" + std::string(300, ')');
    // A thing defined twice is reported where it is defined again, while a comment, string or #if
    // left open is reported where it began.
    const struct {
        std::string script;
        std::string expected;  // the whole message, "file:line: text"
    } cases[] = {
        {"STRINGTABLE\nBEGIN\n  1, \"a\\qb\"\nEND\n", "test.rc:3: unknown escape '\\q' in a string"},
        {"STRINGTABLE\nBEGIN\n  1, \"open\nEND\n", "test.rc:3: string is not terminated"},
        {"STRINGTABLE { 1, \"a\" }\n\nSTRINGTABLE { 1, \"b\" }\n", "test.rc:3: string 1 is defined twice"},
        {"STRINGTABLE {\n 2, \"" + std::string(256, 'x') + "\" }\n",
         "test.rc:2: string 2 is 256 bytes long; at most 255 fit"},
        {"STRINGTABLE {\n 3 }\n", "test.rc:2: expected the text of string 3 in quotes, found '}'"},
        {"STRINGTABLE\n{\n 4, \"x\"\n", "test.rc:3: unexpected end of script"},
        {"\n\nPIC BITMAP \"missing.bmp\"\n", "test.rc:3: cannot find file 'missing.bmp'"},
        {"1 MENU BEGIN END\n", "test.rc:1: MENU resources are not supported"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5, SS_LEFFT\nEND\n",
         "test.rc:3: unknown name 'SS_LEFFT'"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  BUTTON \"a\", 1, 2, 3, 4, 5\nEND\n", "test.rc:3: unknown control 'BUTTON'"},
        {"1 DIALOG 0, 0, 1, 1\nSTYLE DS_SETFONT\nBEGIN END\n",
         "test.rc:1: the dialog has DS_SETFONT but no FONT statement"},
        {"1 DIALOG 0, 0, 40000, 1 BEGIN END\n", "test.rc:1: width 40000 is out of range"},
        {"1 DIALOG 0, 0, 1, 1 BEGIN END\n1 DIALOG 0, 0, 1, 1 BEGIN END\n", "test.rc:2: DIALOG 1 is defined twice"},
        {"0 DIALOG 0, 0, 1, 1 BEGIN END\n", "test.rc:1: resource id 0 is not between 1 and 65535"},
        {"/* open\n\ncomment\n", "test.rc:1: comment is not closed"},
        {"#include \"nowhere.h\"\n", "test.rc:1: cannot find include file 'nowhere.h'"},
        {"#if 1\n", "test.rc:1: #if without #endif"},
        {"\n#endif\n", "test.rc:2: #endif without #if"},
        {"#include \"bad.h\"\n", (m_dir / "bad.h").string() + ":2: #error stop here"},
        {"1 ICON @\n", "test.rc:1: unexpected character '@'"},
        // Texts that a template or a file name keeps zero-terminated, and a
        // class name that a template would read as a standard class.
        {"1 DIALOG 0, 0, 1, 1\nCAPTION \"a\\0b\"\nBEGIN END\n", "test.rc:2: the caption holds a zero byte"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\\0\", 1, 2, 3, 4, 5\nEND\n",
         "test.rc:3: the control's text holds a zero byte"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"\", 1, \"\\x81dit\", 0, 1, 2, 3, 4\nEND\n",
         "test.rc:3: a control's class name cannot start with a byte from 0x80 up"},
        {"1 BITMAP \"a\\0.bmp\"\n", "test.rc:1: the bitmap's file name holds a zero byte"},
        {doubling + "M24\n", "test.rc:26: the macros of this line expand to too many tokens"},
        {chain + "STRINGTABLE { C299, \"deep\" }\n", "test.rc:301: macros are nested too deeply"},
        {"STRINGTABLE { " + parentheses + ", \"deep\" }\n", "test.rc:1: the expression is nested too deeply"},
        {"#if " + parentheses + "\n#endif\n", "test.rc:1: #if expression is nested too deeply"},
    };
    // The whole message is compared, so a change of wording in the compiler has to be made in the
    // table as well.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.script), c.expected) << c.script;
}

TEST_F(RcTest, DamagedPictureFilesAreScriptErrors) {
    write("text.bmp", std::string("not a bitmap at all, but long enough to have a header of sorts........"));
    // The length is given because the text begins with a zero byte, where the constructor for C
    // strings would stop. The type word is 2, not the 1 that an icon file has.
    write("text.ico", std::string("\0\0\2\0\1\0", 6));
    // The message gives two places: the statement in the script, then the picture file by its
    // canonical path.
    EXPECT_EQ(error_of("\nX BITMAP \"text.bmp\"\n"),
              "test.rc:2: " + fs::weakly_canonical(m_dir / "text.bmp").string() + ": not a bitmap file");
    EXPECT_EQ(error_of("1 ICON \"text.ico\"\n"),
              "test.rc:1: " + fs::weakly_canonical(m_dir / "text.ico").string() + ": not an icon file");
}

// A script that is not trusted, confined to its folder: every way out of it
// (a relative path up, an absolute path, an include directory, a symbolic
// link) is a file that does not exist.
TEST_F(RcTest, AConfinedScriptReadsNoFileOutsideItsFolder) {
    const fs::path inside = m_dir / "inside";
    // Scripts are compiled in this folder. The files they must not reach lie one level up, in
    // m_dir.
    fs::create_directories(inside);
    write("outside.h", "#define OUTSIDE 1\n");
    write("outside.bmp", bitmap_file());
    write("inside/ids.h", "#define INSIDE 1\n");
    // The link itself is in the folder and only its target is not, so checking the name as written
    // would let it through.
    fs::create_symlink(m_dir / "outside.bmp", inside / "link.bmp");
    rc::CompileOptions confined;
    // The include directory is outside the folder on purpose: confine_to has to win over
    // include_dirs.
    confined.include_dirs = {m_dir};
    confined.confine_to = inside;
    // Takes the place of the fixture's function of that name, which compiles in m_dir and has no
    // options.
    const auto error_of = [&](const std::string& script, const rc::CompileOptions& options) {
        try {
            rc::compile(script, "test.rc", inside, options);
        } catch (const rc::Error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Two checks that give the cases below their meaning: a confined script can still include a
    // file from its own folder, and without confinement the outside bitmap is found and compiles.
    EXPECT_EQ(error_of("#include \"ids.h\"\n", confined), "");
    EXPECT_EQ(error_of("1 BITMAP \"../outside.bmp\"\n", {}), "");
    const std::string outside_bmp = (m_dir / "outside.bmp").string();
    // The messages are those for a missing file and repeat the name as the script wrote it, so the
    // script is not told that the file exists.
    const struct {
        std::string script;
        std::string expected;
    } cases[] = {
        {"#include \"../outside.h\"\n", "test.rc:1: cannot find include file '../outside.h'"},
        {"#include \"" + (m_dir / "outside.h").string() + "\"\n",
         "test.rc:1: cannot find include file '" + (m_dir / "outside.h").string() + "'"},
        {"#include <outside.h>\n", "test.rc:1: cannot find include file 'outside.h'"},
        {"1 BITMAP \"../outside.bmp\"\n", "test.rc:1: cannot find file '../outside.bmp'"},
        {"1 BITMAP \"" + outside_bmp + "\"\n", "test.rc:1: cannot find file '" + outside_bmp + "'"},
        {"1 BITMAP \"link.bmp\"\n", "test.rc:1: cannot find file 'link.bmp'"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.script, confined), c.expected) << c.script;
}

// ---- Module definitions ----

TEST(ModuleDefinition, BouncerDefinitionReadsAsWritten) {
    std::ifstream in(SOURCE_DIR / "bouncer/bouncer.def");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The parser works on text; the file name passed with it serves for messages.
    const modimg::ModuleDefinition def = modimg::parse_definition(text, "bouncer.def");
    EXPECT_EQ(def.name, "BRIVEL");
    EXPECT_EQ(def.description, "SCRNSAVE : Brivel Saver");
    EXPECT_EQ(def.exetype, "WINDOWS 3.1");
    EXPECT_TRUE(def.protected_mode);
    EXPECT_EQ(def.code_options, (std::vector<std::string>{"MOVEABLE", "PRELOAD", "DISCARDABLE"}));
    EXPECT_EQ(def.data_options, (std::vector<std::string>{"MOVEABLE", "PRELOAD", "MULTIPLE"}));
    EXPECT_EQ(def.heap_size, 4000);
    EXPECT_EQ(def.stack_size, 5000);
    // The far uninitialised data, which holds the animation's bitmap record.
    ASSERT_EQ(def.segments.size(), 1u);
    EXPECT_EQ(def.segments[0].name, "FAR_BSS");
    EXPECT_EQ(def.segments[0].class_name, "FAR_BSS");
    EXPECT_EQ(def.segments[0].options, (std::vector<std::string>{"MOVEABLE", "PRELOAD"}));
    // Name under which the function is exported, the function's own spelling, and ordinal.
    const std::vector<std::tuple<std::string, std::string, int>> expected = {
        {"SCREENSAVERPROC", "ScreenSaverProc", 1},
        {"SCREENSAVERCONFIGUREDIALOG", "ScreenSaverConfigureDialog", 2},
        {"ARROWCONTROLPROC", "ARROWCONTROLPROC", 3},
        {"DLGCHANGEPASSWORD", "DLGCHANGEPASSWORD", 4},
        {"DLGGETPASSWORD", "DLGGETPASSWORD", 5},
        {"DLGINVALIDPASSWORD", "DLGINVALIDPASSWORD", 6},
        {"HELPMESSAGEFILTERHOOKFUNCTION", "HELPMESSAGEFILTERHOOKFUNCTION", 7},
        {"ARROWTIMERPROC", "ARROWTIMERPROC", 8},
    };
    std::vector<std::tuple<std::string, std::string, int>> got;
    // Flattened into tuples so that one comparison covers the count, the order and the three
    // fields.
    for (const modimg::Export& e : def.exports) got.emplace_back(e.name, e.internal, e.ordinal);
    EXPECT_EQ(got, expected);
}

TEST(ModuleDefinition, EntryNamesAreUpperCasedAndOptionsKept) {
    // Keywords are accepted in lower case, and a semicolon starts a comment. MyProc has no "=", so
    // its internal name is the name as written, while the exported one is put into upper case. For
    // Other=impl the internal name is the part after the sign.
    const modimg::ModuleDefinition def = modimg::parse_definition(
        "name Mod ; a comment\nexports\n  MyProc @3 RESIDENTNAME NODATA 4\n  Other=impl @9\n"
        "SEGMENTS\n  '_FARBSS' CLASS 'FAR_BSS' MOVEABLE PRELOAD\n",
        "m.def");
    EXPECT_EQ(def.name, "Mod");
    ASSERT_EQ(def.exports.size(), 2u);
    EXPECT_EQ(def.exports[0].name, "MYPROC");
    EXPECT_EQ(def.exports[0].internal, "MyProc");
    EXPECT_TRUE(def.exports[0].resident_name);
    EXPECT_TRUE(def.exports[0].no_data);
    EXPECT_EQ(def.exports[1].name, "OTHER");
    EXPECT_EQ(def.exports[1].internal, "impl");
    EXPECT_EQ(def.exports[1].ordinal, 9);
    ASSERT_EQ(def.segments.size(), 1u);
    EXPECT_EQ(def.segments[0].name, "_FARBSS");
    EXPECT_EQ(def.segments[0].class_name, "FAR_BSS");
    EXPECT_EQ(def.segments[0].options, (std::vector<std::string>{"MOVEABLE", "PRELOAD"}));
}

TEST(ModuleDefinition, SegmentsOneALineWithTheOptionsOfTheirClass) {
    const modimg::ModuleDefinition def = modimg::parse_definition(
        "NAME M\nSEGMENTS\n  _TEXT2 CLASS 'CODE' moveable discardable MOVEABLE\n"
        "  INIT_TEXT PRELOAD EXECUTEONLY\n  'FAR_DATA' CLASS 'FAR_DATA' FIXED READONLY\n  PLAIN\n"
        "SEGMENTS 'LAST'\nHEAPSIZE 10\n",
        "m.def");
    // Option words come out in upper case and without repeats, so _TEXT2 has MOVEABLE once.
    // INIT_TEXT has no class and is given code options, yet its class name stays empty. A second
    // SEGMENTS statement, here with its segment on the same line, adds to the same list, and
    // HEAPSIZE ends it.
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> got;
    for (const modimg::Segment& s : def.segments) got.emplace_back(s.name, s.class_name, s.options);
    const decltype(got) expected = {
        {"_TEXT2", "CODE", {"MOVEABLE", "DISCARDABLE"}},
        {"INIT_TEXT", "", {"PRELOAD", "EXECUTEONLY"}},
        {"FAR_DATA", "FAR_DATA", {"FIXED", "READONLY"}},
        {"PLAIN", "", {}},
        {"LAST", "", {}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(def.heap_size, 10);
}

TEST(ModuleDefinition, ErrorsNameTheLine) {
    // Names are compared without regard to case, so "one" repeats ONE and "x" repeats X. A CLASS
    // needs its name on the same line: the 'FAR_BSS' on the next one does not count. A segment
    // without a class has its options checked as a code segment's, which is why MULTIPLE is
    // refused there.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"NAME A\nEXPORTS\n  PROC\n", "m.def:3: export PROC has no @ordinal"},
        {"NAME A\nEXPORTS\n  ONE @1\n  TWO @1\n", "m.def:4: ordinal 1 is given to both ONE and TWO"},
        {"NAME A\nEXPORTS\n  ONE @1\n  one @2\n", "m.def:4: ONE is exported twice"},
        {"NAME A\nHEAPSIZE 70000\n", "m.def:2: the heap size 70000 is larger than 65535"},
        {"NAME A\nSTACKSIZE lots\n", "m.def:2: the stack size 'lots' is not a number"},
        {"NAME A\nDESCRIPTION 'open\n", "m.def:2: quoted text is not closed"},
        {"NAME A\nCODE MOVEABLE SHINY\n", "m.def:2: unknown CODE option 'SHINY'"},
        {"NAME A\nDATA SINGLE MULTIPLE\n", "m.def:2: DATA cannot be both SINGLE and MULTIPLE"},
        {"NAME A\nSEGMENTS\nHEAPSIZE 1\n", "m.def:2: SEGMENTS needs at least one segment"},
        {"NAME A\nSEGMENTS\n  'FAR_BSS' CLASS 'FAR_BSS' MOVABLE PRELOAD\n",
         "m.def:3: unknown data segment option 'MOVABLE'"},
        {"NAME A\nSEGMENTS\n  _TEXT2 MULTIPLE\n", "m.def:3: unknown code segment option 'MULTIPLE'"},
        {"NAME A\nSEGMENTS\n  X PRELOAD\n  x\n", "m.def:4: segment x is declared twice"},
        {"NAME A\nSEGMENTS\n  X CLASS\n  'FAR_BSS'\n", "m.def:3: CLASS needs the class name of segment X"},
        {"NAME A\nSEGMENTS\n  'FAR BSS'\n", "m.def:3: 'FAR BSS' is not a segment name"},
        {"NAME A\nSEGMENTS\n  X CLASS 'D' FIXED MOVEABLE\n", "m.def:3: segment X cannot be both FIXED and MOVEABLE"},
        {"NAME A\n\nFOO\n", "m.def:3: unknown statement 'FOO'"},
        {"NAME A\nEXETYPE OS2\n", "m.def:2: only EXETYPE WINDOWS is supported"},
        {"DESCRIPTION 'x'\n", "m.def:1: the file has no NAME statement"},
        {"NAME A\nLIBRARY B\n",
         "m.def:2: LIBRARY is not supported: the module is a protected-mode Windows application"},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            modimg::parse_definition(c.text, "m.def");
        } catch (const rc::Error& e) {
            // The definition parser reports through the same rc::Error as the resource compiler.
            // When nothing is thrown the message stays empty and the comparison fails.
            message = e.what();
        }
        EXPECT_EQ(message, c.expected) << c.text;
    }
}

}  // namespace
