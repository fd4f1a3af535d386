// Starting, watching and reaping the saver (see saver_process.h).
#include "desktop/saver_process.h"

#include "kernel/environment.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt::desktop {

// Runs the saver as a child joined to the watcher by a socket pair, and ends it when it stays
// silent. start() sets up the channel and launches, read_reports() drains what the saver sent, and
// on_time(), due at deadline(), pings and checks the limits. It judges by what read_reports()
// recorded, so waiting reports must be read first, or an answer still in the socket counts as
// missing.
Result<SaverProcess> SaverProcess::start(const SaverStart& start) {
    int pair[2];
    // SOCK_SEQPACKET keeps message borders, so one recv takes one message.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0) return fail(std::strerror(errno));
    SaverProcess saver;
    saver.m_channel = UniqueFd(pair[0]);
    // The watcher's copy of the saver's end closes on return; while it stayed open, recv would not
    // report that the saver had closed its own.
    const UniqueFd theirs(pair[1]);

    Launch launch_saver;
    launch_saver.program = start.program;
    launch_saver.switch_text = "/s";
    launch_saver.set = {{lock::FD_VARIABLE, std::to_string(theirs.get())},
                        {lock::TRIES_VARIABLE, std::to_string(start.tries)},
                        {lock::WAIT_VARIABLE, std::to_string(start.wait_ms)}};
    if (start.password_required)
        launch_saver.set.emplace_back(lock::PROTECTED_VARIABLE, "1");
    else
        launch_saver.unset.push_back(lock::PROTECTED_VARIABLE);
    if (start.window) {
        char window[40];
        std::snprintf(window, sizeof window, "0x%lx", *start.window);
        launch_saver.set.emplace_back(environment::SAVER_WINDOW, window);
    } else {
        // Unset, so that a value in the watcher's own environment does not reach the saver.
        launch_saver.unset.push_back(environment::SAVER_WINDOW);
    }
    launch_saver.hand_on = {theirs.get()};

    saver.m_started = Clock::now();
    saver.m_next_ping = saver.m_started + PING_EVERY;
    Result<Child> child = launch(launch_saver);
    if (!child) return child.failure();
    saver.m_child = std::move(*child);
    ::fcntl(saver.m_channel.get(), F_SETFL, O_NONBLOCK);
    return saver;
}

std::vector<lock::Report> SaverProcess::read_reports() {
    std::vector<lock::Report> reports;
    if (!m_channel) return reports;
    lock::ReportMessage message;
    ssize_t n;
    while ((n = ::recv(m_channel.get(), &message, sizeof message, MSG_DONTWAIT)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            // EAGAIN only means that the socket is empty; any other error closes the channel, and
            // send() then does nothing.
            if (errno != EAGAIN) m_channel.reset();
            return reports;
        }
        if (n != sizeof message) continue;
        if (message.kind == lock::Report::pong) {
            m_pong_due.reset();
            continue;
        }
        if (message.kind == lock::Report::ready) m_ready = true;
        reports.push_back(message.kind);
    }
    // The saver closed its end: it answers nothing more.
    m_channel.reset();
    return reports;
}

void SaverProcess::send(const lock::InputMessage& message) {
    // Without MSG_NOSIGNAL, a saver that has gone would raise SIGPIPE in the watcher. A full
    // socket loses the message rather than blocking the loop.
    if (m_channel) ::send(m_channel.get(), &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

SaverProcess::Clock::time_point SaverProcess::deadline() const {
    Clock::time_point at = m_next_ping;
    if (!m_ready) at = std::min(at, m_started + READY_LIMIT);
    if (m_pong_due) at = std::min(at, *m_pong_due);
    return at;
}

std::optional<std::string> SaverProcess::on_time(Clock::time_point now) {
    if (!m_child.running()) return std::nullopt;
    if (!m_ready && now >= m_started + READY_LIMIT) {
        kill();
        return "it did not say it was ready within 10 s";
    }
    if (m_pong_due && now >= *m_pong_due) {
        kill();
        return "it did not answer within 10 s";
    }
    if (now >= m_next_ping) {
        m_next_ping = now + PING_EVERY;
        // The limit runs from the first unanswered ping; later pings do not move it.
        if (!m_pong_due) m_pong_due = now + PONG_LIMIT;
        lock::InputMessage ping;
        ping.kind = lock::Input::ping;
        send(ping);
    }
    return std::nullopt;
}

}  // namespace rt::desktop
