// control.ini when it lets the program down: a file that exists but cannot
// be read counts as unset and is said on stderr and in the configure
// dialog; a FIFO blocks nothing; a write that fails is said at once by the
// dialog that made it, which stays open; a written password leaves the file
// its owner's alone.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using nlohmann::json;
using scenario::child;
using scenario::message_of;
using scenario::Scenario;

namespace fs = std::filesystem;

namespace {

const std::string PROTECTED = "[Screen Saver.Brivel Saver]\nPWProtected=1\n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string unreadable_line(const fs::path& file, const std::string& reason) {
    return "brivel: cannot read " + file.string() + ": " + reason + "; its settings count as unset";
}

// ---- A control.ini that exists but cannot be read ----

struct Unreadable {
    const char* name;
    std::function<void(const fs::path& ini)> make;
    std::string reason;
    std::string written = "";  // what a write names when not the file: a link's target
};

const Unreadable UNREADABLE[] = {
    {"a_folder", [](const fs::path& ini) { fs::create_directories(ini / "inside"); }, "Is a directory"},
    {"a_link_to_dev_zero", [](const fs::path& ini) { fs::create_symlink("/dev/zero", ini); }, "not a regular file",
     "/dev/zero"},
    {"a_fifo", [](const fs::path& ini) { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "not a regular file"},
    {"over_16_mib",
     [](const fs::path& ini) {
         std::ofstream(ini) << PROTECTED;
         fs::resize_file(ini, (16u << 20) + 1);  // sparse: no 16 MiB written
     },
     "File too large"},
};

void PrintTo(const Unreadable& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableSettings : public ::testing::TestWithParam<Unreadable> {};

// The saver starts (never held up, a FIFO neither) and ends at the first
// key, as with no settings, and says why in one line at the start and one
// at the close: no more, however long it ran and the mouse moved meanwhile.
TEST_P(UnreadableSettings, TheSaverSaysSoAtTheStartAndAtTheClose) {
    Scenario s;
    const fs::path ini = s.windir() / "control.ini";
    GetParam().make(ini);
    auto r = s.run({"/s"}, "wait 100\nmove 321 240\nwait 5000\nmove 322 240\nkey a\n", "640x480", {}, 10);
    ASSERT_EQ(r.exit_code, CLOSED) << r.err;
    const std::string line = unreadable_line(ini, GetParam().reason);
    EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{line, line}));
}

