// The headless display driven by scripts, with a host of the test's own
// that records what it is handed: the virtual clock against timer
// deadlines, the events of each command, quoting, the end on a bad line,
// and the files that snapshot and dump write.
#include "display/headless/headless_display.h"
#include "display/sdl/sdl_display.h"
#include "display/screen_size.h"
#include "kernel/utf8_to_cp1252.h"
#include "kernel/us_keyboard.h"
#include "kernel/codepage.h"
#include "support/scoped_environment.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

namespace {

using rt::InputEvent;
using rt::MouseButton;
using Kind = InputEvent::Kind;

// Keeps what the display hands over and lets a test steer the answers: the text in state is what a
// dump gets, and profile_writable decides whether a profile line succeeds.
class RecordingHost : public rt::DisplayHost {
public:
    void deliver(const InputEvent& e) override {
        // Recorded before the callback runs, so a callback that looks at events already finds this
        // one there.
        events.push_back(e);
        // An empty std::function throws when called, and the tests that need no callback leave it
        // empty.
        if (on_deliver) on_deliver(e);
    }
    std::string dump_state() override { return state; }
    void invalidate_screen() override {}
    bool write_profile(const std::string& section, const std::string& key, const std::string& value) override {
        // The entry is kept even when the answer is false, so a refused write still shows what was
        // asked for.
        profile_entries.push_back({section, key, value});
        return profile_writable;
    }

    struct ProfileEntry {
        std::string section, key, value;
        // Lets a test compare the whole list of entries with one EXPECT_EQ.
        bool operator==(const ProfileEntry&) const = default;
    };
    std::vector<InputEvent> events;
    std::string state = "{}";
    // Called from within wait(), so the display's clock can be read at the moment of delivery.
    std::function<void(const InputEvent&)> on_deliver;
    std::vector<ProfileEntry> profile_entries;
    bool profile_writable = true;
};

// Runs the script to its end as the runtime would with no timers.
void run_to_end(rt::Display& display, rt::DisplayHost& host) {
    // With std::nullopt there is no timer deadline to stop at. The bound turns an endless script
    // into a failure instead of a hang. ASSERT_LT returns from this helper alone; the calling test
    // goes on.
    for (int calls = 0; display.wait(host, std::nullopt); ++calls) ASSERT_LT(calls, 10000) << "the script never ends";
}

// That the script ended on a line it could not read or carry out: exit code
// 2, and the reason names the line.
void expect_failed_line(const rt::Display& display, const std::string& reason) {
    // The reason is compared in full, so callers pass the "script line N: " part too.
    const rt::EndOfInput end = display.end_of_input();
    EXPECT_EQ(end.exit_code, 2);
    EXPECT_EQ(end.reason, reason);
}

// The screen size matters to the expected values: at 640 by 480 the pointer starts at 320,240 and
// the lowest row is 479. The host dies with this call, so its events are returned by value.
std::vector<InputEvent> events_of(const std::string& script) {
    auto display = rt::make_headless_display(640, 480, script);
    RecordingHost host;
    run_to_end(*display, host);
    return host.events;
}

// Turns an event into text, so that a failed comparison prints readable lines. For example, the
// key A pressed without Shift becomes "down vk=65 ch=97".
std::string describe(const InputEvent& e) {
    std::ostringstream s;
    // Indexed by the value of the MouseButton, so the order of the names must follow the order of
    // that enum.
    const char* buttons[] = {"left", "right", "middle"};
    switch (e.kind) {
        case Kind::key_down:
            // The character is shown as a number, since control codes such as 27 would not be
            // readable. The cast is needed because a uint8_t is streamed as a character.
            s << "down vk=" << e.vk << " ch=" << int(e.ch) << (e.repeat ? " repeat" : "");
            break;
        case Kind::key_up:
            s << "up vk=" << e.vk;
            break;
        case Kind::mouse_move:
            s << "move " << e.x << "," << e.y;
            break;
        case Kind::pointer_placed:
            s << "placed " << e.x << "," << e.y;
            break;
        case Kind::button_down:
            s << "press " << buttons[int(e.button)] << " " << e.x << "," << e.y;
            break;
        case Kind::button_up:
            s << "release " << buttons[int(e.button)] << " " << e.x << "," << e.y;
            break;
        case Kind::focus_out:
            s << "focus-out";
            break;
        case Kind::focus_in:
            s << "focus-in";
            break;
        case Kind::quit:
            s << "quit";
            break;
        case Kind::activate:
            s << "activate " << e.window;
            break;
        case Kind::end:
            s << "end";
            break;
    }
    // A kind that has no case above would come out as an empty string, so a new kind needs its own
    // case to be told apart.
    return s.str();
}

// Lets a test compare a whole sequence at once, which checks the order and the number of the
// events as well as their contents.
std::vector<std::string> describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) out.push_back(describe(e));
    return out;
}

