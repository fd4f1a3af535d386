// The desktop's settings dialog under sway, as a window among the
// desktop's: its monitor shows the chosen saver's whole screen reduced (the
// bouncer's title, as the headless display draws it on a screen of
// HEADLESS-1's size, through the miniature's own filter), pixel for pixel
// where the dialog's preview window lies, and the preview's saver ends with
// the dialog: no process the dialog started is left behind. On an output of
// scale 2 the preview's saver runs on a screen of the output's own pixels.
#include "e2e/preview_probe.h"
#include "e2e/saver_fixture.h"
#include "support/miniature.h"
#include "wayland/saver_fixture.h"

#include "settings/settings.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace wayland {
namespace {

constexpr const char* CAPTION = "Screen Saver Settings";
// Marks every process of the dialog's run, as scripts/leftovers.sh marks a
// test run's (under a name of its own, so that the run's mark stays): the
// dialog and all it starts inherit it.
constexpr const char* MARK = "BRIVEL_SETTINGS_RUN";

// Writes the choice of the bouncing saver into the Windows directory
// `windows`, as the settings e2e test on X11 does.
void choose_bouncer(const std::filesystem::path& windows) {
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "win.ini") << "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=120\n";
    std::ofstream(windows / "system.ini") << "[boot]\nSCRNSAVE.EXE=" << BRIVEL_PROGRAM << "\n";
}

// Where the dialog's preview window lies in the dialog, and its size, as
// the headless display lays the dialog out: x, y, width, height.
std::optional<std::array<int, 4>> preview_place() {
    e2e::TempDir run;
    const std::filesystem::path d = run.path();
    std::ofstream(d / "script") << "wait 100\ndump " << (d / "dialog.json").string() << "\n";
    Environment env = e2e::saver_environment(run, "");
    choose_bouncer(d / "windows");
    env["BRIVEL_DISPLAY"] = "headless";
    env["BRIVEL_SCREEN"] = std::to_string(FIRST_WIDTH) + "x" + std::to_string(FIRST_HEIGHT);
    env["BRIVEL_SCRIPT"] = (d / "script").string();
    env[MARK] = "layout-" + std::to_string(::getpid());
    {
        e2e::Child headless({BRIVEL_DESKTOP, "settings"}, env, "", (d / "stderr").string());
        if (!headless.wait_exit(10s))
            ADD_FAILURE() << "the headless settings dialog did not end; it said: " << e2e::file_text(d / "stderr");
    }
    // Its preview, in a process group of its own, is not the test's to
    // judge here; none outlives it.
    for (const e2e::Found& left : e2e::processes_with_environment(std::string(MARK) + "=" + env[MARK]))
        ::kill(left.pid, SIGKILL);
    const nlohmann::json dump = nlohmann::json::parse(e2e::file_text(d / "dialog.json"), nullptr, false);
    if (!dump.is_object()) return std::nullopt;
    for (const nlohmann::json& w : dump.at("windows")) {
        if (w.at("text") != CAPTION) continue;
        for (const nlohmann::json& c : w.at("children")) {
            if (c.at("id") != IDC_PREVIEW) continue;
            const nlohmann::json &r = c.at("rect"), &dialog = w.at("rect");
            return std::array<int, 4>{r.at(0).get<int>() - dialog.at(0).get<int>(),
                                      r.at(1).get<int>() - dialog.at(1).get<int>(),
                                      r.at(2).get<int>() - r.at(0).get<int>(), r.at(3).get<int>() - r.at(1).get<int>()};
        }
    }
    return std::nullopt;
}

class SettingsOnSway : public SaverOnSway {};

