// The SDL display's composed screen on a window (screen_surface.h), on SDL's
// dummy video driver, whose window surfaces are plain memory: the canvas is
// the window surface itself, and when SDL makes the surface anew the host
// hears of it before the old one goes and is told to compose the whole
// screen once the new one is there, as display.h's contract of screen()
// says.
#include "display/sdl/screen_surface.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

// Notes what the display tells it, and what the canvas was at the time.
class RecordingHost : public DisplayHost {
public:
    explicit RecordingHost(ScreenSurface& surface) : m_surface(surface) {}
    void deliver(const InputEvent&) override {}
    std::string dump_state() override { return "{}"; }
    bool write_profile(const std::string&, const std::string&, const std::string&) override { return false; }
    void screen_will_change() override { calls.push_back({"will change", m_surface.canvas().row(0)}); }
    void invalidate_screen() override { calls.push_back({"invalidate", m_surface.canvas().row(0)}); }

    struct Call {
        std::string what;
        const Pixel* canvas;
    };
    std::vector<Call> calls;

private:
    ScreenSurface& m_surface;
};

class ScreenSurfaceOnDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }
    SDL_Surface* window_surface() { return SDL_GetWindowSurface(m_window); }

    SDL_Window* m_window = nullptr;
};

TEST_F(ScreenSurfaceOnDummyVideo, TheCanvasIsTheWindowSurfaceUntilItIsGivenBack) {
    ScreenSurface surface(64, 48);
    ASSERT_TRUE(surface.bind(m_window).ok());
    Canvas& canvas = surface.canvas();
    ASSERT_EQ(canvas.width(), 64);
    ASSERT_EQ(canvas.height(), 48);
    EXPECT_EQ(static_cast<const void*>(canvas.row(0)), window_surface()->pixels);
    // Composing is drawing on the window: a present only shows it.
    canvas.fill(Rect{0, 0, 64, 48}, 0x00FF0000, Rect{0, 0, 64, 48});
    EXPECT_TRUE(surface.present_whole());
    EXPECT_FALSE(surface.whole_due());
    EXPECT_EQ(static_cast<const Pixel*>(window_surface()->pixels)[0], 0x00FF0000u);
    const Rect dirty[] = {{1, 1, 3, 3}};
    EXPECT_TRUE(surface.present(dirty));

    surface.release();
    EXPECT_TRUE(surface.canvas().bounds().empty());
    EXPECT_FALSE(surface.present(dirty));
}

TEST_F(ScreenSurfaceOnDummyVideo, ANewWindowSurfaceIsAnnouncedBeforeTheOldGoesAndShownWholeAfter) {
    ScreenSurface surface(64, 48);
    ASSERT_TRUE(surface.bind(m_window).ok());
    RecordingHost host(surface);
    ASSERT_TRUE(surface.present_whole());
    surface.canvas().fill(Rect{0, 0, 64, 48}, 0x0000FF00, Rect{0, 0, 64, 48});
    const Pixel* before = surface.canvas().row(0);

    // The window's size settles: SDL makes its surface anew.
    SDL_SetWindowSize(m_window, 80, 60);
    surface.size_changed(host);

    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].what, "will change");
    EXPECT_EQ(host.calls[0].canvas, before);
    EXPECT_EQ(host.calls[1].what, "invalidate");
    EXPECT_EQ(static_cast<const void*>(host.calls[1].canvas), window_surface()->pixels);
    // The screen keeps its size; the new surface is black and shown whole.
    EXPECT_EQ(surface.canvas().width(), 64);
    EXPECT_EQ(surface.canvas().height(), 48);
    EXPECT_EQ(surface.canvas().row(0)[0], 0u);
    EXPECT_TRUE(surface.whole_due());
    EXPECT_TRUE(surface.present_whole());
}

// The window's exposures queued so far, by window.
std::vector<Uint32> queued_exposures() {
    std::vector<Uint32> windows;
    SDL_Event events[32];
    const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_EXPOSED) windows.push_back(events[i].window.windowID);
    return windows;
}

void queue_window_event(Uint32 window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST_F(ScreenSurfaceOnDummyVideo, AWholePictureMendsTheExposuresReportedBeforeIt) {
    ScreenSurface surface(64, 48);
    ASSERT_TRUE(surface.bind(m_window).ok());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const Uint32 own = SDL_GetWindowID(m_window);
    // The Expose of the window's mapping, and one of another window.
    queue_window_event(own, SDL_WINDOWEVENT_EXPOSED);
    queue_window_event(own + 1, SDL_WINDOWEVENT_EXPOSED);
    queue_window_event(own, SDL_WINDOWEVENT_FOCUS_GAINED);

    ASSERT_TRUE(surface.present_whole());
    EXPECT_EQ(queued_exposures(), std::vector<Uint32>{own + 1});
    // The other events stay, in their order.
    SDL_Event e;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
    EXPECT_EQ(e.window.windowID, own + 1);
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
    EXPECT_EQ(e.window.event, SDL_WINDOWEVENT_FOCUS_GAINED);

    // A loss reported after the picture is the next picture's to mend.
    queue_window_event(own, SDL_WINDOWEVENT_EXPOSED);
    const Rect dirty[] = {{1, 1, 3, 3}};
    EXPECT_TRUE(surface.present(dirty));
    EXPECT_EQ(queued_exposures(), std::vector<Uint32>{own});
}

}  // namespace
}  // namespace rt
