#include "kernel/wipe.h"

#include <windows.h>

#include <string.h>

namespace rt {

void wipe(void* data, std::size_t size) {
    if (data && size) ::explicit_bzero(data, size);
}

void wipe(std::string& text) {
    // The buffer holds capacity() characters and the terminator.
    wipe(text.data(), text.capacity() + 1);
    text.clear();
}

}  // namespace rt

void WINAPI SecureZeroMemory(LPVOID lpMem, DWORD cb) {
    rt::wipe(lpMem, cb);
}