// The expected events, written the way describe() writes them.
std::string kd(uint16_t vk, int ch = 0, bool repeat = false) {
    // Goes through describe(), so the format of a key event is written in one place. The character
    // comes in as an int, so a caller can pass 'a' or a byte such as 0xE9, which prints as 233.
    return describe(InputEvent{Kind::key_down, vk, uint8_t(ch), repeat});
}
std::string ku(uint16_t vk) {
    return describe(InputEvent{Kind::key_up, vk});
}
// Spelled out by hand, so it must be kept in step with the mouse_move case of describe(). The
// button helpers below build on it.
std::string mv(int x, int y) {
    return "move " + std::to_string(x) + "," + std::to_string(y);
}
std::string bd(const char* b, int x, int y) {
    // substr(5) drops the five characters of "move ": mv(5, 6) is "move 5,6", which leaves "5,6"
    // and gives "press left 5,6".
    return "press " + std::string(b) + " " + mv(x, y).substr(5);
}
std::string bu(const char* b, int x, int y) {
    return "release " + std::string(b) + " " + mv(x, y).substr(5);
}

// The process id keeps test programs that run at the same time apart. Within one process a name
// can come again, as "bad" does for each bad line.
std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("brivel-headless-" + name + "-" + std::to_string(::getpid()));
    // A test that stops at a failed ASSERT leaves its directory behind, so old contents are
    // cleared before use.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string, so a missing file shows up as a difference in the contents.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- The clock -----------------------------------------------------------

// A runtime with one 100 ms timer: it passes the timer's deadline to every
// wait and delivers the tick when the clock has reached it.
TEST(HeadlessClock, WaitDeliversEveryTimerAtItsOwnTime) {
    auto display = rt::make_headless_display(640, 480, "wait 300\nmove 1 1\nwait 150\n");
    RecordingHost host;
    std::vector<std::string> log;
    // The lambda captures by reference and reads the clock during delivery, which is what ties
    // each event to its time in the log.
    host.on_deliver = [&](const InputEvent& e) {
        log.push_back(describe(e) + " @" + std::to_string(display->now_ms()));
    };
    EXPECT_EQ(display->now_ms(), 0u);

    uint64_t due = 100;
    // Plays the part of the runtime's loop: wait up to the next deadline, then run the tick if the
    // clock stands on it. The deadline moves on by 100 after each tick, and a wait that returned
    // for an event leaves it alone.
    for (int calls = 0; display->wait(host, due); ++calls) {
        ASSERT_LT(calls, 100);
        ASSERT_LE(display->now_ms(), due) << "the clock ran past a timer";
        if (display->now_ms() == due) {
            log.push_back("tick @" + std::to_string(due));
            due += 100;
        }
    }
    // The tick due exactly at the end of the first wait runs before the move.
    EXPECT_EQ(log, (std::vector<std::string>{"tick @100", "tick @200", "tick @300", "move 1,1 @300", "tick @400"}));
    // The second wait runs from 300 to 450. The tick at 400 falls inside it, and the next one, due
    // at 500, lies past the end of the script.
    EXPECT_EQ(display->now_ms(), 450u);
}

// The display must remember across calls where a wait ends. If the 250 ms were counted afresh in
// each call, the third step would stop at its deadline of 400 instead of at 250.
TEST(HeadlessClock, StepsOfOneWaitAndItsEnd) {
    auto display = rt::make_headless_display(640, 480, "wait 250\nwait 0\nfocus-out\n");
    RecordingHost host;
    // Each pair is the deadline given to wait() and the time the clock must show afterwards.
    const std::vector<std::pair<std::optional<uint64_t>, uint64_t>> steps{
        {100, 100},           // up to a deadline inside the wait
        {240, 240},           // and the next one
        {400, 250},           // the wait ends before this deadline
        {std::nullopt, 250},  // wait 0 starts and ends at once
    };
    for (auto [deadline, expected_now] : steps) {
        EXPECT_TRUE(display->wait(host, deadline));
        EXPECT_EQ(display->now_ms(), expected_now);
        // A wait command hands over nothing, so focus-out must stay undelivered through all four
        // steps.
        EXPECT_TRUE(host.events.empty());
    }
    EXPECT_TRUE(display->wait(host, std::nullopt));
    EXPECT_EQ(describe(host.events), std::vector<std::string>{"focus-out"});
    EXPECT_FALSE(display->wait(host, std::nullopt));
    EXPECT_FALSE(display->wait(host, 1000)) << "the end of the script stays the end";
    // The deadline of 1000 given after the end must not move the clock.
    EXPECT_EQ(display->now_ms(), 250u);
}

