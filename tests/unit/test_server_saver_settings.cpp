// The rules for another program's change of the X server's screen-saver
// settings: what the watcher writes, holds and says for what it finds,
// and what it puts back at its end. The server and `xset` themselves are
// the end-to-end tests' (e2e/watch_xset_test.cpp).
#include "desktop/server_saver_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rt::desktop {
// Runs tables of cases against ServerSaverKeeper and next_look without an X server. A story gives
// a fresh keeper the settings found, feeds it new delays and observed settings in order, checks
// the answer and the hold after each step, then asks at_exit what to put back. The steps of a
// story share that keeper, so a step's expected result depends on those before it. The second test
// is a plain table, with no state between its cases. PrintTo sits in the type's own namespace so
// that GoogleTest finds it and prints settings readably when a check fails.
void PrintTo(const ServerSaver& s, std::ostream* os) {
    *os << "{timeout " << s.timeout << ", interval " << s.interval << ", blanking " << s.prefer_blanking
        << ", exposures " << s.allow_exposures << "}";
}
}  // namespace rt::desktop

using rt::desktop::ServerSaver;
using rt::desktop::ServerSaverKeeper;

namespace {

// What the server held before the watcher (`xset s 1234 56`, blanking and
// exposures on).
const ServerSaver FOUND{1234, 56, 1, 1};
// The write expected for a delay of 600 s: the interval, blanking and exposures all go to 0 along
// with the new timeout.
const ServerSaver OWN_600{600, 0, 0, 0};

// Expected only from the look that starts a hold; later looks that still find a timeout of 0
// expect no message. The text is compared whole, so a change of wording must be made here too.
const std::string HOLD =
    "another program turned the X server's saver off: the saver is held off, as by an inhibit, until a timeout is "
    "set again";

// One step of a run: the watcher sets a delay, or looks at what the
// server holds, and what should come of it.
struct Step {
    enum Kind { SET, LOOK } kind;
    // In seconds; nullopt is no delay, which outside a hold is written as a timeout of 0.
    std::optional<unsigned> delay;  // SET
    ServerSaver now;                // LOOK
    // Checked for both kinds of step; nullopt means the server must be left as it is.
    std::optional<ServerSaver> write;
    // Checked for a LOOK only, and true in the stories just where a hold ends.
    bool count_anew = false;
    std::string say;
    bool held = false;
};

Step set(std::optional<unsigned> delay, std::optional<ServerSaver> write, bool held = false) {
    return {Step::SET, delay, {}, write, false, "", held};
}
// The defaults describe a look that finds nothing to do. As count_anew comes last, a step that
// ends a hold has to spell out held as false before it.
Step look(ServerSaver now, std::optional<ServerSaver> write = std::nullopt, std::string say = "", bool held = false,
          bool count_anew = false) {
    return {Step::LOOK, std::nullopt, now, write, count_anew, std::move(say), held};
}

struct Story {
    const char* what;
    std::vector<Step> steps;
    // May differ from what the last step saw: the last story ends at a timeout of 10 s that no
    // look reported.
    ServerSaver at_end;                   // the server when the watcher ends
    // nullopt where the other program's settings are to stay, or where the watcher never set any.
    std::optional<ServerSaver> put_back;  // what the watcher writes then
};

}  // namespace

