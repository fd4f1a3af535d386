// The desktop command: the ELF section reader and the module facts on the
// real program file and on small, truncated, damaged and foreign files;
// the listing of a folder; the identity that `info` prints; and `test` and
// `setup` starting the saver through build/brivel-desktop.
#include "desktop/desktop.h"
#include "desktop/elf_section.h"
#include "desktop/module_file.h"
#include "desktop/module_report.h"
#include "kernel/module.h"
#include "kernel/say.h"
#include "modimg/definition.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program. run_command() walks it to hand the
// child the test's own environment with a few variables replaced.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace rt::desktop;

// The macros are supplied by the build. PROGRAM is the saver whose facts are read, and its folder
// is also the default home of desktop() below, so savers built beside it turn up in the lists.
const fs::path PROGRAM = BRIVEL_PROGRAM;
const fs::path DESKTOP = BRIVEL_DESKTOP;
const fs::path SOURCE_DIR = BRIVEL_SOURCE_DIR;
// 1 MiB, the size limit handed to read_elf_section(). It lies far above the few hundred bytes of
// the tiny facts, so only the call that passes facts.size() - 1 runs into a limit.
constexpr size_t MAX_FACTS = 1u << 20;

// A file that cannot be opened gives an empty vector and no error, so a test that depends on the
// contents has to check the size itself.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string read_text(const fs::path& path) {
    const std::vector<uint8_t> b = read_bytes(path);
    return {b.begin(), b.end()};
}