TEST(HeadlessClock, EachInputCommandReturnsToTheProgram) {
    auto display = rt::make_headless_display(640, 480, "# start\n\n   move 3 4\nkey a\n");
    RecordingHost host;
    // The comment, the blank line and the leading blanks are passed over within this one call,
    // which returns after the move.
    EXPECT_TRUE(display->wait(host, std::nullopt));
    EXPECT_EQ(describe(host.events), std::vector<std::string>{mv(3, 4)});
    EXPECT_TRUE(display->wait(host, std::nullopt));
    // The move plus the down and up of the key: both halves of a key command arrive in one call.
    EXPECT_EQ(host.events.size(), 3u);
    EXPECT_FALSE(display->wait(host, std::nullopt));
    // Input commands take no virtual time; the clock moves on wait commands.
    EXPECT_EQ(display->now_ms(), 0u);
}

TEST(HeadlessClock, AnEmptyScriptEndsAtOnce) {
    auto display = rt::make_headless_display(640, 480, "");
    RecordingHost host;
    // The deadline of 500 is not waited for, since there is no command left that could use up the
    // time.
    EXPECT_FALSE(display->wait(host, 500));
    EXPECT_EQ(display->now_ms(), 0u);
    // Code 3 tells a script that simply ran out from one that failed on a line, which ends with
    // code 2.
    EXPECT_EQ(display->end_of_input().exit_code, 3);
    EXPECT_EQ(display->end_of_input().reason, "script ended while the program is still running");
}

// --- The events of each command ------------------------------------------

struct EventCase {
    const char* script;
    std::vector<std::string> expected;
};
// GoogleTest finds this by its name and the parameter's type, so it has to stay in the same
// namespace as EventCase. Failures then show the script instead of the bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.script;
}

class HeadlessEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(HeadlessEvents, AreThoseOfAUsersHands) {
    EXPECT_EQ(describe(events_of(GetParam().script)), GetParam().expected) << GetParam().script;
}

// The virtual key of a letter is the code of its capital and that of a digit is the digit's own
// code, so A stands for the key whether 'a' or 'A' comes out of it.
const uint16_t A = 'A', C = 'C', Z = 'Z', ONE = '1', FIVE = '5';

