// Pure rules that only whole-program tests reached before, each at its
// limits: the screen and monitor lists the headless display takes (the
// largest value of every field and the first refused, on both sides), the
// autostart entry's Exec line for every character the desktop-entry
// format reserves, the saver found by name, the runtime's timer table
// (its size, its ids, its order, and a timer set again or killed while
// others run), the parts of a scroll bar pixel by pixel, the profile's
// texts and lists copied into every size of buffer, and a key that types
// no character, one or several turned into the runtime's input.
#include "desktop/autostart.h"
#include "desktop/saver_folder.h"
#include "display/keys/x_keys.h"
#include "display/monitors.h"
#include "display/screen_size.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "user/controls/scroll_bar.h"
#include "user/timers.h"

#include <windows.h>


#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- BRIVEL_SCREEN ----

TEST(ScreenSize, EverySideFromOneToTheLargestAndNothingElse) {
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {"1x1", std::pair{1, 1}},
        {"8192x1", std::pair{8192, 1}},
        {"1x8192", std::pair{1, 8192}},
        {"8192x8192", std::pair{8192, 8192}},
        {"08192x0001", std::pair{8192, 1}},
        {"8193x1", std::nullopt},
        {"1x8193", std::nullopt},
        {"0x1", std::nullopt},
        {"1x0", std::nullopt},
        {"-1x5", std::nullopt},
        {"5x-1", std::nullopt},
        {"+5x5", std::nullopt},
        {"5x+5", std::nullopt},
        {"2147483648x1", std::nullopt},
        {"5x5x5", std::nullopt},
        {"5X5", std::nullopt},
        {"5 x5", std::nullopt},
        {"5x5 ", std::nullopt},
        {"x5", std::nullopt},
        {"5x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<rt::ScreenSize> got = rt::parse_screen_size(c.text);
        ASSERT_EQ(got.has_value(), c.size.has_value()) << "\"" << c.text << "\"";
        if (got) {
            EXPECT_EQ(std::pair(got->width, got->height), *c.size) << c.text;
        }
    }
}

// ---- BRIVEL_MONITORS ----

std::string monitors_text(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += (i ? "," : "") + std::string("10x10+") + std::to_string(i * 10) + "+0";
    return text;
}

