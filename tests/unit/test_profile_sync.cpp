// A settings file is replaced only once its new text is on the disk: a
// temporary file written, flushed (fsync) and renamed over the old one.
// When the flush fails (a disk that reports an error only then), nothing
// may be renamed: the old file stays whole, no temporary is left, and the
// failure is said. fsync is made to fail here by interposing it in the test
// program, which the profile code is linked into.
#include "support/scoped_environment.h"

#include <windows.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::atomic<bool> g_fsync_fails{false};
std::atomic<int> g_fsync_calls{0};

}  // namespace

extern "C" int fsync(int fd) {
    g_fsync_calls.fetch_add(1);
    if (g_fsync_fails.load()) {
        errno = EIO;
        return -1;
    }
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProfileSync, AFailedFlushKeepsTheOldFileAndSaysSo) {
    std::string pattern = (fs::temp_directory_path() / "brivel-sync-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    test_support::ScopedEnvironment env;
    env.set("BRIVEL_WINDIR", root.c_str());
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "1", "control.ini"));
    const std::string before = text_of(root / "control.ini");
    ASSERT_NE(before.find("PWProtected=1"), std::string::npos);

    g_fsync_calls = 0;
    g_fsync_fails = true;
    const BOOL written = WritePrivateProfileString("Screen Saver.Brivel Saver", "PWProtected", "0", "control.ini");
    g_fsync_fails = false;
    EXPECT_FALSE(written) << "a write whose flush failed was reported done";
    EXPECT_GT(g_fsync_calls.load(), 0) << "the new text was never flushed";
    EXPECT_EQ(text_of(root / "control.ini"), before) << "the old file was replaced by one not on the disk";
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(root)) entries += e.path().filename() != "control.ini";
    EXPECT_EQ(entries, 0u) << "a temporary file was left";
    char why[256] = {};
    ASSERT_GT(GetProfileFailure(why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("Input/output error"), std::string::npos) << why;
    EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Brivel Saver", "PWProtected", 7, "control.ini"), 1);

    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