// A key name picks a key, not a character: "key A" gives 'a' because no Shift is held. Ctrl makes
// control codes, c giving 3, z giving 26 and [ giving 27, while Alt leaves the character as it is.
// A chord presses and releases just those modifiers that are not yet down, so Ctrl+c under a held
// Ctrl adds no second Ctrl. Text is converted to code page 1252, where the euro sign is byte 0x80,
// and a held Shift also applies to typed text, turning 1 into '!'.
INSTANTIATE_TEST_SUITE_P(
    Commands, HeadlessEvents,
    ::testing::Values(
        // The pointer starts at the centre and stays on the screen.
        EventCase{"move 10 20", {mv(10, 20)}}, EventCase{"move -5 9999", {mv(0, 479)}},
        EventCase{"press left", {bd("left", 320, 240)}},
        EventCase{"move 7 8\nrelease right", {mv(7, 8), bu("right", 7, 8)}},
        EventCase{"click middle", {bd("middle", 320, 240), bu("middle", 320, 240)}},
        EventCase{"click left 5 6", {mv(5, 6), bd("left", 5, 6), bu("left", 5, 6)}},
        EventCase{"dblclick right 7 8",
                  {mv(7, 8), bd("right", 7, 8), bu("right", 7, 8), bd("right", 7, 8), bu("right", 7, 8)}},
        EventCase{"dblclick left",
                  {bd("left", 320, 240), bu("left", 320, 240), bd("left", 320, 240), bu("left", 320, 240)}},
        EventCase{"focus-out\nfocus-in", {"focus-out", "focus-in"}},
        // Keys and the characters they give.
        EventCase{"key F1", {kd(VK_F1), ku(VK_F1)}}, EventCase{"key f12", {kd(VK_F12), ku(VK_F12)}},
        EventCase{"key Enter", {kd(VK_RETURN, 13), ku(VK_RETURN)}},
        EventCase{"key ESCAPE", {kd(VK_ESCAPE, 27), ku(VK_ESCAPE)}}, EventCase{"key Tab", {kd(VK_TAB, 9), ku(VK_TAB)}},
        EventCase{"key Space", {kd(VK_SPACE, 32), ku(VK_SPACE)}},
        EventCase{"key Backspace", {kd(VK_BACK, 8), ku(VK_BACK)}},
        EventCase{"key Delete", {kd(VK_DELETE), ku(VK_DELETE)}}, EventCase{"key PageUp", {kd(VK_PRIOR), ku(VK_PRIOR)}},
        EventCase{"key a", {kd(A, 'a'), ku(A)}}, EventCase{"key A", {kd(A, 'a'), ku(A)}},
        EventCase{"key 5", {kd(FIVE, '5'), ku(FIVE)}},
        EventCase{"key ;", {kd(rt::VK_US_SEMICOLON, ';'), ku(rt::VK_US_SEMICOLON)}},
        // Chords: modifiers down in order, up in reverse.
        EventCase{"key Shift+Tab", {kd(VK_SHIFT), kd(VK_TAB, 9), ku(VK_TAB), ku(VK_SHIFT)}},
        EventCase{"key Alt+F4", {kd(VK_MENU), kd(VK_F4), ku(VK_F4), ku(VK_MENU)}},
        EventCase{"key Ctrl+F1", {kd(VK_CONTROL), kd(VK_F1), ku(VK_F1), ku(VK_CONTROL)}},
        EventCase{"key shift+a", {kd(VK_SHIFT), kd(A, 'A'), ku(A), ku(VK_SHIFT)}},
        EventCase{"key Shift+5", {kd(VK_SHIFT), kd(FIVE, '%'), ku(FIVE), ku(VK_SHIFT)}},
        EventCase{"key Shift+/", {kd(VK_SHIFT), kd(rt::VK_US_SLASH, '?'), ku(rt::VK_US_SLASH), ku(VK_SHIFT)}},
        EventCase{"key Ctrl+c", {kd(VK_CONTROL), kd(C, 3), ku(C), ku(VK_CONTROL)}},
        EventCase{"key Ctrl+[", {kd(VK_CONTROL), kd(rt::VK_US_LBRACKET, 27), ku(rt::VK_US_LBRACKET), ku(VK_CONTROL)}},
        EventCase{"key Ctrl+Shift+z", {kd(VK_CONTROL), kd(VK_SHIFT), kd(Z, 26), ku(Z), ku(VK_SHIFT), ku(VK_CONTROL)}},
        EventCase{"key Alt+a", {kd(VK_MENU), kd(A, 'a'), ku(A), ku(VK_MENU)}},
        // Holding: a second keydown is an auto-repeat without new modifiers.
        EventCase{"keydown Shift+a\nkeydown Shift+a\nkeyup a\nkeyup Shift",
                  {kd(VK_SHIFT), kd(A, 'A'), kd(A, 'A', true), ku(A), ku(VK_SHIFT)}},
        EventCase{"keydown Ctrl\nkey c\nkey Ctrl+c\nkeyup Ctrl",
                  {kd(VK_CONTROL), kd(C, 3), ku(C), kd(C, 3), ku(C), ku(VK_CONTROL)}},
        EventCase{"keydown Shift\nkeydown Shift", {kd(VK_SHIFT), kd(VK_SHIFT, 0, true)}},
        // Typing: Shift around the shifted characters only.
        EventCase{"type \"Hi 1!\"",
                  {kd(VK_SHIFT), kd('H', 'H'), ku('H'), ku(VK_SHIFT), kd('I', 'i'), ku('I'), kd(VK_SPACE, ' '),
                   ku(VK_SPACE), kd(ONE, '1'), ku(ONE), kd(VK_SHIFT), kd(ONE, '!'), ku(ONE), ku(VK_SHIFT)}},
        EventCase{"type \"say \\\"\\\\\"",
                  {kd('S', 's'), ku('S'), kd('A', 'a'), ku('A'), kd('Y', 'y'), ku('Y'), kd(VK_SPACE, ' '), ku(VK_SPACE),
                   kd(VK_SHIFT), kd(rt::VK_US_QUOTE, '"'), ku(rt::VK_US_QUOTE), ku(VK_SHIFT),
                   kd(rt::VK_US_BACKSLASH, '\\'), ku(rt::VK_US_BACKSLASH)}},
        EventCase{"keydown Shift\ntype a1\nkeyup Shift",
                  {kd(VK_SHIFT), kd(A, 'A'), ku(A), kd(ONE, '!'), ku(ONE), ku(VK_SHIFT)}},
        // Characters that no US key gives come on the neutral key.
        EventCase{"type caf\xC3\xA9\xE2\x82\xAC",
                  {kd(C, 'c'), ku(C), kd(A, 'a'), ku(A), kd('F', 'f'), ku('F'), kd(rt::VK_NEUTRAL_CHAR, 0xE9),
                   ku(rt::VK_NEUTRAL_CHAR), kd(rt::VK_NEUTRAL_CHAR, 0x80), ku(rt::VK_NEUTRAL_CHAR)}},
        EventCase{"type \xC2\x81", {kd(rt::VK_NEUTRAL_CHAR, 0x81), ku(rt::VK_NEUTRAL_CHAR)}},
        EventCase{"type \"\"", {}}));