// The mode is set outright to 0700 or 0600, whatever the umask is. The executable bit matters to
// the tests: `list` passes over a saver that lacks it.
void write_bytes(const fs::path& path, std::span<const uint8_t> bytes, bool executable) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the permissions change and before anyone reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// Owns a fresh folder and removes it with all its contents on destruction. Copying is ruled out
// because the first copy to go would delete the folder under the other.
class TempDir {
public:
    TempDir() {
        // mkdtemp() replaces the six X's in place, so it needs a writable string, and the real
        // path is known only after the call.
        std::string name = (fs::temp_directory_path() / "brivel-desktop-XXXXXX").string();
        if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        m_path = name;
    }
    ~TempDir() {
        // With an error code remove_all() reports failure through it instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// ---- A small ELF file whose every field has a known place ----
//
// The file header, then the section table (none, .bss, .moddef,
// .shstrtab), then the section names, then the module facts, so that a
// truncation cuts the facts first and the table last.

constexpr size_t TABLE = 64, ENTRY = 64;
// The order is the order of the headers in the section table, so each value doubles as the
// section's index, and SECTION_COUNT comes out as 4. Index 0 is the null section ELF reserves.
enum TinySection { NONE, BSS, MODDEF, NAMES, SECTION_COUNT };
// The place of a section's header in the file: for MODDEF, 64 + 2 * 64 = 192. The SH_ offsets are
// added to it.
constexpr size_t section_header(int section) {
    return TABLE + size_t(section) * ENTRY;
}
// Offsets inside an ELF64 section header. Name, type and link are 4 bytes wide, offset and size 8,
// and the width has to be passed to put() to match.
constexpr size_t SH_NAME = 0, SH_TYPE = 4, SH_OFFSET = 24, SH_SIZE = 32, SH_LINK = 40;
// Offsets inside the ELF64 file header. The table's offset is 8 bytes wide, the other three fields
// are 2.
constexpr size_t E_SHOFF = 40, E_SHENTSIZE = 58, E_SHNUM = 60, E_SHSTRNDX = 62;
// The length is given because the text begins with a zero byte, at which a plain literal would
// end. The names start at 1, 6 and 14, the values tiny_elf() writes to SH_NAME; the closing zero
// is byte 23.
const std::string NAME_TABLE("\0.bss\0.moddef\0.shstrtab\0", 24);
// 64 + 4 * 64 = 320, directly after the table; the facts then begin at 320 + 24 = 344. The
// truncation test relies on these borders.
constexpr size_t NAMES_AT = TABLE + SECTION_COUNT * ENTRY;
constexpr size_t FACTS_AT = NAMES_AT + 24;

// Byte i of the value, counted from the least significant, goes to place i, or to width - 1 - i
// for big endian: 0x1234 in two bytes becomes 34 12 or 12 34. Bits above the width are dropped,
// and at + width must lie within the vector.
void put(std::vector<uint8_t>& b, size_t at, size_t width, uint64_t value, bool big_endian = false) {
    for (size_t i = 0; i < width; ++i) b[at + (big_endian ? width - 1 - i : i)] = uint8_t(value >> (8 * i));
}

// A complete, valid text of facts. The description must hold no line break, since each fact is one
// line. Only a description of the form "SCRNSAVE : name" makes the module a saver for `list`.
std::string tiny_facts(const std::string& description) {
    return "MODDEF 1\nNAME TINY\nDESCRIPTION " + description +
           "\nEXETYPE WINDOWS 3.1\nHEAPSIZE 1024\nSTACKSIZE 2048\nIMPORT KERNEL\n"
           "EXPORT 1 TINYPROC TinyProc\nRESOURCE DIALOG #5 10 0x1010 MOVEABLE LOADONCALL DISCARDABLE\nEND\n";
}

// Builds the file in memory. The vector starts as zeros, so whatever is not set below, such as the
// program headers' fields, stays zero: the section reader can read the file, but the system cannot
// run it.
std::vector<uint8_t> tiny_elf(const std::string& facts, bool big_endian = false, bool extended_numbering = false) {
    std::vector<uint8_t> b(FACTS_AT + facts.size());
    // The magic, then class 2 for 64 bits, the byte order (1 little, 2 big) and version 1. These
    // are single bytes, so they are the same in either order of the remaining fields.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, uint8_t(big_endian ? 2 : 1), 1};
    std::copy(std::begin(ident), std::end(ident), b.begin());
    auto field = [&](size_t at, size_t width, uint64_t value) { put(b, at, width, value, big_endian); };
    field(E_SHOFF, 8, TABLE);
    field(E_SHENTSIZE, 2, ENTRY);
    // ELF's way for files with too many sections for 16 bits: a count of 0 and a names index of
    // 0xFFFF send the reader to section 0, whose size then holds the count and whose link holds
    // the index.
    field(E_SHNUM, 2, extended_numbering ? 0 : SECTION_COUNT);
    field(E_SHSTRNDX, 2, extended_numbering ? 0xFFFF : NAMES);
    if (extended_numbering) {
        field(section_header(NONE) + SH_SIZE, 8, SECTION_COUNT);
        field(section_header(NONE) + SH_LINK, 4, NAMES);
    }
    // .bss has no contents in the file, and its offset lies outside it.
    field(section_header(BSS) + SH_NAME, 4, 1);
    // Type 8 is SHT_NOBITS, a section that takes up memory but no space in the file. A reader that
    // looked at the offset first would complain of the wrong thing.
    field(section_header(BSS) + SH_TYPE, 4, 8);
    field(section_header(BSS) + SH_OFFSET, 8, 0xFFFFFFF0);
    field(section_header(BSS) + SH_SIZE, 8, 0x100000);
    field(section_header(MODDEF) + SH_NAME, 4, 6);
    // Type 1 is SHT_PROGBITS, contents that do stand in the file.
    field(section_header(MODDEF) + SH_TYPE, 4, 1);
    field(section_header(MODDEF) + SH_OFFSET, 8, FACTS_AT);
    field(section_header(MODDEF) + SH_SIZE, 8, facts.size());
    field(section_header(NAMES) + SH_NAME, 4, 14);
    // Type 3 is SHT_STRTAB, a table of zero-terminated names.
    field(section_header(NAMES) + SH_TYPE, 4, 3);
    field(section_header(NAMES) + SH_OFFSET, 8, NAMES_AT);
    field(section_header(NAMES) + SH_SIZE, 8, NAME_TABLE.size());
    std::copy(NAME_TABLE.begin(), NAME_TABLE.end(), b.begin() + NAMES_AT);
    std::copy(facts.begin(), facts.end(), b.begin() + FACTS_AT);
    return b;
}

// Turns either outcome into text, so that one EXPECT_EQ both compares the reason and shows an
// unexpected success. The bracketed text matches none of the expected reasons.
std::string reason_of(const rt::Result<std::string>& r) {
    return r ? "(read " + std::to_string(r->size()) + " bytes)" : r.why();
}

std::string reason_of(const rt::Result<ModuleFacts>& r) { return r ? "(a module)" : r.why(); }

// A plausible reason: there is one, on one line.
void expect_one_line_reason(const rt::Result<ModuleFacts>& r, const std::string& context) {
    // A fatal assertion leaves only this helper, not the test that called it. It keeps why() from
    // being asked of a successful result, while a calling loop goes on to its next input.
    ASSERT_FALSE(r.ok()) << context << " was read as a module";
    EXPECT_FALSE(r.why().empty()) << context;
    EXPECT_EQ(r.why().find('\n'), std::string::npos) << context << ": " << r.why();
}

// ---- The section reader ----

TEST(ElfSection, ReadsASectionInEitherByteOrderAndWithExtendedNumbering) {
    const std::string facts = tiny_facts("SCRNSAVE : Tiny Saver");
    // All four combinations must give the same bytes and the same reasons, because the two flags
    // change only how the header fields are stored.
    for (bool big_endian : {false, true})
        for (bool extended : {false, true}) {
            const std::vector<uint8_t> file = tiny_elf(facts, big_endian, extended);
            const MemoryBytes bytes(file);
            const auto section = read_elf_section(bytes, ".moddef", MAX_FACTS);
            ASSERT_TRUE(section.ok()) << reason_of(section) << " big endian " << big_endian << " extended "
                                      << extended;
            EXPECT_EQ(*section, facts);
            // The offset of .bss lies far outside the file, so this reason shows that the type is
            // looked at before the range.
            EXPECT_EQ(reason_of(read_elf_section(bytes, ".bss", MAX_FACTS)), "the .bss section has no contents");
            EXPECT_EQ(reason_of(read_elf_section(bytes, ".text", MAX_FACTS)), "no .text section");
            // A limit one byte below the section's size must already refuse it, which pins the
            // border exactly.
            EXPECT_EQ(reason_of(read_elf_section(bytes, ".moddef", facts.size() - 1)),
                      "the .moddef section is too large");
        }
}

TEST(ElfSection, DamagedFieldsGiveTheirReason) {
    // 2^64 - 16, chosen so that a sum with it wraps round: 2^64 - 16 plus the table's 256 bytes is
    // 240, which lies inside the file. A range check that simply added offset and size would let
    // it through.
    const uint64_t HUGE = 0xFFFFFFFFFFFFFFF0u;
    // Each case overwrites one field of a good file. Some sit just past a border: entry size 63
    // for 64, name offset 24 in a table of 24 bytes. With the names cut to 12 bytes, ".moddef"
    // ends as ".modde" without its closing zero.
    const struct {
        const char* what;
        size_t at;
        size_t width;
        uint64_t value;
        const char* reason;
    } cases[] = {
        {"magic", 1, 1, 'e', "not an ELF file"},
        {"32-bit class", 4, 1, 1, "a 32-bit ELF file"},
        {"unknown class", 4, 1, 9, "unknown ELF class"},
        {"byte order", 5, 1, 0, "unknown ELF byte order"},
        {"version", 6, 1, 2, "unknown ELF version"},
        {"no table", E_SHOFF, 8, 0, "the file has no section headers"},
        {"table far away", E_SHOFF, 8, HUGE, "the section headers lie beyond the end of the file"},
        {"entry size 0", E_SHENTSIZE, 2, 0, "damaged ELF header (section headers too small)"},
        {"entry size 63", E_SHENTSIZE, 2, 63, "damaged ELF header (section headers too small)"},
        {"entry size huge", E_SHENTSIZE, 2, 0xFFFF, "the section headers lie beyond the end of the file"},
        {"too many sections", E_SHNUM, 2, 0xFFFE, "the section headers lie beyond the end of the file"},
        {"names index past the table", E_SHSTRNDX, 2, SECTION_COUNT, "the file has no section names"},
        {"names index 0", E_SHSTRNDX, 2, 0, "the file has no section names"},
        {"names index reserved", E_SHSTRNDX, 2, 0xFF05, "damaged ELF header (section-name index)"},
        {"names far away", section_header(NAMES) + SH_OFFSET, 8, HUGE,
         "the section names lie beyond the end of the file"},
        {"names too long", section_header(NAMES) + SH_SIZE, 8, HUGE,
         "the section names lie beyond the end of the file"},
        {"names without contents", section_header(NAMES) + SH_TYPE, 4, 8,
         "the section names lie beyond the end of the file"},
        {"a name past the names", section_header(BSS) + SH_NAME, 4, 24, "damaged section names"},
        {"a name cut short", section_header(NAMES) + SH_SIZE, 8, 12, "damaged section names"},
        {"facts far away", section_header(MODDEF) + SH_OFFSET, 8, HUGE,
         "the .moddef section lies beyond the end of the file"},
        {"facts too long", section_header(MODDEF) + SH_SIZE, 8, HUGE,
         "the .moddef section lies beyond the end of the file"},
        {"facts past the end", section_header(MODDEF) + SH_SIZE, 8, 10000,
         "the .moddef section lies beyond the end of the file"},
        {"facts without contents", section_header(MODDEF) + SH_TYPE, 4, 8, "the .moddef section has no contents"},
    };
    for (const auto& c : cases) {
        // Built anew for every case, so that the damage of one never hides that of the next.
        std::vector<uint8_t> file = tiny_elf(tiny_facts("x"));
        put(file, c.at, c.width, c.value);
        EXPECT_EQ(reason_of(read_elf_section(MemoryBytes(file), ".moddef", MAX_FACTS)), c.reason) << c.what;
    }
    // With the count and the name-table index in section 0, those fields.
    std::vector<uint8_t> file = tiny_elf(tiny_facts("x"), false, true);
    // The count now comes from a 64-bit field, and 2^64 - 16 entries of 64 bytes each are more
    // than 64 bits can hold, so the total size cannot be found by a plain multiplication.
    put(file, section_header(NONE) + SH_SIZE, 8, HUGE);
    EXPECT_EQ(reason_of(read_elf_section(MemoryBytes(file), ".moddef", MAX_FACTS)),
              "the section headers lie beyond the end of the file");
    // A fresh file again; with the huge count still in place the reader would stop there and never
    // come to the index.
    file = tiny_elf(tiny_facts("x"), false, true);
    put(file, section_header(NONE) + SH_LINK, 4, 0xFFFFFFFF);
    EXPECT_EQ(reason_of(read_elf_section(MemoryBytes(file), ".moddef", MAX_FACTS)), "the file has no section names");
}

TEST(ElfSection, EveryTruncationOfASmallFileGivesTheReasonOfWhatIsCut) {
    const std::vector<uint8_t> file = tiny_elf(tiny_facts("SCRNSAVE : Tiny Saver"));
    for (size_t length = 0; length < file.size(); ++length) {
        const auto r = read_module(MemoryBytes(std::span(file).first(length)));
        // The borders follow the layout: 4 bytes of magic, 64 of header, the table up to 320, the
        // names up to 344, then the facts. At exactly 344 the names are whole and no byte of the
        // facts is left, so the last reason applies.
        const char* expected = length < 4          ? "not an ELF file"
                               : length < 64       ? "the ELF header is cut short"
                               : length < NAMES_AT ? "the section headers lie beyond the end of the file"
                               : length < NAMES_AT + NAME_TABLE.size()
                                   ? "the section names lie beyond the end of the file"
                                   : "the .moddef section lies beyond the end of the file";
        EXPECT_EQ(reason_of(r), expected) << "length " << length;
    }
    // The loop stops one byte short of the whole file. This shows that the uncut file reads well,
    // so the refusals above come from the cuts alone.
    EXPECT_TRUE(read_module(MemoryBytes(file)).ok());
}

TEST(ElfSection, RandomDamageAndGarbageGiveAReasonOrAModule) {
    // A fixed seed gives the same damage on every run and platform, since the generator's sequence
    // is laid down by the standard; a failure can thus be repeated.
    std::mt19937 random(1234);
    const std::vector<uint8_t> good = tiny_elf(tiny_facts("SCRNSAVE : Tiny Saver"));
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> file = good;
        const int flips = 1 + int(random() % 6);
        // The same place may be hit twice, or a byte may be given the value it had. The file can
        // therefore come out unharmed, or damaged only where the reader does not look, which is
        // why a success is accepted below.
        for (int i = 0; i < flips; ++i) file[random() % file.size()] = uint8_t(random());
        const auto r = read_module(MemoryBytes(file));
        if (!r) {
            EXPECT_FALSE(r.why().empty());
            EXPECT_EQ(r.why().find('\n'), std::string::npos) << r.why();
        }
    }
    // Garbage, with and without an ELF64 file header's first bytes.
    for (int round = 0; round < 500; ++round) {
        // 0 to 599 bytes, so empty files and files shorter than the 64-byte header occur too.
        std::vector<uint8_t> file(random() % 600);
        for (uint8_t& byte : file) byte = uint8_t(random());
        // Every second round gets a good magic, class, byte order and version, so that the garbage
        // reaches the checks behind them instead of failing at the first byte.
        if (round % 2 && file.size() >= 7) std::copy(good.begin(), good.begin() + 7, file.begin());
        expect_one_line_reason(read_module(MemoryBytes(file)), "garbage of " + std::to_string(file.size()));
    }
}

// ---- The module facts ----

TEST(ModuleFacts, DamagedTextsAreRefusedWithTheLine) {
    const std::string HEAD = "MODDEF 1\nNAME A\n";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "the .moddef section is empty"},
        {"NAME A\nEND\n", "damaged .moddef section: it does not begin with MODDEF"},
        {"MODDEF 2\nNAME A\nEND\n", "module facts of an unknown version"},
        {HEAD, "damaged .moddef section: no END line"},
        {HEAD + "END", "damaged .moddef section: line 3 is cut short"},
        {HEAD + "END\nNAME B\n", "damaged .moddef section: text after END"},
        {"MODDEF 1\nEND\n", "damaged .moddef section: no NAME line"},
        {HEAD + "DESCRIPTION a\tb\nEND\n", "damaged .moddef section: line 3 holds a control character"},
        {HEAD + "NAME B\nEND\n", "damaged .moddef section: line 3 (NAME) is not understood"},
        {HEAD + "HEAPSIZE 70000\nEND\n", "damaged .moddef section: line 3 (HEAPSIZE) is not understood"},
        {HEAD + "STACKSIZE -1\nEND\n", "damaged .moddef section: line 3 (STACKSIZE) is not understood"},
        {HEAD + "EXPORT 0 P P\nEND\n", "damaged .moddef section: line 3 (EXPORT) is not understood"},
        {HEAD + "EXPORT 1 P\nEND\n", "damaged .moddef section: line 3 (EXPORT) is not understood"},
        {HEAD + "EXPORT 1 P P\nEXPORT 1 Q Q\nEND\n", "damaged .moddef section: line 4 (EXPORT) is not understood"},
        {HEAD + "EXPORT 1 P P SHINY\nEND\n", "damaged .moddef section: line 3 (EXPORT) is not understood"},
        {HEAD + "RESOURCE DIALOG #0 1 0x1010\nEND\n", "damaged .moddef section: line 3 (RESOURCE) is not understood"},
        {HEAD + "RESOURCE DIALOG #1 1 1010\nEND\n", "damaged .moddef section: line 3 (RESOURCE) is not understood"},
        {HEAD + "RESOURCE DIALOG #1 99999999999 0x1010\nEND\n",
         "damaged .moddef section: line 3 (RESOURCE) is not understood"},
        {HEAD + "PROTMODE yes\nEND\n", "damaged .moddef section: line 3 (PROTMODE) is not understood"},
        {HEAD + "END now\n", "damaged .moddef section: line 3 (END) is not understood"},
        {HEAD + "SEGMENT A -\nSEGMENT A B\nEND\n", "damaged .moddef section: line 4 (SEGMENT) is not understood"},
        {HEAD + "SEGMENT A\nEND\n", "damaged .moddef section: line 3 (SEGMENT) is not understood"},
    };
    for (const auto& c : cases) EXPECT_EQ(reason_of(parse_module_facts(c.text)), c.reason) << c.text;
}

