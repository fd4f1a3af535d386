#include "kernel/lock_channel.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace rt {

namespace {

// The variable's value as a number from 0 to `most`, taken out of the
// environment; nullopt when it is not set, `bad` when it is no such number.
std::optional<unsigned long> take_number(const char* name, unsigned long most, bool& bad) {
    const std::optional<std::string> text = environment::raw(name);
    if (!text) return std::nullopt;
    const std::string& value = *text;
    environment::remove(name);
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(value.c_str(), &end, 10);
    if (value.empty() || errno != 0 || *end != 0 || value[0] == '-' || n > most) {
        say(std::string(name) + "=" + echo(value) + " is not a number from 0 to " + std::to_string(most) +
            "; passed over");
        bad = true;
        return std::nullopt;
    }
    return n;
}

// Whether `fd` is an open socket of the sequenced-packet kind.
bool is_packet_socket(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

std::unique_ptr<LockChannel> read_environment() {
    bool bad = false;
    const std::optional<unsigned long> fd = take_number(lock::FD_VARIABLE, 1 << 20, bad);
    const std::optional<unsigned long> tries = take_number(lock::TRIES_VARIABLE, 0x7FFF, bad);
    const std::optional<unsigned long> wait = take_number(lock::WAIT_VARIABLE, 24ul * 3600 * 1000, bad);
    if (!fd) return nullptr;
    const int n = static_cast<int>(*fd);
    if (!is_packet_socket(n)) {
        say(std::string(lock::FD_VARIABLE) + "=" + std::to_string(n) + " is not the locker's socket; passed over");
        return nullptr;
    }
    ::fcntl(n, F_SETFD, FD_CLOEXEC);
    ::fcntl(n, F_SETFL, ::fcntl(n, F_GETFL) | O_NONBLOCK);
    return std::make_unique<LockChannel>(n, static_cast<int>(tries.value_or(0)),
                                         static_cast<uint32_t>(wait.value_or(0)));
}

}  // namespace

LockChannel* LockChannel::get() {
    static const std::unique_ptr<LockChannel> channel = read_environment();
    return channel.get();
}

bool LockChannel::send(lock::Report report) {
    const lock::ReportMessage message{report, {}};
    ssize_t n;
    while ((n = ::send(m_fd, &message, sizeof message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return n == sizeof message;
}

std::optional<lock::InputMessage> LockChannel::receive(bool& closed) {
    lock::InputMessage message;
    ssize_t n;
    while ((n = ::recv(m_fd, &message, sizeof message, MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
    if (n != sizeof message) return std::nullopt;
    return message;
}

}  // namespace rt