// Every byte that the runtime shows as UTF-8 comes back as that byte.
TEST(HeadlessText, ReadsBackWhatTheCodePageWrites) {
    // The counter is an int so that it can reach 256 and end the loop; a byte would wrap to 0. The
    // range takes in bytes such as 0x81, which have no character of their own in code page 1252.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, char(b));
        const auto back = rt::utf8_text_to_cp1252(rt::cp1252_to_utf8(byte));
        // Stops here on failure, because the next line reads the value of the result.
        ASSERT_TRUE(back.ok()) << b;
        EXPECT_EQ(*back, byte) << b;
    }
}

TEST(HeadlessEvents, APointerMovedByTheProgramIsWhereTheNextClickHappens) {
    auto display = rt::make_headless_display(640, 480, "click left\nclick right\n");
    // The cast is not checked at run time; it relies on the factory having made a HeadlessDisplay.
    auto& headless = static_cast<rt::HeadlessDisplay&>(*display);
    RecordingHost host;
    EXPECT_EQ(display->initial_cursor(), (rt::Point{320, 240}));
    display->warp_cursor(700, -3);  // kept on the screen
    // 700 is held to the last column, 639, and -3 to row 0.
    EXPECT_EQ(headless.pointer(), (rt::Point{639, 0}));
    // Runs the first click and returns, so that the second warp falls between the two clicks.
    ASSERT_TRUE(display->wait(host, std::nullopt));
    display->warp_cursor(12, 34);
    run_to_end(*display, host);
    // The list has no move or placed event: a warp changes where the clicks land without handing
    // the program anything.
    EXPECT_EQ(describe(host.events), (std::vector<std::string>{bd("left", 639, 0), bu("left", 639, 0),
                                                               bd("right", 12, 34), bu("right", 12, 34)}));
}

// --- Splitting a line ----------------------------------------------------

TEST(HeadlessQuoting, SplitsArguments) {
    // A quote opens a quoted argument just at its start, so the one in don"t is an ordinary
    // character. An empty pair of quotes still counts as an argument, which is how an empty text
    // can be given.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"move\t1   2", {"move", "1", "2"}},
        {"type \"a b\"", {"type", "a b"}},
        {R"(type "say \"hi\"")", {"type", R"(say "hi")"}},
        {R"(type "back\\slash")", {"type", R"(back\slash)"}},
        {R"(type "")", {"type", ""}},
        {R"(dump dir\x.json)", {"dump", R"(dir\x.json)"}},  // outside quotes nothing is special
        {R"(type don"t)", {"type", R"(don"t)"}},
        {R"(profile "Screen Saver.Brivel Saver" PWProtected "1")",
         {"profile", "Screen Saver.Brivel Saver", "PWProtected", "1"}},
    };
    for (const auto& [line, expected] : cases) {
        const rt::Result<std::vector<std::string>> args = rt::script::split_arguments(line);
        if (!args) {
            ADD_FAILURE() << line << ": " << args.why();
            // Skips the comparison, which needs a value, but lets the remaining cases run.
            continue;
        }
        EXPECT_EQ(*args, expected) << line;
    }
}

TEST(HeadlessQuoting, RefusesBrokenQuotes) {
    // In the second case the last quote is escaped and so belongs to the text, which leaves the
    // argument open. In the third, the raw string holds a backslash and the letter n, not a line
    // break.
    const std::pair<const char*, const char*> cases[] = {
        {R"(type "abc)", "a quoted argument has no closing quote"},
        {R"(type "ends with \")", "a quoted argument has no closing quote"},
        {R"(type "a\nb")", R"(a backslash in a quoted argument must be followed by " or \)"},
        {R"(type "a"b)", "a closing quote must be followed by a blank or the end of the line"},
    };
    for (const auto& [line, why] : cases) {
        const rt::Result<std::vector<std::string>> args = rt::script::split_arguments(line);
        ASSERT_FALSE(args) << line;
        EXPECT_EQ(args.why(), why) << line;
    }
}

// --- Lines it cannot read ------------------------------------------------

struct BadLine {
    const char* line;
    const char* message;
};
void PrintTo(const BadLine& b, std::ostream* os) {
    *os << b.line;
}

class HeadlessBadLine : public ::testing::TestWithParam<BadLine> {};

