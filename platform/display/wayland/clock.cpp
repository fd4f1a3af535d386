/*
 * Reads the monotonic clock in whole milliseconds, so changes to the wall clock do not matter.
 */
#include "display/wayland/input_queue.h"

#include <ctime>

namespace rt::wl {

uint64_t monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

}  // namespace rt::wl
