// Bringing up the SDL display, the composed screen and its presenting, the
// clock and the pointer. The windows of the desktop are in sdl_windows.cpp,
// input is in sdl_input.cpp.
#include "display/sdl/sdl_display.h"

#include "display/screen_size.h"
#include "kernel/echo.h"
#include <SDL_syswm.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
namespace {

// Coordinates of the programs the runtime runs are signed 16-bit: a
// desktop larger than that is cut to it.
constexpr int MAX_COORDINATE = 32767;

std::nullptr_t no_display(const char* reason) {
    std::fprintf(stderr, "brivel: no display available (%s); set BRIVEL_DISPLAY=headless to run without one\n", reason);
    return nullptr;
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The display as a person names it, by the window system SDL uses: X's
// "host:number" (".screen" left out), Wayland's socket name.
std::string display_name_of(std::string_view driver) {
    if (driver == "x11" && env_set("DISPLAY")) {
        std::string name = std::getenv("DISPLAY");
        const size_t colon = name.rfind(':');
        const size_t dot = colon == std::string::npos ? std::string::npos : name.find('.', colon);
        if (dot != std::string::npos) name.erase(dot);
        return name;
    }
    if (driver == "wayland") return env_set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
    return std::string(driver);
}

}  // namespace

std::unique_ptr<Display> open_sdl_display() {
    return SdlDisplay::open();
}

std::unique_ptr<SdlDisplay> SdlDisplay::open() {
    std::optional<ScreenSize> windowed;
    if (const char* s = std::getenv("BRIVEL_SCREEN"); s && *s) {
        windowed = parse_screen_size(s);
        if (!windowed) {
            std::fprintf(stderr, "brivel: BRIVEL_SCREEN=%s is not a screen size such as 800x600\n", echo(s).c_str());
            return nullptr;
        }
    }
    // Left to itself, SDL falls back to a window that exists only in
    // memory, which nobody would see or type into: it may use only the
    // window systems the environment names. SDL_VIDEODRIVER still picks
    // any driver explicitly, for those who want a bare console or that
    // invisible window.
    if (!env_set("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (env_set("DISPLAY")) drivers = "x11";
        if (env_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) return no_display("neither DISPLAY nor WAYLAND_DISPLAY is set");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }

    // The window surface in X shared memory, not behind a software OpenGL
    // context: a tenth of the memory and a twentieth of the processor time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A full-screen window that loses the focus stays where it is: the
    // program decides what the loss means.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL would turn SIGINT and SIGTERM into a quit event, which the
    // program is free to refuse; they keep their usual meaning instead.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No window of the program holds off the X server's own screen saver
    // or its power saving, nor asks the desktop to: a screen saver's
    // dialogs, or a saver itself, must not keep the screen from blanking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing a window is a command to that window, whichever it is; the
    // program ends when it decides to.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings a window of the program forward is a click in
    // it, as on the platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would capture the mouse by itself at a press and, at the release,
    // let go of every grab of its connection: the runtime captures the
    // mouse when the program asks for it, and holds the grabs itself.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string reason = SDL_GetError();
        SDL_Quit();
        return no_display(reason.c_str());
    }

    std::unique_ptr<X11Guard> guard;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") guard = X11Guard::open();
    LockChannel* const locker = LockChannel::get();
    if (locker && !env_set("XSCREENSAVER_WINDOW")) {
        std::fprintf(stderr, "brivel: %s is set without XSCREENSAVER_WINDOW: a saver that a locker starts draws in "
                             "the locker's window\n", lock::FD_VARIABLE);
        SDL_Quit();
        return nullptr;
    }
    WindowPtr fixed;
    SDL_Rect desktop{0, 0, 0, 0};
    bool embedded = false;
    if (const char* host = std::getenv("XSCREENSAVER_WINDOW"); host && *host) {
        // A window of another program to draw in, as a host of savers hands
        // it over, in hex or decimal: its size at the start is the screen.
        char* end = nullptr;
        errno = 0;
        const unsigned long id = std::strtoul(host, &end, 0);
        const std::optional<Rect> size =
            guard && errno == 0 && end && *end == 0 ? guard->window_size(id) : std::optional<Rect>{};
        if (!size || size->empty()) {
            std::fprintf(stderr, "brivel: XSCREENSAVER_WINDOW=%s is not a window of this display\n",
                         echo(host).c_str());
            SDL_Quit();
            return nullptr;
        }
        desktop.w = std::min(size->width(), MAX_COORDINATE);
        desktop.h = std::min(size->height(), MAX_COORDINATE);
        fixed.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id))));
        if (!fixed) {
            std::string reason = SDL_GetError();
            SDL_Quit();
            return no_display(reason.c_str());
        }
        embedded = true;
    } else if (windowed) {
        desktop.w = windowed->width;
        desktop.h = windowed->height;
        fixed.reset(
            SDL_CreateWindow("brivel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h, 0));
        if (!fixed) {
            std::string reason = SDL_GetError();
            SDL_Quit();
            return no_display(reason.c_str());
        }
    } else {
        if (SDL_GetDisplayBounds(0, &desktop) != 0 || desktop.w < 1 || desktop.h < 1) {
            std::string reason = SDL_GetError();
            SDL_Quit();
            return no_display(reason.c_str());
        }
        desktop.w = std::min(desktop.w, MAX_COORDINATE);
        desktop.h = std::min(desktop.h, MAX_COORDINATE);
    }
    const bool has_fixed = fixed != nullptr;
    auto display = std::make_unique<SdlDisplay>(Token{}, std::move(fixed), desktop);
    display->m_guard = std::move(guard);
    display->m_name = display_name_of(driver ? driver : "");
    if (embedded) display->embed(locker);
    if (has_fixed && !display->make_screen()) {
        std::string reason = SDL_GetError();
        display.reset();
        return no_display(reason.c_str());
    }
    SDL_StartTextInput();
    return display;
}

SdlDisplay::SdlDisplay(Token, WindowPtr fixed, const SDL_Rect& desktop)
    : m_desktop(desktop), m_fixed(fixed != nullptr), m_window(std::move(fixed)) {}

namespace {

// The write end of the pipe that wakes an embedded display's wait when the
// host ends the saver with SIGTERM.
int g_terminate_pipe = -1;

void on_terminate(int) {
    const char byte = 1;
    if (g_terminate_pipe >= 0) (void)!write(g_terminate_pipe, &byte, 1);
}

}  // namespace

void SdlDisplay::embed(LockChannel* locker) {
    m_embedded = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_guard && SDL_GetWindowWMInfo(m_window.get(), &info) && info.subsystem == SDL_SYSWM_X11) {
        m_sdl_fd = ConnectionNumber(info.info.x11.display);
        m_guard->watch(info.info.x11.window);
        if (locker) {
            m_locker = std::make_unique<LockerInput>(*locker);
            m_origin = m_guard->window_origin(info.info.x11.window).value_or(Point{});
        }
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_terminate_fd = fds[0];
        g_terminate_pipe = fds[1];
        struct sigaction sa {};
        sa.sa_handler = on_terminate;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
    }
}

