// A saver that a locker started (BRIVEL_LOCK_FD names its end of a socket
// pair) tells the locker how input ended it: `closed` when it was not
// protected, `unlocked` after the right password, `wrong_password` after
// each wrong one, nothing for a cancelled prompt. It also starts its guess
// delay where the lock left it (BRIVEL_LOCK_TRIES, BRIVEL_LOCK_WAIT). The
// tests play the locker: they hold the other end and read the reports after
// the run.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include "kernel/lock_wire.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

using nlohmann::json;
using scenario::Scenario;
using scenario::windows_of;

namespace {

// The two ends of a channel: the locker's kept here, the saver's handed to
// the program.
class Channel {
public:
    Channel() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
            m_locker = fds[0];
            m_saver = fds[1];
        }
    }
    ~Channel() {
        if (m_locker >= 0) ::close(m_locker);
        if (m_saver >= 0) ::close(m_saver);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool ok() const { return m_locker >= 0; }
    int saver_end() const { return m_saver; }

    // The reports that say how the run ended, in the order sent (the
    // saver's `ready` and `pong` are left out).
    std::vector<std::string> verdicts() const {
        std::vector<std::string> out;
        rt::lock::ReportMessage m;
        while (::recv(m_locker, &m, sizeof m, MSG_DONTWAIT) == sizeof m) {
            switch (m.kind) {
                case rt::lock::Report::unlocked: out.push_back("unlocked"); break;
                case rt::lock::Report::closed: out.push_back("closed"); break;
                case rt::lock::Report::wrong_password: out.push_back("wrong_password"); break;
                case rt::lock::Report::ready:
                case rt::lock::Report::pong: break;
                default: out.push_back("unknown " + std::to_string(int(m.kind)));
            }
        }
        return out;
    }

private:
    int m_locker = -1;
    int m_saver = -1;
};

// A scenario whose runs get the saver's end of `channel` and `more`.
std::map<std::string, std::string> locked(Scenario& s, const Channel& channel,
                                          std::map<std::string, std::string> more = {}) {
    s.pass_fd(channel.saver_end());
    more[rt::lock::FD_VARIABLE] = std::to_string(channel.saver_end());
    return more;
}

struct Program {
    const char* name;
    const char* path;
    const char* section;
};
const Program PROGRAMS[] = {{"bouncer", BRIVEL_PROGRAM, "[Screen Saver.Brivel Saver]"},
                            {"blank", BRIVEL_BLANK_PROGRAM, "[Screen Saver.Blank Screen]"}};

std::string protected_ini(const Program& p) {
    return std::string(p.section) + "\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
           scenario::stored_password("Secret") + "\n";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    if (at < text.size()) out.push_back(text.substr(at));
    return out;
}

struct Ending {
    const char* name;
    bool is_protected;
    std::string script;
    int exit_code;
    std::vector<std::string> verdicts;
};

const Ending ENDINGS[] = {
    {"a_key_ends_an_unprotected_saver", false, "wait 100\nkey a\n", CLOSED, {"closed"}},
    {"a_click_ends_an_unprotected_saver", false, "wait 100\nclick left\n", CLOSED, {"closed"}},
    {"wrong_then_right_password", true,
     "wait 100\nkey a\ntype wrong\nkey Enter\nkey Enter\nwait 1000\nkey a\ntype Secret\nkey Enter\n", CLOSED,
     {"wrong_password", "unlocked"}},
    {"a_cancelled_prompt_says_nothing", true, "wait 100\nkey a\nkey Escape\nwait 100\n", STILL_RUNNING, {}},
    {"a_saver_still_running_says_nothing", false, "wait 100\n", STILL_RUNNING, {}},
};

}  // namespace

