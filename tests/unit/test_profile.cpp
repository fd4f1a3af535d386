// Private profile files: the in-memory parser and its rules of change, the
// Windows API over real files in a temporary Windows directory (reads,
// writes that keep every other byte, atomic replacement, permissions,
// failures), and where the Windows directory is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/profile.h"
#include "kernel/profile_file.h"
#include "kernel/windows_dir.h"
#include "support/scoped_environment.h"
#include "support/unwritable_folder.h"

namespace fs = std::filesystem;

namespace {

// ---- The format in memory ----

TEST(Profile, ParseAndSerialiseKeepEveryByte) {
    // The texts mix CR LF, bare LF, both in one file, a missing final line end, and blanks around
    // names. A parser that kept only the trimmed names would pass the lookups and still fail here,
    // so the original lines have to survive parsing.
    const char* texts[] = {
        "",
        "[A]\r\nkey=value\r\n",
        "; comment\n\n[A]\nk = v \nnot an entry\n\n[B]\n",
        "[A]\r\nmixed=1\nends\r\n",
        "[A]\nno final line end",
        "\n\n\n",
        "  [ spaced ]  \n\tk\t=\tv\t\n",
    };
    for (const char* text : texts) EXPECT_EQ(rt::Profile::parse(text).serialise(), text);
}

TEST(Profile, LookupsTrimMatchWithoutCaseAndTakeTheFirst) {
    // Two headers differ only in case, one entry stands before any header, and one key exists only
    // in the second copy of the section. Together they show which copy answers and that an entry
    // outside a section can't be reached, even with an empty section name.
    rt::Profile p = rt::Profile::parse(
        "orphan=before any section\n"
        "[Screen Saver.Brivel Saver]\r\n"
        "PWProtected=1\r\n"
        "; Password=commented out\r\n"
        "  Spaced Key  =  spaced value  \r\n"
        "Empty=\r\n"
        "Quoted=\"a b\"\r\n"
        "Semi=a;b=c\r\n"
        "NoEquals\r\n"
        "[ \xC9T\xC9 ]\n"
        "\xE9l\xE8ve=\xA0x\xA0\n"
        "[screen saver.brivel saver]\n"
        "PWProtected=2\n"
        "Second=only here\n");
    // `std::nullopt` means there is no such entry, while an empty string means the entry exists
    // with nothing after its equals sign. Callers depend on that difference to decide whether a
    // default applies.
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Blanks are trimmed from the names asked for as well as from those in the file. An entry
    // splits at its first equals sign, so `Semi=a;b=c` gives `a;b=c`, and a semicolon inside a
    // value starts no comment. One surrounding pair of quotes is dropped on reading.
    const Case cases[] = {
        {"Screen Saver.Brivel Saver", "PWProtected", "1"},
        {"SCREEN SAVER.BRIVEL SAVER", "pwprotected", "1"},
        {"  Screen Saver.Brivel Saver ", " PWProtected ", "1"},
        {"Screen Saver.Brivel Saver", "Spaced Key", "spaced value"},
        {"Screen Saver.Brivel Saver", "Empty", ""},
        {"Screen Saver.Brivel Saver", "Quoted", "a b"},
        {"Screen Saver.Brivel Saver", "Semi", "a;b=c"},
        {"Screen Saver.Brivel Saver", "Password", std::nullopt},
        {"Screen Saver.Brivel Saver", "NoEquals", std::nullopt},
        {"Screen Saver.Brivel Saver", "Second", std::nullopt},  // only in the second copy
        {"Screen Saver.Brivel Saver", "orphan", std::nullopt},
        {"", "orphan", std::nullopt},
        {"\xE9t\xE9", "\xC9L\xC8VE", "\xA0x\xA0"},  // 1252 case; 0xA0 is no blank
        {"ScreenSaver", "Password", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(p.value(c.section, c.key), c.value) << c.section << " / " << c.key;

    // Keys come from the first matching section only, in file order and in the file's own
    // spelling. The commented-out password and the line without an equals sign are not entries, so
    // they are missing from the list.
    EXPECT_EQ(p.keys("screen saver.brivel saver"),
              (std::vector<std::string>{"PWProtected", "Spaced Key", "Empty", "Quoted", "Semi"}));
    // A section that doesn't exist gives no list at all, which is different from a section that
    // exists and has no keys.
    EXPECT_EQ(p.keys("missing"), std::nullopt);
    // Unlike a lookup, the section list doesn't merge names that match without case: both copies
    // appear, each trimmed and spelled as in the file.
    EXPECT_EQ(p.sections(),
              (std::vector<std::string>{"Screen Saver.Brivel Saver", "\xC9T\xC9", "screen saver.brivel saver"}));
}

// Removing a key and removing a section are separate operations here, while the API below
// expresses them as a null value and a null key.
enum class Op { SET, REMOVE_KEY, REMOVE_SECTION };

// One row of the change table. `key` and `value` are null where the operation has no use for them,
// so the runner must look at `op` before it passes them on.
struct Change {
    const char* what;
    const char* before;
    Op op;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// Added lines take the line ending the file already uses, and LF when the file is empty. A last
// line without an ending is completed first: `[A]\r\nx=1` plus `y=2` becomes
// `[A]\r\nx=1\r\ny=2\r\n`, otherwise the new entry would run into the old value. Setting a key
// changes the first matching section only, but removal takes every matching key line or section.
const Change CHANGES[] = {
    {"a changed value keeps the other lines and CR LF",
     "; top\r\n\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[B]\r\nx=1\r\n", Op::SET, "A", "x", "42",
     "; top\r\n\r\n[A]\r\nx=42\r\n; note\r\ny=2\r\n\r\n[B]\r\nx=1\r\n"},
    {"a changed value keeps the key's spelling and blanks", "[A]\n  PwProtected = 1   \n", Op::SET, "a", "PWPROTECTED",
     "0", "[A]\n  PwProtected = 0\n"},
    {"an empty value leaves key=", "[A]\nk = old\n", Op::SET, "A", "k", "", "[A]\nk =\n"},
    {"a new key goes after the last entry, before blanks and comments", "[A]\nx=1\n; about B\n\n[B]\ny=2\n", Op::SET,
     "A", "z", "3", "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
    {"a new key in a section without entries follows its header", "[A]\n\n[B]\n", Op::SET, "A", "k", "v",
     "[A]\nk=v\n\n[B]\n"},
    {"a new key in the last section, which has no final line end", "[A]\r\nx=1", Op::SET, "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n"},
    {"a new empty key", "[A]\nx=1\n", Op::SET, "A", "Password", "", "[A]\nx=1\nPassword=\n"},
    {"a new section after a blank line", "[A]\r\nx=1\r\n", Op::SET, "ScreenSaver", "Password", "P",
     "[A]\r\nx=1\r\n\r\n[ScreenSaver]\r\nPassword=P\r\n"},
    {"a new section when the file ends with a blank line", "[A]\nx=1\n\n", Op::SET, "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new section when the file has no final line end", "[A]\nx=1", Op::SET, "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
    {"a new section in an empty file", "", Op::SET, "Screen Saver.Brivel Saver", "PWProtected", "1",
     "[Screen Saver.Brivel Saver]\nPWProtected=1\n"},
    {"the first of two sections of one name is changed", "[A]\nx=1\n[a]\nx=2\n", Op::SET, "A", "x", "3",
     "[A]\nx=3\n[a]\nx=2\n"},
    {"a removed key takes only its line", "[A]\r\nx=1\r\ny=2\r\n; c\r\n", Op::REMOVE_KEY, "A", "X", nullptr,
     "[A]\r\ny=2\r\n; c\r\n"},
    {"a key that appears twice is removed twice", "[A]\nx=1\nx=2\ny=3\n", Op::REMOVE_KEY, "A", "x", nullptr,
     "[A]\ny=3\n"},
    {"removing a missing key changes nothing", "[A]\nx=1\n", Op::REMOVE_KEY, "B", "x", nullptr, "[A]\nx=1\n"},
    {"a removed section takes its lines up to the next section", "[A]\nx=1\n\n[B]\ny=2\n; c\n\n[C]\nz=3\n",
     Op::REMOVE_SECTION, "b", nullptr, nullptr, "[A]\nx=1\n\n[C]\nz=3\n"},
    {"every copy of a removed section goes", "[A]\nx=1\n[B]\n[a]\nx=2\n", Op::REMOVE_SECTION, "A", nullptr, nullptr,
     "[B]\n"},
};

TEST(Profile, ChangesTouchOnlyTheLinesTheyMust) {
    for (const Change& c : CHANGES) {
        // Each row starts from a newly parsed profile, so no change can leak into the next row and
        // the rows may stand in any order.
        rt::Profile p = rt::Profile::parse(c.before);
        switch (c.op) {
            case Op::SET:
                EXPECT_TRUE(p.set(c.section, c.key, c.value)) << c.what;
                break;
            case Op::REMOVE_KEY:
                p.remove_key(c.section, c.key);
                break;
            case Op::REMOVE_SECTION:
                p.remove_section(c.section);
                break;
        }
        // The whole text is compared, not just the changed entry, so a lost comment, blank line or
        // line ending fails the row as well.
        EXPECT_EQ(p.serialise(), c.after) << c.what;
    }
}

TEST(Profile, EveryValueReadsBackAsWritten) {
    // All byte values from 0x21 up except three, 220 in all. None of them is a line break, so
    // `set` has no reason to refuse the string, and the double quote inside it stands away from
    // both ends.
    std::string password_bytes;
    for (int c = 0x21; c <= 0xFF; ++c)
        if (c != '=' && c != '[' && c != ']') password_bytes += static_cast<char>(c);
    // The hard cases are values that plain reading would alter: blanks at either end would be
    // trimmed, and a surrounding pair of quotes would be stripped. The others make sure that a
    // lone quote, a leading semicolon or 0xA0 is not mistaken for such a case.
    const std::string values[] = {
        "",
        "plain",
        "\"quoted\"",
        "\"",
        "\"\"",
        "\"a\" \"b\"",
        " lead",
        "trail\t",
        "  ",
        "a;b",
        "\xA0\xA0",
        ";starts like a comment",
        "\"ends with a quote only",
        password_bytes,
        std::string(100000, 'x'),
    };
    for (const std::string& v : values) {
        rt::Profile p = rt::Profile::parse("[S]\nk=old\n");
        ASSERT_TRUE(p.set("S", "k", v));
        // The value is read from a second profile parsed from the serialised text. Asking `p`
        // itself could return the string as it was handed in and would not prove that quoting and
        // unquoting undo each other.
        EXPECT_EQ(rt::Profile::parse(p.serialise()).value("S", "k"), v) << v;
    }
    // Quotes are added only where a bare value would not read back.
    rt::Profile p;
    // `x"y` has no pair around it and stays bare. `"x"` would lose its quotes on reading, so it
    // gets a second pair and is stored as `""x""`. A leading blank would be trimmed, so ` x` is
    // stored within quotes.
    p.set("S", "a", "x\"y");
    p.set("S", "b", "\"x\"");
    p.set("S", "c", " x");
    EXPECT_EQ(p.serialise(), "[S]\na=x\"y\nb=\"\"x\"\"\nc=\" x\"\n");
}

TEST(Profile, RefusesWhatCannotStandOnOneLine) {
    const char* before = "[A]\nx=1\n";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would read back as something else. A line break would start a new line, `a=b`
    // would split at the wrong place, `[k` would look like a header, `;k` like a comment, and `A]`
    // would close its header early. A key that is empty after trimming could not be found again.
    const Case refused[] = {
        {"A", "x", "two\nlines"}, {"A", "x", "cr\r"}, {"A", "", "v"},   {"A", "  ", "v"},   {"A", "a=b", "v"},
        {"A", "[k", "v"},         {"A", ";k", "v"},   {"A]", "k", "v"}, {"A\nB", "k", "v"}, {"A", "k\n", "v"},
    };
    for (const Case& c : refused) {
        rt::Profile p = rt::Profile::parse(before);
        EXPECT_FALSE(p.set(c.section, c.key, c.value)) << c.section << " / " << c.key;
        // A refused `set` must have no partial effect, such as a section header added before the
        // key was checked.
        EXPECT_EQ(p.serialise(), before);
    }
}

TEST(Profile, IntegersAreLeadingDigitsInSixteenBits) {
    struct Case {
        const char* value;
        uint16_t expected;
    };
    // Values wrap at 65536, so 70000 gives 70000 - 65536 = 4464 and -1 gives 65535. Reading stops
    // at the first character that is no digit, which makes `0x10` zero. With no digit at the
    // start, or after a minus sign, the fallback 99 comes back; a plus sign is not accepted.
    const Case cases[] = {
        {"1", 1},  {"0", 0}, {"65535", 65535}, {"65536", 0}, {"70000", 4464}, {"12abc", 12}, {"007", 7},  {"-1", 65535},
        {"-0", 0}, {"", 99}, {"abc", 99},      {"-", 99},    {"-x", 99},      {"+5", 99},    {"0x10", 0}, {"1 2", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::profile_int(c.value, 99), c.expected) << '"' << c.value << '"';
}

// The desktop's numbers: every leading digit counts, however many, and no
// sign is read.
TEST(Profile, NumbersAreAllTheLeadingDigits) {
    constexpr unsigned long MOST = std::numeric_limits<unsigned long>::max();
    struct Case {
        const char* value;
        std::optional<unsigned long> expected;
    };
    // In contrast to `profile_int`, 70000 stays whole, a number too large for the type stops at
    // its maximum instead of wrapping, and a text without a leading digit gives no value instead
    // of a fallback. Even one leading blank counts as no digit.
    const Case cases[] = {
        {"600", 600},
        {"600 ; ten minutes", 600},
        {"5abc", 5},
        {"0", 0},
        {"0000000000000000600", 600},
        {"70000", 70000},
        {"99999999999999999999999999", MOST},
        {"", std::nullopt},
        {"ten", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::profile_number(c.value), c.expected) << '"' << c.value << '"';
}

// ---- The Windows API over files ----

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brivel-profile-XXXXXX").string();
        // `mkdtemp` replaces the X's inside `pattern` itself, so the folder's real name is known
        // only after the call and `m_root` has to be set afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // From here on a bare `control.ini` resolves into the temporary folder, which keeps the
        // tests away from the user's own settings.
        m_env.set("BRIVEL_WINDIR", m_root.c_str());
    }
    void TearDown() override {
        // A test may end with the folder still locked against changes. The immutable flag has to
        // go first, since permissions can't be changed while it is set, and the files can be
        // removed only after both steps.
        test_support::set_immutable(m_root, false);
        std::error_code ec;
        fs::permissions(m_root, fs::perms::owner_all, ec);
        fs::remove_all(m_root, ec);
    }

    fs::path ini() const { return m_root / "control.ini"; }

    // Opening truncates an existing file in place, so its inode and mode stay. Tests that compare
    // inodes call this before they take the first number.
    void put(const std::string& text) const {
        std::ofstream out(ini(), std::ios::binary);
        out << text;
    }
    std::string contents() const {
        std::ifstream in(ini(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The inode number tells a replaced file from one rewritten in place. While the old file still
    // exists, a new one beside it can't have the same number. Zero stands for a file that can't be
    // examined.
    ino_t inode() const {
        struct stat st {};
        return ::stat(ini().c_str(), &st) == 0 ? st.st_ino : 0;
    }
    unsigned mode(const fs::path& p) const {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    // The order in which a folder lists its entries is unspecified, so the names are sorted to be
    // comparable. A leftover temporary file shows up as an extra name.
    std::vector<std::string> folder_entries(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::ScopedEnvironment m_env;
    fs::path m_root;
};

std::string read_string(const char* section, const char* key, const char* fallback = "", int size = 256) {
    // The buffer is one character longer than the size passed on, and filled with `#`, so that the
    // last element shows a write past the end. With size 4 the text may use 0 to 2, the terminator
    // 3, and element 4 must still be `#`. `size` must be at least 1, because the check at `n`
    // expects a terminator.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
    int n = GetPrivateProfileString(section, key, fallback, buffer.data(), size, "control.ini");
    EXPECT_EQ(buffer[static_cast<std::size_t>(n)], '\0');
    EXPECT_EQ(buffer[static_cast<std::size_t>(size)], '#') << "wrote past the buffer";
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

TEST_F(ProfileFiles, MissingFileGivesTheDefaults) {
    EXPECT_EQ(read_string("ScreenSaver", "Password", "none"), "none");
    // A null default behaves like an empty one.
    EXPECT_EQ(read_string("ScreenSaver", "Password", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 0, "control.ini"), 0);
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 7, "control.ini"), 7);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(ini()));
}

TEST_F(ProfileFiles, ReadsStringsAndIntegers) {
    put("[Screen Saver.Brivel Saver]\r\nPWProtected=1\r\n\r\n[Screen Saver.Other]\r\nPWProtected=0\r\n"
        "Flag=65535\r\nWord=yes\r\nEmpty=\r\nMinus=-1\r\nLong=" +
        std::string(5000, 'v') + "\r\n\r\n[ScreenSaver]\r\nPassword=Xy\xA9\"z\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        int size;
        std::string text;
    };
    // The size counts the terminator: 4 leaves room for three characters, 1 for none, and 4096 for
    // 4095 of the 5000. A default is cut by the same rule, so size 7 turns `a long default` into
    // `a long`.
    const Case strings[] = {
        {"Screen Saver.Brivel Saver", "PWProtected", "d", 256, "1"},
        {"screen saver.BRIVEL saver", "pwprotected", "d", 256, "1"},
        {"Screen Saver.Brivel Saver", "Missing", "d", 256, "d"},
        {"No Such Section", "PWProtected", "d", 256, "d"},
        {"ScreenSaver", "Password", "", 21, "Xy\xA9\"z"},
        {"ScreenSaver", "Password", "", 4, "Xy\xA9"},  // cut to the buffer less one
        {"ScreenSaver", "Password", "", 1, ""},
        {"Screen Saver.Other", "Empty", "d", 256, ""},  // an empty value is a value
        {"Screen Saver.Other", "Long", "", 4096, std::string(4095, 'v')},
        {"ScreenSaver", "Missing", "a long default", 7, "a long"},
    };
    for (const Case& c : strings)
        EXPECT_EQ(read_string(c.section, c.key, c.fallback, c.size), c.text) << c.section << " / " << c.key;

    struct IntCase {
        const char* section;
        const char* key;
        int fallback;
        UINT value;
    };
    // The fallback goes through the same sixteen bits as a stored value, so -1 comes back as
    // 65535. An entry that is present but holds no number, such as `Word` or `Empty`, gives the
    // fallback too, although the string call returns its text.
    const IntCase ints[] = {
        {"Screen Saver.Brivel Saver", "PWProtected", 5, 1},
        {"Screen Saver.Other", "PWProtected", 5, 0},
        {"Screen Saver.Other", "Flag", 5, 65535},
        {"Screen Saver.Other", "Word", 5, 5},
        {"Screen Saver.Other", "Empty", 5, 5},
        {"Screen Saver.Other", "Minus", 5, 65535},
        {"Screen Saver.Other", "Missing", -1, 65535},
        {"Missing", "PWProtected", 0, 0},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.fallback, "control.ini"), c.value) << c.key;
}

TEST_F(ProfileFiles, NullKeyListsTheKeysAndNullSectionTheSections) {
    put("[A]\nfirst=1\nsecond=2\n[Empty]\n[B]\nx=1\n");
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    int n = GetPrivateProfileString("a", nullptr, "", buffer, sizeof buffer, "control.ini");
    // Each name is counted with its own terminator, 6 for `first` and 7 for `second`, which makes
    // 13. The extra zero that closes the list is written but not counted, hence the comparison of
    // 14 characters below.
    EXPECT_EQ(n, 13);
    EXPECT_EQ(std::string(buffer, 14), std::string("first\0second\0\0", 14));

    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini");
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n) + 1), std::string("A\0Empty\0B\0\0", 11));

    // Cut: still two zeros at the end of the buffer.
    std::memset(buffer, '#', sizeof buffer);
    n = GetPrivateProfileString("A", nullptr, "", buffer, 9, "control.ini");
    // A cut list returns the size less two, here 9 - 2 = 7: `first`, its zero and the `s` of the
    // next name. The closing zeros fill elements 7 and 8, and the `#` in element 9 shows that
    // nothing went beyond.
    EXPECT_EQ(n, 7);
    EXPECT_EQ(std::string(buffer, 10), std::string("first\0s\0\0#", 10));

    n = GetPrivateProfileString("Empty", nullptr, "d", buffer, sizeof buffer, "control.ini");
    // A section that exists without entries gives an empty list and not the default `d`. Only a
    // missing section falls back to the default, as the last check of this test shows.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
    EXPECT_EQ(read_string("Missing", nullptr, "d"), "d");
}

TEST_F(ProfileFiles, WriteCreatesAPrivateFile) {
    EXPECT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "1", "control.ini"));
    EXPECT_EQ(contents(), "[Screen Saver.Brivel Saver]\nPWProtected=1\n");
    // A file created here may be read and written by its owner only.
    EXPECT_EQ(mode(ini()), 0600u);
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 0, "control.ini"), 1);
}

TEST_F(ProfileFiles, WriteMakesTheWindowsDirectoryOnlyWhenItMust) {
    fs::path windir = m_root / "config" / "brivel";
    m_env.set("BRIVEL_WINDIR", windir.c_str());
    EXPECT_EQ(read_string("A", "k", "d"), "d");
    // A null value asks for removal. With no file there is nothing to do, so the call succeeds and
    // must not create a folder or an empty file on the way.
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, "control.ini"));  // nothing to remove
    EXPECT_FALSE(fs::exists(m_root / "config"));

    EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    // Both missing levels are made, and the outer one is as private as the Windows directory
    // itself.
    EXPECT_EQ(mode(m_root / "config"), 0700u);
    EXPECT_EQ(mode(windir), 0700u);
    EXPECT_EQ(mode(windir / "control.ini"), 0600u);

    // A folder the caller names is not made.
    std::string elsewhere = (m_root / "nowhere" / "x.ini").string();
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", elsewhere.c_str()));
    EXPECT_FALSE(fs::exists(m_root / "nowhere"));
}

