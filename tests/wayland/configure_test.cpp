// The configure dialog (`/c`) under sway, as a window of its own among the
// desktop's: it shows exactly what the headless display draws for it,
// takes keys (Alt+P flips Password Protected) and stores its choice in
// control.ini when Enter presses OK. The saver starts protected, with a
// password: protection without one would ask for one at OK. On an output
// of scale 2 it keeps its size in the layout, and each of its pixels is a
// 2x2 block of the output's.
#include "e2e/dialog_layout.h"
#include "e2e/saver_fixture.h"
#include "wayland/saver_fixture.h"

#include <regex>
#include <thread>

namespace wayland {
namespace {

constexpr const char* CAPTION = "Brivel Saver";

// The output's pixels under the dialog (at `place` in the layout, on an
// output of scale `n`) that are not their dialog pixel's colour in
// `headless`: -1 when sway shows no window of the dialog's size.
long not_in_blocks(const Image& shot, const std::optional<std::array<int, 4>>& place, const HeadlessScreen& headless,
                   int n) {
    if (!place || !headless.dump.is_object()) return -1;
    for (const nlohmann::json& w : headless.dump.at("windows")) {
        if (w.at("text") != CAPTION) continue;
        const nlohmann::json& r = w.at("rect");
        const int left = r.at(0).get<int>(), top = r.at(1).get<int>();
        const auto [x, y, width, height] = *place;
        if (width != r.at(2).get<int>() - left || height != r.at(3).get<int>() - top) return -1;
        if (x < 0 || y < 0 || (x + width) * n > shot.width || (y + height) * n > shot.height) return -1;
        long wrong = 0;
        for (int j = 0; j < height * n; ++j)
            for (int i = 0; i < width * n; ++i)
                wrong += shot.at(x * n + i, y * n + j) != headless.screen.at(left + i / n, top + j / n);
        return wrong;
    }
    return -1;
}

class ConfigureOnSway : public SaverOnSway {
protected:
    // The pixels of the dialog where sway shows it that differ from the
    // dialog in `headless` (-1 when sway shows no such window, or it is
    // not of the dialog's size).
    long differing(const Image& shot, const HeadlessScreen& headless) {
        return not_in_blocks(shot, m_sway->window_place(CAPTION), headless, 1);
    }

    // Waits until HEADLESS-1 shows the dialog as `headless` draws it;
    // false after a failure saying how it differs.
    bool wait_for_dialog(const HeadlessScreen& headless, const char* what) {
        long wrong = -1;
        if (wait_for_screen([&](const Image& shot) { return (wrong = differing(shot, headless)) == 0; }, 5s))
            return true;
        const std::optional<Image> last = screenshot();
        ADD_FAILURE() << "the dialog " << what << " is not shown as the headless display draws it ("
                      << (wrong < 0 ? "no window of its size" : std::to_string(wrong) + " pixels differ")
                      << "): " << (last ? e2e::keep_screenshot(*last, "wayland-configure") : "")
                      << "; it said: " << saver_errors();
        return false;
    }
};

TEST_F(ConfigureOnSway, TheDialogOpensTakesKeysAndStoresItsChoice) {
    const HeadlessScreen opened = headless_screen("", true, "/c");
    const HeadlessScreen unchecked = headless_screen("key Alt+p\n", true, "/c");
    protect();
    const std::filesystem::path control = m_dir.path() / "windows" / "control.ini";
    const std::string stored = e2e::file_text(control);
    start_program({"/c"});
    ASSERT_TRUE(wait_for_dialog(opened, "as it opens"));
    ASSERT_TRUE(m_input->key("Alt+p"));
    ASSERT_TRUE(wait_for_dialog(unchecked, "with Password Protected unchecked"));
    EXPECT_EQ(e2e::file_text(control), stored) << "the choice was stored before OK";
    // Enter presses the default button, OK.
    ASSERT_TRUE(m_input->key("Return"));
    const std::optional<e2e::Exit> end = wait_saver_exit();
    ASSERT_TRUE(end);
    // OK ends it with the dialog's TRUE, as on X11.
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << "; it said: " << saver_errors();
    EXPECT_TRUE(std::regex_search(e2e::file_text(control),
                                  std::regex(R"(\[Screen Saver\.Brivel Saver\]\n([^\[\n][^\n]*\n)*PWProtected=0\n)")))
        << "control.ini holds no protection: " << e2e::file_text(control);
    EXPECT_TRUE(wait_desktop()) << "the dialog did not go";
}

class ConfigureOnDenseSway : public SaverOnSway {
protected:
    std::vector<std::string> extra_config() const override { return {"output HEADLESS-1 scale 2"}; }
};

TEST_F(ConfigureOnDenseSway, TheDialogIsShownInBlocksOnAnOutputOfScaleTwo) {
    const HeadlessScreen opened = headless_screen("", true, "/c");
    protect();
    // The requests the program makes go to its standard error.
    start_program({"/c"}, {{"WAYLAND_DEBUG", "client"}});
    long wrong = -1;
    const bool blocks = wait_for_screen(
        [&](const Image& shot) { return (wrong = not_in_blocks(shot, m_sway->window_place(CAPTION), opened, 2)) == 0; },
        5s);
    const std::optional<Image> last = screenshot();
    EXPECT_TRUE(blocks) << "the dialog is not the headless picture in 2x2 blocks ("
                        << (wrong < 0 ? "no window of its size" : std::to_string(wrong) + " pixels differ")
                        << "): " << (last ? e2e::keep_screenshot(*last, "wayland-configure-scale-2") : "")
                        << "; it said: " << saver_errors();
    // Sway may show a buffer of scale 1 in blocks of its own as well: the
    // dialog's buffers are twice its size, and said to be of scale 2.
    const e2e::Box dialog = e2e::window_box(opened.dump, CAPTION);
    const std::string requests = saver_errors();
    EXPECT_TRUE(std::regex_search(requests, std::regex(R"(wl_surface@\d+\.set_buffer_scale\(2\))")));
    EXPECT_TRUE(std::regex_search(
        requests, std::regex(R"(create_buffer\(new id wl_buffer@\d+, \d+, )" + std::to_string(dialog.width() * 2) +
                             ", " + std::to_string(dialog.height() * 2) + ", ")))
        << "no buffer of twice the dialog's size " << dialog;
    ASSERT_TRUE(m_input->key("Return"));
    const std::optional<e2e::Exit> end = wait_saver_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
}

}  // namespace
}  // namespace wayland
