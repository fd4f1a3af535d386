// Settings that nothing loses: control.ini written by several processes at
// once, by a process killed in the middle of its writes, and kept from a
// user who may not read it; and the modes of what a write leaves. The
// other processes are build's brivel_profile_writer (tests/tools), which
// writes through the same profile functions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include "kernel/profile_report.h"
#include "support/scoped_environment.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr uid_t NOBODY = 65534;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> folder_entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Starts brivel_profile_writer FILE SECTION KEY PREFIX COUNT; its stderr
// goes to `err`.
pid_t start_writer(const fs::path& file, const std::string& section, const std::string& key, const std::string& prefix,
                   int count, const fs::path& err) {
    std::vector<std::string> args{BRIVEL_PROFILE_WRITER, file.string(), section, key, prefix, std::to_string(count)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, BRIVEL_PROFILE_WRITER, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The child's exit code, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where the test folders go: a memory file system when there is one. A
// write flushes the file and its folder to the disk, which on a busy disk
// can take milliseconds each time; what these tests prove is the lock and
// the atomic rename, which do not depend on the disk.
fs::path scratch_root() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (scratch_root() / "brivel-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path ini() const { return m_dir / "control.ini"; }

    fs::path m_dir;
};

// Two processes change two keys of one section a thousand times each,
// every change a read-modify-write of the whole file. Each reads its key
// back after every write, so a write of the other that was based on an
// older file, and so put an old value back, is seen at once.
TEST_F(SettingsFolder, TwoWritersAtOnceLoseNothing) {
    const std::string head = "; Brivel settings\r\n[Screen Saver.Brivel Saver]\r\nPWProtected=1\r\n";
    const std::string tail = "; keep\r\n\r\n[ScreenSaver]\r\nPassword=\xE9\xA0!\"q\r\n\r\n[Other]\r\nx = 1 \r\n";
    write_file(ini(), head + "KeyA=none\r\nKeyB=none\r\n" + tail);

    const int writes = 1000;
    pid_t a = start_writer(ini(), "Screen Saver.Brivel Saver", "KeyA", "a", writes, m_dir / "a.err");
    pid_t b = start_writer(ini(), "Screen Saver.Brivel Saver", "KeyB", "b", writes, m_dir / "b.err");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(wait_for(a), 0) << read_file(m_dir / "a.err");
    EXPECT_EQ(wait_for(b), 0) << read_file(m_dir / "b.err");

    EXPECT_EQ(read_file(ini()), head + "KeyA=a1000\r\nKeyB=b1000\r\n" + tail);
    EXPECT_EQ(folder_entries(m_dir), (std::vector<std::string>{"a.err", "b.err", "control.ini"}));
}

// A writer killed at a random moment of its writes, or right in the middle
// of one, leaves the file as one of its writes made it, whole: never torn,
// never missing. The temporary file of a write cut short may stay behind,
// beside the file it never replaced, until the next write clears it away.
TEST_F(SettingsFolder, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    // Large enough that a write takes a while, so that kills land inside it.
    std::string head = "[Screen Saver.Brivel Saver]\nPWProtected=1\n";
    for (int i = 0; i < 2000; ++i) head += "Entry" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
    const std::string tail = "\n[ScreenSaver]\nPassword=KEPT\n";
    write_file(ini(), head + "Key=start\n" + tail);
    const std::string temp_prefix = ".control.ini.writing-";

    auto has_temporary = [this](const std::string& prefix) {
        for (const std::string& name : folder_entries(m_dir))
            if (name.rfind(prefix, 0) == 0) return true;
        return false;
    };
    std::mt19937 random(12345);
    int cut_short = 0;
    const int rounds = 40;
    for (int round = 1; round <= rounds; ++round) {
        const std::string prefix = "r" + std::to_string(round) + "-";
        pid_t pid = start_writer(ini(), "Screen Saver.Brivel Saver", "Key", prefix, 0, m_dir / "writer.err");
        ASSERT_GT(pid, 0);
        // Once its first write has landed, the writer is in its loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (read_file(ini()).find("Key=" + prefix) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (round % 2) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        } else {
            // As soon as a write's temporary file is there: in the middle of it.
            while (!has_temporary(temp_prefix) && std::chrono::steady_clock::now() < deadline) {
            }
        }
        ::kill(pid, SIGKILL);
        ASSERT_EQ(wait_for(pid), 128 + SIGKILL) << read_file(m_dir / "writer.err");

        ASSERT_TRUE(fs::exists(ini())) << "round " << round;
        const std::string text = read_file(ini());
        ASSERT_GT(text.size(), head.size() + tail.size()) << "round " << round;
        EXPECT_EQ(text.substr(0, head.size()), head) << "round " << round;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "round " << round;
        const std::string line = text.substr(head.size(), text.size() - head.size() - tail.size());
        EXPECT_TRUE(std::regex_match(line, std::regex("Key=" + prefix + "[0-9]+\n"))) << line;

        int temporaries = 0;
        for (const std::string& name : folder_entries(m_dir)) {
            if (name == "control.ini" || name == "writer.err") continue;
            EXPECT_EQ(name.rfind(temp_prefix, 0), 0u) << "a stray file: " << name;
            ++temporaries;
        }
        EXPECT_LE(temporaries, 1) << "the next write clears the temporaries of the writers before it";
        cut_short += temporaries;
    }
    // Without kills inside a write the test would prove little.
    EXPECT_GT(cut_short, 0);
    RecordProperty("writes_cut_short", cut_short);

    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "Key", "end", ini().c_str()));
    EXPECT_EQ(read_file(ini()), head + "Key=end\n" + tail);
    EXPECT_EQ(folder_entries(m_dir), (std::vector<std::string>{"control.ini", "writer.err"}));
}