TEST_F(ProfileFiles, WriteReplacesTheFileAtomicallyAndKeepsEveryOtherByte) {
    const std::string before =
        "; Brivel settings\r\n\r\n[Screen Saver.Brivel Saver]\r\nPWProtected=0\r\n  ; keep me  \r\n\r\n"
        "[ScreenSaver]\r\nPassword=\xE9\xA0!\r\n";
    put(before);
    ::chmod(ini().c_str(), 0644);
    ino_t old_inode = inode();

    EXPECT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "1", "control.ini"));
    std::string expected = before;
    // 13 is the length of `PWProtected=0`. Only these characters may differ, so the blanks around
    // the comment and the high bytes of the password have to come through unchanged.
    expected.replace(expected.find("PWProtected=0"), 13, "PWProtected=1");
    EXPECT_EQ(contents(), expected);
    EXPECT_NE(inode(), old_inode) << "the file was rewritten in place";
    EXPECT_EQ(mode(ini()), 0644u) << "an existing file keeps its mode";
    EXPECT_EQ(folder_entries(m_root), std::vector<std::string>{"control.ini"}) << "a temporary file was left";

    // A write that changes nothing leaves the file alone.
    ino_t new_inode = inode();
    // The names match without case and the value is equal, so there is nothing to store. Any
    // replacement would show as a new inode, even with identical contents.
    EXPECT_TRUE(WritePrivateProfileString("screen saver.brivel saver", "pwprotected", "1", "control.ini"));
    EXPECT_EQ(inode(), new_inode);

    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", nullptr, "control.ini"));
    EXPECT_EQ(contents(), expected.substr(0, expected.find("Password=")));
    EXPECT_TRUE(WritePrivateProfileString("ScreenSaver", nullptr, nullptr, "control.ini"));
    // The header and what is left of the section go, but the blank line before the header belongs
    // to the section above and stays.
    EXPECT_EQ(contents(), expected.substr(0, expected.find("[ScreenSaver]")));
}