TEST_F(SettingsOnSway, TheMonitorShowsTheChosenSaverReducedAndThePreviewEndsWithTheDialog) {
    const std::optional<std::array<int, 4>> preview = preview_place();
    ASSERT_TRUE(preview) << "the headless dialog has no preview window";
    // (Plain names, not a structured binding: the lambda below takes them.)
    const int px = (*preview)[0], py = (*preview)[1], width = (*preview)[2], height = (*preview)[3];
    // For its first three seconds the bouncer shows its title: the preview,
    // on a screen of the display's size, holds that screen reduced.
    const Image expected = scenario::reduced(headless_title(), width, height);
    size_t lit = 0;
    for (const Rgb p : expected.pixels) lit += p != e2e::rgb(0, 0, 0);
    ASSERT_GT(lit, expected.pixels.size() / 10) << "the reduced title is nearly black";

    choose_bouncer(m_dir.path() / "windows");
    const std::string run = std::to_string(::getpid());
    start_program({"settings"}, {{MARK, run}}, true, BRIVEL_DESKTOP);
    const std::string mark = std::string(MARK) + "=" + run;

    // The monitor, where sway shows the dialog, shows the title reduced.
    size_t wrong = expected.pixels.size();
    const bool shown = wait_for_screen(
        [&](const Image& shot) {
            const std::optional<std::array<int, 4>> place = m_sway->window_place(CAPTION);
            if (!place) return false;
            const int left = (*place)[0] + px, top = (*place)[1] + py;
            if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height) return false;
            wrong = size_t(scenario::differing_pixels(scenario::part_of(shot, left, top, width, height), expected));
            return wrong == 0;
        },
        6s);
    if (!shown) {
        const std::optional<Image> last = screenshot();
        FAIL() << "the monitor does not show the title reduced (" << wrong << " of " << expected.pixels.size()
               << " pixels differ): " << (last ? e2e::keep_screenshot(*last, "wayland-settings") : "")
               << "; it said: " << saver_errors();
    }
    // The preview is a process of its own beside the dialog.
    EXPECT_GE(e2e::processes_with_environment(mark).size(), 2u) << "no preview runs beside the dialog";

    // Escape is Cancel: the dialog ends with 1, and its preview with it.
    ASSERT_TRUE(m_input->key("Escape"));
    const std::optional<e2e::Exit> end = wait_saver_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; it said: " << saver_errors();
    const auto until = std::chrono::steady_clock::now() + 3s;
    std::vector<e2e::Found> left = e2e::processes_with_environment(mark);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
        left = e2e::processes_with_environment(mark);
    }
    std::string which;
    for (const e2e::Found& process : left) {
        which += " " + std::to_string(process.pid) + " (" + process.command + ")";
        // Killed, as the leftovers script does, so that it outlives no test.
        ::kill(process.pid, SIGKILL);
    }
    EXPECT_TRUE(left.empty()) << "the dialog left processes running:" << which;
    EXPECT_TRUE(wait_desktop()) << "the dialog did not go";
}

class SettingsOnDenseSway : public SaverOnSway {
protected:
    std::vector<std::string> extra_config() const override { return {"output HEADLESS-1 scale 2"}; }
};

// HEADLESS-1 is 1024x768 pixels and 512x384 in the layout, the dialog's
// screen: the saver in its monitor draws for the output's 1024x768.
TEST_F(SettingsOnDenseSway, ThePreviewRunsOnAScreenOfTheOutputsOwnPixels) {
    const std::filesystem::path windows = m_dir.path() / "windows";
    choose_bouncer(windows);
    const std::string run = std::to_string(::getpid());
    start_program({"settings"}, {{MARK, run}}, true, BRIVEL_DESKTOP);
    std::optional<rt::preview::Frame> frame;
    for (const auto until = std::chrono::steady_clock::now() + 8s;
         !frame && std::chrono::steady_clock::now() < until;) {
        frame = e2e::preview_frame(windows.string());
        if (!frame) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(frame) << "no preview runs; the dialog said: " << saver_errors();
    EXPECT_EQ(frame->screen_width(), FIRST_WIDTH);
    EXPECT_EQ(frame->screen_height(), FIRST_HEIGHT);
    frame.reset();
    // The preview may run before sway has mapped and focused the dialog (a
    // slow build): Escape goes to it once it is placed, again if the first
    // came before the focus.
    for (const auto until = std::chrono::steady_clock::now() + 8s;
         !m_sway->window_place(CAPTION) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    std::optional<e2e::Exit> end;
    for (int tries = 0; !end && tries < 5; ++tries) {
        ASSERT_TRUE(m_input->key("Escape"));
        end = m_saver->wait_exit(2s);
    }
    ASSERT_TRUE(end) << "Escape did not end the dialog; it said: " << saver_errors();
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; it said: " << saver_errors();
    for (const e2e::Found& left : e2e::processes_with_environment(std::string(MARK) + "=" + run))
        ::kill(left.pid, SIGKILL);
}

}  // namespace
}  // namespace wayland