TEST(ModuleFacts, UnknownLinesAndPaddingAreAccepted) {
    // STUB is a line the parser does not know and passes over. A segment class of "-" stands for
    // none. The three zero bytes are added as a separate string, because inside the literal they
    // would end the text; unlike other text they may follow END.
    const std::string text =
        "MODDEF 1\nNAME A\nDESCRIPTION \nSTUB 'WINSTUB.EXE'\nSEGMENT _FARBSS FAR_BSS MOVEABLE\n"
        "SEGMENT _X - PRELOAD\nRESOURCE BITMAP LOGO 7 0x0050\nEND\n" +
        std::string(3, '\0');
    const auto r = parse_module_facts(text);
    ASSERT_TRUE(r.ok()) << reason_of(r);
    const ModuleFacts& m = *r;
    EXPECT_EQ(m.name, "A");
    EXPECT_EQ(m.description, "");
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(m.segments.size(), 2u);
    EXPECT_EQ(m.segments[0].class_name, "FAR_BSS");
    EXPECT_EQ(m.segments[1].class_name, "");
    EXPECT_EQ(m.segments[1].options, std::vector<std::string>{"PRELOAD"});
    ASSERT_EQ(m.resources.size(), 1u);
    EXPECT_EQ(m.resources[0].name, "LOGO");
    // The flags are read as hexadecimal, as their 0x says.
    EXPECT_EQ(m.resources[0].flags, 0x0050);
}