// The configure dialog shows a notice as it opens; its OK, which cannot
// store the flag in what it could not read, says so and keeps the dialog.
TEST_P(UnreadableSettings, TheConfigureDialogGivesNoticeAndOkIsRefused) {
    Scenario s;
    const fs::path ini = s.windir() / "control.ini";
    GetParam().make(ini);
    auto r = s.run({"/c"},
                   "wait 100\ndump notice.json\nkey Enter\nkey Enter\ndump refused.json\nkey Enter\n"
                   "dump after.json\nkey Escape\n",
                   "640x480", {}, 10);
    ASSERT_EQ(r.exit_code, CONFIGURED) << r.err;
    const std::string why = ini.string() + ": " + GetParam().reason;
    const std::string write_why =
        (GetParam().written.empty() ? ini.string() : GetParam().written) + ": " + GetParam().reason;

    const json notice = s.dump("notice.json");
    EXPECT_EQ(notice["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(notice), "The settings could not be read from " + why +
                                      ".\n\nUntil they can be read, they count as unset: the screen saver is not "
                                      "password protected.");
    EXPECT_EQ(notice["windows"].size(), 2u) << "the notice stands over the configure dialog";

    const json refused = s.dump("refused.json");
    EXPECT_EQ(refused["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(refused), "The settings could not be saved in " + write_why +
                                       ".\n\nCorrect this, and then try again, or choose Cancel.");
    const json after = s.dump("after.json");
    ASSERT_EQ(after["windows"].size(), 1u);
    EXPECT_EQ(child(after["windows"][0], 108)["checked"], 0) << "the dialog is as the user left it";
    EXPECT_EQ(lines_of(r.err).at(0), unreadable_line(ini, GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableSettings, ::testing::ValuesIn(UNREADABLE),
                         [](const auto& info) { return std::string(info.param.name); });

// Readable when the saver starts, unreadable by the time a key ends it: the
// close attempt finds it so, says it, and the saver ends unprotected. While
// it was readable nothing was said.
TEST(UnreadableSettings, BecomingUnreadableWhileTheSaverRunsIsSaidAtTheCloseAttempt) {
    Scenario s;
    s.write_ini(PROTECTED);
    auto saver = s.start({"/s"});
    ASSERT_TRUE(saver);
    // A first attempt asks, and Escape refuses it; then the file goes.
    saver->write_script("wait 100\nkey a\nkey Escape\ndump asked.json\n");
    const fs::path ini = s.windir() / "control.ini";
    for (int i = 0; i < 500 && !fs::exists(s.dir() / "asked.json"); ++i) ::usleep(10000);
    ASSERT_TRUE(fs::exists(s.dir() / "asked.json"));
    fs::remove(ini);
    fs::create_directory(ini);
    saver->write_script("key a\n");
    saver->close_script();
    EXPECT_EQ(saver->wait(10), CLOSED);
    std::ifstream in(s.dir() / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lines_of(err), std::vector<std::string>{unreadable_line(ini, "Is a directory")});
}

// ---- Writes that fail ----

// A tmpfs of 64 KiB, filled up, as the Windows directory; unmounted at the end.
class FullDisk {
public:
    explicit FullDisk(const fs::path& dir) : m_dir(dir) {
        fs::create_directories(dir);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            m_error = std::strerror(errno);
            return;
        }
        m_mounted = true;
        std::ofstream(dir / "control.ini") << "; the user's notes\n";
        std::ofstream fill(dir / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i) fill.write(block.data(), block.size()).flush();
    }
    ~FullDisk() {
        if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }

private:
    fs::path m_dir;
    bool m_mounted = false;
    std::string m_error;
};

struct WriteFailure {
    const char* name;
    // Makes the failure in the scenario; returns the Windows directory to
    // use, and the text that follows "could not be saved in ".
    std::function<std::pair<fs::path, std::string>(Scenario& s)> make;
};

const WriteFailure WRITE_FAILURES[] = {
    {"windir_is_a_file",
     [](Scenario& s) {
         const fs::path file = s.dir() / "a-file";
         std::ofstream(file) << "mine\n";
         return std::pair{file, file.string() + ": Not a directory"};
     }},
    {"control_ini_is_a_folder",
     [](Scenario& s) {
         fs::create_directories(s.windir() / "control.ini");
         return std::pair{s.windir(), (s.windir() / "control.ini").string() + ": Is a directory"};
     }},
    {"disk_full",
     [](Scenario& s) {
         return std::pair{s.dir() / "full", (s.dir() / "full").string() + ": No space left on device"};
     }},
};

void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << c.name;
}

class FailedWrites : public ::testing::TestWithParam<WriteFailure> {};

// Each dialog that stores a setting, its OK refused: a stop notice with
// the display name for caption says that and why, and the dialog stays
// (to try again or cancel); then Cancel leaves the files as they were.
TEST_P(FailedWrites, AreSaidAndTheDialogStays) {
    Scenario s;
    auto [windir, why] = GetParam().make(s);
    std::unique_ptr<FullDisk> full;
    if (std::string(GetParam().name) == "disk_full") {
        full = std::make_unique<FullDisk>(windir);
        if (!full->mounted()) GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (" << full->error() << ")";
    }
    const std::map<std::string, std::string> env = {{"BRIVEL_WINDIR", windir.string()}};
    const std::string dismiss_read_notice =
        GetParam().name == std::string("control_ini_is_a_folder") ? "key Enter\n" : "";
    const std::string protect = "key Alt+p\n";  // for Set Password
    // OK stores the flag, 0 where none is stored yet: a change.
    const std::string ok = "wait 100\n" + dismiss_read_notice + "key Enter\ndump ok.json\nkey Enter\n" +
                           "dump kept.json\nkey Escape\n";
    auto r = s.run({"/c"}, ok, "640x480", env, 10);
    ASSERT_EQ(r.exit_code, CONFIGURED) << r.err;
    const std::string notice =
        "The settings could not be saved in " + why + ".\n\nCorrect this, and then try again, or choose Cancel.";
    const json box = s.dump("ok.json");
    EXPECT_EQ(box["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(box), notice);
    const json kept = s.dump("kept.json");
    ASSERT_EQ(kept["windows"].size(), 1u);
    EXPECT_EQ(kept["windows"][0]["text"], "Brivel Saver") << "the configure dialog closed";

    const std::string change = "wait 100\n" + dismiss_read_notice + protect +
                               "key Alt+s\ntype new\nkey Tab\ntype new\nkey Enter\ndump set.json\nkey Enter\n"
                               "dump stays.json\nkey Escape\nkey Escape\n";
    r = s.run({"/c"}, change, "640x480", env, 10);
    ASSERT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json set = s.dump("set.json");
    EXPECT_EQ(set["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(set), notice);
    const json stays = s.dump("stays.json");
    ASSERT_EQ(stays["windows"].size(), 2u);
    EXPECT_EQ(stays["windows"][0]["text"], "Change Password") << "the change-password dialog closed";
    EXPECT_EQ(child(stays["windows"][0], 105)["text"], "***") << "what was typed is kept for another try";
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedWrites, ::testing::ValuesIn(WRITE_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The mode of what a written password leaves ----

// A control.ini that others could read is theirs no longer once a password
// is written into it; a folder that others may write is said on stderr.
TEST(PasswordWrite, LeavesTheFileItsOwnersAloneAndSaysWhenOthersMayWriteTheFolder) {
    Scenario s;
    s.write_ini(PROTECTED);
    ::chmod((s.windir() / "control.ini").c_str(), 0644);
    const std::string set = "wait 100\nkey Alt+s\ntype new\nkey Tab\ntype new\nkey Enter\nkey Escape\n";
    auto r = s.run({"/c"}, set);
    ASSERT_EQ(r.exit_code, CONFIGURED) << r.err;
    ASSERT_NE(s.read_ini().find("Password=" + scenario::stored_password("new")), std::string::npos);
    EXPECT_EQ(mode_of(s.windir() / "control.ini"), 0600u);
    EXPECT_EQ(r.err, "") << "the folder is its owner's alone";

    ::chmod((s.windir() / "control.ini").c_str(), 0644);
    ::chmod(s.windir().c_str(), 0777);
    r = s.run({"/c"},
              "wait 100\nkey Alt+s\ntype new\nkey Tab\ntype other\nkey Tab\ntype other\nkey Enter\n"
              "key Escape\n");
    ASSERT_EQ(r.exit_code, CONFIGURED) << r.err;
    ASSERT_NE(s.read_ini().find("Password=" + scenario::stored_password("other")), std::string::npos);
    EXPECT_EQ(mode_of(s.windir() / "control.ini"), 0600u);
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"brivel: " + s.windir().string() +
                                                        " can be written by group or others, who could replace "
                                                        "control.ini; make it 0700"});
}

}  // namespace
