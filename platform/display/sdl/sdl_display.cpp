// Bringing up the SDL display and choosing its session, and what the display
// does whichever session it has: the clock, the pointer, and handing the
// rest to the session. Input is in sdl_input.cpp.
#include "display/sdl/sdl_display.h"

#include "display/screen_size.h"
#include "display/ui_scale.h"
#include "display/sdl/covering_session.h"
#include "display/sdl/desktop_windows_session.h"
#include "display/sdl/embedded_session.h"
#include "display/sdl/fixed_window_session.h"
#include "display/sdl/screen_surface.h"
#include "display/sdl/sdl_x11.h"
#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/lock_channel.h"
#include "kernel/result.h"
#include "kernel/say.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
namespace {

// Coordinates of the programs the runtime runs are signed 16-bit: a
// desktop larger than that is cut to it.
constexpr int MAX_COORDINATE = 32767;

std::string no_display(std::string_view reason) {
    return "no display available (" + std::string(reason) + "); set BRIVEL_DISPLAY=headless to run without one";
}

// The display as a person names it, by the window system SDL uses: X's
// "host:number" (".screen" left out), Wayland's socket name.
std::string display_name_of(std::string_view driver) {
    if (driver == "x11") {
        if (std::optional<std::string> name = environment::value(environment::X_DISPLAY)) {
            const size_t colon = name->rfind(':');
            const size_t dot = colon == std::string::npos ? std::string::npos : name->find('.', colon);
            if (dot != std::string::npos) name->erase(dot);
            return *name;
        }
    }
    if (driver == "wayland") return environment::value(environment::WAYLAND_DISPLAY).value_or("wayland-0");
    return std::string(driver);
}

// Where the screen is and the window that stands for it, when one does.
struct Screen {
    SDL_Rect desktop{0, 0, 0, 0};
    SdlWindowPtr window;
};

// A window of another program to draw in, as a host of savers hands it
// over, in hex or decimal: its size at the start is the screen.
Result<Screen> host_screen(const std::string& host, X11Guard* x11) {
    const std::optional<unsigned long> id = x11_parse_window_id(host);
    const std::optional<Rect> size = x11 && id ? x11->window_size(*id) : std::nullopt;
    if (!size || size->empty()) return fail("XSCREENSAVER_WINDOW=" + echo(host) + " is not a window of this display");
    Screen s;
    s.desktop.w = std::min(size->width(), MAX_COORDINATE);
    s.desktop.h = std::min(size->height(), MAX_COORDINATE);
    s.window.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(*id))));
    if (!s.window) return fail(no_display(SDL_GetError()));
    return s;
}

// The window of BRIVEL_SCREEN's size, `scale` times as large on the desktop.
Result<Screen> window_screen(const ScreenSize& size, int scale) {
    Screen s;
    s.desktop.w = size.width * scale;
    s.desktop.h = size.height * scale;
    s.window.reset(
        SDL_CreateWindow("brivel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.desktop.w, s.desktop.h, 0));
    if (!s.window) return fail(no_display(SDL_GetError()));
    return s;
}

Result<Screen> desktop_screen() {
    Screen s;
    if (SDL_GetDisplayBounds(0, &s.desktop) != 0 || s.desktop.w < 1 || s.desktop.h < 1)
        return fail(no_display(SDL_GetError()));
    s.desktop.w = std::min(s.desktop.w, MAX_COORDINATE);
    s.desktop.h = std::min(s.desktop.h, MAX_COORDINATE);
    return s;
}

void set_hints() {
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
}

}  // namespace

std::unique_ptr<Display> open_sdl_display(bool saver) {
    return SdlDisplay::open(saver);
}

std::unique_ptr<SdlDisplay> SdlDisplay::open(bool saver) {
    std::optional<ScreenSize> windowed;
    if (const std::optional<std::string> s = environment::value(environment::SCREEN)) {
        windowed = parse_screen_size(*s);
        if (!windowed) {
            say("BRIVEL_SCREEN=" + echo(*s) + " is not a screen size such as 800x600");
            return nullptr;
        }
    }
    // Left to itself, SDL falls back to a window that exists only in
    // memory, which nobody would see or type into: it may use only the
    // window systems the environment names. SDL_VIDEODRIVER still picks
    // any driver explicitly, for those who want a bare console or that
    // invisible window.
    if (!environment::is_set(environment::SDL_VIDEO_DRIVER)) {
        std::string drivers;
        if (environment::is_set(environment::X_DISPLAY)) drivers = "x11";
        if (environment::is_set(environment::WAYLAND_DISPLAY)) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            say(no_display("neither DISPLAY nor WAYLAND_DISPLAY is set"));
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    set_hints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string reason = SDL_GetError();
        SDL_Quit();
        say(no_display(reason));
        return nullptr;
    }

    // Every session on X11 takes what it needs of the display's own
    // connection to the server.
    std::unique_ptr<X11Guard> x11;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") x11 = X11Guard::open();
    LockChannel* const locker = LockChannel::get();
    const std::optional<std::string> host = environment::value(environment::SAVER_WINDOW);
    if (locker && !host) {
        say(std::string(lock::FD_VARIABLE) +
            " is set without XSCREENSAVER_WINDOW: a saver that a locker starts draws in the locker's window");
        SDL_Quit();
        return nullptr;
    }
    // A saver, and whatever draws in another program's window, draws at
    // the desktop's own pixels; the rest at the interface's scale.
    int scale = 1;
    if (!saver && !host) scale = ui_scale([&] { return x11 ? x11_density() : DensitySources{}; });
    Result<Screen> screen = host       ? host_screen(*host, x11.get())
                            : windowed ? window_screen(*windowed, scale)
                                       : desktop_screen();
    if (!screen) {
        SDL_Quit();
        say(screen.why());
        return nullptr;
    }

    auto display = std::make_unique<SdlDisplay>(Token{}, screen->desktop, scale, display_name_of(driver ? driver : ""),
                                                std::move(x11));
    Status started;
    if (host) {
        auto embedded =
            std::make_unique<EmbeddedSession>(display->context(), *display->m_x11, std::move(screen->window), locker);
        started = embedded->start();
        display->m_session = std::move(embedded);
    } else if (windowed) {
        auto fixed =
            std::make_unique<FixedWindowSession>(display->context(), display->m_x11.get(), std::move(screen->window));
        started = fixed->start();
        display->m_session = std::move(fixed);
    } else {
        display->m_session = std::make_unique<UnshownSession>(display->context());
    }
    if (!started) {
        display.reset();
        say(no_display(started.why()));
        return nullptr;
    }
    SDL_StartTextInput();
    return display;
}

SdlDisplay::SdlDisplay(Token, const SDL_Rect& desktop, int scale, std::string name, std::unique_ptr<X11Guard> x11)
    : m_desktop(desktop), m_scale(std::max(scale, 1)), m_name(std::move(name)), m_x11(std::move(x11)) {}

SdlDisplay::~SdlDisplay() {
    // The session lets go of its grabs and its windows before the
    // connections go.
    m_session.reset();
    m_x11.reset();
    SDL_Quit();
}

Presentation SdlDisplay::arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) {
    if (m_session->shows(covered)) return m_session->arrange(windows, active, covered);
    // The session that shows it comes up before the one that does not goes,
    // so that the desktop does not show in between.
    std::unique_ptr<Session> next;
    if (covered)
        next = std::make_unique<CoveringSession>(context(), m_x11.get());
    else
        next = std::make_unique<DesktopWindowsSession>(context());
    const Presentation presentation = next->arrange(windows, active, covered);
    m_session = std::move(next);
    m_session->started();
    return presentation;
}