// The commands before the bad line run (the dump is written), then the
// script ends with code 2 and a reason naming line 3; nothing after it runs.
TEST_P(HeadlessBadLine, EndsTheProgramWithCode2) {
    const auto dir = fresh_dir("bad");
    const std::string script =
        "dump " + (dir / "before.json").string() + "\nwait 10\n" + GetParam().line + "\nmove 1 1\n";
    RecordingHost host;
    host.state = "before";
    auto display = rt::make_headless_display(640, 480, script);
    run_to_end(*display, host);
    expect_failed_line(*display, std::string("script line 3: ") + GetParam().message);
    // None of the lines before the bad one delivers an event, so one here would come from the bad
    // line or the move after it.
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(display->wait(host, std::nullopt)) << "a failed script stays ended";
    EXPECT_EQ(read_file(dir / "before.json"), "before");
    std::filesystem::remove_all(dir);
}

// Command names are matched by case, so "Wait" is unknown, though key names are not. A minus sign
// is refused for wait but accepted by move, which holds the position to the screen. The long
// number is beyond 64 bits. "key !" fails because ! is the shifted character of the 1 key. U+0080
// is refused since byte 0x80 is the euro sign, whereas U+0081 is accepted as byte 0x81 in the
// typing cases above.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeadlessBadLine,
    ::testing::Values(
        BadLine{"jump 1", "unknown command 'jump'"}, BadLine{"Wait 1", "unknown command 'Wait'"},
        BadLine{"wait", "usage: wait MS"}, BadLine{"wait 1 2", "usage: wait MS"}, BadLine{"wait 1s", "bad number '1s'"},
        BadLine{"wait -5", "bad number '-5'"},
        BadLine{"wait 99999999999999999999", "bad number '99999999999999999999'"}, BadLine{"move 1", "usage: move X Y"},
        BadLine{"move 1 y", "bad number 'y'"}, BadLine{"press", "usage: press B"},
        BadLine{"press left 1 2", "usage: press B"}, BadLine{"click left 5", "usage: click B [X Y]"},
        BadLine{"press up", "unknown button 'up' (left, right or middle)"},
        BadLine{"key Foo", "unknown key name 'Foo'"}, BadLine{"key !", "unknown key name '!'"},
        BadLine{"key F13", "unknown key name 'F13'"}, BadLine{"key a+b", "'a' in 'a+b' is not Shift, Ctrl or Alt"},
        BadLine{"key Shift+", "bad key chord 'Shift+'"}, BadLine{"keyup Shift+a", "keyup takes one key, not a chord"},
        BadLine{"type one two", "usage: type TEXT (a text with blanks in double quotes)"},
        BadLine{"type \xFF", "the text is not valid UTF-8"},
        BadLine{"type \xC0\xAF", "the text is not valid UTF-8"},      // overlong
        BadLine{"type \xED\xA0\x80", "the text is not valid UTF-8"},  // surrogate
        BadLine{"type \"\xE2\x82\"", "the text is not valid UTF-8"},  // cut short
        BadLine{"type \xD0\x96", "character U+0416 is not in code page 1252"},
        BadLine{"profile s k \xC2\x80", "character U+0080 is not in code page 1252"},
        BadLine{"type \"abc", "a quoted argument has no closing quote"}, BadLine{"focus-out now", "usage: focus-out"},
        BadLine{"profile a b", "usage: profile SECTION KEY VALUE"}, BadLine{"dump", "usage: dump FILE"},
        BadLine{"snapshot a b", "usage: snapshot FILE"}));

TEST(HeadlessFiles, AFileThatCannotBeWrittenIsAScriptError) {
    for (const char* command : {"dump", "snapshot"}) {
        // The missing parent directory makes opening the file fail, and the system's own text for
        // that ends the expected reason.
        const std::string file = "/nonexistent-brivel-dir/out";
        SCOPED_TRACE(command);
        RecordingHost host;
        auto display =
            rt::make_headless_display(4, 4, std::string("move 1 1\n") + command + " " + file + "\nmove 2 2\n");
        run_to_end(*display, host);
        expect_failed_line(*display, "script line 2: cannot write '" + file + "': No such file or directory");
        // The move before the failing command has run and the one after it has not.
        EXPECT_EQ(describe(host.events), std::vector<std::string>{mv(1, 1)});
    }
}

// --- Files and profile entries -------------------------------------------

TEST(HeadlessFiles, DumpWritesTheHostsStateAtItsPlaceInTheScript) {
    const auto dir = fresh_dir("dump");
    const std::string a = (dir / "a.json").string(), b = (dir / "b.json").string();
    auto display = rt::make_headless_display(640, 480, "dump " + a + "\nmove 1 1\ndump " + b + "\n");
    RecordingHost host;
    // The state changes between the two calls of wait(), so the contents of each file show when
    // the host was asked for it.
    host.state = R"({"time_ms": 0})";
    ASSERT_TRUE(display->wait(host, std::nullopt));  // the first dump, then the move
    // In a raw string the escape stays six plain characters, so the file must hold the text as the
    // host gave it.
    host.state = R"({"time_ms": 1, "text": "caf\u00e9"})";
    // The second dump is written in this call, which then finds the end of the script and returns
    // false.
    EXPECT_FALSE(display->wait(host, std::nullopt));
    EXPECT_EQ(read_file(a), R"({"time_ms": 0})");
    EXPECT_EQ(read_file(b), R"({"time_ms": 1, "text": "caf\u00e9"})");
    std::filesystem::remove_all(dir);
}

