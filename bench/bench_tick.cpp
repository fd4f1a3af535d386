// One animation tick of the saver, measured in process on the headless
// display: the tick's bitmap routines (load, draw, release) and the
// composing and presenting of what changed. Beside it, a plain copy of the
// same number of bytes as one frame (369 x 361 pixels of 4 bytes), so the
// tick can be read as a multiple of the least work it could be.
#include <benchmark/benchmark.h>

#include "display/headless/headless_display.h"
#include "runtime/runtime.h"
#include "scrnsave.h"

#include <cstring>
#include <vector>

namespace {

constexpr UINT BITMAP_TIMER = 200;

void pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

void BM_Tick(benchmark::State& state) {
    rt::Runtime runtime(rt::make_headless_display(int(state.range(0)), int(state.range(1)), ""), g_module_image);
    hMainInstance = runtime.module().instance();
    char empty[] = "";
    if (!AppInit(hMainInstance, 0, SW_SHOWNORMAL, empty)) {
        state.SkipWithError("the saver window could not be made");
        return;
    }
    pump();                                               // the title
    SendMessage(hMainWindow, WM_TIMER, BITMAP_TIMER, 0);  // the switch to frame 0
    runtime.user().flush();
    for (auto _ : state) {
        SendMessage(hMainWindow, WM_TIMER, BITMAP_TIMER, 0);
        runtime.user().flush();
    }
    DestroyWindow(hMainWindow);
    pump();
    hMainWindow = 0;
}
BENCHMARK(BM_Tick)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_PlainFrameCopy(benchmark::State& state) {
    const size_t bytes = size_t(369) * 361 * 4;
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