Canvas& SdlDisplay::screen() {
    if (ScreenSurface* surface = m_session->surface()) return surface->canvas();
    return m_no_screen;
}

void SdlDisplay::present(std::span<const Rect> dirty) {
    if (ScreenSurface* surface = m_session->surface(); surface && surface->present(dirty)) m_session->presented();
}

void SdlDisplay::present_window(const TopWindow& window, std::span<const Rect> dirty) {
    m_session->present_window(window, dirty);
}

uint64_t SdlDisplay::now_ms() {
    return SDL_GetTicks64();
}

Rect SdlDisplay::pointer_bounds() const {
    return m_session->pointer_bounds(Rect{0, 0, width(), height()});
}

Point SdlDisplay::clamp_to_screen(Point p) const {
    return {std::clamp(p.x, 0, width() - 1), std::clamp(p.y, 0, height() - 1)};
}

Point SdlDisplay::initial_cursor() {
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    const Point corner = m_session->corner();
    return clamp_to_screen({unscaled(gx - corner.x, m_scale), unscaled(gy - corner.y, m_scale)});
}

void SdlDisplay::set_cursor_visible(bool visible) {
    if (!m_session->owns_pointer()) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDisplay::warp_cursor(int x, int y) {
    const Point p = clamp_to_screen({x, y});
    // A pointer that another program forwards is not ours to move: the
    // program's idea of it moves alone, and the next movement forwarded
    // counts from there.
    if (m_session->pointer_forwarded()) m_pointer = p;
    if (m_session->owns_pointer()) m_session->warp(p);
}

void SdlDisplay::set_input_grab(bool grab) {
    m_grab = grab;
    m_session->hold_input();
}

std::string SdlDisplay::input_warning() {
    if (!m_x11 || !m_x11->keys_break_grabs()) return {};
    return "The X server is set up to let a key chord break every program's hold on the keyboard and the pointer "
           "(XKB option grab:break_actions), so a locked screen may be opened from the keyboard.";
}

std::string SdlDisplay::lock_failure() {
    if (!m_x11 || !m_x11->inside_wayland()) return {};
    return "this X server runs inside a Wayland compositor, whose own programs the X11 grabs do not keep from the "
           "keyboard, so it cannot lock the screen";
}

void SdlDisplay::capture_mouse(bool capture) {
    if (capture == m_capture) return;
    m_capture = capture;
    m_session->capture_mouse(capture);
}

std::optional<std::string> SdlDisplay::native_window(uint16_t window) {
    return m_session->native_window(window);
}

std::optional<std::string> SdlDisplay::host_window(uint16_t window, uint16_t key, const Rect& area) {
    return m_session->host_window(window, key, area);
}

void SdlDisplay::end_host_window(uint16_t key) {
    m_session->end_host_window(key);
}

bool SdlDisplay::activate_owned_elsewhere(uint16_t window) {
    return m_session->activate_owned_elsewhere(window);
}

// Asked before the program has shown a window, so of the display and not
// of a session.
std::optional<Point> SdlDisplay::foreign_owner_origin() {
    const std::optional<std::string> owner = environment::value(environment::OWNER_WINDOW);
    const std::optional<unsigned long> id = owner ? x11_parse_window_id(*owner) : std::nullopt;
    const std::optional<Point> origin = id ? x11_window_origin(*id) : std::nullopt;
    if (!origin) return std::nullopt;
    return Point{origin->x / m_scale, origin->y / m_scale};
}

}  // namespace rt
