// ReportToLocker, GetLockerGuesses and LockerRequiresPassword in process. The channel is read from
// the environment once a process, so each case runs in a process of its
// own (a death test in the style that starts the test program afresh).
#include <windows.h>

#include "kernel/lock_wire.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Ends the process with 0 when every check held, else says the first that
// failed and ends with 1.
[[noreturn]] void end_with(const char* failed) {
    if (failed) std::fprintf(stderr, "failed: %s\n", failed);
    std::_Exit(failed ? 1 : 0);
}

const char* with_a_locker() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return "socketpair";
    ::setenv(rt::lock::FD_VARIABLE, std::to_string(fds[1]).c_str(), 1);
    ::setenv(rt::lock::TRIES_VARIABLE, "3", 1);
    ::setenv(rt::lock::WAIT_VARIABLE, "7000", 1);
    ::setenv(rt::lock::PROTECTED_VARIABLE, "1", 1);

    DWORD wait = 0;
    if (!LockerRequiresPassword()) return "the locker's demand for the password";
    if (GetLockerGuesses(&wait) != 3) return "the count of wrong guesses";
    if (wait != 7000) return "the wait";
    for (const char* name :
         {rt::lock::FD_VARIABLE, rt::lock::TRIES_VARIABLE, rt::lock::WAIT_VARIABLE, rt::lock::PROTECTED_VARIABLE})
        if (std::getenv(name)) return "a variable stayed in the environment";
    if (!(::fcntl(fds[1], F_GETFD) & FD_CLOEXEC)) return "the socket is not closed on exec";

    if (ReportToLocker(99)) return "an unknown report was sent";
    const UINT sent[] = {LOCKER_WRONGPASSWORD, LOCKER_UNLOCKED, LOCKER_CLOSED};
    for (const UINT report : sent)
        if (!ReportToLocker(report)) return "a report failed";
    const rt::lock::Report expected[] = {rt::lock::Report::wrong_password, rt::lock::Report::unlocked,
                                         rt::lock::Report::closed};
    for (const rt::lock::Report kind : expected) {
        rt::lock::ReportMessage m;
        if (::recv(fds[0], &m, sizeof m, MSG_DONTWAIT) != sizeof m || m.kind != kind) return "a report arrived wrong";
    }
    rt::lock::ReportMessage m;
    if (::recv(fds[0], &m, sizeof m, MSG_DONTWAIT) >= 0) return "more than was reported arrived";

    ::close(fds[0]);
    if (ReportToLocker(LOCKER_UNLOCKED)) return "a report to a locker that is gone passed";
    return nullptr;
}

// Only a locker can demand the password: the variable alone, with no
// channel, demands nothing, and a channel without it demands nothing.
const char* demand_needs_a_locker(bool with_channel) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return "socketpair";
    if (with_channel) {
        ::setenv(rt::lock::FD_VARIABLE, std::to_string(fds[1]).c_str(), 1);
        ::unsetenv(rt::lock::PROTECTED_VARIABLE);
    } else {
        ::unsetenv(rt::lock::FD_VARIABLE);
        ::setenv(rt::lock::PROTECTED_VARIABLE, "1", 1);
    }
    if (LockerRequiresPassword()) return "the password was required";
    return nullptr;
}

const char* without_a_locker() {
    ::unsetenv(rt::lock::FD_VARIABLE);
    DWORD wait = 123;
    if (GetLockerGuesses(&wait) != 0 || wait != 0) return "guesses without a locker";
    if (ReportToLocker(LOCKER_CLOSED)) return "a report without a locker passed";
    return nullptr;
}

}  // namespace

TEST(LockerApiDeathTest, TakesTheChannelFromTheEnvironmentAndReportsOverIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(end_with(with_a_locker()), ::testing::ExitedWithCode(0), "");
}

TEST(LockerApiDeathTest, WithoutALockerReportsNothingAndGivesNoGuesses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(end_with(without_a_locker()), ::testing::ExitedWithCode(0), "");
}

TEST(LockerApiDeathTest, OnlyALockerThatSaysSoRequiresThePassword) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool with_channel : {true, false}) {
        SCOPED_TRACE(with_channel ? "a channel, no demand" : "a demand, no channel");
        EXPECT_EXIT(end_with(demand_needs_a_locker(with_channel)), ::testing::ExitedWithCode(0), "");
    }
}
