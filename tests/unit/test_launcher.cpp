// The launcher (desktop/launcher.h): what a started program gets of this
// one, how its end reads, how it is ended; the settings dialog's programs
// on it (desktop/saver_programs.h); and the watcher's pause between the
// starts of a crashing saver (desktop/restart_pause.h).
#include "desktop/launcher.h"
#include "desktop/restart_pause.h"
#include "desktop/saver_programs.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace rt::desktop;
using namespace std::chrono_literals;
using Clock = Child::Clock;
using rt::Result;

// One shell script plays every program: LAUNCH_ACT says what it does, and
// what it finds out goes to LAUNCH_OUT.
constexpr const char* SCRIPT = R"sh(#!/bin/sh
out="${LAUNCH_OUT:-/dev/null}"
case "$LAUNCH_ACT" in
  args) printf '%s:%s' "$#" "$1" > "$out" ;;
  exit) exit "$LAUNCH_CODE" ;;
  signal) kill -"$LAUNCH_CODE" $$ ;;
  env) printf '%s|%s|%s|%s' "${LAUNCH_KEEP-unset}" "${LAUNCH_DROP-unset}" "${LAUNCH_SET-unset}" \
         "$(env | grep -c '^LAUNCH_SET=')" > "$out" ;;
  stdin) cat > "$out" ;;
  fds) for fd in $LAUNCH_FDS; do
         if [ -e /proc/$$/fd/$fd ]; then printf 'open '; else printf 'closed '; fi
       done > "$out" ;;
  # Read by the shell itself: while it starts another program it may
  # block every signal for a moment, which that program would see.
  state) { while read -r key value; do case $key in SigBlk:|SigIgn:) echo "$key $value" ;; esac; done < /proc/$$/status
           read -r stat < /proc/$$/stat; set -- $stat; echo "$5"; echo $$; } > "$out" ;;
  stubborn) trap '' TERM; echo > "$out"; while :; do sleep 0.05; done ;;
  grandchild) sleep 60 </dev/null >/dev/null 2>&1 & echo $! > "$out.tmp"; mv "$out.tmp" "$out"
              if [ "$LAUNCH_CODE" = wait ]; then wait; fi ;;
esac
)sh";

