// What the end-to-end tests of the saver share: a private 800x600 X
// server, the program started on it (in saver mode, or with another
// command line) with a Windows directory and a runtime directory of its
// own, screenshots, and the title picture that the program must show.
#pragma once

#include "e2e/image.h"
#include "e2e/processes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#ifndef BRIVEL_PROGRAM
#error "BRIVEL_PROGRAM must name the program under test"
#endif

namespace e2e {

inline constexpr int SCREEN_WIDTH = 800;
inline constexpr int SCREEN_HEIGHT = 600;
// The title's corner: half the screen less 185 across and 180 down.
inline constexpr int TITLE_X = SCREEN_WIDTH / 2 - 185;
inline constexpr int TITLE_Y = SCREEN_HEIGHT / 2 - 180;
inline constexpr Rgb BLACK = rgb(0, 0, 0);
inline constexpr Rgb RED = rgb(255, 0, 0);

// Where in the picture the title's red addition lies (inclusive bounds):
// frame 0 equals the title everywhere else.
struct Region {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
inline constexpr Region RED_ADDITION{8, 176, 40, 340};

// The environment the program runs with: this one, less everything that
// would choose another display or reach the user's own files, plus
// `display` as DISPLAY when it is not empty.
Environment saver_environment(const TempDir& dir, const std::string& display);

// Writes win.ini and system.ini into the Windows directory `windows` so
// that the desktop's settings have the bouncing saver chosen.
void choose_the_saver(const std::filesystem::path& windows);

// The committed title picture (bouncer/titlebmp.bmp).
const Image& title_picture();

// Pixels of `shot` inside the picture placed at (x, y) that differ from
// it, leaving out the red addition when `without_addition`; and pixels
// outside it that are not black.
// Counting stops at `stop_after`.
size_t picture_mismatches(const Image& shot, const Image& picture, int x, int y, bool without_addition,
                          size_t stop_after = SIZE_MAX);
size_t non_black_outside(const Image& shot, int x, int y, int width, int height);
size_t count_colour(const Image& shot, Rgb colour);

// A password as control.ini stores it (the saver's own ConvertString).
std::string converted_password(const std::string& password);

// Saves a screenshot beside the test binary, for a person to look at, and
// says where.
std::string keep_screenshot(const Image& shot, const std::string& name);

// The pixels of a dialog's light grey face in the middle of the screen,
// where the unlock prompt is centred, against the black of the saver.
size_t grey_around_centre(const Image& shot);

// What a file holds; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);

class SaverOnXvfb : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a control.ini that turns protection on, with the password
    // "brivel".
    void protect();
    // Starts the program with "/s" on the private display.
    void start_saver();
    // Starts it with this command line on the private display.
    void start_program(const std::string& switch_text);
    void start_program(const std::vector<std::string>& arguments);
    // Takes a screenshot of the private display; fails the test if it cannot.
    std::optional<Image> screenshot();
    // Waits, at most `limit`, until the title shows at its place exactly;
    // the screenshot that showed it.
    std::optional<Image> wait_for_title(std::chrono::milliseconds limit = 8s);
    // Runs xdotool with these arguments on the private display.
    void xdotool(const std::vector<std::string>& args);
    // What the program said on its standard error so far.
    std::string saver_errors() const;
    // Starts openbox on the private display and waits until it runs;
    // skips the test where it is not installed.
    void start_window_manager();

    std::optional<Child> m_manager;
    // Added to the program's environment by start_program().
    Environment m_extra_env;

    TempDir m_dir;
    std::optional<VirtualScreen> m_screen;
    std::optional<Child> m_saver;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace e2e
