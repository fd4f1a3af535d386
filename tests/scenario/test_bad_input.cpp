// Bad input of every kind, run through the program as a user would meet it:
// settings files that are odd or broken (read through the profile functions
// in process too, which is what the program reads them with), command lines
// that are empty, huge or not ASCII, and an environment that names a screen
// that cannot be or a Windows directory that is missing, a file, or cannot
// be written. Each ends in a clear message and exit code or in the defaults;
// none in a crash or a lost file.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"
#include "support/scoped_environment.h"
#include "support/unwritable_folder.h"

#include "scrnsave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using nlohmann::json;
using scenario::child;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace fs = std::filesystem;

namespace {

const std::string SECTION = "[Screen Saver.Brivel Saver]";

bool has_dialog(const json& dump, const std::string& text) {
    if (!dump.is_object()) return false;
    for (const json& w : dump["windows"])
        if (w["class"] == "#32770" && w["text"] == text) return true;
    return false;
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// ---- Settings files ----

struct BadFile {
    const char* name;
    std::string ini;
    UINT flag;           // what GetPrivateProfileInt gives for PWProtected, default 0
    std::string stored;  // what a 21-byte buffer receives for the password
    std::string typed;   // the password that unlocks the saver when protected
};

std::string lf(const std::string& flag, const std::string& password) {
    return SECTION + "\nPWProtected=" + flag + "\n\n[ScreenSaver]\nPassword=" + password + "\n";
}

const std::string MEGABYTE(1 << 20, 'm');
const std::string TWENTY = "abcdefghijklmnopqrst";

const BadFile BAD_FILES[] = {
    {"LF", lf("1", scenario::stored_password("lf")), 1, scenario::stored_password("lf"), "lf"},
    {"CRLF",
     SECTION + "\r\nPWProtected=1\r\n\r\n[ScreenSaver]\r\nPassword=" + scenario::stored_password("crlf") + "\r\n", 1,
     scenario::stored_password("crlf"), "crlf"},
    {"mixed line ends",
     SECTION + "\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=" + scenario::stored_password("mixed") + "\n", 1,
     scenario::stored_password("mixed"), "mixed"},
    {"no final line end",
     SECTION + "\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=" + scenario::stored_password("last"), 1,
     scenario::stored_password("last"), "last"},
    {"a line of a megabyte",
     SECTION + "\n;" + MEGABYTE + "\nBig=" + MEGABYTE + "\nPWProtected=1\n[" + MEGABYTE + "]\nk=v\n[ScreenSaver]\n" +
         "Password=" + scenario::stored_password("big") + "\n",
     1, scenario::stored_password("big"), "big"},
    {"binary bytes",
     std::string("\x01\x02\xFF\xFE\x80\n", 6) + SECTION + "\n" + std::string("\0\0=\0\n", 5) +
         std::string("PWProtected=1\0junk\n", 19) + "\xFF[not a section\n\x7F\x81\x8D=\x9D\n[ScreenSaver]\n" +
         "Password=" + scenario::stored_password("bin") + "\n",
     1, scenario::stored_password("bin"), "bin"},
    {"a NUL in the password", lf("1", scenario::stored_password("nul") + std::string("\0tail", 5)), 1,
     scenario::stored_password("nul"), "nul"},
    {"duplicate sections: the first counts",
     SECTION + "\nPWProtected=1\n[ScreenSaver]\nPassword=" + scenario::stored_password("first") +
         "\n[screen saver.brivel saver]\nPWProtected=0\n[SCREENSAVER]\nPassword=" +
         scenario::stored_password("second") + "\n",
     1, scenario::stored_password("first"), "first"},
    {"duplicate keys: the first counts",
     SECTION + "\nPWProtected=2\npwprotected=0\n[ScreenSaver]\nPassword=" + scenario::stored_password("one") +
         "\nPassword=" + scenario::stored_password("two") + "\n",
     2, scenario::stored_password("one"), "one"},
    {"duplicate keys: a first 0 is not protected", SECTION + "\nPWProtected=0\nPWProtected=1\n", 0, "", ""},
    {"keys without \"=\" are no entries", SECTION + "\nPWProtected\nPWProtected 1\n=1\nPWProtected=1\n", 1, "", ""},
    {"only a key without \"=\"", SECTION + "\nPWProtected 1\n[ScreenSaver]\nPassword\n", 0, "", ""},
    {"PWProtected abc", lf("abc", ""), 0, "", ""},
    {"PWProtected 2", lf("2", ""), 2, "", ""},
    {"PWProtected -1", lf("-1", ""), 65535, "", ""},
    {"PWProtected 65535", lf("65535", ""), 65535, "", ""},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + lf("1", scenario::stored_password("bom")), 1,
     scenario::stored_password("bom"), "bom"},
    {"a password of 100 bytes", lf("1", scenario::stored_password(TWENTY) + std::string(80, 'Z')), 1,
     scenario::stored_password(TWENTY), TWENTY},
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// The profile functions read each file as the table says, and a write into
// it keeps every byte it does not change.
TEST_P(BadFiles, ReadAndWrittenThroughTheProfileFunctions) {
    const BadFile& c = GetParam();
    Scenario s;
    s.write_ini(c.ini);
    // This process's profile functions read the scenario's Windows directory.
    test_support::ScopedEnvironment windir("BRIVEL_WINDIR", s.windir().c_str());

    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 0, "control.ini"), c.flag);
    char stored[PASSWORDBUF + 1];
    std::memset(stored, '#', sizeof stored);
    int n = GetPrivateProfileString("ScreenSaver", "Password", "", stored, PASSWORDBUF, "control.ini");
    EXPECT_EQ(std::string(stored), c.stored);
    EXPECT_EQ(n, static_cast<int>(std::strlen(stored))) << "the count is not what the buffer holds";
    EXPECT_EQ(stored[PASSWORDBUF], '#') << "wrote past the buffer";

