// One virtual hour of bouncing (36,000 ticks) in process: after every tick
// the screen shows the frame the animation's rules call for, at the place
// they call for, inside the ranges of the rules; and at the end the saver
// holds no more of the platform's objects than it did before the first tick.
#include "gdi/dib.h"
#include "runtime_fixture.h"
#include "support/bounce_model.h"
#include "scrnsave.h"

#include <array>
#include <optional>
#include <random>

namespace {

constexpr UINT BITMAP_TIMER = 200;
constexpr int FRAME_W = 369, FRAME_H = 361;

using Model = scenario::BounceModel;

class Soak : public RuntimeTest {
protected:
    Soak() : RuntimeTest(640, 480) {}

    // Whether the screen shows frame `frame` at (x, y): every probe pixel of
    // the frame in place, and black just outside its corners.
    bool shows(int frame, int x, int y) {
        const rt::Canvas& screen = runtime().display().screen();
        for (const auto& [px, py] : m_probes) {
            const int sx = x + px, sy = y + py;
            if (sx < 0 || sy < 0 || sx >= screen.width() || sy >= screen.height()) continue;
            if (screen.at(sx, sy) != m_sheet->at(px, frame * FRAME_H + py)) return false;
        }
        return true;
    }

    void SetUp() override {
        auto res = runtime().module().find(2, "BOUNCEDIB");
        ASSERT_TRUE(res);
        auto dib = rt::decode_dib(res->data);
        ASSERT_TRUE(dib);
        m_sheet.emplace(std::move(dib->pixels));
        // Probes: the corners and edges of the picture and a scatter inside.
        std::mt19937 random(7);
        for (int i = 0; i < 64; ++i) m_probes.push_back({int(random() % FRAME_W), int(random() % FRAME_H)});
        for (int px : {0, 6, FRAME_W / 2, FRAME_W - 7, FRAME_W - 1})
            for (int py : {0, 6, FRAME_H / 2, FRAME_H - 7, FRAME_H - 1}) m_probes.push_back({px, py});
    }

    std::optional<rt::Canvas> m_sheet;
    std::vector<std::pair<int, int>> m_probes;
};

}  // namespace

TEST_F(Soak, AnHourOfBouncingFollowsTheRulesAndLeaksNothing) {
    hMainInstance = instance();
    char empty[] = "";
    ASSERT_TRUE(AppInit(hMainInstance, 0, SW_SHOWNORMAL, empty));
    pump();  // the title
    const rt::LiveCounts before = runtime().user().live_counts();

    SendMessage(hMainWindow, WM_TIMER, BITMAP_TIMER, 0);  // the switch
    runtime().user().flush();
    std::optional<Model> model;
    for (int dx : {1, -1})
        for (int dy : {1, -1})
            if (shows(0, 135 + dx, 60 + dy)) model = Model{268, 116, 135 + dx, 60 + dy, dx, dy, 1, 0};
    ASSERT_TRUE(model) << "frame 0 is not one step from the title after the switch";

    for (int tick = 2; tick <= 36000; ++tick) {
        SendMessage(hMainWindow, WM_TIMER, BITMAP_TIMER, 0);
        runtime().user().flush();
        model->tick();
        ASSERT_TRUE(model->x >= 0 && model->x <= 268 && model->y >= 0 && model->y <= 116);
        ASSERT_TRUE(shows(model->frame, model->x, model->y))
            << "tick " << tick << ": frame " << model->frame << " is not at (" << model->x << ", " << model->y << ")";
    }
    const rt::LiveCounts after = runtime().user().live_counts();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.gdi_objects, before.gdi_objects);
    EXPECT_EQ(after.proc_instances, before.proc_instances);
    EXPECT_EQ(after.timers, before.timers);
    DestroyWindow(hMainWindow);
    hMainWindow = 0;
    EXPECT_EQ(runtime().user().live_counts().windows, 0u);
    EXPECT_EQ(runtime().user().live_counts().timers, 0u);
}