bool SdlDisplay::host_ended() {
    if (m_guard && m_guard->window_gone()) return true;
    if (m_locker && m_locker->closed()) return true;
    char byte;
    return m_terminate_fd >= 0 && read(m_terminate_fd, &byte, 1) == 1;
}

SdlDisplay::~SdlDisplay() {
    m_grab = false;
    update_grab();
    m_guard.reset();
    m_natives.clear();
    m_source.reset();
    m_window.reset();
    SDL_Quit();
}

bool SdlDisplay::make_screen() {
    m_surface = nullptr;
    m_whole_due = true;
    if (bind_surface()) return true;
    m_screen = Canvas(m_desktop.w, m_desktop.h, 0);
    m_source.reset(SDL_CreateRGBSurfaceWithFormatFrom(m_screen.row(0), m_desktop.w, m_desktop.h, 32,
                                                      m_screen.stride() * static_cast<int>(sizeof(Pixel)),
                                                      SDL_PIXELFORMAT_RGB888));
    // Canvas pixels are 0x00RRGGBB, which is SDL's RGB888; copies replace.
    if (m_source) SDL_SetSurfaceBlendMode(m_source.get(), SDL_BLENDMODE_NONE);
    m_whole_due = true;
    return m_source != nullptr;
}

bool SdlDisplay::bind_surface() {
    SDL_Surface* surface = m_window ? SDL_GetWindowSurface(m_window.get()) : nullptr;
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return false;
    if (surface == m_surface && surface->w == m_surface_size.x && surface->h == m_surface_size.y) return true;
    // A new surface holds nothing yet; where it is larger than the screen
    // (a window the desktop made larger) it stays black.
    SDL_FillRect(surface, nullptr, 0);
    const int width = std::min(surface->w, m_desktop.w);
    const int height = std::min(surface->h, m_desktop.h);
    const int stride = surface->pitch / static_cast<int>(sizeof(Pixel));
    m_screen = Canvas::view(static_cast<Pixel*>(surface->pixels), width, height, stride);
    m_surface = surface;
    m_surface_size = Point{surface->w, surface->h};
    m_source.reset();
    m_whole_due = true;
    return true;
}