    // A new section goes after everything there was, which stays byte for byte.
    ASSERT_TRUE(WritePrivateProfileString("Brivel Test", "New", "1", "control.ini"));
    const std::string after = s.read_ini();
    EXPECT_EQ(after.substr(0, c.ini.size()), c.ini);
    EXPECT_NE(after.find("[Brivel Test]"), std::string::npos);
    // A changed flag reads back; the password is as it was.
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "0", "control.ini"));
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 9, "control.ini"), 0u);
    GetPrivateProfileString("ScreenSaver", "Password", "", stored, PASSWORDBUF, "control.ini");
    EXPECT_EQ(std::string(stored), c.stored);
}

// The saver reads the same: a protected one asks, refuses a wrong password
// and takes the right one; an unprotected one ends at the first key.
TEST_P(BadFiles, ReadByTheSaver) {
    const BadFile& c = GetParam();
    Scenario s;
    s.write_ini(c.ini);
    const std::string type = c.typed.empty() ? "" : "type \"" + c.typed + "\"\n";
    auto r = s.run({"/s"}, "wait 100\nkey a\ndump d.json\n" + type + "key Enter\nwait 200\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    EXPECT_EQ(has_dialog(s.dump("d.json"), "Brivel Saver"), c.flag != 0) << "the unlock prompt";
    if (c.flag != 0) {
        // "x" first: the field takes 20 characters, and a last one would be cut.
        auto wrong = s.run({"/s"}, "wait 100\nkey a\ntype \"x" + c.typed + "\"\nkey Enter\nkey Enter\nwait 200\n");
        EXPECT_EQ(wrong.exit_code, STILL_RUNNING) << wrong.err;
    }
    EXPECT_EQ(s.read_ini(), c.ini) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(BAD_FILES), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// ---- Command lines ----

struct CommandLine {
    const char* name;
    std::vector<std::string> args;
};

class BadCommandLines : public ::testing::TestWithParam<CommandLine> {};

// Whatever the command line, if it is not the saver's switch the configure
// dialog opens and the run ends with 1.
TEST_P(BadCommandLines, OpenTheConfigureDialog) {
    Scenario s;
    auto r = s.run(GetParam().args, "wait 100\ndump d.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_TRUE(has_dialog(s.dump("d.json"), "Brivel Saver"));
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLines,
    ::testing::Values(CommandLine{"none", {}}, CommandLine{"empty", {""}}, CommandLine{"blanks", {" ", "\t", ""}},
                      CommandLine{"64_KB", {std::string(65536, 'a')}},
                      CommandLine{"64_KB_after_the_switch", {"/s", std::string(65536, 's')}},
                      CommandLine{"many_arguments", std::vector<std::string>(5000, "/s")},
                      CommandLine{"UTF_8", {"/\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE2\x82\xAC"}},
                      CommandLine{"invalid_UTF_8", {"\xFF\xFE\x80", "/s\xC3"}},
                      CommandLine{"control_characters", {"/s\n", "\x1B[2J\x07"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- BRIVEL_SCREEN ----

struct BadScreen {
    const char* name;
    std::string value;
};

void PrintTo(const BadScreen& c, std::ostream* os) {
    *os << c.name;
}

class BadScreens : public ::testing::TestWithParam<BadScreen> {};

// A size that cannot be is refused in one line that names the variable,
// and the program does not start: no default stands in for a wrong value.
TEST_P(BadScreens, AreRefusedInOneLine) {
    Scenario s;
    auto r = s.run({"/s"}, "dump d.json\n", GetParam().value);
    EXPECT_EQ(r.exit_code, CANNOT_START) << r.err;
    EXPECT_EQ(r.err.rfind("brivel: BRIVEL_SCREEN must be WxH", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_LT(r.err.size(), 200u) << "the message quotes the value whole";
    EXPECT_FALSE(fs::exists(s.dir() / "d.json")) << "the program ran";
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadScreens,
    ::testing::Values(BadScreen{"letters", "abc"}, BadScreen{"zero", "0x0"}, BadScreen{"zero_width", "0x480"},
                      BadScreen{"zero_height", "640x0"}, BadScreen{"negative_width", "-640x480"},
                      BadScreen{"negative_height", "640x-480"}, BadScreen{"plus", "+640x480"},
                      BadScreen{"huge", "100000x100000"}, BadScreen{"one_too_wide", "8193x1"},
                      BadScreen{"one_too_high", "1x8193"}, BadScreen{"past_64_bits", "99999999999999999999x1"},
                      BadScreen{"no_height", "640x"}, BadScreen{"no_width", "x480"}, BadScreen{"one_number", "640"},
                      BadScreen{"trailing_x", "640x480x"}, BadScreen{"three_parts", "640x480x24"},
                      BadScreen{"leading_blanks", "  640x480"}, BadScreen{"trailing_blank", "640x480 "},
                      BadScreen{"inner_blanks", "640 x 480"}, BadScreen{"capital_x", "640X480"},
                      BadScreen{"hexadecimal", "0x10x10"}, BadScreen{"leading_line_feed", "\n640x480"},
                      BadScreen{"inner_line_feed", "640\nx480"}, BadScreen{"64_KB", std::string(65536, '6')}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty value is the default screen; the largest sides are taken.
TEST(ScreenSizes, EmptyIsTheDefaultAndTheLargestSidesAreTaken) {
    struct Case {
        std::string value;
        int width, height;
    };
    for (const Case& c : {Case{"", 640, 480}, Case{"1x1", 1, 1}, Case{"8192x1", 8192, 1}, Case{"1x8192", 1, 8192},
                          Case{"0640x0480", 640, 480}}) {
        Scenario s;
        auto r = s.run({"/c"}, "dump d.json\nkey Escape\n", c.value);
        EXPECT_EQ(r.exit_code, CONFIGURED) << c.value << ": " << r.err;
        EXPECT_EQ(s.dump("d.json")["screen"], json::array({c.width, c.height})) << c.value;
    }
}

// ---- BRIVEL_WINDIR ----

// The configure dialog's box, then OK, and the password that OK asks for.
const std::string PROTECT = "wait 100\nkey Alt+p\nkey Enter\ntype pw\nkey Tab\ntype pw\nkey Enter\n";
// OK where it cannot store the flag (0, where none was read): its notice
// dismissed, then Cancel.
const std::string PROTECT_REFUSED = "wait 100\nkey Enter\nkey Enter\nkey Escape\n";

// A Windows directory that does not exist: the saver runs on the defaults,
// and the first write makes it, its owner's alone.
TEST(Windir, MissingIsMadeByTheFirstWrite) {
    Scenario s;
    const fs::path windir = s.dir() / "not" / "yet";
    const std::map<std::string, std::string> env = {{"BRIVEL_WINDIR", windir.string()}};
    auto r = s.run({"/s"}, "wait 100\nkey a\n", "640x480", env);
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    EXPECT_FALSE(fs::exists(s.dir() / "not")) << "reading made the folder";

    r = s.run({"/c"}, PROTECT, "640x480", env);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_EQ(mode_of(s.dir() / "not"), 0700u);
    EXPECT_EQ(mode_of(windir), 0700u);
    EXPECT_EQ(mode_of(windir / "control.ini"), 0600u);
    std::ifstream in(windir / "control.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[ScreenSaver]\nPassword=" + scenario::stored_password("pw") + "\n\n" + SECTION + "\nPWProtected=1\n");
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\nkey Escape\n", "640x480", env).exit_code, STILL_RUNNING);
}

// A Windows directory that is a file, or lies under one: the saver runs on
// the defaults, a write fails, and the file is as it was.
TEST(Windir, AFileInItsPlaceIsLeftAlone) {
    Scenario s;
    const fs::path file = s.dir() / "a-file";
    std::ofstream(file, std::ios::binary) << "mine\n";
    for (const fs::path& windir : {file, file / "sub"}) {
        const std::map<std::string, std::string> env = {{"BRIVEL_WINDIR", windir.string()}};
        auto r = s.run({"/s"}, "wait 100\nkey a\n", "640x480", env);
        EXPECT_EQ(r.exit_code, CLOSED) << windir << r.err;
        r = s.run({"/c"}, PROTECT_REFUSED, "640x480", env);
        EXPECT_EQ(r.exit_code, CONFIGURED) << windir << r.err;
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "mine\n");
        EXPECT_TRUE(fs::is_regular_file(file));
    }
}

// A control.ini that is no file reads as missing and is not replaced.
TEST(Windir, AControlIniThatIsNoFileReadsAsMissing) {
    Scenario s;
    fs::create_directories(s.windir() / "control.ini" / "inside");
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\n").exit_code, CLOSED);
    // The notice that it cannot be read comes first.
    EXPECT_EQ(s.run({"/c"}, "wait 100\nkey Enter\n" + PROTECT_REFUSED).exit_code, CONFIGURED);
    EXPECT_TRUE(fs::is_directory(s.windir() / "control.ini" / "inside"));
}

// A Windows directory that cannot be written: the settings in it are read,
// every write fails and changes nothing, and the program goes on: the
// change-password dialog that could not store the password says so and
// stays, and the configure dialog is still there behind it.
TEST(Windir, UnwritableIsReadAndLeftAsItWas) {
    Scenario s;
    const std::string before = "; mine\n" + SECTION + "\nPWProtected=1\n";
    s.write_ini(before);
    test_support::UnwritableFolder unwritable(s.windir());
    if (!unwritable.ok()) GTEST_SKIP() << "cannot make a folder unwritable for this user";

    auto r = s.run({"/s"}, "wait 100\nkey a\ndump d.json\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    EXPECT_TRUE(has_dialog(s.dump("d.json"), "Brivel Saver")) << "the flag was not read";

    r = s.run({"/c"},
              "wait 100\nkey Alt+s\ntype new\nkey Tab\ntype new\nkey Enter\nkey Enter\ndump d.json\nkey Escape\n"
              "key Alt+p\nkey Enter\nkey Enter\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json d = s.dump("d.json");
    EXPECT_TRUE(has_dialog(d, "Brivel Saver"));
    EXPECT_TRUE(has_dialog(d, "Change Password"));
    EXPECT_EQ(s.read_ini(), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(s.windir())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"control.ini"});
}

}  // namespace