TEST_F(ProfileFiles, AFailedWriteLeavesTheOldFile) {
    const std::string before = "[A]\nk=old\n";
    put(before);
    ino_t old_inode = inode();
    {
        test_support::UnwritableFolder unwritable(m_root);
        // Permission bits don't stop a privileged user, so the folder may remain writable in spite
        // of the attempt. The test is then skipped, as the writes below would succeed for a reason
        // that has nothing to do with the code under test.
        if (!unwritable.ok()) GTEST_SKIP() << "cannot make a folder unwritable for this user";
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "new", "control.ini"));
        // Removing a section also needs a new file, so it has to fail in the same way as setting a
        // value.
        EXPECT_FALSE(WritePrivateProfileString("A", nullptr, nullptr, "control.ini"));
    }
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(inode(), old_inode);
    EXPECT_EQ(folder_entries(m_root), std::vector<std::string>{"control.ini"});
    EXPECT_EQ(read_string("A", "k"), "old");
}

TEST_F(ProfileFiles, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    const std::string before = "[A]\nk=old\n";
    put(before);
    // The new text does not fit under the file size limit: the temporary
    // file's write fails halfway.
    struct sigaction ignore {
    }, old_action{};
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead, and that error is what the code has to
    // handle.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit is lowered, because a process without privileges may raise that again up
    // to the hard limit. The new text takes 4 + 2 + 200 + 1 = 207 bytes, so it passes 64 partway
    // through.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    BOOL written = WritePrivateProfileString("A", "k", std::string(200, 'n').c_str(), "control.ini");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::sigaction(SIGXFSZ, &old_action, nullptr);

    // The result is checked only after the limit and the signal handler are back, so that a
    // failure message written to a file isn't cut off by the same limit.
    EXPECT_FALSE(written);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(folder_entries(m_root), std::vector<std::string>{"control.ini"});
}

