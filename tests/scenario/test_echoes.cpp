// Values from outside in error lines: whatever a variable or a script line
// holds, the line that quotes it stays one short line, with no byte that a
// terminal would act on. And a script line too long to be a command is
// refused without being read whole.
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using scenario::Scenario;

namespace {

// Escape sequences that clear a terminal and retitle its window.
const std::string ESCAPES = "\x1B[2J\x1B]0;owned\x07";

struct Echo {
    const char* name;
    std::map<std::string, std::string> env;
    std::string script;
    int exit_code;
    std::string starts;  // how the one line starts
};

void PrintTo(const Echo& c, std::ostream* os) {
    *os << c.name;
}

class Echoes : public ::testing::TestWithParam<Echo> {};

TEST_P(Echoes, StayOneShortLineWithControlBytesEscaped) {
    Scenario s;
    auto r = s.run({"/s"}, GetParam().script, "640x480", GetParam().env);
    EXPECT_EQ(r.exit_code, GetParam().exit_code) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.rfind(GetParam().starts, 0), 0u) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 200u) << "the value is quoted whole";
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.back(), '\n');
    for (size_t i = 0; i + 1 < r.err.size(); ++i) {
        const auto c = static_cast<unsigned char>(r.err[i]);
        EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << int(c) << " at " << i << " in: " << r.err;
    }
    EXPECT_NE(r.err.find("\\x1B"), std::string::npos) << "the escape is not shown as \\x1B: " << r.err;
}

const std::string LONG(50 * 1000, 'z');

INSTANTIATE_TEST_SUITE_P(
    Values, Echoes,
    ::testing::Values(
        Echo{"display", {{"BRIVEL_DISPLAY", ESCAPES + LONG}}, "", CANNOT_START,
             "brivel: BRIVEL_DISPLAY must be \"sdl\", \"wayland\" or \"headless\", not"},
        Echo{"sdl_screen",
             {{"BRIVEL_DISPLAY", "sdl"}, {"BRIVEL_SCREEN", ESCAPES + LONG}},
             "",
             CANNOT_START,
             "brivel: BRIVEL_SCREEN="},
        Echo{"script_path",
             {{"BRIVEL_SCRIPT", "no-such-folder/" + ESCAPES + LONG}},
             "",
             CANNOT_START,
             "brivel: BRIVEL_SCRIPT: cannot read 'no-such-folder/\\x1B"},
        Echo{"unknown_command",
             {},
             "wait 1\n" + ESCAPES + LONG + "\n",
             SCRIPT_ERROR,
             "brivel: script line 2: unknown command '\\x1B"},
        Echo{"number",
             {},
             "wait \"1" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: bad number '1\\x1B"},
        Echo{"button",
             {},
             "press \"" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: unknown button '"},
        Echo{"key", {}, "key \"" + ESCAPES + LONG + "\"\n", SCRIPT_ERROR, "brivel: script line 1: unknown key name '"},
        Echo{"chord",
             {},
             "key \"" + ESCAPES + LONG + "+a\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: unknown key name '"},
        Echo{"modifier",
             {},
             "key \"a" + ESCAPES + "+" + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: unknown key name '"},
        Echo{"not_a_modifier",
             {},
             "key \"a+a" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: 'a' in 'a+a\\x1B"},
        Echo{"empty_part",
             {},
             "key \"+" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: bad key chord '+\\x1B"},
        Echo{"dump_file",
             {},
             "dump \"no-such-folder/" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: cannot write 'no-such-folder/\\x1B"},
        Echo{"snapshot_file",
             {},
             "snapshot \"no-such-folder/" + ESCAPES + LONG + "\"\n",
             SCRIPT_ERROR,
             "brivel: script line 1: cannot write 'no-such-folder/\\x1B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptLines, OneOfAtMost64KiBIsRead) {
    Scenario s;
    auto r = s.run({"/s"}, "#" + std::string(65535, 'c') + "\nwait 3100\n");
    EXPECT_EQ(r.exit_code, 3) << r.err.substr(0, 300);
}

TEST(ScriptLines, ALongerOneIsAnErrorOfItsLine) {
    Scenario s;
    auto r = s.run({"/s"}, "wait 1\n#" + std::string(65536, 'c') + "\nwait 1\n");
    EXPECT_EQ(r.exit_code, SCRIPT_ERROR);
    EXPECT_EQ(r.err, "brivel: script line 2: the line is longer than 65536 bytes\n");
}

// On a pipe that is never closed a line without an end is refused once it
// is too long: the reader does not wait for the rest of it.
TEST(ScriptLines, AnEndlessOneIsRefusedWithoutReadingItWhole) {
    Scenario s;
    auto running = s.start({"/s"});
    ASSERT_TRUE(running);
    // Far more than the pipe holds: the program stops reading long before
    // the end, and the write meets a closed pipe.
    running->write_script("wait 1\n" + std::string(1 << 20, 'c'));
    EXPECT_EQ(running->wait(10), SCRIPT_ERROR);
}

}  // namespace
