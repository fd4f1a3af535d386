#include "kernel/lock_channel.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/result.h"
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
// environment; nullopt when it is not set, a failure when it is no such
// number.
Result<std::optional<unsigned long>> take_number(const char* name, unsigned long most) {
    const std::optional<std::string> text = environment::raw(name);
    if (!text) return std::optional<unsigned long>();
    const std::string& value = *text;
    environment::remove(name);
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(value.c_str(), &end, 10);
    if (value.empty() || errno != 0 || *end != 0 || value[0] == '-' || n > most)
        return fail(std::string(name) + "=" + echo(value) + " is not a number from 0 to " + std::to_string(most));
    return std::optional<unsigned long>(n);
}

// The variable's number, when it is set to one; one that is set to
// anything else is said and passed over.
std::optional<unsigned long> number_of(const char* name, unsigned long most) {
    const Result<std::optional<unsigned long>> n = take_number(name, most);
    if (!n) say(n.why() + "; passed over");
    return n.value_or(std::nullopt);
}

// Whether `fd` is an open socket of the sequenced-packet kind.
bool is_packet_socket(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

std::unique_ptr<LockChannel> read_environment() {
    const std::optional<unsigned long> fd = number_of(lock::FD_VARIABLE, 1 << 20);
    const std::optional<unsigned long> tries = number_of(lock::TRIES_VARIABLE, 0x7FFF);
    const std::optional<unsigned long> wait = number_of(lock::WAIT_VARIABLE, 24ul * 3600 * 1000);
    const std::optional<unsigned long> password = number_of(lock::PROTECTED_VARIABLE, 1);
    if (!fd) return nullptr;
    const int n = static_cast<int>(*fd);
    if (!is_packet_socket(n)) {
        say(std::string(lock::FD_VARIABLE) + "=" + std::to_string(n) + " is not the locker's socket; passed over");
        return nullptr;
    }
    ::fcntl(n, F_SETFD, FD_CLOEXEC);
    ::fcntl(n, F_SETFL, ::fcntl(n, F_GETFL) | O_NONBLOCK);
    return std::make_unique<LockChannel>(n, static_cast<int>(tries.value_or(0)),
                                         static_cast<uint32_t>(wait.value_or(0)), password.value_or(0) == 1);
}

}  // namespace

LockChannel* LockChannel::get() {
    static const std::unique_ptr<LockChannel> channel = read_environment();
    return channel.get();
}

bool LockChannel::send(lock::Report report) {
    const lock::ReportMessage message{report, {}};
    ssize_t n;
    // A signal before anything was sent only repeats the call. A full buffer also gives false,
    // since the socket does not block.
    while ((n = ::send(m_fd, &message, sizeof message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return n == sizeof message;
}

std::optional<lock::InputMessage> LockChannel::receive(bool& closed) {
    lock::InputMessage message;
    ssize_t n;
    while ((n = ::recv(m_fd, &message, sizeof message, MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    // Zero is the end of the connection; EAGAIN just means that nothing waits. A short record is
    // dropped without setting `closed`.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
    if (n != sizeof message) return std::nullopt;
    return message;
}

}  // namespace rt
