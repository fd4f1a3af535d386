#include "display/sdl/sdl_x11.h"

#if BRIVEL_X11

#include "x11/connection.h"
#include "x11/error_trap.h"
#include "x11/foreign_window.h"
#include "x11/owned_window.h"
#include "x11/screen.h"

#include <X11/Xlib.h>

#include <SDL_syswm.h>

namespace rt {

std::optional<X11Window> x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

int x11_fd(const X11Window& window) {
    return ConnectionNumber(window.display);
}

void x11_forgive_errors_on(const X11Window& window) {
    x11::ErrorTrap::forgive(window.display, window.window);
}

std::string x11_window_id(unsigned long window) {
    return x11::window_id_text(window);
}

std::optional<unsigned long> x11_parse_window_id(std::string_view text) {
    return x11::parse_window_id(text);
}

unsigned long x11_make_host_window(const X11Window& parent, const Rect& area) {
    return x11::make_host_window(parent.display, parent.window,
                                 x11::Box{area.left, area.top, area.width(), area.height()});
}

void x11_destroy_window(const X11Window& parent, unsigned long window) {
    x11::destroy_window(parent.display, window);
}

bool x11_set_owner(const X11Window& window, unsigned long owner) {
    if (!x11::window_exists(window.display, owner)) return false;
    x11::set_owner(window.display, window.window, owner);
    return true;
}

std::optional<Point> x11_window_origin(unsigned long window) {
    const std::unique_ptr<x11::Connection> connection = x11::Connection::open("");
    if (!connection || !x11::window_exists(connection->display(), window)) return std::nullopt;
    const std::optional<x11::Corner> corner = x11::root_position(connection->display(), window);
    if (!corner) return std::nullopt;
    return Point{corner->x, corner->y};
}

DensitySources x11_density() {
    DensitySources d;
    const std::unique_ptr<x11::Connection> connection = x11::Connection::open("");
    if (!connection) return d;
    // The resources as the server had them when the connection opened,
    // which is now.
    if (const char* resources = XResourceManagerString(connection->display())) d.font_dpi = xft_dpi(resources);
    _XDisplay* x = connection->display();
    const x11::Box monitor = x11::primary_monitor(x);
    const x11::Millimetres mm = x11::primary_monitor_mm(x);
    d.monitor = PhysicalSize{monitor.width, monitor.height, mm.width, mm.height};
    const int s = DefaultScreen(x);
    d.screen = PhysicalSize{DisplayWidth(x, s), DisplayHeight(x, s), DisplayWidthMM(x, s), DisplayHeightMM(x, s)};
    return d;
}

bool x11_activate_owned(const X11Window& owner) {
    const std::optional<unsigned long> owned = x11::owned_window(owner.display, owner.window);
    if (!owned) return false;
    x11::activate_window(owner.display, *owned);
    return true;
}

}  // namespace rt

#else

#include "display/sdl/x11_guard.h"

namespace rt {

// Without X11 there is no connection to guard with: X11Guard::open() makes
// none, and nothing else of it is ever called.
namespace x11 {
class Guard {};
}  // namespace x11

std::unique_ptr<X11Guard> X11Guard::open() {
    return nullptr;
}
X11Guard::~X11Guard() = default;
Rect X11Guard::screen() const {
    return {};
}
void X11Guard::guard(unsigned long, bool, const Rect&, uint64_t) {}
void X11Guard::stop() {}
void X11Guard::watch(unsigned long) {}
bool X11Guard::window_gone() const {
    return false;
}
bool X11Guard::take_exposed() {
    return false;
}
bool X11Guard::active() const {
    return false;
}
std::optional<Rect> X11Guard::window_size(unsigned long) {
    return std::nullopt;
}
std::optional<Point> X11Guard::window_origin(unsigned long) {
    return std::nullopt;
}
XKey X11Guard::key(unsigned, unsigned, bool, unsigned long) {
    return {};
}
bool X11Guard::keys_break_grabs() {
    return false;
}
bool X11Guard::inside_wayland() {
    return false;
}
int X11Guard::fd() const {
    return -1;
}
bool X11Guard::queued() {
    return false;
}
void X11Guard::dispatch(std::vector<InputEvent>&, uint64_t) {}
std::optional<uint64_t> X11Guard::check_at() const {
    return std::nullopt;
}
void X11Guard::check(uint64_t) {}

std::optional<X11Window> x11_window_of(SDL_Window*) {
    return std::nullopt;
}
int x11_fd(const X11Window&) {
    return -1;
}
void x11_forgive_errors_on(const X11Window&) {}
std::string x11_window_id(unsigned long) {
    return {};
}
std::optional<unsigned long> x11_parse_window_id(std::string_view) {
    return std::nullopt;
}
unsigned long x11_make_host_window(const X11Window&, const Rect&) {
    return 0;
}
void x11_destroy_window(const X11Window&, unsigned long) {}
bool x11_set_owner(const X11Window&, unsigned long) {
    return false;
}

bool x11_activate_owned(const X11Window&) {
    return false;
}

std::optional<Point> x11_window_origin(unsigned long) {
    return std::nullopt;
}

DensitySources x11_density() {
    return {};
}

}  // namespace rt

#endif
