// What the interface's scale costs a dialog's frame on the SDL display: the
// settings dialog's pixels (344 x 331) copied onto a window surface whole,
// at 1x (SDL's plain copy, as without scaling) and as 2x2 and 3x3 blocks
// (the display's own copy, sdl/block_blit.h), beside SDL's own nearest-
// pixel stretch to the same size, the other exact way. With a window
// system (DISPLAY set, which bench/scale.sh gives it: an Xvfb of its own),
// the same copy and the window's update on it, the whole cost of a frame
// that changed everywhere.
#include <benchmark/benchmark.h>

#include "display/sdl/block_blit.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int DIALOG_WIDTH = 344, DIALOG_HEIGHT = 331;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A dialog's worth of pixels that differ from each other, and it seen as
// an SDL surface.
struct Dialog {
    rt::Canvas pixels{DIALOG_WIDTH, DIALOG_HEIGHT};
    SurfacePtr source;
    Dialog() {
        for (int y = 0; y < DIALOG_HEIGHT; ++y)
            for (int x = 0; x < DIALOG_WIDTH; ++x) pixels.row(y)[x] = rt::Pixel(x * 2654435761u ^ y * 40503u);
        source.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels.row(0), DIALOG_WIDTH, DIALOG_HEIGHT, 32,
                                                        pixels.stride() * 4, SDL_PIXELFORMAT_RGB888));
        SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    }
};

const rt::Rect WHOLE{0, 0, DIALOG_WIDTH, DIALOG_HEIGHT};

// The display's copy at a scale of range(0), into a surface in memory.
void BM_DialogCopy(benchmark::State& state) {
    const int n = int(state.range(0));
    Dialog dialog;
    SurfacePtr target(
        SDL_CreateRGBSurfaceWithFormat(0, DIALOG_WIDTH * n, DIALOG_HEIGHT * n, 32, SDL_PIXELFORMAT_RGB888));
    SDL_Rect covered;
    for (auto _ : state) {
        rt::blit_in_blocks(dialog.pixels, dialog.source.get(), WHOLE, target.get(), n, covered);
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * DIALOG_WIDTH * DIALOG_HEIGHT * n * n * 4);
}

// SDL's nearest-pixel stretch to the same size.
void BM_DialogSdlStretch(benchmark::State& state) {
    const int n = int(state.range(0));
    Dialog dialog;
    SurfacePtr target(
        SDL_CreateRGBSurfaceWithFormat(0, DIALOG_WIDTH * n, DIALOG_HEIGHT * n, 32, SDL_PIXELFORMAT_RGB888));
    for (auto _ : state) {
        SDL_Rect to{0, 0, DIALOG_WIDTH * n, DIALOG_HEIGHT * n};
        SDL_BlitScaled(dialog.source.get(), nullptr, target.get(), &to);
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * DIALOG_WIDTH * DIALOG_HEIGHT * n * n * 4);
}

// The copy and the update of a real window of the scaled size.
void BM_DialogFrameOnWindow(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (bench/scale.sh starts an Xvfb)");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, DIALOG_WIDTH * n, DIALOG_HEIGHT * n, SDL_WINDOW_BORDERLESS);
    if (!window) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Dialog dialog;
    SDL_Rect covered;
    for (auto _ : state) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        rt::blit_in_blocks(dialog.pixels, dialog.source.get(), WHOLE, target, n, covered);
        SDL_UpdateWindowSurface(window);
    }
    SDL_DestroyWindow(window);
}

double min_of(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double max_of(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// Microseconds, with the spread of the repetitions beside the median.
void in_microseconds_with_spread(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", min_of)->ComputeStatistics("max", max_of);
}

BENCHMARK(BM_DialogCopy)->Arg(1)->Arg(2)->Arg(3)->Apply(in_microseconds_with_spread);
BENCHMARK(BM_DialogSdlStretch)->Arg(2)->Arg(3)->Apply(in_microseconds_with_spread);
BENCHMARK(BM_DialogFrameOnWindow)->Arg(1)->Arg(2)->Apply(in_microseconds_with_spread);

}  // namespace

int main(int argc, char** argv) {
    // The window surface in X shared memory, as the SDL display has it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!std::getenv("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
