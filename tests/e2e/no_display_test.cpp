// Without any display the program says so in one line and ends as a task
// that could not start.
#include "e2e/processes.h"
#include "e2e/saver_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace e2e {
namespace {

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
    EXPECT_TRUE(std::regex_match(
        said,
        std::regex("brivel: no display available \\([^\n]+\\); set BRIVEL_DISPLAY=headless to run without one\n")))
        << "it said: " << said;
}

}  // namespace
}  // namespace e2e
