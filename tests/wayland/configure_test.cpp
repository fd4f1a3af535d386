// The configure dialog (`/c`) under sway, as a window of its own among the
// desktop's: it shows exactly what the headless display draws for it,
// takes keys (Alt+P flips Password Protected) and stores its choice in
// control.ini when Enter presses OK. The saver starts protected, with a
// password: protection without one would ask for one at OK.
#include "e2e/saver_fixture.h"
#include "wayland/saver_fixture.h"

#include <regex>
#include <thread>

namespace wayland {
namespace {

constexpr const char* CAPTION = "Brivel Saver";

class ConfigureOnSway : public SaverOnSway {
protected:
    // The pixels of the dialog where sway shows it that differ from the
    // dialog in `headless` (-1 when sway shows no such window, or it is
    // not of the dialog's size).
    long differing(const Image& shot, const HeadlessScreen& headless) {
        const std::optional<std::array<int, 4>> place = m_sway->window_place(CAPTION);
        if (!place || !headless.dump.is_object()) return -1;
        for (const nlohmann::json& w : headless.dump.at("windows")) {
            if (w.at("text") != CAPTION) continue;
            const nlohmann::json& r = w.at("rect");
            const int left = r.at(0).get<int>(), top = r.at(1).get<int>();
            const auto [x, y, width, height] = *place;
            if (width != r.at(2).get<int>() - left || height != r.at(3).get<int>() - top) return -1;
            if (x < 0 || y < 0 || x + width > shot.width || y + height > shot.height) return -1;
            long n = 0;
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i) n += shot.at(x + i, y + j) != headless.screen.at(left + i, top + j);
            return n;
        }
        return -1;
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

}  // namespace
}  // namespace wayland
