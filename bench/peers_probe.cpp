// The measuring client of bench/peers.sh, on the X display it is given.
// Every time is taken on CLOCK_MONOTONIC (steady_clock); the screen is read
// whole with MIT-SHM (XShmGetImage of the root) in a tight loop, and each
// mode prints its figures in milliseconds, then the number of screenshots
// and the loop's mean period (a screenshot, and in cover and idle a look at
// the root's windows).
//
//   peers_probe cover RGB CMD... runs CMD (`xset s activate`, or a peer's
//                                own command) and waits until no pixel of
//                                the root shows the desktop colour RGB (hex,
//                                as 00ff00): prints the time from the exec,
//                                then the time until a window of a client's
//                                is over the whole screen (the X server's
//                                own saver window, which hides the desktop
//                                at once, is not one)
//   peers_probe idle RGB SECONDS moves the pointer with XTest, then, with no
//                                further input, waits until the screen is
//                                covered: prints the time from the idle
//                                deadline (that input + SECONDS) to covered
//                                (negative: covered before the deadline),
//                                and to the window over it, as cover does
//   peers_probe exec RGB CMD...  runs CMD and waits for the first pixel that
//                                is neither black nor RGB: prints the time
//                                from the exec, then ends CMD (SIGTERM)
//   peers_probe runs N CMD...    runs CMD N times, one after the other:
//                                prints the min, median and max run time
// Exit code 1 when the awaited picture did not come within 5 s, 3 when the
// desktop did not show at the start.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds GIVE_UP{5};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The root window's pixels, read through shared memory.
class Screen {
public:
    explicit Screen(Display* d) : m_d(d) {
        const int s = DefaultScreen(d);
        m_image = XShmCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, nullptr, &m_shm,
                                  DisplayWidth(d, s), DisplayHeight(d, s));
        m_shm.shmid = shmget(IPC_PRIVATE, m_image->bytes_per_line * m_image->height, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(d, &m_shm);
        XSync(d, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
    }
    ~Screen() {
        XShmDetach(m_d, &m_shm);
        shmdt(m_shm.shmaddr);
    }
    void take() {
        XShmGetImage(m_d, DefaultRootWindow(m_d), m_image, 0, 0, AllPlanes);
        ++m_frames;
    }
    // Whether any pixel is `colour`, or (with `other`) any is neither it
    // nor black.
    bool any(uint32_t colour, bool other) const {
        for (int y = 0; y < m_image->height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(m_image->data + y * m_image->bytes_per_line);
            for (int x = 0; x < m_image->width; ++x) {
                const uint32_t p = row[x] & 0xffffff;
                if (other ? p != colour && p != 0 : p == colour) return true;
            }
        }
        return false;
    }
    long frames() const { return m_frames; }

private:
    Display* m_d;
    XShmSegmentInfo m_shm{};
    XImage* m_image = nullptr;
    long m_frames = 0;
};

// Whether a window of a client's covers the whole screen: a mapped
// InputOutput child of the root at the screen's size. The X server's own
// saver window is none of them (QUERY_TREE does not list it): this tells
// when the locker's own window came.
bool window_over(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    bool over = false;
    const int s = DefaultScreen(d);
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        for (unsigned i = 0; i < n && !over; ++i) {
            XWindowAttributes a;
            over = XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput &&
                   a.x <= 0 && a.y <= 0 && a.x + a.width >= DisplayWidth(d, s) && a.y + a.height >= DisplayHeight(d, s);
        }
    if (children) XFree(children);
    return over;
}

// Screenshots, and looks at the windows, until the screen is covered and a
// window is over it: the moments of each (a window that does not come by
// the give-up is left unset). Exit code 1 when the screen was not covered.
struct Moments {
    std::optional<Clock::time_point> covered, window;
};
int wait_covered(Display* d, Screen& screen, uint32_t colour, Clock::time_point from, Moments& m) {
    for (;;) {
        screen.take();
        const Clock::time_point at = Clock::now();
        if (!m.covered && !screen.any(colour, false)) m.covered = at;
        if (!m.window && window_over(d)) m.window = Clock::now();
        if (m.covered && m.window) return 0;
        if (at - from > GIVE_UP) return m.covered ? 0 : 1;
    }
}

// Screenshots until `done` says so: the moment of the first that did.
template <class Done>
bool wait_for(Screen& screen, Clock::time_point from, Done done, Clock::time_point& at) {
    for (;;) {
        screen.take();
        at = Clock::now();
        if (done()) return true;
        if (at - from > GIVE_UP) return false;
    }
}

void print(double figure, const Screen& screen, Clock::time_point from, Clock::time_point at) {
    std::printf("%.1f %ld %.2f\n", figure, screen.frames(), ms(at - from) / std::max(1L, screen.frames()));
}

pid_t spawn(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        // What the program says would mix with the figures.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

// Whether the desktop shows: where it does not, an earlier lock is still
// there.
bool desk_open(Screen& screen, uint32_t colour) {
    screen.take();
    return screen.any(colour, false);
}

// The window's time is "-" when none came.
void print(const Moments& m, const Screen& screen, Clock::time_point from, Clock::time_point zero) {
    const Clock::time_point last = m.window ? std::max(*m.covered, *m.window) : Clock::now();
    std::printf("%.1f ", ms(*m.covered - zero));
    if (m.window)
        std::printf("%.1f", ms(*m.window - zero));
    else
        std::printf("-");
    std::printf(" %ld %.2f\n", screen.frames(), ms(last - from) / std::max(1L, screen.frames()));
}

int cover(Display* d, uint32_t colour, char** argv) {
    Screen screen(d);
    if (!desk_open(screen, colour) || window_over(d)) return 3;
    const Clock::time_point from = Clock::now();
    const pid_t pid = spawn(argv);
    Moments m;
    const int failed = wait_covered(d, screen, colour, from, m);
    waitpid(pid, nullptr, 0);
    if (failed) return failed;
    print(m, screen, from, from);
    return 0;
}

int idle(Display* d, uint32_t colour, double seconds) {
    Screen screen(d);
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) return 2;
    if (!desk_open(screen, colour) || window_over(d)) return 3;
    const Clock::time_point input = Clock::now();
    XTestFakeMotionEvent(d, DefaultScreen(d), 10 + static_cast<int>(input.time_since_epoch().count() % 100), 10,
                         CurrentTime);
    XSync(d, False);
    const Clock::time_point deadline =
        input + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Screenshots from the input on; the give-up counts from the deadline.
    Moments m;
    if (const int failed = wait_covered(d, screen, colour, deadline, m)) return failed;
    print(m, screen, input, deadline);
    return 0;
}

int exec(Display* d, uint32_t colour, char** argv) {
    Screen screen(d);
    const Clock::time_point from = Clock::now();
    const pid_t pid = spawn(argv);
    Clock::time_point at;
    const bool seen = wait_for(screen, from, [&] { return screen.any(colour, true); }, at);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!seen) return 1;
    print(ms(at - from), screen, from, at);
    return 0;
}

int runs(int n, char** argv) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        const Clock::time_point from = Clock::now();
        const pid_t pid = spawn(argv);
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(ms(Clock::now() - from));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.2f %.2f %.2f\n", times.front(), times[times.size() / 2], times.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && !std::strcmp(argv[1], "runs")) return runs(std::atoi(argv[2]), argv + 3);
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 3) return 2;
    const auto colour = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16));
    if (!std::strcmp(argv[1], "cover") && argc >= 4) return cover(d, colour, argv + 3);
    if (!std::strcmp(argv[1], "idle") && argc == 4) return idle(d, colour, std::atof(argv[3]));
    if (!std::strcmp(argv[1], "exec") && argc >= 4) return exec(d, colour, argv + 3);
    return 2;
}