TEST(ModuleFile, TheProgramCarriesItsDefinitionAndItsResources) {
    const auto r = read_module(PROGRAM);
    ASSERT_TRUE(r.ok()) << reason_of(r);
    const ModuleFacts& m = *r;

    // The definition file is parsed again from the source folder as the yardstick, so a change to
    // it that did not reach the program's section shows up here. Some values are also compared
    // with literals, which catches a mistake that both sides share.
    const modimg::ModuleDefinition def = modimg::parse_definition(read_text(SOURCE_DIR / "bouncer/bouncer.def"), "def");
    EXPECT_EQ(m.name, "BRIVEL");
    EXPECT_EQ(m.name, def.name);
    EXPECT_EQ(m.description, "SCRNSAVE : Brivel Saver");
    EXPECT_EQ(m.exetype, def.exetype);
    EXPECT_EQ(m.protected_mode, def.protected_mode);
    EXPECT_EQ(m.code_options, def.code_options);
    EXPECT_EQ(m.data_options, def.data_options);
    ASSERT_EQ(m.segments.size(), def.segments.size());
    for (size_t i = 0; i < def.segments.size(); ++i) {
        EXPECT_EQ(m.segments[i].name, def.segments[i].name);
        EXPECT_EQ(m.segments[i].class_name, def.segments[i].class_name);
        EXPECT_EQ(m.segments[i].options, def.segments[i].options);
    }
    EXPECT_EQ(m.heap_size, 4000);
    EXPECT_EQ(m.stack_size, 5000);
    EXPECT_EQ(m.imports, (std::vector<std::string>{"KERNEL", "GDI", "USER", "WIN87EM"}));
    // Keyed by ordinal, so the order of the exports in the file does not matter. No entry can be
    // lost by overwriting on the program's side, since the parser refuses a repeated ordinal.
    std::map<int, std::pair<std::string, std::string>> expected_exports, exports;
    for (const modimg::Export& e : def.exports) expected_exports[e.ordinal] = {e.name, e.internal};
    for (const ExportFacts& e : m.exports) exports[e.ordinal] = {e.name, e.internal};
    EXPECT_EQ(exports, expected_exports);
    // at() throws when the ordinal is absent, which the test framework reports as a failure of
    // this test.
    EXPECT_EQ(exports.at(1).first, "SCREENSAVERPROC");
    EXPECT_EQ(exports.at(7).first, "HELPMESSAGEFILTERHOOKFUNCTION");

    // The inventory is the resource block's, which this binary links too.
    const rt::Module loaded(g_module_image);
    // The facts name the type while the loaded module holds its number. A type not listed here
    // makes at() throw, so a resource of a new type needs a new entry.
    const std::map<int, std::string> TYPES = {
        {2, "BITMAP"}, {3, "ICON"}, {5, "DIALOG"}, {6, "STRING"}, {14, "GROUP_ICON"}};
    // Compared place by place: the facts must list the resources in the same order as the resource
    // block, not just the same set.
    ASSERT_EQ(m.resources.size(), loaded.resources().size());
    for (size_t i = 0; i < m.resources.size(); ++i) {
        const ResourceFacts& f = m.resources[i];
        const rt::Resource& l = loaded.resources()[i];
        EXPECT_EQ(f.type, TYPES.at(l.type)) << i;
        EXPECT_EQ(f.id, l.id) << i;
        EXPECT_EQ(f.name, l.name) << i;
        EXPECT_EQ(f.size, l.data.size()) << i;
        EXPECT_EQ(f.flags, l.flags) << i;
    }
}