TEST(HeadlessFiles, SnapshotHoldsExactlyTheScreensPixels) {
    const auto dir = fresh_dir("snapshot");
    const std::string file = (dir / "screen.png").string();
    // The quotes let the path contain blanks.
    auto display = rt::make_headless_display(7, 5, "snapshot \"" + file + "\"\n");
    // A reference to the display's own canvas, so what is drawn through it is what the snapshot
    // must write.
    rt::Canvas& screen = display->screen();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(screen.at(x, y), 0u) << "the screen starts black";
    // The largest values are 6 * 36 = 216 and 4 * 60 = 240, so nothing wraps in a byte. No two
    // pixels are alike, and the sides differ in length, so swapped axes or channels show up.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            screen.set(x, y, rt::rgb_pixel(uint8_t(x * 36), uint8_t(y * 60), uint8_t(255 - x - y)));
    // Gives the last pixel of the last row values that do not follow the pattern.
    screen.set(6, 4, rt::rgb_pixel(0xFE, 0x01, 0x80));
    RecordingHost host;
    run_to_end(*display, host);

    png_image image{};
    // libpng's simplified interface wants the struct zeroed and the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    EXPECT_EQ(image.width, 7u);
    EXPECT_EQ(image.height, 5u);
    // Checked before the pixels are read, because the loop below counts on three bytes per pixel.
    EXPECT_EQ(image.format, png_uint_32(PNG_FORMAT_RGB)) << "8-bit RGB, no alpha, no palette";
    // The size follows from the header just read: 7 * 5 * 3 = 105 bytes.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the index below relies on. The
    // null pointers stand for no background colour and no colour map.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            // For the last pixel, 6,4, this is (4 * 7 + 6) * 3 = 102, the first of the final three
            // bytes.
            const png_byte* p = &rgb[(y * 7 + x) * 3];
            EXPECT_EQ(rt::rgb_pixel(p[0], p[1], p[2]), screen.at(x, y)) << x << "," << y;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(HeadlessFiles, ProfileWritesOneEntryOfControlIni) {
    auto display = rt::make_headless_display(640, 480,
                                             "profile \"Screen Saver.Brivel Saver\" PWProtected 1\nprofile ScreenSaver "
                                             "Password \"caf\xC3\xA9 \\\"x\\\"\"\n");
    RecordingHost host;
    // Both lines are carried out in this single call, as neither has an event to return with.
    EXPECT_FALSE(display->wait(host, std::nullopt)) << "profile lines hand the program nothing";
    // The host gets the value in code page 1252: the two UTF-8 bytes of the accented e become the
    // single byte 0xE9, and the escaped quotes become plain ones.
    EXPECT_EQ(host.profile_entries,
              (std::vector<RecordingHost::ProfileEntry>{{"Screen Saver.Brivel Saver", "PWProtected", "1"},
                                                        {"ScreenSaver", "Password", "caf\xE9 \"x\""}}));
}

TEST(HeadlessFiles, AProfileEntryThatCannotBeWrittenIsAScriptError) {
    auto display = rt::make_headless_display(640, 480, "\nprofile a b c\nmove 1 1\n");
    RecordingHost host;
    host.profile_writable = false;
    EXPECT_FALSE(display->wait(host, std::nullopt));
    expect_failed_line(*display, "script line 2: cannot write control.ini");
    EXPECT_TRUE(host.events.empty());
}

// --- What the runtime tells the display ----------------------------------

TEST(HeadlessDisplay, CountsWhatIsPresentedAndRecordsTheCursor) {
    auto display = rt::make_headless_display(100, 50, "");
    auto& headless = static_cast<rt::HeadlessDisplay&>(*display);
    // The sides are left, top, right and bottom. Of the second rectangle, 5 by 5 pixels lie on the
    // 100 by 50 screen; the third has no width, so it adds to the count of rectangles but not to
    // the pixels.
    const rt::Rect rects[] = {{0, 0, 10, 10}, {95, 45, 105, 55}, {20, 20, 20, 30}};
    display->present(rects);
    // An empty list still counts as a call, which makes two calls for three rectangles.
    display->present({});
    EXPECT_EQ(headless.present_stats().calls, 2u);
    EXPECT_EQ(headless.present_stats().rects, 3u);
    EXPECT_EQ(headless.present_stats().pixels, 100u + 25u) << "only what lies on the screen counts";
    headless.reset_present_stats();
    EXPECT_EQ(headless.present_stats().pixels, 0u);

    display->set_cursor_visible(false);
    display->set_input_grab(true);
    EXPECT_FALSE(headless.cursor_visible());
    EXPECT_TRUE(headless.input_grabbed());
}

// --- Made from the environment -------------------------------------------

// Each test starts with none of the variables set (the scale among them),
// and leaves them as it found them.
class HeadlessEnvironment : public ::testing::Test {
protected:
    // A null value means unset. As a member of the fixture it outlives the test body, so the
    // variables are restored even when an ASSERT leaves the test early.
    test_support::ScopedEnvironment m_env{
        {"BRIVEL_SCREEN", nullptr}, {"BRIVEL_SCRIPT", nullptr}, {"BRIVEL_SCALE", nullptr}};
};

TEST_F(HeadlessEnvironment, ScreenSizeAndScriptFile) {
    auto display = rt::open_headless_display();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->width(), 640);
    EXPECT_EQ(display->height(), 480);
    RecordingHost host;
    EXPECT_FALSE(display->wait(host, std::nullopt)) << "no script is an empty script";

    const auto dir = fresh_dir("env");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // display reads it. The line ends in CR LF, and the carriage return must not become part of
    // the number 2.
    std::ofstream(dir / "script.txt") << "move 1 2\r\n";
    m_env.set("BRIVEL_SCREEN", "800x600");
    m_env.set("BRIVEL_SCRIPT", (dir / "script.txt").c_str());
    // The variables are read when a display is opened, so they have to be set before this call.
    display = rt::open_headless_display();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->width(), 800);
    EXPECT_EQ(display->height(), 600);
    EXPECT_EQ(display->initial_cursor(), (rt::Point{400, 300}));
    run_to_end(*display, host);
    // The host is used a second time. The empty script delivered nothing to it, so the move is
    // alone in the list.
    EXPECT_EQ(describe(host.events), std::vector<std::string>{mv(1, 2)});
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessEnvironment, RefusesAMalformedScreenSize) {
    // These cover a missing side, a zero or negative side, text after the second number, a blank
    // inside, and a side above the limit.
    for (const char* value : {"640", "0x480", "640x", "x480", "-1x5", "640x480x3", "64 0x480", "40000x10"}) {
        m_env.set("BRIVEL_SCREEN", value);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rt::open_headless_display(), nullptr) << value;
        // This also ends the capture, which must happen before the next round starts another.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("BRIVEL_SCREEN"), std::string::npos) << err;
        EXPECT_NE(err.find(value), std::string::npos) << err;
    }
}