// Each ending, for each saver module: the reports the locker gets, and the
// same exit code and the same words on stderr as a run that no locker
// started.
TEST(LockerReports, SayHowInputEndedTheSaver) {
    for (const Program& p : PROGRAMS) {
        for (const Ending& e : ENDINGS) {
            const std::string what = std::string(p.name) + ": " + e.name;
            Scenario s(p.path);
            if (e.is_protected) s.write_ini(protected_ini(p));
            const auto plain = s.run({"/s"}, e.script);
            EXPECT_EQ(plain.exit_code, e.exit_code) << what << ": without a locker\n" << plain.err;

            Channel channel;
            ASSERT_TRUE(channel.ok());
            const auto r = s.run({"/s"}, e.script, "640x480", locked(s, channel));
            EXPECT_EQ(r.exit_code, e.exit_code) << what << "\n" << r.err;
            EXPECT_EQ(r.err, plain.err) << what;
            EXPECT_EQ(channel.verdicts(), e.verdicts) << what;
        }
    }
}

// A saver started again after wrong passwords keeps the lock's wait to the
// millisecond: with four wrong so far and 5000 ms to go, a key at 4999 ms
// opens the prompt with its field disabled, which takes a password at
// 5000 ms; the next wrong password is the fifth in a row, and its wait is
// 16 s.
TEST(LockerGuesses, TheWaitAndTheCountGoOnFromTheLock) {
    Scenario s;
    s.write_ini(protected_ini(PROGRAMS[0]));
    Channel channel;
    ASSERT_TRUE(channel.ok());
    const auto env = locked(s, channel, {{rt::lock::TRIES_VARIABLE, "4"}, {rt::lock::WAIT_VARIABLE, "5000"}});
    const auto r = s.run({"/s"},
                         "wait 4999\nkey a\ndump early.json\nwait 1\ndump due.json\n"
                         "type wrong\nkey Enter\nkey Enter\ndump closed.json\nwait 15999\nkey a\ndump early2.json\n"
                         "wait 1\ndump due2.json\n",
                         "640x480", env);
    ASSERT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json early = s.dump("early.json"), due = s.dump("due.json");
    // The prompt's field, or null when no prompt is up.
    const auto field = [](const json& dump) {
        const auto prompts = windows_of(dump, "#32770");
        return prompts.empty() ? json() : scenario::child(prompts[0], IDC_PROMPTEDIT);
    };
    EXPECT_EQ(int(early["time_ms"]), 4999);
    EXPECT_EQ(field(early)["enabled"], false) << "the prompt took a password before the lock's wait was over";
    EXPECT_EQ(int(due["time_ms"]), 5000);
    EXPECT_EQ(field(due)["enabled"], true) << "the prompt took no password when the wait was over";
    const json closed = s.dump("closed.json"), early2 = s.dump("early2.json"), due2 = s.dump("due2.json");
    EXPECT_EQ(field(early2)["enabled"], false) << "the count did not go on from the lock's four";
    EXPECT_EQ(field(due2)["enabled"], true);
    EXPECT_EQ(int(due2["time_ms"]) - int(closed["time_ms"]), 16000);
    EXPECT_EQ(channel.verdicts(), std::vector<std::string>{"wrong_password"});
}

// The largest values taken: 32767 wrong passwords so far and a day to
// wait. Nothing is said, the prompt shows the day's wait, and the next
// wrong password waits the most there is, 30 s.
TEST(LockerVariables, TheLargestValuesAreTaken) {
    Scenario s;
    s.write_ini(protected_ini(PROGRAMS[0]));
    Channel channel;
    ASSERT_TRUE(channel.ok());
    const auto env =
        locked(s, channel, {{rt::lock::TRIES_VARIABLE, "32767"}, {rt::lock::WAIT_VARIABLE, "86400000"}});
    const auto r = s.run({"/s"},
                         "wait 100\nkey a\ndump day.json\nwait 86399900\ntype wrong\nkey Enter\nkey Enter\n"
                         "dump closed.json\nwait 29999\nkey a\ndump early.json\nwait 1\ndump due.json\n",
                         "640x480", env);
    ASSERT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    EXPECT_EQ(r.err.find("passed over"), std::string::npos) << r.err;
    const auto field = [](const json& dump) {
        const auto prompts = windows_of(dump, "#32770");
        return prompts.empty() ? json() : scenario::child(prompts[0], IDC_PROMPTEDIT);
    };
    const json day = s.dump("day.json");
    EXPECT_EQ(field(day)["enabled"], false);
    EXPECT_EQ(scenario::child(windows_of(day, "#32770").at(0), IDC_PROMPTTEXT)["text"],
              "The password was incorrect.  You can type it again in 86400 seconds.");
    EXPECT_EQ(field(s.dump("early.json"))["enabled"], false) << "the wait after the next wrong password was under 30 s";
    EXPECT_EQ(field(s.dump("due.json"))["enabled"], true) << "the wait after the next wrong password was over 30 s";
}