TEST(ModuleFile, TruncatedCopiesOfTheProgramAreRefused) {
    const std::vector<uint8_t> program = read_bytes(PROGRAM);
    // Guards against a program that could not be read. With the empty vector that read_bytes()
    // then returns, the loops below would prove nothing.
    ASSERT_GT(program.size(), 100000u);
    std::vector<size_t> lengths;
    for (size_t n = 0; n < 256; ++n) lengths.push_back(n);
    // One read for each byte of the program would take too long, so between the header and the end
    // lengths are sampled. The odd step makes the cuts fall at varying alignments.
    for (size_t n = 256; n < program.size(); n += 7919) lengths.push_back(n);
    // The section table stands at the end of the file: every length in it.
    for (size_t n = program.size() - std::min<size_t>(program.size(), 8192); n < program.size(); ++n)
        lengths.push_back(n);
    for (size_t n : lengths)
        expect_one_line_reason(read_module(MemoryBytes(std::span(program).first(n))), "length " + std::to_string(n));
    EXPECT_TRUE(read_module(MemoryBytes(program)).ok());
}

// ---- The commands, in process ----

struct Output {
    // Stays -1 when run_command() cannot start the child or has to kill it. No exit status has
    // that value, so such a run fails every comparison of the code.
    int code = -1;
    std::string out;
    std::string err;
};

// Run as brivel-desktop's main runs them: under its name, which this
// process takes back afterwards.
Output desktop(const std::vector<std::string>& args, const fs::path& home = PROGRAM.parent_path()) {
    std::ostringstream out, err;
    Output o;
    // The name belongs to the whole process and other tests share it, so it is copied before being
    // replaced and put back after the call.
    const std::string name = rt::program_name();
    rt::set_program_name("brivel-desktop");
    o.code = run_desktop(args, home, out, err);
    rt::set_program_name(name);
    o.out = out.str();
    o.err = err.str();
    return o;
}

