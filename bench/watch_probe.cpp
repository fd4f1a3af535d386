// The measuring client of bench/watch.sh, on the X display it is given.
//
//   watch_probe title        waits for the X server's screen-saver timeout
//                            (MIT-SCREEN-SAVER notify) and prints the
//                            milliseconds until the saver's title shows
//   watch_probe kill PID     kills the saver PID and, for a second,
//                            screenshots and grab attempts in a tight
//                            loop: prints the milliseconds from its death
//                            until the input is grabbed again, the frames
//                            taken, and those that showed the desktop
//                            (0x0080ff, as the script paints it)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Pixels of the region that are neither black nor the desktop's colour.
long lit(Display* d, int x, int y, int w, int h, long* desktop) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return -1;
    long n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j) & 0xffffff;
            if (p == 0x0080ff && desktop)
                ++*desktop;
            else if (p != 0)
                ++n;
        }
    XDestroyImage(image);
    return n;
}

bool dead(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

int title(Display* d) {
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(d, &event_base, &error_base)) return 1;
    XScreenSaverSelectInput(d, DefaultRootWindow(d), ScreenSaverNotifyMask);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != event_base + ScreenSaverNotify ||
           reinterpret_cast<XScreenSaverNotifyEvent&>(e).state != ScreenSaverOn);
    const Clock::time_point fired = Clock::now();
    const int w = DisplayWidth(d, 0), h = DisplayHeight(d, 0);
    // The title, 370 x 361, in the middle: most of it lit.
    while (lit(d, w / 2 - 185, h / 2 - 180, 370, 361, nullptr) < 20000)
        if (ms_since(fired) > 5000) return 1;
    std::printf("%.0f\n", ms_since(fired));
    return 0;
}

int kill_saver(Display* d, pid_t pid) {
    const Clock::time_point killed = Clock::now();
    ::kill(pid, SIGKILL);
    while (!dead(pid)) {
    }
    const Clock::time_point died = Clock::now();
    double grabbed_after = -1;
    long frames = 0, desktop_frames = 0, free_after = 0;
    const Window root = DefaultRootWindow(d);
    while (ms_since(killed) < 1000) {
        const bool free = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (free) XUngrabKeyboard(d, CurrentTime);
        if (!free && grabbed_after < 0) grabbed_after = ms_since(died);
        if (free && grabbed_after >= 0) ++free_after;
        long desktop = 0;
        lit(d, 0, 0, DisplayWidth(d, 0), DisplayHeight(d, 0), &desktop);
        ++frames;
        if (desktop) ++desktop_frames;
    }
    std::printf("%.1f %ld %ld %ld\n", grabbed_after, frames, desktop_frames, free_after);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 2) return 2;
    if (!std::strcmp(argv[1], "title")) return title(d);
    if (!std::strcmp(argv[1], "kill") && argc == 3) return kill_saver(d, std::atoi(argv[2]));
    return 2;
}