TEST_F(ProfileFiles, AFileThatCannotBeReadIsNotReplaced) {
    // Past the size limit (a sparse file, so the test writes nothing much):
    // a write must not replace what it could not read.
    put("[A]\nk=v\n");
    std::uintmax_t huge = rt::PROFILE_SIZE_LIMIT + 1;
    fs::resize_file(ini(), huge);
    // The start of the file still holds a valid entry, so getting the default shows that an
    // oversized file is rejected as a whole, not read up to the limit.
    EXPECT_EQ(read_string("A", "k", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    EXPECT_EQ(fs::file_size(ini()), huge);

    // The most lines a file may have, then one more.
    const std::string most = "[A]\nk=v\n" + std::string(rt::PROFILE_LINE_LIMIT - 2, '\n');
    // The header and the entry are two lines and the blank ones make up the rest, exactly the
    // limit. The `x` added next has no line end but still counts as a line, which takes the file
    // one over.
    put(most);
    EXPECT_EQ(read_string("A", "k", "d"), "v");
    put(most + "x");
    EXPECT_EQ(read_string("A", "k", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    EXPECT_EQ(fs::file_size(ini()), most.size() + 1);
    fs::remove(ini());

    fs::create_directory(ini());  // exists, but is no file
    // The folder gets something inside so that the last check can tell an untouched folder from
    // one that was removed and made again.
    fs::create_directory(ini() / "inside");
    EXPECT_EQ(read_string("A", "k", "d"), "d");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 3, "control.ini"), 3);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    EXPECT_TRUE(fs::is_directory(ini() / "inside"));
}

TEST_F(ProfileFiles, APasswordSurvivesAWriteAndARead) {
    put("[ScreenSaver]\r\nPassword=old\r\n");
    // Every byte a scrambled password may hold, twenty at a time.
    std::string bytes;
    for (int c = 0x21; c <= 0xFF; ++c)
        if (c != '=' && c != '[' && c != ']') bytes += static_cast<char>(c);
    bytes += "\"";  // so that one slice both starts and ends with a quote
    // Slices of 20 bytes start 7 apart, so neighbours overlap by 13 and bytes are tried at
    // different places in the value. The last slice starts at 217 of 221 and has only 4 bytes.
    // Each write also replaces the password left by the one before.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string password = bytes.substr(at, 20);
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", password.c_str(), "control.ini"));
        // 21 is the longest slice plus its terminator, so a buffer sized for exactly 20 characters
        // must not cut anything.
        EXPECT_EQ(read_string("ScreenSaver", "Password", "", 21), password);
    }
    const std::string quoted = "\"AB;C\xA0\"";
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", quoted.c_str(), "control.ini"));
    EXPECT_EQ(read_string("ScreenSaver", "Password", "", 21), quoted);
    // No password: an empty value, and the key stays.
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "", "control.ini"));
    // An empty string sets an empty value, whereas a null pointer would have removed the line. The
    // CR LF endings are also still there after all the earlier writes.
    EXPECT_EQ(contents(), "[ScreenSaver]\r\nPassword=\r\n");
    EXPECT_EQ(read_string("ScreenSaver", "Password", "missing"), "");
}