// Only a temporary of a write of this very file, by its exact name, is
// cleared away; nothing else in the folder is touched.
TEST_F(SettingsFolder, AWriteClearsOnlyItsOwnStaleTemporaries) {
    write_file(ini(), "[A]\nk=1\n");
    const std::vector<std::string> others = {
        ".control.ini.writing-AB12",    ".control.ini.writing-AB12cdX", ".control.ini.writing-AB_2cd",
        ".other.ini.writing-AB12cd",    ".control.ini.backup",          "control.ini.writing-AB12cd",
        ".control.ini.writing-AB12cd~",
    };
    for (const std::string& name : others) write_file(m_dir / name, "keep");
    write_file(m_dir / ".control.ini.writing-Zz09aQ", "stale");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", ini().c_str()));
    std::vector<std::string> expected = others;
    expected.push_back("control.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries(m_dir), expected);
    EXPECT_EQ(read_file(ini()), "[A]\nk=2\n");
}

// A file its reader may not read reads as missing, and a write refuses to
// replace what it could not see. Root reads every file whatever its mode,
// so as root the check runs in a child process that has become nobody,
// on a folder and file that nobody owns.
TEST_F(SettingsFolder, AnUnreadableFileReadsAsMissingAndIsNotReplaced) {
    const std::string before = "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=X\n";
    write_file(ini(), before);
    ::chmod(ini().c_str(), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(m_dir.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(ini().c_str(), NOBODY, NOBODY), 0);
    }
    const std::string file = ini().string();
    // Each failed check sets one bit of the result.
    auto checks = [&file]() {
        int failed = 0;
        char buffer[32] = "#";
        if (GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 7, file.c_str()) != 7) failed |= 1;
        GetPrivateProfileString("ScreenSaver", "Password", "none", buffer, sizeof buffer, file.c_str());
        if (std::string(buffer) != "none") failed |= 2;
        if (WritePrivateProfileString("ScreenSaver", "Password", "Y", file.c_str())) failed |= 4;
        if (WritePrivateProfileString("ScreenSaver", nullptr, nullptr, file.c_str())) failed |= 8;
        return failed;
    };
    int failed = 0;
    if (root) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(64);
            ::_exit(checks());
        }
        failed = wait_for(pid);
        ASSERT_NE(failed, 64) << "could not become nobody";
    } else {
        failed = checks();
    }
    EXPECT_EQ(failed & 1, 0) << "the flag was read from a file that may not be read";
    EXPECT_EQ(failed & 2, 0) << "the password was read from a file that may not be read";
    EXPECT_EQ(failed & 4, 0) << "a write replaced a file it could not read";
    EXPECT_EQ(failed & 8, 0) << "a removal replaced a file it could not read";
    EXPECT_EQ(failed & ~15, 0) << "the check itself failed: " << failed;

    ::chmod(ini().c_str(), 0600);
    EXPECT_EQ(read_file(ini()), before);
    EXPECT_EQ(mode_of(ini()), 0600u);
    EXPECT_EQ(folder_entries(m_dir), std::vector<std::string>{"control.ini"});
}

