// Without any display the program says so in one line and ends as a task
// that could not start.
#include "e2e/processes.h"
#include "e2e/saver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

namespace e2e {
namespace {

// Runs the program and run.sh without a display and checks what they leave behind: exit status,
// error text and screenshots. The direct run must end within 10 s with code 255; each script run
// must end with code 0 and write just the pictures that its row of the table lists. Both send
// standard error to a file in a TempDir and read it only after wait_exit has returned, when the
// text is complete.
TEST(NoDisplay, SaysSoInOneLineAndExits255) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path err = dir.path() / "stderr";
    Child saver({BRIVEL_PROGRAM, "/s"}, saver_environment(dir, ""), "", err.string());
    ASSERT_TRUE(saver.started());
    const std::optional<Exit> end = saver.wait_exit(10s);
    ASSERT_TRUE(end) << "the program did not end without a display";
    std::ifstream in(err);
    const std::string said(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(end->exited && end->code == 255) << end->describe() << "; it said: " << said;
    // regex_match has to cover the whole text, so a second line or a missing final newline fails
    // the test.
    EXPECT_TRUE(std::regex_match(
        said,
        std::regex("brivel: no display available \\([^\n]+\\); set BRIVEL_DISPLAY=headless to run without one\n")))
        << "it said: " << said;
}

// ./run.sh on a machine with no display runs the program headless instead,
// by the program's own rule for its command line: the saver switch gives
// the saver's two snapshots, anything else the configure dialog's.
struct FallbackCase {
    const char* name;
    std::vector<std::string> args;
    // Of the three names the test knows, those listed here must exist and the others must not.
    std::vector<std::string> written;
    const char* said;
};

// googletest calls this to print a parameter; without it a failing case would show up as raw
// bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class RunWithoutADisplay : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(RunWithoutADisplay, FollowsTheCommandLine) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::filesystem::path out = dir.path() / "out";
    Environment env = saver_environment(dir, "");
    env["BRIVEL_RUN_OUT"] = out.string();
    std::vector<std::string> argv{(std::filesystem::path(BRIVEL_SOURCE_DIR) / "run.sh").string()};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const std::filesystem::path err = dir.path() / "stderr";
    Child run(argv, env, "", err.string());
    ASSERT_TRUE(run.started());
    const std::optional<Exit> end = run.wait_exit(120s);
    ASSERT_TRUE(end) << "./run.sh did not end";
    std::ifstream in(err);
    const std::string said(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; it said: " << said;
    // With "/c", for example, configure.png must be readable and title.png and bouncing.png must
    // not be, so a run that opens the wrong mode fails even if it also writes the right file.
    for (const std::string name : {"title.png", "bouncing.png", "configure.png"}) {
        const bool wanted =
            std::find(GetParam().written.begin(), GetParam().written.end(), name) != GetParam().written.end();
        const std::optional<Image> shot = read_png((out / name).string());
        EXPECT_EQ(shot.has_value(), wanted) << name << "; it said: " << said;
        if (shot) {
            EXPECT_EQ(shot->width, 800);
        }
        // A picture that was written must also be announced by its full path on standard error.
        if (wanted) {
            EXPECT_NE(said.find((out / name).string()), std::string::npos) << "not said: " << said;
        }
    }
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunWithoutADisplay,
    ::testing::Values(FallbackCase{"saver", {"/S"}, {"title.png", "bouncing.png"}, "running the saver headless"},
                      FallbackCase{"configure", {"/c"}, {"configure.png"}, "opening the configure dialog headless"},
                      FallbackCase{"nothing", {}, {"configure.png"}, "opening the configure dialog headless"},
                      FallbackCase{
                          "unknown", {"--frobnicate"}, {"configure.png"}, "opening the configure dialog headless"}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