TEST_F(ProfileFiles, AnUnsignedFlagWrittenWithWsprintfReadsBack) {
    char achBuf[40];
    // The argument is promoted to the int -1 when it is passed. `%u` has to take only its low
    // sixteen bits, giving 65535; a 32-bit reading would print 4294967295.
    wsprintf(achBuf, "%u", static_cast<int16_t>(-1));
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", achBuf, "control.ini"));
    EXPECT_EQ(read_string("Screen Saver.Brivel Saver", "PWProtected"), "65535");
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 0, "control.ini"), 65535);
    wsprintf(achBuf, "%u", 0);
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", achBuf, "control.ini"));
    EXPECT_EQ(contents(), "[Screen Saver.Brivel Saver]\nPWProtected=0\n");
}

TEST_F(ProfileFiles, AMultiMegabyteFileStillWorks) {
    std::string text;
    // Each section takes about 63 bytes, so the file comes to over 6 million, above the 5 MiB
    // asserted below. The section looked up first is near the end, which makes the search pass
    // almost all the others.
    for (int i = 0; i < 100000; ++i)
        text += "[Section " + std::to_string(i) + "]\r\nKey=" + std::string(40, 'v') + "\r\n";
    text += "[ScreenSaver]\r\nPassword=" + std::string(100000, 'p') + "\r\n";
    put(text);
    ASSERT_GT(text.size(), 5u << 20);
    EXPECT_EQ(read_string("section 99999", "key"), std::string(40, 'v'));
    std::vector<char> buffer(200000);
    // The returned length is above 65535, so string lengths must not be cut to sixteen bits as the
    // integers are.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "", buffer.data(), 200000, "control.ini"), 100000);
    EXPECT_TRUE(WritePrivateProfileString("Section 50000", "Key", "changed", "control.ini"));
    std::string expected = text;
    // 21 is 15 characters of header, 2 of line end and 4 of `Key=`, so `at` points to the first of
    // the 40 value characters.
    std::size_t at = expected.find("[Section 50000]\r\nKey=") + 21;
    expected.replace(at, 40, "changed");
    EXPECT_EQ(contents(), expected);
}