TEST(Desktop, InfoOnFilesThatAreNotModulesSaysWhyInOneLine) {
    TempDir dir;
    // The fixed seed makes these bytes the same each time, so the expected "not an ELF file" does
    // not hang on chance.
    std::vector<uint8_t> garbage(3000);
    std::mt19937 random(7);
    for (uint8_t& b : garbage) b = uint8_t(random());
    write_bytes(dir / "garbage", garbage, true);
    write_bytes(dir / "empty", {}, true);
    const std::vector<uint8_t> program = read_bytes(PROGRAM);
    // Both cuts keep the file header, whose offset still points to the section table at the end.
    // Losing half the file or only the last 100 bytes therefore gives the same reason.
    write_bytes(dir / "half", std::span(program).first(program.size() / 2), true);
    write_bytes(dir / "tail", std::span(program).first(program.size() - 100), true);
    write_bytes(dir / "newer", tiny_elf("MODDEF 2\nNAME X\nEND\n"), true);
    fs::create_directory(dir / "folder");
    // A genuine ELF file without the facts section; systems differ in which of the two folders
    // holds it.
    const fs::path true_program = fs::exists("/bin/true") ? "/bin/true" : "/usr/bin/true";

    const struct {
        fs::path file;
        std::string reason;
    } cases[] = {
        {true_program, "no .moddef section"},
        {dir / "garbage", "not an ELF file"},
        {dir / "empty", "not an ELF file"},
        {dir / "half", "the section headers lie beyond the end of the file"},
        {dir / "tail", "the section headers lie beyond the end of the file"},
        {dir / "newer", "module facts of an unknown version"},
        {dir / "folder", "not a regular file"},
        {dir / "missing", "cannot open it: No such file or directory"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto& c : cases) {
        const Output o = desktop({"info", c.file.string()});
        EXPECT_EQ(o.code, 1) << c.file;
        EXPECT_EQ(o.out, "") << c.file;
        EXPECT_EQ(o.err, "brivel-desktop: " + c.file.string() + ": not a screen-saver module (" + c.reason + ")\n");
    }
}

// The lines of a text, each without its indentation and with every run of
// blanks made one, so that the columns' widths do not matter.
std::vector<std::string> squeezed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string squeezed;
        // A blank is kept only after a character that is not one, which drops the indentation and
        // shortens runs; the loop after it removes the one that may be left at the end. "  Name
        // BRIVEL " becomes "Name BRIVEL".
        for (char c : line)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        lines.push_back(squeezed);
    }
    return lines;
}

TEST(Desktop, InfoShowsTheModulesIdentity) {
    const Output o = desktop({"info", PROGRAM.string()});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const rt::Module loaded(g_module_image);
    // Sizes are taken from the resource block linked into the test, so a changed bitmap or dialog
    // needs no change here. An absent resource gives a text that matches no line instead of a null
    // dereference.
    auto size = [&](WORD type, LPCSTR name) {
        const rt::Resource* r = loaded.find(type, name);
        return r ? std::to_string(r->data.size()) + " bytes" : std::string("(missing)");
    };
    // Each line must occur, but order and further lines are left open. String table n holds the 16
    // strings from (n - 1) * 16: table 63 gives 62 * 16 = 992 to 1007.
    const std::vector<std::string> expected = {
        "Name BRIVEL",
        "Description SCRNSAVE : Brivel Saver",
        "Screen saver listed as \"Brivel Saver\"",
        "Executable type WINDOWS 3.1",
        "Expects Windows 3.10",
        "Processor mode protected mode only",
        "Local heap 4000 bytes",
        "Stack 5000 bytes",
        "Code segment MOVEABLE PRELOAD DISCARDABLE",
        "Data segment MOVEABLE PRELOAD MULTIPLE",
        "Segment FAR_BSS, class FAR_BSS: MOVEABLE PRELOAD",
        "Imports KERNEL, GDI, USER, WIN87EM",
        "@1 SCREENSAVERPROC procedure ScreenSaverProc",
        "@2 SCREENSAVERCONFIGUREDIALOG procedure ScreenSaverConfigureDialog",
        "@4 DLGCHANGEPASSWORD",
        "@5 DLGGETPASSWORD",
        "@6 DLGINVALIDPASSWORD",
        "@7 HELPMESSAGEFILTERHOOKFUNCTION",
        "Type Name or id Size Memory options",
        "icon group 100 " + size(14, MAKEINTRESOURCE(100)) + " moveable, discardable, loaded on demand",
        "icon 1 " + size(3, MAKEINTRESOURCE(1)) + " moveable, discardable, loaded on demand",
        "bitmap BOUNCEDIB " + size(2, "BOUNCEDIB") + " moveable, not discardable, loaded on demand",
        "bitmap TITLEBMP " + size(2, "TITLEBMP") + " moveable, not discardable, loaded on demand",
        "dialog 2000 " + size(5, MAKEINTRESOURCE(2000)) + " moveable, discardable, loaded on demand",
        "dialog 2003 " + size(5, MAKEINTRESOURCE(2003)) + " moveable, discardable, loaded on demand",
        "string table 63 " + size(6, MAKEINTRESOURCE(63)) + " moveable, discardable, preloaded; strings 992 to 1007",
        "string table 64 " + size(6, MAKEINTRESOURCE(64)) + " moveable, discardable, preloaded; strings 1008 to 1023",
    };
    const std::vector<std::string> lines = squeezed_lines(o.out);
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\nin:\n" << o.out;
    // Exports in ordinal order.
    EXPECT_LT(o.out.find("@1 "), o.out.find("@2 "));
    // find() gives the largest value for an absent text, which alone could satisfy this
    // comparison; the list above already demands both lines.
    EXPECT_LT(o.out.find("@2 "), o.out.find("@4 "));
}

TEST(Desktop, ExpectedVersionsAndMemoryOptionsInWords) {
    // A one-digit minor number is filled up on the right, so 3.1 means 3.10 and not 3.01. Without
    // a minor number it is 00, without a version 3.00, and one that is not numeric stays as
    // written.
    const std::pair<const char*, const char*> versions[] = {
        {"WINDOWS 3.1", "3.10"},
        {"WINDOWS 3.10", "3.10"},
        {"WINDOWS 3.11", "3.11"},
        {"WINDOWS 3.0", "3.00"},
        {"WINDOWS 4", "4.00"},
        {"WINDOWS", "3.00"},
        {"", "3.00"},
        {"WINDOWS 3.x", "3.x"},
    };
    for (const auto& [exetype, version] : versions) EXPECT_EQ(expected_version(exetype), version) << exetype;
    // The bits are 0x0010 moveable, 0x0020 pure, 0x0040 preloaded and 0x1000 discardable. Thus
    // 0x1050 is 0x1000 + 0x0040 + 0x0010, and 0x0020 alone lacks the moveable bit and reads as
    // fixed.
    EXPECT_EQ(memory_options(0x0010), "moveable, not discardable, loaded on demand");
    EXPECT_EQ(memory_options(0x1050), "moveable, discardable, preloaded");
    EXPECT_EQ(memory_options(0x0020), "fixed, pure, not discardable, loaded on demand");
}

