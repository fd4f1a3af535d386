// Whether another process of the same program is running.
//
// Every process of the program holds a shared lock on one file in the
// user's runtime directory for as long as it runs; the kernel drops the
// lock when the process ends, even by a crash. A starting process learns
// whether any other holds it by trying, under a short exclusive gate lock,
// to take the lock exclusively.
#pragma once

#include <string_view>

namespace rt {

class InstanceLock {
public:
    explicit InstanceLock(std::string_view program_name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool other_running() const { return m_other_running; }

private:
    int m_fd = -1;
    bool m_other_running = false;
};

}  // namespace rt