void SdlDisplay::drop_screen() {
    m_surface = nullptr;
    m_source.reset();
    m_screen = Canvas();
}

bool SdlDisplay::open_full_screen() {
    if (m_guard) {
        // On X11 a window that no window manager handles, over the whole X
        // screen: nothing but the program moves, hides or stacks it, and the
        // guard puts it back when another program does.
        // It stands on the primary monitor alone; the guard's black
        // backdrop covers the others.
        m_cover = m_guard->screen();
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
        m_window.reset(
            SDL_CreateWindow("brivel", m_desktop.x, m_desktop.y, m_desktop.w, m_desktop.h, SDL_WINDOW_BORDERLESS));
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    } else {
        m_window.reset(SDL_CreateWindow("brivel", SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
                                        SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), m_desktop.w, m_desktop.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP));
    }
    if (!m_window || !make_screen()) {
        std::fprintf(stderr, "brivel: cannot open a full-screen window: %s\n", SDL_GetError());
        m_window.reset();
        drop_screen();
        return false;
    }
    update_grab();
    return true;
}

void SdlDisplay::close_full_screen() {
    const bool grab = m_grab;
    m_grab = false;
    update_grab();
    m_grab = grab;
    m_window.reset();
    drop_screen();
}

void SdlDisplay::update_grab() {
    // In a host's window the host owns the input.
    if (m_embedded) return;
    SDL_Window* window = m_grab ? m_window.get() : nullptr;
    if (!m_guard) {
        m_input_grab.hold(window, now_ms());
        return;
    }
#if BRIVEL_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        m_sdl_fd = ConnectionNumber(info.info.x11.display);
        m_guard->guard(info.info.x11.window, !m_fixed,
                       Rect{m_desktop.x, m_desktop.y, m_desktop.x + m_desktop.w, m_desktop.y + m_desktop.h}, now_ms());
        return;
    }
#endif
    m_guard->stop();
    m_sdl_fd = -1;
}

Presentation SdlDisplay::arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) {
    if (m_fixed) return Presentation::composed;
    m_active_window = active;
    if (covered) {
        if (m_presentation == Presentation::windows || !m_window) {
            // The full-screen window comes up before the others go, so
            // that the desktop does not show in between.
            if (!m_window) open_full_screen();
            if (m_capture) SDL_CaptureMouse(SDL_FALSE);
            if (m_window && m_active) give_focus(m_window.get());
            drop_natives();
            m_presentation = Presentation::composed;
        }
        return Presentation::composed;
    }
    arrange_windows(windows, active);
    if (m_presentation == Presentation::composed) {
        close_full_screen();
        m_presentation = Presentation::windows;
        if (m_capture) SDL_CaptureMouse(SDL_TRUE);
    }
    return Presentation::windows;
}

bool SdlDisplay::copy_to_surface(const Rect& r, SDL_Surface* target, SDL_Rect& covered) {
    const Rect a = r.intersect(m_screen.bounds());
    if (a.empty()) return false;
    SDL_Rect from{a.left, a.top, a.width(), a.height()};
    covered = from;
    // SDL clips the copy to the surface and leaves the clipped rectangle in
    // `covered`.
    return SDL_BlitSurface(m_source.get(), &from, target, &covered) == 0 && covered.w > 0 && covered.h > 0;
}