// Gives each test a fresh temporary folder holding the script as "program" and, once the script
// has written it, its findings as "out". A test describes a start with acting(), hands it to
// launch() or run(), and learns the end by polling reap() through wait_end(). Every wait is
// bounded, so a program that hangs fails its test instead of stopping the whole run.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the name has to be a writable string, and m_dir
        // is taken from it only afterwards.
        std::string name = (fs::temp_directory_path() / "brivel-launcher-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        m_dir = name;
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk and no longer open for writing before anything executes it.
        std::ofstream(script()) << SCRIPT;
        fs::permissions(script(), fs::perms::owner_all);
    }
    void TearDown() override {
        // With an error code given, remove_all reports a failure there instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path script() const { return m_dir / "program"; }
    fs::path out() const { return m_dir / "out"; }

    // What `code` means depends on the act: an exit code for "exit", a signal's name for "signal",
    // and for "grandchild" the word "wait" or anything else. Tests append further variables to
    // `set` or overwrite single fields before they launch.
    Launch acting(const std::string& act, const std::string& code = "") const {
        Launch what;
        what.program = script();
        what.switch_text = "/s";
        what.set = {{"LAUNCH_ACT", act}, {"LAUNCH_OUT", out().string()}, {"LAUNCH_CODE", code}};
        return what;
    }

    // Gives an empty text when the file is missing, so a program that wrote nothing and one that
    // wrote an empty file read alike.
    std::string output() const {
        std::ifstream in(out());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits (at most ten seconds) for what `ready` says.
    template <typename Ready>
    static bool wait_until(Ready ready) {
        const auto until = Clock::now() + 10s;
        // The condition is tried before the clock is looked at, so one that already holds returns
        // at once without a sleep.
        while (!ready()) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // An end is told by reap() only once, so the lambda stores it in the same step that tests for
    // it. After ten seconds without an end the result is empty.
    static std::optional<ProgramEnd> wait_end(Child& child) {
        std::optional<ProgramEnd> end;
        wait_until([&] { return (end = child.reap()).has_value(); });
        return end;
    }

    // Runs `what` to its end; its output.
    std::string run(const Launch& what) {
        // Output left by an earlier run in the same test would otherwise pass for this one's if
        // the program wrote nothing.
        fs::remove(out());
        Result<Child> child = launch(what);
        // Failures come back as text in parentheses, so a caller's comparison fails with the
        // reason in its message.
        if (!child) return "(not started: " + child.why() + ")";
        const std::optional<ProgramEnd> end = wait_end(*child);
        if (!end || !end->succeeded()) return "(ended badly)";
        return output();
    }

    // A process that is gone, or a zombie no one reaps.
    static bool gone(pid_t pid) {
        // The second field of the stat line is the program's name in parentheses, which may itself
        // hold spaces or parentheses, so the search is for the last ")". The state letter stands
        // two places on: in "123 (sleep) Z 1" the parenthesis is at 10 and the Z at 12. A zombie
        // counts as gone because it has ended, though its entry stays until its parent collects
        // it.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const size_t paren = line.rfind(')');
        return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
    }

    fs::path m_dir;
};

TEST_F(Launcher, TheEndOfAProgramReadsAsItsExitCodeOrItsSignal) {
    // The script sends the signal to its own shell, so the launched process itself dies of it and
    // no exit code of 128 plus the signal comes between.
    const struct {
        std::string act, code;
        ProgramEnd::How how;
        int value;
        std::string text;
    } cases[] = {
        {"exit", "0", ProgramEnd::How::exited, 0, "exit code 0"},
        {"exit", "3", ProgramEnd::How::exited, 3, "exit code 3"},
        {"signal", "TERM", ProgramEnd::How::signalled, SIGTERM, "signal 15 (SIGTERM)"},
        {"signal", "KILL", ProgramEnd::How::signalled, SIGKILL, "signal 9 (SIGKILL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act + " " + c.code);
        Result<Child> child = launch(acting(c.act, c.code));
        ASSERT_TRUE(child) << child.why();
        const std::optional<ProgramEnd> end = wait_end(*child);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->how, c.how);
        EXPECT_EQ(end->code, c.value);
        EXPECT_EQ(end->describe(), c.text);
        EXPECT_FALSE(child->running());
        EXPECT_FALSE(child->reap()) << "an end is told once";
    }
}

TEST_F(Launcher, AProgramThatCannotBeRunIsToldWhyByTheExecsErrno) {
    // A text file without a "#!" line makes exec fail with ENOEXEC. The test wants that error
    // told, not the file handed to a shell as execvp would do.
    std::ofstream(m_dir / "garbage") << "neither a script nor a program\n";
    fs::permissions(m_dir / "garbage", fs::perms::owner_all);
    std::ofstream(m_dir / "unexecutable") << SCRIPT;
    fs::permissions(m_dir / "unexecutable", fs::perms::owner_read | fs::perms::owner_write);
    // The last case is the folder itself: executing a folder fails with EACCES, just like a file
    // without the execute bit.
    const struct {
        fs::path program;
        std::string why;
    } cases[] = {
        {m_dir / "missing", "No such file or directory"},
        {m_dir / "unexecutable", "Permission denied"},
        {m_dir / "garbage", "Exec format error"},
        {m_dir, "Permission denied"},
    };
    for (const auto& c : cases) {
        Launch what = acting("exit", "0");
        what.program = c.program;
        const Result<Child> child = launch(what);
        ASSERT_FALSE(child) << c.program;
        EXPECT_EQ(child.why(), c.why) << c.program;
        // The child that failed was collected: none is left to wait for.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        // ECHILD says this process has no children at all. One still running would have made
        // waitpid return 0, and an uncollected one its pid.
        EXPECT_EQ(errno, ECHILD);

        // exec_instead replaces the calling process when it succeeds, so it is tried in a forked
        // copy. On failure it returns, and the copy passes its verdict back as exit code 0 or 1;
        // _exit keeps it from running the test program's own exit handlers and flushing its
        // buffers a second time.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) ::_exit(exec_instead(what).why == c.why ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exec_instead: " << c.program;
    }
}

TEST_F(Launcher, TheProgramGetsItsSwitchAndTheEnvironmentAsked) {
    {
        const test_support::ScopedEnvironment inherited{
            {"LAUNCH_KEEP", "kept"}, {"LAUNCH_DROP", "dropped"}, {"LAUNCH_SET", "inherited"}};
        // The four fields printed are the kept, the dropped and the set variable, then how many
        // LAUNCH_SET entries the environment holds. The 1 at the end shows that the given value
        // replaced the inherited one instead of standing beside it.
        Launch env = acting("env");
        env.unset = {"LAUNCH_DROP", "LAUNCH_DRO"};
        env.set.emplace_back("LAUNCH_SET", "given");
        EXPECT_EQ(run(env), "kept|unset|given|1");
        // A name that only begins like a variable's takes nothing out.
        env.unset = {"LAUNCH_DRO", "LAUNCH_DROPPED"};
        EXPECT_EQ(run(env), "kept|dropped|given|1");
    }

    // The script prints the number of its arguments and the first, so this also shows that the
    // switch is the only one.
    EXPECT_EQ(run(acting("args")), "1:/s");
    Launch configure = acting("args");
    configure.switch_text = "/c";
    EXPECT_EQ(run(configure), "1:/c");
}

TEST_F(Launcher, TheProgramReadsTheStandardInputAsked) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // Five bytes fit in the pipe's buffer, so the write does not wait for a reader. The writing
    // end is closed next; while it stayed open, `cat` would never see the end of its input.
    ASSERT_EQ(::write(pipe_fds[1], "piped", 5), 5);
    ::close(pipe_fds[1]);
    // The test puts the pipe in place of its own standard input, and this copy is what restores it
    // at the end.
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(pipe_fds[0], STDIN_FILENO);
    ::close(pipe_fds[0]);
    // The order matters: the program with no input runs first and must leave the bytes in the
    // pipe, or the second would find nothing to read.
    const struct {
        Launch::Input input;
        std::string read;
    } cases[] = {{Launch::Input::none, ""}, {Launch::Input::inherited, "piped"}};
    for (const auto& c : cases) {
        Launch what = acting("stdin");
        what.input = c.input;
        EXPECT_EQ(run(what), c.read);
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
}

TEST_F(Launcher, OnlyTheDescriptorsHandedOnReachTheProgram) {
    // Without close-on-exec, but for the third: the launcher closes them
    // all the same. High numbers, where the shell keeps none of its own.
    const int null = ::open("/dev/null", O_RDONLY);
    // F_DUPFD takes the lowest free number from 200 up and leaves close-on-exec off;
    // F_DUPFD_CLOEXEC below sets it.
    const int handed = ::fcntl(null, F_DUPFD, 200);
    const int kept_here = ::fcntl(null, F_DUPFD, 210);
    const int cloexec = ::fcntl(null, F_DUPFD_CLOEXEC, 220);
    ::close(null);
    ASSERT_GE(handed, 0);
    Launch what = acting("fds");
    what.set.emplace_back("LAUNCH_FDS", "0 1 2 " + std::to_string(handed) + " " + std::to_string(kept_here) + " " +
                                            std::to_string(cloexec));
    what.hand_on = {handed};
    // One word for each number in LAUNCH_FDS, in that order: the three standard ones, then handed,
    // kept_here and cloexec. The trailing space is the script's.
    EXPECT_EQ(run(what), "open open open open closed closed ");
    // Handing on a descriptor marked close-on-exec must still get it through, so the mark alone
    // may not decide.
    what.hand_on = {handed, cloexec};
    EXPECT_EQ(run(what), "open open open open closed open ");
    for (int fd : {handed, kept_here, cloexec}) ::close(fd);
}

TEST_F(Launcher, TheProgramRunsInAGroupOfItsOwnWithDefaultSignals) {
    // What this program ignores and blocks stays here.
    struct sigaction ignore {}, before_hup {};
    // Ignored signals and the blocked mask both survive an exec, so without a reset by the
    // launcher the program would start with SIGHUP ignored and SIGUSR2 blocked.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &before_hup);
    sigset_t usr2, before_mask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &usr2, &before_mask);

    fs::remove(out());
    // The launch has to happen while both settings are in force. They are put back before the
    // first ASSERT, which could leave the test early and carry them into later ones.
    Result<Child> child = launch(acting("state"));
    ::sigaction(SIGHUP, &before_hup, nullptr);
    ::sigprocmask(SIG_SETMASK, &before_mask, nullptr);
    ASSERT_TRUE(child) << child.why();
    const pid_t launched = child->pid();
    const std::optional<ProgramEnd> end = wait_end(*child);
    ASSERT_TRUE(end && end->succeeded());

    std::istringstream lines(output());
    std::string blocked, ignored;
    pid_t group = 0, pid = 0;
    // The script writes "SigBlk: mask", "SigIgn: mask", the group and the pid. Each label is read
    // into the same string as its mask and overwritten by it.
    lines >> blocked >> blocked >> ignored >> ignored >> group >> pid;
    ASSERT_EQ(blocked.size(), 16u) << output();
    // The masks are hexadecimal with signal n at bit n - 1: SIGHUP, signal 1, is the lowest bit,
    // so a mask ending in 1 has it set.
    const auto bit = [](const std::string& mask, int signal) {
        return (std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1;
    };
    EXPECT_EQ(bit(blocked, SIGUSR2), 0u);
    EXPECT_EQ(bit(ignored, SIGHUP), 0u);
    EXPECT_EQ(pid, launched);
    // A group whose number is the program's own pid is one it leads, which lets a signal to the
    // group reach whatever it starts.
    EXPECT_EQ(group, pid);
    EXPECT_NE(group, ::getpgrp());
}

TEST_F(Launcher, EndingTermsTheGroupAndKillsItAfterTheGrace) {
    const struct {
        std::string act;
        int signal;  // that ends it
    } cases[] = {{"grandchild", SIGTERM}, {"stubborn", SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        fs::remove(out());
        Result<Child> child = launch(acting(c.act, "wait"));
        ASSERT_TRUE(child) << child.why();
        // The file is also the sign that the program is ready. The stubborn one writes it only
        // after it ignores SIGTERM, and the other moves it into place complete, so the pid read
        // next is never half written.
        ASSERT_TRUE(wait_until([&] { return fs::exists(out()); }));
        const pid_t grandchild = c.act == "grandchild" ? std::stoi(output()) : 0;

        // The time is handed in, so the test moves through the grace by argument: now + 1s is
        // before the deadline and must not kill, now + 2s is on it and must. No two seconds are
        // really waited.
        const Clock::time_point now = Clock::now();
        child->end(now, 2s);
        EXPECT_TRUE(child->asked_to_end());
        EXPECT_EQ(child->deadline(), now + 2s);
        child->on_time(now + 1s);
        if (c.signal == SIGKILL) {
            // Gives a SIGKILL sent too early the time to take effect, so that the check after it
            // would notice.
            std::this_thread::sleep_for(200ms);
            EXPECT_FALSE(child->reap()) << "it lives on through its grace";
            child->on_time(now + 2s);
        }
        const std::optional<ProgramEnd> end = wait_end(*child);
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->by_signal());
        EXPECT_EQ(end->code, c.signal);
        if (grandchild) {
            // The grandchild is no child of this process and cannot be waited for, so its state is
            // looked up in /proc.
            EXPECT_TRUE(wait_until([&] { return gone(grandchild); })) << "what it started goes too";
            ::kill(grandchild, SIGKILL);
        }
    }
}

TEST_F(Launcher, WhatTheProgramLeftBehindInItsGroupGoesWhenItIsReaped) {
    // With "leave" the shell does not wait: it exits with code 0 while its `sleep 60` is still
    // running in the group. Only the clean-up at the reap can then end the sleep within the ten
    // seconds allowed.
    Result<Child> child = launch(acting("grandchild", "leave"));
    ASSERT_TRUE(child) << child.why();
    const std::optional<ProgramEnd> end = wait_end(*child);
    ASSERT_TRUE(end && end->succeeded());
    const pid_t grandchild = std::stoi(output());
    EXPECT_TRUE(wait_until([&] { return gone(grandchild); }));
    ::kill(grandchild, SIGKILL);
}

TEST_F(Launcher, ExecInsteadKeepsTheProcessAndEndsWithTheProgramsCode) {
    fs::remove(out());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Only the forked copy gets here. If exec_instead returned, exit code 99 would fail the check
    // for 0 below.
    if (pid == 0) {
        Launch what = acting("state");
        (void)exec_instead(what);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(output());
    std::string word;
    pid_t group = 0, ran_as = 0;
    // The first four words are the two signal masks with their labels, which do not matter here.
    lines >> word >> word >> word >> word >> group >> ran_as;
    // An exec keeps the pid, so the script must report the forked copy's own; a launcher that
    // started a further child would show another.
    EXPECT_EQ(ran_as, pid);
    EXPECT_EQ(group, ::getpgrp()) << "no group of its own: it is this command";
}

// ---- The settings dialog's programs ----

TEST_F(Launcher, TheDialogsProgramsSayOnlyTheEndsThatWentWrong) {
    const std::string p = script().string();
    // Exit code 1 is reported for "/s" but passed over for "/c", where 2 is the code that gets a
    // line. A death by signal is reported unless the program was asked to end, as in the last
    // case.
    const struct {
        std::string switch_text, act, code;
        bool asked_to_end;
        std::vector<std::string> lines;
    } cases[] = {
        {"/s", "exit", "0", false, {}},
        {"/s", "exit", "1", false, {p + " /s: ended with exit code 1"}},
        {"/c", "exit", "1", false, {}},
        {"/c", "exit", "2", false, {p + " /c: ended with exit code 2"}},
        {"/s", "signal", "TERM", false, {p + " /s: ended with signal 15 (SIGTERM)"}},
        {"/s", "stubborn", "", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switch_text + " " + c.act + " " + c.code);
        SaverPrograms programs;
        fs::remove(out());
        Launch what = acting(c.act, c.code);
        what.switch_text = c.switch_text;
        const Result<pid_t> pid = programs.start(what);
        ASSERT_TRUE(pid) << pid.why();
        EXPECT_TRUE(programs.running(*pid));
        EXPECT_EQ(programs.count(), 1);
        Clock::time_point now = Clock::now();
        if (c.asked_to_end) {
            // Asked to end before its trap is set, the script would die of SIGTERM and the wait
            // for the kill would go untested.
            ASSERT_TRUE(wait_until([&] { return fs::exists(out()); }));
            programs.end(*pid, now);
            EXPECT_TRUE(programs.reap(now).empty());
            EXPECT_TRUE(programs.running(*pid)) << "it ignores SIGTERM";
            // Moves the time handed to reap() past the grace instead of sleeping, so the next call
            // may kill the program.
            now += SaverPrograms::KILL_AFTER;
        }
        std::vector<std::string> lines;
        ASSERT_TRUE(wait_until([&] {
            // The end may turn up in any of these calls, so lines are gathered over all of them
            // until no program is left.
            for (const std::string& line : programs.reap(now)) lines.push_back(line);
            return programs.count() == 0;
        }));
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(programs.running(*pid));
    }

    SaverPrograms programs;
    Launch missing = acting("exit", "0");
    missing.program = m_dir / "missing";
    // A start that fails gives its complete message through why() and leaves no entry behind, so
    // there is nothing to reap later.
    const Result<pid_t> pid = programs.start(missing);
    ASSERT_FALSE(pid);
    EXPECT_EQ(pid.why(), (m_dir / "missing").string() + " /s: cannot start it (No such file or directory)");
    EXPECT_EQ(programs.count(), 0);
}

// ---- The watcher's pause between starts ----

TEST(RestartPause, DoublesFromAQuarterSecondToFourAndStartsAnewAfterASettledRun) {
    using std::chrono::milliseconds;
    constexpr Clock::duration QUICK = 1s, SETTLED = RestartPause::SETTLED;
    // Each pause answers the run in the same place: the first quick crash gives 0, then 250 ms,
    // doubling up to 4000. A settled run itself gives 0 and the next quick one 250, so it counts
    // as the first crash of a new row. One millisecond less, and the doubling goes on from 500 to
    // 1000.
    const struct {
        const char* what;
        std::vector<std::optional<Clock::duration>> runs;  // none: reset()
        std::vector<milliseconds> pauses;
    } cases[] = {
        {"crashes at every start", {QUICK, QUICK, QUICK, QUICK, QUICK, QUICK, QUICK, QUICK},
         {0ms, 250ms, 500ms, 1000ms, 2000ms, 4000ms, 4000ms, 4000ms}},
        {"a run of ten seconds was no crash at start", {QUICK, QUICK, QUICK, SETTLED, QUICK},
         {0ms, 250ms, 500ms, 0ms, 250ms}},
        {"a run just short of ten seconds was", {QUICK, QUICK, SETTLED - 1ms, QUICK},
         {0ms, 250ms, 500ms, 1000ms}},
        {"a long run after the cap", {QUICK, QUICK, QUICK, QUICK, QUICK, QUICK, 1h, QUICK},
         {0ms, 250ms, 500ms, 1000ms, 2000ms, 4000ms, 0ms, 250ms}},
        {"a good end starts the count anew", {QUICK, QUICK, QUICK, std::nullopt, QUICK, QUICK},
         {0ms, 250ms, 500ms, 0ms, 250ms}},
    };
    for (const auto& c : cases) {
        RestartPause pause;
        std::vector<milliseconds> pauses;
        // An empty run stands for a good end: it calls reset() and adds no pause, which is why
        // that case lists six runs but five pauses.
        for (const auto& ran : c.runs) {
            if (ran)
                pauses.push_back(pause.after_crash(*ran));
            else
                pause.reset();
        }
        EXPECT_EQ(pauses, c.pauses) << c.what;
    }
}

}  // namespace
