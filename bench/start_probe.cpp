// The measuring client of bench/start.sh, on the X display it is given.
//
//   start_probe X Y W H PROGRAM [ARG...]
//
// Waits until the root's region X,Y WxH is all black, starts PROGRAM,
// screenshots the region in a tight loop and prints the milliseconds from
// just before the exec (CLOCK_MONOTONIC, taken in the child) to the first
// screenshot with a pixel that is not black; then ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether a pixel of the region is not black (-1: no image).
int lit(Display* d, int x, int y, int w, int h) {
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return -1;
    int found = 0;
    for (int j = 0; j < h && !found; ++j) {
        const unsigned char* row = reinterpret_cast<unsigned char*>(image->data) + j * image->bytes_per_line;
        for (int i = 0; i < w * image->bits_per_pixel / 8; ++i)
            if (row[i] && (image->bits_per_pixel != 32 || i % 4 != 3)) {
                found = 1;
                break;
            }
    }
    XDestroyImage(image);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    for (double until = now_ms() + 5000; lit(d, x, y, w, h) != 0;) {
        if (now_ms() > until) {
            std::fprintf(stderr, "start_probe: the region is not black before the start\n");
            return 1;
        }
        usleep(10000);
    }
    auto* exec_ms = static_cast<volatile double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *exec_ms = 0;
    const pid_t child = fork();
    if (child == 0) {
        // The program's own output would mix with the figure.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        *exec_ms = now_ms();
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    double seen = -1;
    for (double until = now_ms() + 10000; now_ms() < until;) {
        if (lit(d, x, y, w, h) == 1) {
            seen = now_ms();
            break;
        }
    }
    kill(child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (seen < 0) {
        std::fprintf(stderr, "start_probe: nothing showed in 10 s\n");
        return 1;
    }
    std::printf("%.1f\n", seen - *exec_ms);
    return 0;
}
