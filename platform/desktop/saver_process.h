// The saver as a child of the watcher: started with "/s" by fork and exec,
// no shell between, in a process group of its own (a Ctrl+C meant for the
// watcher's terminal must not end a locked screen), with the watcher's
// environment, standard streams and an unblocked signal mask.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace rt::desktop {

// How a saver ended.
struct SaverEnd {
    bool by_signal = false;
    int code = 0;  // the exit code, or the signal
    std::string describe() const;
};

class SaverProcess {
public:
    // Starts `program` with "/s"; started() says whether it could. A
    // program that cannot be run ends at once with exit code 127, saying
    // why on stderr.
    explicit SaverProcess(const std::filesystem::path& program);
    // The saver is left to run: a watcher that ends does not unlock.
    ~SaverProcess() = default;
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    std::chrono::steady_clock::time_point started_at() const { return m_started; }
    // How it ended, once it has (without waiting).
    std::optional<SaverEnd> reap();
    // Asks it to end (SIGTERM).
    void terminate();

private:
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace rt::desktop
