// Stand-ins for the program that shows a preview, as the owner its frame
// names: a process that runs until end() (or the object goes), and writing
// an owner's process id into a frame's shared header.
#pragma once

#include "display/miniature/preview_frame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

class StandInOwner {
public:
    StandInOwner() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // Ends when the pipe's writing end closes.
            char byte;
            close(fds[1]);
            (void)!read(fds[0], &byte, 1);
            _exit(0);
        }
        close(fds[0]);
        m_pipe = fds[1];
    }
    ~StandInOwner() { end(); }
    StandInOwner(const StandInOwner&) = delete;
    StandInOwner& operator=(const StandInOwner&) = delete;

    pid_t pid() const { return m_pid; }
    // Ends it and waits for it.
    void end() {
        if (m_pipe >= 0) close(m_pipe);
        m_pipe = -1;
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
};

// Makes `owner` the owner that the frame of `fd` names.
inline void set_frame_owner(int fd, pid_t owner) {
    void* map = mmap(nullptr, sizeof(rt::preview::Header), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return;
    static_cast<rt::preview::Header*>(map)->owner = owner;
    munmap(map, sizeof(rt::preview::Header));
}

}  // namespace test_support
