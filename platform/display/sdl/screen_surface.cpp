#include "display/sdl/screen_surface.h"

#include "display/sdl/block_blit.h"

#include <algorithm>

namespace rt {

Status ScreenSurface::bind(SDL_Window* window) {
    m_window = window;
    m_surface = nullptr;
    m_whole_due = true;
    if (view_surface()) return {};
    m_screen = Canvas(m_width, m_height, 0);
    m_source.reset(SDL_CreateRGBSurfaceWithFormatFrom(m_screen.row(0), m_width, m_height, 32,
                                                      m_screen.stride() * static_cast<int>(sizeof(Pixel)),
                                                      SDL_PIXELFORMAT_RGB888));
    // Canvas pixels are 0x00RRGGBB, which is SDL's RGB888; copies replace.
    if (m_source) SDL_SetSurfaceBlendMode(m_source.get(), SDL_BLENDMODE_NONE);
    m_whole_due = true;
    if (!m_source) return fail(SDL_GetError());
    return {};
}

void ScreenSurface::release() {
    m_surface = nullptr;
    m_source.reset();
    m_screen = Canvas();
    m_window = nullptr;
}

bool ScreenSurface::view_surface() {
    SDL_Surface* surface = m_window && m_scale == 1 ? SDL_GetWindowSurface(m_window) : nullptr;
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return false;
    if (surface == m_surface && surface->w == m_surface_size.x && surface->h == m_surface_size.y) return true;
    // A new surface holds nothing yet; where it is larger than the screen
    // (a window the desktop made larger) it stays black.
    SDL_FillRect(surface, nullptr, 0);
    const int width = std::min(surface->w, m_width);
    const int height = std::min(surface->h, m_height);
    const int stride = surface->pitch / static_cast<int>(sizeof(Pixel));
    m_screen = Canvas::view(static_cast<Pixel*>(surface->pixels), width, height, stride);
    m_surface = surface;
    m_surface_size = Point{surface->w, surface->h};
    m_source.reset();
    m_whole_due = true;
    return true;
}

void ScreenSurface::size_changed(DisplayHost& host) {
    // A window surface that is the canvas was made anew, empty.
    if (m_surface) {
        host.screen_will_change();
        if (view_surface()) host.invalidate_screen();
    }
    m_whole_due = true;
}

bool ScreenSurface::copy_to_surface(const Rect& r, SDL_Surface* target, SDL_Rect& covered) {
    return blit_in_blocks(m_screen, m_source.get(), r, target, m_scale, covered);
}

bool ScreenSurface::update(std::vector<SDL_Rect>& rects) {
    if (rects.empty()) return false;
    if (SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size())) != 0) {
        m_whole_due = true;
        return false;
    }
    return true;
}

bool ScreenSurface::present(std::span<const Rect> dirty) {
    if (!m_window || (!m_source && !m_surface)) return false;
    if (m_whole_due) return present_whole();
    m_rects.clear();
    if (m_surface) {
        // Composed in the window surface itself: only shown.
        for (const Rect& r : dirty) {
            const Rect a = r.intersect(m_screen.bounds());
            if (!a.empty()) m_rects.push_back({a.left, a.top, a.width(), a.height()});
        }
        return update(m_rects);
    }
    // Fetched every time: SDL hands out a new surface after a resize.
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) return false;
    SDL_Rect covered;
    for (const Rect& r : dirty)
        if (copy_to_surface(r, target, covered)) m_rects.push_back(covered);
    return update(m_rects);
}

void ScreenSurface::forget_exposes_so_far() {
    // Every event the server has sent is read first: an exposure it
    // reported before it gets the whole picture is mended by the picture.
    SDL_PumpEvents();
    Uint32 id = SDL_GetWindowID(m_window);
    SDL_FilterEvents(
        [](void* window, SDL_Event* e) -> int {
            return e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_EXPOSED ||
                   e->window.windowID != *static_cast<Uint32*>(window);
        },
        &id);
}

bool ScreenSurface::present_whole() {
    if (m_window && m_surface) {
        forget_exposes_so_far();
        m_whole_due = SDL_UpdateWindowSurface(m_window) != 0;
        return !m_whole_due;
    }
    if (!m_window || !m_source) return false;
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) return false;
    SDL_Rect covered;
    // Where the window is larger than the canvas (a screen that grew while
    // it was covered), it is black.
    if (target->w != m_screen.width() * m_scale || target->h != m_screen.height() * m_scale)
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    copy_to_surface(m_screen.bounds(), target, covered);
    forget_exposes_so_far();
    m_whole_due = SDL_UpdateWindowSurface(m_window) != 0;
    return !m_whole_due;
}

}  // namespace rt
