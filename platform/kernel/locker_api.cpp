// KERNEL's calls to the locker that started the program (lock_channel.h):
// the saver's word on how its run went, and the wrong guesses the lock saw
// before this run, and whether it requires the password.
#include <windows.h>

#include "kernel/lock_channel.h"

using rt::LockChannel;

BOOL WINAPI ReportToLocker(UINT report) {
    LockChannel* channel = LockChannel::get();
    if (!channel) return FALSE;
    switch (report) {
        case LOCKER_UNLOCKED:
            return channel->send(rt::lock::Report::unlocked);
        case LOCKER_CLOSED:
            return channel->send(rt::lock::Report::closed);
        case LOCKER_WRONGPASSWORD:
            return channel->send(rt::lock::Report::wrong_password);
    }
    return FALSE;
}

int WINAPI GetLockerGuesses(DWORD FAR* wait) {
    const LockChannel* channel = LockChannel::get();
    if (wait) *wait = channel ? channel->wait_ms() : 0;
    return channel ? channel->tries() : 0;
}

BOOL WINAPI LockerRequiresPassword(void) {
    const LockChannel* channel = LockChannel::get();
    return channel && channel->password_required() ? TRUE : FALSE;
}