// Both displays read BRIVEL_SCREEN alike, to 8192 on a side, and each says
// what it refused in its own words. Refused before SDL starts, so no
// display server is needed.
TEST_F(HeadlessEnvironment, TheSdlDisplayRefusesTheSameSizesInItsOwnWords) {
    // The first two are one above the limit, once for each side. The values are std::string so
    // that the expected messages can be joined with +.
    for (const std::string value : {"8193x600", "600x8193", "32767x1", "-1x5", "640x"}) {
        SCOPED_TRACE(value);
        m_env.set("BRIVEL_SCREEN", value);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rt::open_sdl_display(), nullptr);
        // The whole output is compared, so any further text on stderr would fail the test as well.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "brivel: BRIVEL_SCREEN=" + value + " is not a screen size such as 800x600\n");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(rt::open_headless_display(), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "brivel: BRIVEL_SCREEN must be WxH, each side from 1 to 8192 (e.g. 640x480), not '" + value + "'\n");
    }
    // The limit itself is allowed. The parser is asked directly, which avoids opening a display of
    // that size.
    const std::optional<rt::ScreenSize> largest = rt::parse_screen_size("8192x8192");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, 8192);
    EXPECT_EQ(largest->height, 8192);
}

TEST_F(HeadlessEnvironment, RefusesAScriptFileItCannotRead) {
    m_env.set("BRIVEL_SCRIPT", "/nonexistent-brivel-dir/script");
    ::testing::internal::CaptureStderr();
    // A script that is named but cannot be read is refused on opening, unlike an unset variable,
    // which counts as an empty script.
    EXPECT_EQ(rt::open_headless_display(), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("BRIVEL_SCRIPT"), std::string::npos) << err;
    // The message has to name the path as well as the variable, so that a mistyped path can be
    // spotted.
    EXPECT_NE(err.find("/nonexistent-brivel-dir/script"), std::string::npos) << err;
}

}  // namespace
