// One saver per display: a saver-mode run finds another saver on the same
// display, whichever module it is, and ends at once, saying so in one line;
// the configure dialog and a preview in another program's window never
// count, neither as the first nor as the second.
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using scenario::Scenario;
using namespace std::chrono_literals;

namespace {

const std::string SCRIPT = "wait 100\ndump d.json\n";
const std::string ALREADY = "brivel: a screen saver already runs on the display headless\n";
const std::string STILL_RUNNING_LINE = "brivel: script ended while the program is still running\n";

// A run of `args` that keeps running (in real time) until it goes.
class Running {
public:
    Running(const Scenario& s, const std::vector<std::string>& args) : m_run(s.start(args)) {
        // Long enough for it to be past its start, the lock taken.
        std::this_thread::sleep_for(300ms);
    }
    ~Running() {
        m_run->close_script();
        m_run->wait(10);
    }

private:
    std::unique_ptr<Scenario::Running> m_run;
};

struct Second {
    const char* name;
    const char* line;  // the command line of the second run
    bool blank;        // of the other module
};

void PrintTo(const Second& c, std::ostream* os) {
    *os << c.name;
}

class WhileASaverRuns : public ::testing::TestWithParam<Second> {};

// Every way the desktop writes the saver's switch, of either module.
TEST_P(WhileASaverRuns, ASecondSaverEndsAtOnceAndSaysSo) {
    const Second& c = GetParam();
    Scenario first;
    Running running(first, {"/s"});
    Scenario second(c.blank ? BRIVEL_BLANK_PROGRAM : BRIVEL_PROGRAM);
    // The first's runtime folder: the same user's, the same display.
    auto r = second.run({c.line}, SCRIPT, "640x480", {{"XDG_RUNTIME_DIR", (first.dir() / "run").string()}}, 10);
    EXPECT_EQ(r.exit_code, ENDED_AT_ONCE) << r.err;
    EXPECT_EQ(r.err, ALREADY);
    EXPECT_FALSE(fs::exists(second.dir() / "d.json")) << "the second saver ran";
}

INSTANTIATE_TEST_SUITE_P(Lines, WhileASaverRuns,
                         ::testing::Values(Second{"slash_s", "/s", false}, Second{"dash_upper_s", "-S", false},
                                           Second{"bare_s", "s", false}, Second{"blank_module", "/s", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The configure dialog does not count as a saver, and a saver does not keep
// it from opening.
TEST(OneSaverPerDisplay, TheConfigureDialogNeverCounts) {
    Scenario s;
    {
        Running dialog(s, {"/c"});
        auto r = s.run({"/s"}, SCRIPT, "640x480", {}, 10);
        EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
        EXPECT_EQ(r.err, STILL_RUNNING_LINE);
    }
    Running saver(s, {"/s"});
    auto r = s.run({"/c"}, SCRIPT, "640x480", {}, 10);
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    EXPECT_EQ(r.err, STILL_RUNNING_LINE);
    EXPECT_TRUE(fs::exists(s.dir() / "d.json")) << "the dialog did not run";
}

// A preview (another program's window to draw in, no locker behind it)
// is no saver of the display's: it runs beside one.
TEST(OneSaverPerDisplay, APreviewNeverCounts) {
    Scenario s;
    const std::map<std::string, std::string> preview{{"XSCREENSAVER_WINDOW", "0x400007"}};
    {
        Running saver(s, {"/s"});
        auto r = s.run({"/s"}, SCRIPT, "640x480", preview, 10);
        EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
        EXPECT_EQ(r.err, STILL_RUNNING_LINE);
    }
}

}  // namespace
