// The instance lock's folder: a folder that another user made, or that
// others may write, never decides whether the saver runs.
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using scenario::Scenario;

namespace {

constexpr uid_t NOBODY = 65534;

// A lock file that this process holds, as another saver (or a squatter)
// would, for as long as it lives.
class HeldLock {
public:
    HeldLock(const fs::path& file, int how) : m_fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        m_ok = m_fd >= 0 && ::flock(m_fd, how | LOCK_NB) == 0;
    }
    ~HeldLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

// A folder as another user would leave it: theirs, with this mode, holding
// the saver's two lock files, theirs too.
void squat(const fs::path& dir, mode_t mode) {
    fs::create_directories(dir);
    for (const char* name : {"saver@headless.instance", "saver@headless.gate"}) {
        const fs::path file = dir / name;
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::chown(file.c_str(), NOBODY, NOBODY), 0);
    }
    ASSERT_EQ(::chown(dir.c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chmod(dir.c_str(), mode), 0);
}

const std::string SCRIPT = "wait 100\ndump d.json\n";

}  // namespace

// The lock files are named after the display: the names squatted below are
// the ones a saver on the headless display uses, as a held lock in a folder
// of our own shows.
TEST(InstanceLock, ASecondSaverInAPrivateFolderEndsAtOnce) {
    Scenario s;
    const fs::path run = s.dir() / "run";
    HeldLock held(run / "saver@headless.instance", LOCK_SH);
    ASSERT_TRUE(held.ok());
    auto r = s.run({"/s"}, SCRIPT);
    EXPECT_EQ(r.exit_code, ENDED_AT_ONCE) << r.err;
    EXPECT_EQ(r.err, "brivel: a screen saver already runs on the display headless\n");
}

struct Squat {
    const char* name;
    bool in_xdg;  // the squatted folder is XDG_RUNTIME_DIR, else /tmp/brivel-UID
    mode_t mode;
    bool mine;  // the folder stays this user's (only its mode is wrong)
    int held;   // the lock held in it: LOCK_SH on the instance file, LOCK_EX on the gate
};

void PrintTo(const Squat& c, std::ostream* os) {
    *os << c.name;
}

class Squatted : public ::testing::TestWithParam<Squat> {};

// The saver runs (it neither ends at once nor hangs before its window) and
// says in one line that it does not use the folder.
TEST_P(Squatted, FolderDoesNotStopTheSaver) {
    const Squat& c = GetParam();
    Scenario s;
    const fs::path tmp = s.dir() / "tmp";
    fs::create_directories(tmp);
    const fs::path dir = c.in_xdg ? s.dir() / "xdg" : tmp / ("brivel-" + std::to_string(geteuid()));
    squat(dir, c.mode);
    if (c.mine) {
        ASSERT_EQ(::chown(dir.c_str(), geteuid(), getegid()), 0);
    }
    HeldLock held(dir / (c.held == LOCK_SH ? "saver@headless.instance" : "saver@headless.gate"), c.held);
    ASSERT_TRUE(held.ok());
    // The fallback folder is looked for in $TMPDIR, here the scenario's own.
    const std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", c.in_xdg ? dir.string() : ""},
                                                 {"TMPDIR", tmp.string()}};
    auto r = s.run({"/s"}, SCRIPT, "640x480", env, 10);
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    EXPECT_TRUE(fs::exists(s.dir() / "d.json")) << "the saver did not run";
    EXPECT_NE(r.err.find("is not a folder of yours closed to others"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Folders, Squatted,
                         ::testing::Values(Squat{"xdg_of_another_user_instance_held", true, 0700, false, LOCK_SH},
                                           Squat{"xdg_of_another_user_gate_held", true, 0700, false, LOCK_EX},
                                           Squat{"xdg_shared_1777", true, 01777, true, LOCK_SH},
                                           Squat{"xdg_group_writable", true, 0770, true, LOCK_SH},
                                           Squat{"tmp_of_another_user_instance_held", false, 0700, false, LOCK_SH},
                                           Squat{"tmp_of_another_user_gate_held", false, 0755, false, LOCK_EX},
                                           Squat{"tmp_world_writable", false, 0777, true, LOCK_SH}),
                         [](const auto& info) { return std::string(info.param.name); });

// A squatted XDG_RUNTIME_DIR is passed over for the private fallback, where
// a second saver still finds the first.
TEST(InstanceLock, TheFallbackFolderStillFindsTheFirstSaver) {
    Scenario s;
    const fs::path tmp = s.dir() / "tmp";
    const fs::path fallback = tmp / ("brivel-" + std::to_string(geteuid()));
    fs::create_directories(fallback);
    fs::permissions(fallback, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path xdg = s.dir() / "xdg";
    squat(xdg, 0700);
    HeldLock held(fallback / "saver@headless.instance", LOCK_SH);
    ASSERT_TRUE(held.ok());
    auto r = s.run({"/s"}, SCRIPT, "640x480", {{"XDG_RUNTIME_DIR", xdg.string()}, {"TMPDIR", tmp.string()}}, 10);
    EXPECT_EQ(r.exit_code, ENDED_AT_ONCE) << r.err;
}

// A missing fallback folder is made, private.
TEST(InstanceLock, AMissingFallbackFolderIsMadePrivate) {
    Scenario s;
    const fs::path tmp = s.dir() / "tmp";
    fs::create_directories(tmp);
    auto r = s.run({"/s"}, SCRIPT, "640x480", {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp.string()}}, 10);
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    EXPECT_EQ(r.err.find("not a folder"), std::string::npos) << r.err;
    struct stat st {};
    const fs::path made = tmp / ("brivel-" + std::to_string(geteuid()));
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(made / "saver@headless.instance"));
}

// A gate that stays held (by one of the user's own programs gone wrong)
// holds a start up only for a moment.
TEST(InstanceLock, AGateThatStaysHeldDoesNotHangTheStart) {
    Scenario s;
    HeldLock held(s.dir() / "run" / "saver@headless.gate", LOCK_EX);
    ASSERT_TRUE(held.ok());
    auto r = s.run({"/s"}, SCRIPT, "640x480", {}, 10);
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
}