// The lines on stderr that the program's reads of the file gave.
int unreadable_lines(const std::string& err, const fs::path& file) {
    int n = 0;
    for (std::size_t at = 0; (at = err.find("brivel: cannot read " + file.string() + ": ", at)) != std::string::npos;
         ++at)
        ++n;
    return n;
}

// An unreadable file is said once when first found, again when its cause
// changes or after the next input, never at each read; and the last
// call's failure is what GetProfileFailure gives, until a call meets none.
TEST_F(SettingsFolder, AnUnreadableFileIsSaidOnceAndAgainOnlyAfterAnInputOrAChange) {
    const std::string file = ini().string();
    fs::create_directory(ini());
    auto read_three_times = [&file]() {
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) GetPrivateProfileInt("A", "k", 0, file.c_str());
        return testing::internal::GetCapturedStderr();
    };
    std::string err = read_three_times();
    EXPECT_EQ(err, "brivel: cannot read " + file + ": Is a directory; its settings count as unset\n");
    char why[300] = "#";
    EXPECT_EQ(GetProfileFailure(why, sizeof why), static_cast<int>(file.size() + 16));
    EXPECT_EQ(std::string(why), file + ": Is a directory");

    EXPECT_EQ(unreadable_lines(read_three_times(), ini()), 0) << "said again with nothing new";
    rt::profile_input_arrived();
    EXPECT_EQ(unreadable_lines(read_three_times(), ini()), 1) << "not said after an input";

    fs::remove(ini());
    ASSERT_EQ(::mkfifo(ini().c_str(), 0600), 0);
    err = read_three_times();
    EXPECT_EQ(err, "brivel: cannot read " + file + ": not a regular file; its settings count as unset\n");

    fs::remove(ini());
    write_file(ini(), "[A]\nk=1\n");
    EXPECT_EQ(read_three_times(), "");
    EXPECT_EQ(GetProfileFailure(why, sizeof why), 0) << "a readable file left a failure behind";
    EXPECT_EQ(std::string(why), "");
    fs::remove(ini());
    ASSERT_EQ(::mkfifo(ini().c_str(), 0600), 0);
    EXPECT_EQ(unreadable_lines(read_three_times(), ini()), 1) << "unreadable again after being readable";
}

// A file its reader may not read: the failure says so in the system's words.
TEST_F(SettingsFolder, AFileThatMayNotBeReadIsSaidToBeDeniedPermission) {
    write_file(ini(), "[A]\nk=1\n");
    ::chmod(ini().c_str(), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(m_dir.c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(ini().c_str(), NOBODY, NOBODY), 0);
    }
    const std::string file = ini().string();
    auto check = [&file]() {
        char why[300] = "";
        GetPrivateProfileInt("A", "k", 0, file.c_str());
        return GetProfileFailure(why, sizeof why) > 0 && std::string(why) == file + ": Permission denied" ? 0 : 1;
    };
    if (root) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(64);
            ::_exit(check());
        }
        EXPECT_EQ(wait_for(pid), 0);
    } else {
        EXPECT_EQ(check(), 0);
    }
}

// Whatever the umask, a new file is its owner's alone and a new Windows
// directory too; a replaced file keeps its mode, and, when root writes it,
// its owner.
TEST_F(SettingsFolder, ModesDoNotDependOnTheUmaskAndAReplacedFileKeepsItsOwner) {
    const fs::path windir = m_dir / "new" / "brivel";
    BOOL written;
    {
        test_support::ScopedEnvironment env("BRIVEL_WINDIR", windir.c_str());
        mode_t old_mask = ::umask(0);
        written = WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "1", "control.ini");
        ::umask(old_mask);
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(mode_of(m_dir / "new"), 0700u);
    EXPECT_EQ(mode_of(windir), 0700u);
    EXPECT_EQ(mode_of(windir / "control.ini"), 0600u);

    for (unsigned mode : {0640u, 0604u, 0660u}) {
        write_file(ini(), "[A]\nk=1\n");
        ::chmod(ini().c_str(), mode);
        ASSERT_TRUE(WritePrivateProfileString("A", "k", std::to_string(mode).c_str(), ini().c_str()));
        EXPECT_EQ(mode_of(ini()), mode);
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(ini().c_str(), NOBODY, NOBODY), 0);
        ASSERT_TRUE(WritePrivateProfileString("A", "k", "root", ini().c_str()));
        struct stat st {};
        ASSERT_EQ(::stat(ini().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, NOBODY);
        EXPECT_EQ(st.st_gid, NOBODY);
    }
}

}  // namespace