TEST_F(ProfileFiles, ANameWithAFolderIsTakenAsGivenAndALinkIsFollowed) {
    fs::create_directory(m_root / "elsewhere");
    std::string path = (m_root / "elsewhere" / "mine.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", path.c_str()));
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", buffer, sizeof buffer, path.c_str()), 1);
    EXPECT_STREQ(buffer, "v");
    // A name with a folder must not also touch the file of the Windows directory.
    EXPECT_FALSE(fs::exists(ini()));

    fs::create_symlink(path, ini());
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    // Replacing a file by renaming would put a plain file where the link was. The link has to stay
    // and its target receive the new text, so the value is then read through the target's own
    // path.
    EXPECT_TRUE(fs::is_symlink(ini()));
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", buffer, sizeof buffer, path.c_str()), 1);
    EXPECT_STREQ(buffer, "w");
}

TEST_F(ProfileFiles, BadArgumentsFailOrGiveTheDefault) {
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", ""));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", nullptr));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "two\nlines", "control.ini"));
    EXPECT_FALSE(fs::exists(ini()));
    char buffer[4] = "###";
    // With size 0 there is no room even for a terminator, so the buffer must stay as it is.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "dflt", buffer, 0, "control.ini"), 0);
    EXPECT_STREQ(buffer, "###");
    // A missing file name makes a write fail, but a read still answers with the default, cut to
    // the three characters that fit.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "dflt", buffer, sizeof buffer, nullptr), 3);
    EXPECT_STREQ(buffer, "dfl");
}