// Values that cannot be the locker's are said in one line each and passed
// over: the saver then runs as one that no locker started (or, for a bad
// count or wait, with a locker but no wait).
TEST(LockerVariables, BadValuesAreSaidAndPassedOver) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    struct Bad {
        std::map<std::string, std::string> env;
        std::string line;
    };
    const std::string fd = rt::lock::FD_VARIABLE, tries = rt::lock::TRIES_VARIABLE, wait = rt::lock::WAIT_VARIABLE;
    const std::vector<Bad> bads = {
        {{{fd, "abc"}}, "brivel: BRIVEL_LOCK_FD=abc is not a number from 0 to 1048576; passed over"},
        {{{fd, "-1"}}, "brivel: BRIVEL_LOCK_FD=-1 is not a number from 0 to 1048576; passed over"},
        {{{fd, std::to_string(pipe_fds[0])}},
         "brivel: BRIVEL_LOCK_FD=" + std::to_string(pipe_fds[0]) + " is not the locker's socket; passed over"},
        {{{fd, "999"}}, "brivel: BRIVEL_LOCK_FD=999 is not the locker's socket; passed over"},
        {{{tries, "four"}, {wait, "5000"}}, "brivel: BRIVEL_LOCK_TRIES=four is not a number from 0 to 32767; passed over"},
        {{{tries, "4"}, {wait, "5s"}}, "brivel: BRIVEL_LOCK_WAIT=5s is not a number from 0 to 86400000; passed over"},
        // The first value past each largest one.
        {{{fd, "1048577"}}, "brivel: BRIVEL_LOCK_FD=1048577 is not a number from 0 to 1048576; passed over"},
        {{{tries, "32768"}, {wait, "5000"}}, "brivel: BRIVEL_LOCK_TRIES=32768 is not a number from 0 to 32767; passed over"},
        {{{tries, "4"}, {wait, "86400001"}},
         "brivel: BRIVEL_LOCK_WAIT=86400001 is not a number from 0 to 86400000; passed over"},
        {{{tries, "4"}, {wait, "18446744073709551616"}},
         "brivel: BRIVEL_LOCK_WAIT=18446744073709551616 is not a number from 0 to 86400000; passed over"},
    };
    for (const Bad& bad : bads) {
        Scenario s;
        s.write_ini(protected_ini(PROGRAMS[0]));
        s.pass_fd(pipe_fds[0]);
        Channel channel;
        ASSERT_TRUE(channel.ok());
        auto env = bad.env;
        // A bad count or wait comes with a good channel; it still carries the reports.
        const bool with_channel = !env.count(fd);
        if (with_channel) env = locked(s, channel, env);
        // No wait: the prompt opens at the first key, and the password ends the saver.
        const auto r = s.run({"/s"}, "wait 100\nkey a\ndump d.json\ntype Secret\nkey Enter\n", "640x480", env);
        EXPECT_EQ(r.exit_code, CLOSED) << bad.line << "\n" << r.err;
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{bad.line});
        EXPECT_EQ(windows_of(s.dump("d.json"), "#32770").size(), 1u) << bad.line << ": a wait held the prompt";
        if (with_channel) {
            EXPECT_EQ(channel.verdicts(), std::vector<std::string>{"unlocked"}) << bad.line;
        }
    }
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}