void SdlDisplay::present(std::span<const Rect> dirty) {
    if (!m_window || (!m_source && !m_surface)) return;
    if (m_whole_due) {
        present_whole();
        return;
    }
    if (m_surface) {
        // Composed in the window surface itself: only shown.
        m_rects.clear();
        for (const Rect& r : dirty) {
            const Rect a = r.intersect(m_screen.bounds());
            if (!a.empty()) m_rects.push_back({a.left, a.top, a.width(), a.height()});
        }
        if (m_rects.empty()) return;
        if (SDL_UpdateWindowSurfaceRects(m_window.get(), m_rects.data(), static_cast<int>(m_rects.size())) != 0)
            m_whole_due = true;
        else
            presented();
        return;
    }
    // Fetched every time: SDL hands out a new surface after a resize.
    SDL_Surface* target = SDL_GetWindowSurface(m_window.get());
    if (!target) return;
    m_rects.clear();
    SDL_Rect covered;
    for (const Rect& r : dirty)
        if (copy_to_surface(r, target, covered)) m_rects.push_back(covered);
    if (m_rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(m_window.get(), m_rects.data(), static_cast<int>(m_rects.size())) != 0)
        m_whole_due = true;
    else
        presented();
}

void SdlDisplay::present_whole() {
    if (m_window && m_surface) {
        m_whole_due = SDL_UpdateWindowSurface(m_window.get()) != 0;
        if (!m_whole_due) presented();
        return;
    }
    if (!m_window || !m_source) return;
    SDL_Surface* target = SDL_GetWindowSurface(m_window.get());
    if (!target) return;
    SDL_Rect covered;
    // Where the window is larger than the canvas (a screen that grew while
    // it was covered), it is black.
    if (target->w != m_screen.width() || target->h != m_screen.height())
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    copy_to_surface(m_screen.bounds(), target, covered);
    m_whole_due = SDL_UpdateWindowSurface(m_window.get()) != 0;
    if (!m_whole_due) presented();
}

void SdlDisplay::presented() {
    if (m_locker) m_locker->presented();
}

uint64_t SdlDisplay::now_ms() {
    return SDL_GetTicks64();
}

Rect SdlDisplay::pointer_bounds() const {
    // In a locker's window, the locker's cover over the whole X screen,
    // as the covering window's would be.
    if (m_locker) return m_guard->screen().offset(-m_origin.x, -m_origin.y);
    // While the cover is up, every monitor of the X screen, as the screen's
    // coordinates run on over them.
    if (m_window && m_guard && m_guard->active() && !m_fixed && !m_cover.empty())
        return m_cover.offset(-m_desktop.x, -m_desktop.y);
    return Rect{0, 0, width(), height()};
}

Point SdlDisplay::clamp_to_screen(Point p) const {
    return {std::clamp(p.x, 0, width() - 1), std::clamp(p.y, 0, height() - 1)};
}

Point SdlDisplay::initial_cursor() {
    int gx = 0, gy = 0, wx = m_desktop.x, wy = m_desktop.y;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (m_locker) {
        wx = m_origin.x;
        wy = m_origin.y;
    } else if (m_fixed) {
        SDL_GetWindowPosition(m_window.get(), &wx, &wy);
    }
    return clamp_to_screen({gx - wx, gy - wy});
}

void SdlDisplay::set_cursor_visible(bool visible) {
    // The host's window keeps the host's pointer.
    if (m_embedded) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDisplay::warp_cursor(int x, int y) {
    // The locker's pointer is not ours to move: the program's idea of it
    // moves alone, and the next movement the locker forwards counts from
    // there.
    if (m_locker) m_pointer = clamp_to_screen({x, y});
    if (m_embedded) return;
    const Point p = clamp_to_screen({x, y});
    if (m_window)
        SDL_WarpMouseInWindow(m_window.get(), p.x, p.y);
    else
        SDL_WarpMouseGlobal(m_desktop.x + p.x, m_desktop.y + p.y);
}

void SdlDisplay::set_input_grab(bool grab) {
    m_grab = grab;
    update_grab();
}

std::string SdlDisplay::input_warning() {
    if (!m_guard || !m_guard->keys_break_grabs()) return {};
    return "The X server is set up to let a key chord break every program's hold on the keyboard and the pointer "
           "(XKB option grab:break_actions), so a locked screen may be opened from the keyboard.";
}

void SdlDisplay::capture_mouse(bool capture) {
    if (capture == m_capture) return;
    m_capture = capture;
    // Only the windows of the desktop need it: the full-screen window has
    // the pointer wherever it goes.
    if (m_presentation == Presentation::windows && !m_fixed) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

}  // namespace rt