// ---- The Windows directory ----

TEST(WindowsDirectory, FollowsTheEnvironment) {
    test_support::ScopedEnvironment env;
    struct Case {
        const char* windir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The rows go down the order of preference: `BRIVEL_WINDIR` is used as it is, then
    // `XDG_CONFIG_HOME` and last `HOME` with `.config`, both with `brivel` added. An empty
    // variable counts the same as an absent one, and a relative `XDG_CONFIG_HOME` is passed over.
    const Case cases[] = {
        {"/srv/win", "/xdg", "/home/u", "/srv/win"},
        {"", "/xdg", "/home/u", "/xdg/brivel"},
        {nullptr, "/xdg", "/home/u", "/xdg/brivel"},
        {nullptr, "", "/home/u", "/home/u/.config/brivel"},
        {nullptr, "relative", "/home/u", "/home/u/.config/brivel"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/brivel"},
    };
    for (const Case& c : cases) {
        env.set("BRIVEL_WINDIR", c.windir);
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(rt::windows_directory(), fs::path(c.expected));
    }
    env.set("BRIVEL_WINDIR", "/srv/win");
    // Only a bare name is placed in the Windows directory. Any slash makes the path the caller's
    // own, even a relative one such as `sub/x.ini`. An empty name stays empty instead of turning
    // into the directory itself.
    EXPECT_EQ(rt::resolve_profile_path("control.ini"), fs::path("/srv/win/control.ini"));
    EXPECT_EQ(rt::resolve_profile_path("/etc/x.ini"), fs::path("/etc/x.ini"));
    EXPECT_EQ(rt::resolve_profile_path("sub/x.ini"), fs::path("sub/x.ini"));
    EXPECT_EQ(rt::resolve_profile_path(""), fs::path());
}

TEST(WindowsDirectory, GetWindowsDirectoryCopiesOrAsksForRoom) {
    test_support::ScopedEnvironment env;
    env.set("BRIVEL_WINDIR", "/srv/win");
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // On success the result is the length without the terminator, 8 for `/srv/win`. When the room
    // is too small it is the size required with the terminator, so a result not below the size
    // passed in tells the caller that nothing was copied.
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "/srv/win");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetWindowsDirectory(buffer, 8), 9) << "too small: the size it needs, terminator included";
    EXPECT_EQ(buffer[0], '#');
}

}  // namespace