TEST(Desktop, ListsTheSaversOfAFolderByName) {
    TempDir dir;
    // copy_file() carries the permissions over, so the copy is executable like the program and
    // qualifies for the list.
    fs::copy_file(PROGRAM, dir / "brivel.scr");
    fs::copy_file(PROGRAM, dir / "copy of brivel");  // the same name: listed once
    write_bytes(dir / "tiny", tiny_elf(tiny_facts("SCRNSAVE : Another Saver")), true);
    // In lower case to test the order: by byte values "apple pie" would come after "Brivel Saver",
    // but the list ignores case and puts it second.
    write_bytes(dir / "lower", tiny_elf(tiny_facts("SCRNSAVE : apple pie")), true);
    write_bytes(dir / "not a saver", tiny_elf(tiny_facts("A module of some other kind")), true);
    write_bytes(dir / "no name", tiny_elf(tiny_facts("SCRNSAVE : ")), true);
    write_bytes(dir / "not executable", tiny_elf(tiny_facts("SCRNSAVE : Hidden Saver")), false);
    const std::vector<uint8_t> cut = tiny_elf(tiny_facts("SCRNSAVE : Cut Saver"));
    write_bytes(dir / "truncated", std::span(cut).first(cut.size() - 5), true);
    write_bytes(dir / "readme.txt", std::vector<uint8_t>{'h', 'i', '\n'}, true);
    fs::create_directory(dir / "folder.scr");
    fs::create_directory(dir / "sub");
    // Reached only through the link below, which `list` follows. "Deep Saver" beside it has no
    // link and must not appear, which shows that subfolders are not searched.
    write_bytes(dir / "sub" / "inside", tiny_elf(tiny_facts("SCRNSAVE : Linked Saver")), true);
    fs::create_symlink(dir / "sub" / "inside", dir / "link");
    write_bytes(dir / "sub" / "deeper", tiny_elf(tiny_facts("SCRNSAVE : Deep Saver")), true);
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    const Output o = desktop({"list", dir.path().string()});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");
    // Everything else in the folder is left out without a word on the error stream, be it damaged,
    // nameless, not executable or a dangling link.
    EXPECT_EQ(o.out, "Another Saver\napple pie\nBrivel Saver\nLinked Saver\n");

    // A folder without savers is a success with no output, whereas one that cannot be read is an
    // error with code 1.
    const Output empty = desktop({"list", (dir / "folder.scr").string()});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "");

    const Output missing = desktop({"list", (dir / "missing").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "brivel-desktop: " + (dir / "missing").string() +
                               ": cannot read the folder (No such file or directory)\n");
}

TEST(Desktop, WrongCommandLinesGiveTheUsage) {
    // Besides wrong counts of arguments, "LIST" shows that the subcommands, unlike the savers'
    // names, must be given in lower case.
    const std::vector<std::vector<std::string>> cases = {
        {},       {"frobnicate"},           {"LIST"},       {"list", "a", "b"},     {"info"}, {"info", "a", "b"},
        {"test"}, {"setup", "a", "b", "c"}, {"help", "me"}, {"settings", "a", "b"}, {"--version", "x"},
    };
    for (const auto& args : cases) {
        const Output o = desktop(args);
        EXPECT_EQ(o.code, USAGE_ERROR) << ::testing::PrintToString(args);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(
            o.err,
            "usage: brivel-desktop list [DIR] | info FILE | test NAME [DIR] | setup NAME [DIR] | settings [DIR] | "
            "watch | lock | install | uninstall | --version | --help\n");
    }
    // The same text as for a wrong command line, but asked for, so it goes to standard output with
    // code 0.
    const Output help = desktop({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out,
              "usage: brivel-desktop list [DIR] | info FILE | test NAME [DIR] | setup NAME [DIR] | settings [DIR] | "
              "watch | lock | install | uninstall | --version | --help\n");
}

TEST(Desktop, AnUnknownSaverIsNotStarted) {
    // No folder is given, so the search falls back on the home folder that desktop() passes, and
    // the message names it.
    const Output o = desktop({"test", "No Such Saver"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err,
              "brivel-desktop: no screen saver named \"No Such Saver\" in " + PROGRAM.parent_path().string() + "\n");
}

// ---- The built command ----

// Runs build/brivel-desktop (or `program`) with `args` and the environment
// plus `env`.
Output run_command(const std::vector<std::string>& args, const TempDir& scratch,
                   const std::map<std::string, std::string>& env = {}, const fs::path& program = DESKTOP) {
    // A map holds each name once, so a value from `env` replaces the inherited one. Simply
    // appending it would leave two entries, and which one the child sees would be uncertain.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // Split at the first equals sign, since a value may contain more of them.
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> env_strings, argv_strings{program.string()};
    for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    // These point into the strings above, so both string vectors must be complete by now: a later
    // push_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp, argv;
    for (auto& s : env_strings) envp.push_back(s.data());
    for (auto& s : argv_strings) argv.push_back(s.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    // Files rather than pipes: the child can write any amount without blocking, and nothing has to
    // be drained while waiting. Each run in the same scratch folder overwrites them.
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno. The program is given as a path and
    // is not searched for in PATH.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Output o;
    if (spawned != 0) return o;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // WNOHANG makes waitpid() return 0 while the child still runs, so the loop can watch the
    // deadline between short sleeps.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie until the tests
            // end.
            waitpid(pid, &status, 0);
            o.err = "(killed: did not end in time)";
            return o;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A death by signal is told the way a shell does it, 128 plus the number: an abort, signal 6,
    // gives 134 and cannot be mistaken for a small exit code.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = read_text(out);
    o.err = read_text(err);
    return o;
}

TEST(DesktopCommand, ListsTheSaversOfItsOwnFolderOrOfTheOneGiven) {
    TempDir scratch;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"list", PROGRAM.parent_path().string()}}) {
        const Output o = run_command(args, scratch);
        EXPECT_EQ(o.code, 0) << o.err;
        // build/brivel-blank, the second saver on the same shell, beside it.
        EXPECT_EQ(o.out, "Blank Screen\nBrivel Saver\n");
        EXPECT_EQ(o.err, "");
    }
    // /bin/sh is no module and alone would give code 1. The usage error shows that the arguments
    // are counted before the file is looked at.
    const Output bad = run_command({"info", "/bin/sh", "extra"}, scratch);
    EXPECT_EQ(bad.code, USAGE_ERROR);
}