// In the longest hold story, a timeout of 0 starts the hold, the new delay of 300 writes nothing,
// and a timeout of 5 then ends the hold and writes 300. Messages go by kind of change: after 10 s
// was reported, 20 s is put back silently, but blanking turned on as well brings a message naming
// both.
TEST(ServerSaverSettings, WhatIsWrittenHeldAndSaidForWhatTheServerHolds) {
    const Story runs[] = {
        {"nothing changes", {set(600, OWN_600), look(OWN_600)}, OWN_600, FOUND},
        {"before the watcher sets anything, nothing is its own", {look({10, 5, 0, 0})}, {10, 5, 0, 0}, std::nullopt},
        {"a timeout of 0 holds the saver off until a timeout is set again, and a new delay waits for that",
         {set(600, OWN_600), look({0, 56, 0, 0}, std::nullopt, HOLD, true), look({0, 56, 0, 0}, std::nullopt, "", true),
          look({0, 9, 1, 1}, std::nullopt, "", true), set(300, std::nullopt, true),
          look({5, 56, 0, 0}, ServerSaver{300, 0, 0, 0},
               "another program set the X server's saver timeout again (to 5 s): the hold ends; put back to 300 s",
               false, true),
          look({300, 0, 0, 0})},
         {300, 0, 0, 0},
         FOUND},
        {"the hold ends at the watcher's own timeout too, with nothing to write",
         {set(600, OWN_600), look({0, 0, 0, 0}, std::nullopt, HOLD, true),
          look(OWN_600, std::nullopt,
               "another program set the X server's saver timeout again (to 600 s): the hold ends; put back to 600 s",
               false, true)},
         OWN_600,
         FOUND},
        {"a hold lasts to the end, and stays",
         {set(600, OWN_600), look({0, 56, 0, 0}, std::nullopt, HOLD, true)},
         {0, 56, 0, 0},
         std::nullopt},
        {"so does one through a change to no delay, though the server's timeout is then the watcher's too",
         {set(600, OWN_600), look({0, 56, 0, 0}, std::nullopt, HOLD, true), set(std::nullopt, std::nullopt, true),
          look({0, 56, 0, 0}, std::nullopt, "", true)},
         {0, 56, 0, 0},
         std::nullopt},
        {"another timeout is put back, and said once",
         {set(600, OWN_600),
          look({10, 5, 0, 0}, OWN_600, "another program set the X server's saver timeout to 10 s; put back to 600 s"),
          look({20, 5, 0, 0}, OWN_600), look(OWN_600)},
         OWN_600,
         FOUND},
        {"the server's defaults are put back, each kind said once",
         {set(2, ServerSaver{2, 0, 0, 0}),
          look({600, 600, 1, 1}, ServerSaver{2, 0, 0, 0},
               "another program set the X server's saver timeout to 600 s, had the X server blank the screen itself "
               "and let the X server tile the screen itself; put back to 2 s, neither blanking nor tiling"),
          look({2, 0, 1, 0}, ServerSaver{2, 0, 0, 0}), look({9, 0, 0, 1}, ServerSaver{2, 0, 0, 0})},
         {2, 0, 0, 0},
         FOUND},
        {"a kind not said before is said, with what else changed",
         {set(600, OWN_600),
          look({10, 0, 0, 0}, OWN_600, "another program set the X server's saver timeout to 10 s; put back to 600 s"),
          look({10, 0, 1, 0}, OWN_600,
               "another program set the X server's saver timeout to 10 s and had the X server blank the screen "
               "itself; put back to 600 s, neither blanking nor tiling")},
         OWN_600,
         FOUND},
        {"the interval alone is left alone", {set(600, OWN_600), look({600, 30, 0, 0})}, {600, 30, 0, 0}, FOUND},
        {"with no delay the watcher's timeout is 0: another 0 is no hold, another timeout is put back",
         {set(std::nullopt, ServerSaver{0, 0, 0, 0}), look({0, 5, 0, 0}),
          look({10, 0, 0, 0}, ServerSaver{0, 0, 0, 0},
               "another program set the X server's saver timeout to 10 s; put back to no timeout")},
         {0, 0, 0, 0},
         FOUND},
        {"a change not yet seen at the end is another program's, and stays",
         {set(600, OWN_600)},
         {10, 5, 0, 0},
         std::nullopt},
    };
    for (const Story& run : runs) {
        SCOPED_TRACE(run.what);
        // Made anew for each story, because what was last set, held and already said carries over
        // between steps.
        ServerSaverKeeper keeper(FOUND);
        for (size_t i = 0; i < run.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = run.steps[i];
            if (step.kind == Step::SET) {
                EXPECT_EQ(keeper.set(step.delay), step.write);
            } else {
                const ServerSaverKeeper::Step got = keeper.look(step.now);
                EXPECT_EQ(got.write, step.write);
                EXPECT_EQ(got.count_anew, step.count_anew);
                EXPECT_EQ(got.say, step.say);
            }
            // Checked after a SET too, since a new delay, even none, must not end a hold.
            EXPECT_EQ(keeper.held(), step.held);
        }
        EXPECT_EQ(keeper.at_exit(run.at_end), run.put_back);
    }
}

// Below the delay the next look comes 250 ms after the remaining time: 600 s with 599000 ms idle
// leaves 1000, so 1250. An idle time equal to the delay already counts as past it: 2 s at 2000 ms
// gives 2000, not 250.
TEST(ServerSaverSettings, WhenTheSettingsAreReadNext) {
    using std::chrono::milliseconds;
    struct Case {
        // In seconds, unlike the two times below.
        std::optional<unsigned> delay;
        milliseconds idle;
        std::optional<milliseconds> next;
    };
    const Case cases[] = {
        // Just after the watcher's delay would run out.
        {600, milliseconds(0), milliseconds(600250)},
        {600, milliseconds(599000), milliseconds(1250)},
        {2, milliseconds(1999), milliseconds(251)},
        // Past it, once a delay, from a second up to a minute.
        {2, milliseconds(2000), milliseconds(2000)},
        {600, milliseconds(700000), milliseconds(60000)},
        {60, milliseconds(90000), milliseconds(60000)},
        {30, milliseconds(30000), milliseconds(30000)},
        // With no delay the server does not count.
        {std::nullopt, milliseconds(5000), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<milliseconds> got = rt::desktop::next_look(c.delay, c.idle);
        // Maps no value to -1, which no case expects as a time, so a failure prints plain numbers.
        const auto count = [](const std::optional<milliseconds>& m) { return m ? m->count() : -1; };
        EXPECT_EQ(count(got), count(c.next)) << "delay " << c.delay.value_or(0) << ", idle " << c.idle.count();
    }
}