TEST(Monitors, PlacesAndCountUpToTheLimitsAndNotPast) {
    using R = rt::Rect;
    const std::string sixteen = monitors_text(rt::MAX_MONITORS), seventeen = monitors_text(rt::MAX_MONITORS + 1);
    const struct {
        std::string text;
        std::optional<std::vector<R>> monitors;
    } cases[] = {
        {"640x480+0+0", std::vector<R>{{0, 0, 640, 480}}},
        {"640x480+100+50", std::vector<R>{{100, 50, 740, 530}}},
        // The desktop they make reaches the largest side, on either axis.
        {"1x1+8191+0", std::vector<R>{{8191, 0, 8192, 1}}},
        {"1x1+0+8191", std::vector<R>{{0, 8191, 1, 8192}}},
        {"8192x8192+0+0", std::vector<R>{{0, 0, 8192, 8192}}},
        {"1x1+8192+0", std::nullopt},
        {"1x1+0+8192", std::nullopt},
        {"8192x1+1+0", std::nullopt},
        {"4096x10+0+0,4097x10+4096+0", std::nullopt},
        {"4096x10+0+0,4096x10+4096+0", std::vector<R>{{0, 0, 4096, 10}, {4096, 0, 8192, 10}}},
        // Side by side, one above the other: touching is not overlapping.
        {"10x10+0+0,10x10+10+0", std::vector<R>{{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"10x10+0+0,10x10+0+10", std::vector<R>{{0, 0, 10, 10}, {0, 10, 10, 20}}},
        {"10x10+0+0,10x10+9+0", std::nullopt},
        {"10x10+0+0,10x10+0+9", std::nullopt},
        {"10x10+0+0,10x10+9+9", std::nullopt},
        {"10x10+5+5,10x10+0+0", std::nullopt},
        {"10x10+0+0,4x4+3+3", std::nullopt},
        {"10x10+0+0,10x10+20+0,10x10+0+0", std::nullopt},
        // Each field of a monitor, wrong in turn.
        {"10x10+-1+0", std::nullopt},
        {"10x10+0+-1", std::nullopt},
        {"10x10++1+0", std::nullopt},
        {"10x10+0++1", std::nullopt},
        {"10x10+0", std::nullopt},
        {"10x10+0+0+0", std::nullopt},
        {"10x10", std::nullopt},
        {"0x10+0+0", std::nullopt},
        {"10x0+0+0", std::nullopt},
        {"10x10+0x+0", std::nullopt},
        {"10x10+0+0,", std::nullopt},
        {",10x10+0+0", std::nullopt},
        {"", std::nullopt},
        {seventeen, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = rt::parse_monitors(c.text);
        ASSERT_EQ(got.has_value(), c.monitors.has_value()) << "\"" << c.text << "\"";
        if (got) {
            EXPECT_EQ(*got, *c.monitors) << c.text;
        }
    }
    const auto most = rt::parse_monitors(sixteen);
    ASSERT_TRUE(most) << sixteen;
    EXPECT_EQ(most->size(), rt::MAX_MONITORS);
    EXPECT_EQ(most->back(), (R{150, 0, 160, 10}));
}

// ---- The autostart entry ----

std::string exec_line(const std::string& path) {
    const std::optional<std::string> entry = rt::desktop::autostart_entry(path);
    if (!entry) return "(none)";
    const size_t at = entry->find("\nExec=");
    if (at == std::string::npos) return "(no Exec)";
    return entry->substr(at + 6, entry->find('\n', at + 1) - at - 6);
}

// The Exec value as a launcher reads it: the string escapes first (a
// doubled backslash is one), then the quoting, then "%%" for "%".
TEST(AutostartEntry, EveryReservedCharacterIsQuotedAndEscapedAsTheFormatReadsIt) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/brivel-desktop", "/usr/bin/brivel-desktop watch"},
        {"/opt/a-b_c.d/+x=y,z@q:r/brivel", "/opt/a-b_c.d/+x=y,z@q:r/brivel watch"},
        {"/opt/my saver/b", "\"/opt/my saver/b\" watch"},
        {"/opt/a\tb", "\"/opt/a\tb\" watch"},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\" watch"},
        {"/opt/a'b", "\"/opt/a'b\" watch"},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\" watch"},
        {"/opt/a$b", "\"/opt/a\\\\$b\" watch"},
        {"/opt/a`b", "\"/opt/a\\\\`b\" watch"},
        {"/opt/a%b", "/opt/a%%b watch"},
        {"/opt/a %b", "\"/opt/a %%b\" watch"},
        {"/opt/a%%b", "/opt/a%%%%b watch"},
        {"/opt/a>b", "\"/opt/a>b\" watch"},
        {"/opt/a<b", "\"/opt/a<b\" watch"},
        {"/opt/~b", "\"/opt/~b\" watch"},
        {"/opt/a|b", "\"/opt/a|b\" watch"},
        {"/opt/a&b", "\"/opt/a&b\" watch"},
        {"/opt/a;b", "\"/opt/a;b\" watch"},
        {"/opt/a*b", "\"/opt/a*b\" watch"},
        {"/opt/a?b", "\"/opt/a?b\" watch"},
        {"/opt/a#b", "\"/opt/a#b\" watch"},
        {"/opt/a(b)", "\"/opt/a(b)\" watch"},
        // Several at once, each escaped where it stands.
        {"/o p/\"$`\\", "\"/o p/\\\\\"\\\\$\\\\`\\\\\\\\\" watch"},
        {"/opt/a\nb", "(none)"},
        {"/opt/a\rb", "(none)"},
        {"/opt/ab\n", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(exec_line(c.path), c.exec) << "path \"" << c.path << "\"";
}

TEST(AutostartEntry, LivesUnderAnAbsoluteConfigFolderElseUnderHome) {
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/autostart/brivel-desktop.desktop"},
        {"cfg", "/home/u", "/home/u/.config/autostart/brivel-desktop.desktop"},
        {nullptr, "/home/u", "/home/u/.config/autostart/brivel-desktop.desktop"},
        {"", "/home/u", "/home/u/.config/autostart/brivel-desktop.desktop"},
        {"/", "/home/u", "/autostart/brivel-desktop.desktop"},
    };
    for (const auto& c : cases) {
        test_support::ScopedEnvironment env{{"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}};
        EXPECT_EQ(rt::desktop::autostart_entry_path(), c.path) << (c.xdg ? c.xdg : "(unset)");
    }
}

// ---- A saver by name ----

TEST(FindSaver, TheWholeNameLetterCaseAside) {
    const std::vector<rt::desktop::Saver> savers{{"Blank", "/s/blank"}, {"Bouncer", "/s/b1"}, {"Bouncer 2", "/s/b2"}};
    const struct {
        const char* name;
        const char* file;  // nullptr: none
    } cases[] = {
        {"Bouncer", "/s/b1"}, {"bOUNCER", "/s/b1"}, {"BOUNCER 2", "/s/b2"}, {"Bounce", nullptr},
        {"Bouncer ", nullptr}, {"Bouncer 23", nullptr}, {"", nullptr},      {"blank", "/s/blank"},
        {"Blanc", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = rt::desktop::find_saver(savers, c.name);
        ASSERT_EQ(got.has_value(), c.file != nullptr) << "\"" << c.name << "\"";
        if (got) {
            EXPECT_EQ(got->file, c.file) << c.name;
        }
    }
}

// ---- The timer table ----

HWND window(int n) {
    return HWND(WORD(n));
}

TEST(TimerTable, HoldsSixtyFourTimersAndStillResetsOneWhenFull) {
    rt::Timers t;
    for (UINT i = 1; i <= rt::Timers::MAX_TIMERS; ++i) ASSERT_EQ(t.set(window(1), i, 100, nullptr, 0), i);
    EXPECT_EQ(t.set(window(1), 999, 100, nullptr, 0), 0u) << "a timer past the table's size";
    EXPECT_EQ(t.set(window(2), 1, 100, nullptr, 0), 0u) << "a timer past the table's size";
    EXPECT_EQ(t.set(HWND{}, 0, 100, nullptr, 0), 0u) << "a window-less timer past the table's size";
    // Set again, a timer keeps its place and starts its interval anew.
    EXPECT_EQ(t.set(window(1), 5, 30, nullptr, 1000), 5u);
    EXPECT_EQ(t.count(), rt::Timers::MAX_TIMERS);
    EXPECT_EQ(t.next_due(), 100u);
    // A killed one makes room for one more.
    EXPECT_TRUE(t.kill(window(1), 64));
    EXPECT_FALSE(t.kill(window(1), 64));
    EXPECT_EQ(t.set(window(2), 1, 100, nullptr, 0), 1u);
}

TEST(TimerTable, WindowlessTimersGetIdsOfTheirOwnThatNeverRepeatWhileTheyRun) {
    rt::Timers t;
    const UINT a = t.set(HWND{}, 0, 100, nullptr, 0);
    const UINT b = t.set(HWND{}, 0, 100, nullptr, 0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // The id asked is no id of its own: a window-less timer is not reset by it.
    const UINT c = t.set(HWND{}, a, 100, nullptr, 0);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(t.count(), 3u);
    // A window's timer with the same id is another timer.
    EXPECT_EQ(t.set(window(1), a, 100, nullptr, 0), a);
    EXPECT_EQ(t.count(), 4u);
    EXPECT_TRUE(t.kill(window(1), a));
    EXPECT_FALSE(t.next_due(window(1))) << "killing the window's timer took the window-less one";
    EXPECT_TRUE(t.kill(HWND{}, a));
    // A window's timer of id 0 is that window's timer 0, and says 1.
    EXPECT_EQ(t.set(window(3), 0, 100, nullptr, 0), 1u);
    EXPECT_EQ(t.set(window(3), 0, 100, nullptr, 0), 1u);
    EXPECT_EQ(t.count(), 3u);
}

// The ids are 16 bits: they come round again, past 0, and never onto one
// that still runs.
TEST(TimerTable, WindowlessIdsWrapPastZeroAndAroundTheOnesThatRun) {
    rt::Timers t;
    const UINT kept = t.set(HWND{}, 0, 100, nullptr, 0);
    ASSERT_EQ(kept, 1u);
    for (int i = 0; i < 3 * 65536; ++i) {
        const UINT id = t.set(HWND{}, 0, 100, nullptr, 0);
        ASSERT_NE(id, 0u) << "the " << i + 2 << "th window-less timer was refused";
        ASSERT_NE(id, kept) << "a running timer's id was given again";
        ASSERT_TRUE(t.kill(HWND{}, id));
    }
    EXPECT_EQ(t.count(), 1u);
}

TEST(TimerTable, TheEarliestDueComesFirstAndEachTickOneIntervalOnWithoutABacklog) {
    rt::Timers t;
    t.set(window(1), 1, 300, nullptr, 0);
    t.set(window(2), 2, 100, nullptr, 0);
    t.set(window(1), 3, 200, nullptr, 0);
    t.set(window(1), 4, 0, nullptr, 0);
    EXPECT_EQ(t.next_due(), 0u);
    EXPECT_EQ(t.next_due(window(2)), 100u);
    EXPECT_FALSE(t.take_due(window(2), 99, true)) << "a timer came before it was due";
    // Looking without taking leaves it due.
    ASSERT_TRUE(t.take_due(HWND{}, 0, false));
    EXPECT_EQ(t.take_due(HWND{}, 0, false)->wParam, 4u);
    // A zero interval ticks at most once a millisecond.
    EXPECT_EQ(t.take_due(HWND{}, 0, true)->wParam, 4u);
    EXPECT_FALSE(t.take_due(HWND{}, 0, true)) << "a timer of no interval ticked twice in one millisecond";
    EXPECT_TRUE(t.kill(window(1), 4));
    // Each window's own, earliest first.
    EXPECT_EQ(t.take_due(window(1), 1000, true)->wParam, 3u);
    EXPECT_EQ(t.take_due(window(1), 1000, true)->wParam, 1u);
    EXPECT_EQ(t.take_due(HWND{}, 1000, true)->wParam, 2u);
    // Long overdue, each came once and is next due an interval from now.
    EXPECT_FALSE(t.take_due(HWND{}, 1000, true));
    EXPECT_EQ(t.next_due(window(1)), 1200u);
    EXPECT_EQ(t.next_due(window(2)), 1100u);
    // Just overdue, the next tick keeps to the timer's own beat.
    EXPECT_EQ(t.take_due(window(2), 1150, true)->wParam, 2u);
    EXPECT_EQ(t.next_due(window(2)), 1200u);
    // Set again, a timer starts its interval anew.
    t.set(window(2), 2, 100, nullptr, 1170);
    EXPECT_EQ(t.next_due(window(2)), 1270u);
    EXPECT_EQ(t.count(), 3u);
    // A window gone takes only its own timers.
    t.kill_all(window(1));
    EXPECT_EQ(t.count(), 1u);
    EXPECT_EQ(t.next_due(), 1270u);
}

TEST(TimerTable, AProcedureIsFoundByItsTokenAndATimerSetAgainWithoutOneLosesIt) {
    const TIMERPROC proc = [](HWND, UINT, UINT, DWORD) {};
    rt::Timers t;
    t.set(window(1), 1, 100, proc, 0);
    t.set(window(1), 2, 100, nullptr, 0);
    const auto first = t.take_due(window(1), 100, true);
    ASSERT_TRUE(first);
    const LPARAM token = first->lParam;
    EXPECT_NE(token, 0);
    EXPECT_EQ(t.proc_for(token), proc);
    EXPECT_EQ(t.proc_for(0), nullptr) << "a timer without a procedure was given one";
    EXPECT_EQ(t.take_due(window(1), 100, true)->lParam, 0);
    EXPECT_TRUE(t.kill(window(1), 2));
    t.set(window(1), 1, 100, nullptr, 100);
    EXPECT_EQ(t.proc_for(token), nullptr) << "a timer set again without a procedure kept the old one";
    EXPECT_EQ(t.take_due(window(1), 200, true)->lParam, 0) << "its ticks still carry the old procedure's token";
}

// ---- A scroll bar's parts ----

TEST(ScrollBarParts, TheThumbRunsTheWholeTrackAndEachPixelBelongsToOnePart) {
    using rt::Rect;
    using P = rt::ScrollPart;
    // 17 wide, 100 high: arrow boxes of 17, a track of 66, a thumb of 17.
    const struct {
        int pos, max;
        int top;
    } thumbs[] = {
        {0, 10, 17}, {10, 10, 66}, {5, 10, 41}, {1, 3, 33}, {11, 10, 66},
        {-1, 10, 17}, {3, 0, 17}, {999999999, 1000000000, 65}, {1000000000, 1000000000, 66},
    };
    for (const auto& t : thumbs) {
        const rt::ScrollBar sb{{0, 0, 17, 100}, t.pos, t.max};
        EXPECT_EQ(sb.thumb(), (Rect{0, t.top, 17, t.top + 17})) << t.pos << " of " << t.max;
    }
    const rt::ScrollBar sb{{0, 0, 17, 100}, 5, 10};  // the thumb at 41..58
    const struct {
        int x, y;
        P part;
    } points[] = {
        {0, 0, P::LINE_UP},     {16, 16, P::LINE_UP},   {0, 17, P::PAGE_UP},    {16, 40, P::PAGE_UP},
        {0, 41, P::THUMB},      {16, 57, P::THUMB},     {0, 58, P::PAGE_DOWN},  {0, 82, P::PAGE_DOWN},
        {0, 83, P::LINE_DOWN},  {16, 99, P::LINE_DOWN}, {0, 100, P::NONE},      {17, 50, P::NONE},
        {-1, 50, P::NONE},      {0, -1, P::NONE},
    };
    for (const auto& p : points) EXPECT_EQ(sb.part_at({p.x, p.y}), p.part) << p.x << "," << p.y;
    // Moved along one axis only, the parts move with it.
    const rt::ScrollBar right{{200, 0, 217, 100}, 5, 10}, lower{{0, 300, 17, 400}, 5, 10};
    EXPECT_EQ(right.part_at({200, 41}), P::THUMB);
    EXPECT_EQ(right.part_at({16, 41}), P::NONE);
    EXPECT_EQ(lower.part_at({0, 341}), P::THUMB);
    EXPECT_EQ(lower.part_at({0, 399}), P::LINE_DOWN);
    EXPECT_EQ(lower.part_at({0, 41}), P::NONE);
}

TEST(ScrollBarParts, ABarTooShortForItsBoxesHasNoThumbInTheWay) {
    using P = rt::ScrollPart;
    // 20 high: boxes of 10 each and no track.
    const rt::ScrollBar sb{{0, 0, 17, 20}, 0, 10};
    EXPECT_TRUE(sb.thumb().empty());
    EXPECT_EQ(sb.part_at({5, 9}), P::LINE_UP);
    EXPECT_EQ(sb.part_at({5, 10}), P::LINE_DOWN);
    EXPECT_EQ(sb.part_at({5, 19}), P::LINE_DOWN);
    // 40 high: a track of 6 and a thumb as high as it, which cannot move.
    const rt::ScrollBar low{{0, 0, 17, 40}, 10, 10};
    EXPECT_EQ(low.thumb(), (rt::Rect{0, 17, 17, 23}));
    EXPECT_EQ(low.part_at({5, 22}), P::THUMB);
    EXPECT_EQ(low.part_at({5, 23}), P::LINE_DOWN);
}

// ---- Profile texts into every size of buffer ----

class ProfileBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        m_env.set("BRIVEL_WINDIR", m_dir.path().c_str());
        std::ofstream(m_dir.path() / "control.ini") << "[A]\nfirst=1\nsecond=2\n[S]\nk=value\n";
    }

    // What a call gives into a buffer of `size`, with the bytes it wrote
    // (up to the size), and whether it wrote past it.
    struct Got {
        int n;
        std::string bytes;
        bool past;
    };
    Got call(const char* section, const char* key, int size) {
        std::vector<char> buffer(size_t(size) + 4, '#');
        Got g;
        g.n = GetPrivateProfileString(section, key, "", buffer.data(), size, "control.ini");
        g.bytes.assign(buffer.data(), size_t(size));
        g.past = buffer[size_t(size)] != '#';
        return g;
    }

    test_support::TempFolder m_dir{"brivel-limits"};
    test_support::ScopedEnvironment m_env;
};

TEST_F(ProfileBuffers, AValueIsCutToTheBufferAndAlwaysEnded) {
    for (int size = 1; size <= 8; ++size) {
        const Got g = call("S", "k", size);
        const int fits = std::min(size - 1, 5);
        EXPECT_FALSE(g.past) << size;
        EXPECT_EQ(g.n, fits) << size;
        EXPECT_EQ(g.bytes.substr(0, size_t(fits) + 1), std::string("value").substr(0, size_t(fits)) + '\0') << size;
    }
}

TEST_F(ProfileBuffers, AListIsCutToTheBufferAndAlwaysEndsInTwoZeros) {
    const std::string whole("first\0second\0\0", 14);
    for (int size = 1; size <= 16; ++size) {
        const Got g = call("A", nullptr, size);
        EXPECT_FALSE(g.past) << size;
        if (size >= 14) {
            EXPECT_EQ(g.n, 13) << size;
            EXPECT_EQ(g.bytes.substr(0, 14), whole) << size;
        } else if (size == 1) {
            EXPECT_EQ(g.n, 0);
            EXPECT_EQ(g.bytes, std::string(1, '\0'));
        } else {
            EXPECT_EQ(g.n, size - 2) << size;
            EXPECT_EQ(g.bytes, whole.substr(0, size_t(size) - 2) + std::string(2, '\0')) << size;
        }
    }
}

// ---- A key into input events ----

TEST(KeyInput, APressCarriesItsFirstCharacterAndEachMoreOneAKeyOfItsOwn) {
    using Kind = rt::InputEvent::Kind;
    const struct {
        const char* what;
        std::string chars;
        bool press, repeat;
        // each event as kind, vk, character, repeat
        std::vector<std::tuple<Kind, uint16_t, uint8_t, bool>> events;
    } cases[] = {
        {"no character", "", true, false, {{Kind::key_down, 0x41, 0, false}}},
        {"one", "a", true, false, {{Kind::key_down, 0x41, 'a', false}}},
        {"a repeat", "a", true, true, {{Kind::key_down, 0x41, 'a', true}}},
        {"three",
         "a\xE9\x80",
         true,
         true,
         {{Kind::key_down, 0x41, 'a', true},
          {Kind::key_down, rt::VK_NEUTRAL_CHAR, 0xE9, false},
          {Kind::key_up, rt::VK_NEUTRAL_CHAR, 0, false},
          {Kind::key_down, rt::VK_NEUTRAL_CHAR, 0x80, false},
          {Kind::key_up, rt::VK_NEUTRAL_CHAR, 0, false}}},
        {"a release, whatever it types", "ab", false, false, {{Kind::key_up, 0x41, 0, false}}},
    };
    for (const auto& c : cases) {
        std::vector<rt::InputEvent> input{rt::InputEvent{Kind::focus_in}};
        rt::add_key_input(rt::XKey{0x41, c.chars}, c.press, c.repeat, input);
        ASSERT_EQ(input.size(), c.events.size() + 1) << c.what;
        EXPECT_EQ(input[0].kind, Kind::focus_in) << c.what << ": what was there before went";
        for (size_t i = 0; i < c.events.size(); ++i) {
            const rt::InputEvent& e = input[i + 1];
            const auto& [kind, vk, ch, repeat] = c.events[i];
            EXPECT_EQ(e.kind, kind) << c.what << " " << i;
            EXPECT_EQ(e.vk, vk) << c.what << " " << i;
            EXPECT_EQ(e.ch, ch) << c.what << " " << i;
            EXPECT_EQ(e.repeat, repeat) << c.what << " " << i;
        }
    }
}

}  // namespace