// The same script ends a saver run (the key) and a configure run (Escape
// closes the dialog): the exit code tells which mode the saver was
// started in, and a saver that did not get the headless environment would
// find no display and end with 255.
TEST(DesktopCommand, TestAndSetupStartTheSaverWithTheirSwitches) {
    TempDir scratch;
    fs::create_directories(scratch / "windir");
    fs::create_directories(scratch / "run");
    // XDG_RUNTIME_DIR is by its specification a folder that only its owner may enter, mode 0700.
    fs::permissions(scratch / "run", fs::perms::owner_all);
    // The temporary stream closes at the end of the statement, so the script is complete before
    // the first child starts.
    std::ofstream(scratch / "script.txt") << "wait 100\nkey Escape\n";
    const std::map<std::string, std::string> env = {
        {"BRIVEL_DISPLAY", "headless"},
        {"BRIVEL_SCREEN", "640x480"},
        {"BRIVEL_SCRIPT", (scratch / "script.txt").string()},
        {"BRIVEL_WINDIR", (scratch / "windir").string()},
        {"XDG_RUNTIME_DIR", (scratch / "run").string()},
    };
    // 0 is the end of a saver run and 1 that of a configure run. The differing spellings show that
    // names are matched without regard to case, and one case gives the folder explicitly.
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"test", "Brivel Saver"}, 0},
        {{"setup", "Brivel Saver"}, 1},
        {{"test", "brivel saver"}, 0},
        {{"setup", "BRIVEL SAVER", PROGRAM.parent_path().string()}, 1},
        {{"test", "Blank Screen"}, 0},
        {{"setup", "Blank Screen"}, 1},
    };
    for (const auto& c : cases) {
        const Output o = run_command(c.args, scratch, env);
        EXPECT_EQ(o.code, c.code) << ::testing::PrintToString(c.args) << "\n" << o.err;
        EXPECT_EQ(o.out, "");
    }

    // A listed saver that cannot be run.
    TempDir folder;
    // Its facts are in order, so the saver is found by name, but the file has no program headers
    // and no valid file type. The system refuses to execute it, and the code is 126, as in a
    // shell.
    write_bytes(folder / "tiny", tiny_elf(tiny_facts("SCRNSAVE : Tiny Saver")), true);
    const Output o = run_command({"test", "Tiny Saver", folder.path().string()}, scratch, env);
    EXPECT_EQ(o.code, 126);
    EXPECT_EQ(o.err, "brivel-desktop: " + (folder / "tiny").string() + ": cannot start it (Exec format error)\n");
}

// `settings` runs the dialog's own program, the one beside the command, in
// its place with the folder (its own when none is given): the command
// itself links none of the runtime.
TEST(DesktopCommand, SettingsRunsTheDialogsProgramBesideItInItsPlace) {
    // A folder of its own for the copied command. Beside the original the build's settings program
    // might be found, and the failure below could not be brought about.
    TempDir scratch, alone;
    const fs::path copy = alone / "brivel-desktop";
    fs::copy_file(DESKTOP, copy);
    // The copy finds the build's library where its run path, relative to
    // itself, does not reach.
    const std::map<std::string, std::string> libraries{{"LD_LIBRARY_PATH", (DESKTOP.parent_path() / "platform").string()}};
    const Output missing = run_command({"settings"}, scratch, libraries, copy);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "brivel-desktop: cannot run " + (alone / "brivel-desktop-settings").string() +
                               " (No such file or directory)\n");

    // A stand-in that tells what it was given.
    std::ofstream(alone / "brivel-desktop-settings") << "#!/bin/sh\necho \"$# $1\"\nexit 7\n";
    // The system runs a script through its first line only if the file is executable.
    fs::permissions(alone / "brivel-desktop-settings", fs::perms::owner_all);
    // The script prints the number of arguments and the first one. This shows that the folder is
    // always passed, and that without one it is the folder of the copy, not that of the build.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"settings"}, "1 " + alone.path().string() + "\n"},
        {{"settings", "/some/folder"}, "1 /some/folder\n"},
    };
    for (const auto& c : cases) {
        const Output o = run_command(c.args, scratch, libraries, copy);
        // 7 is the script's own exit code, which comes through unchanged because the script runs
        // in the command's place.
        EXPECT_EQ(o.code, 7) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

}  // namespace
