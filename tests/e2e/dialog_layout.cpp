/*
 * Runs the program's "/c" mode from a script and gathers the dumps and pictures it writes into one
 * Layout. All the files share one temporary folder and are read only once the program has exited
 * as expected.
 */
#include "e2e/dialog_layout.h"

#include "e2e/saver_fixture.h"

#include <fstream>

namespace e2e {

std::optional<Layout> headless_configure_layout(int width, int height) {
    TempDir run;
    const std::filesystem::path d = run.path();
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the program starts.
    std::ofstream(d / "script") << "dump " << (d / "configure.json").string() << "\n"
                                << "snapshot " << (d / "configure.png").string() << "\n"
                                << "key Alt+p\nkey Alt+s\n"
                                << "dump " << (d / "change.json").string() << "\n"
                                << "snapshot " << (d / "change.png").string() << "\n";
    Environment env = saver_environment(run, "");
    env["BRIVEL_DISPLAY"] = "headless";
    // A width of 640 and a height of 480 give "640x480".
    env["BRIVEL_SCREEN"] = std::to_string(width) + "x" + std::to_string(height);
    env["BRIVEL_SCRIPT"] = (d / "script").string();
    Child headless({BRIVEL_PROGRAM, "/c"}, env, "", (d / "stderr").string());
    const std::optional<Exit> end = headless.wait_exit(10s);
    // The script ends with the dialogs up.
    if (!end || !end->exited || end->code != 3) {
        // A fatal assertion can't be used in a function that returns a value, hence the recorded
        // failure and the explicit empty return.
        ADD_FAILURE() << "the headless run of /c did not end as expected: " << (end ? end->describe() : "still running")
                      << "; it said: " << file_text(d / "stderr");
        return std::nullopt;
    }
    std::optional<Image> configure = read_png((d / "configure.png").string());
    std::optional<Image> change = read_png((d / "change.png").string());
    if (!configure || !change) {
        ADD_FAILURE() << "the headless run wrote no snapshots";
        return std::nullopt;
    }
    Layout layout;
    // Malformed or empty text makes parse throw, so that case doesn't come back as an empty
    // result.
    layout.configure = nlohmann::json::parse(file_text(d / "configure.json"));
    layout.change = nlohmann::json::parse(file_text(d / "change.json"));
    layout.configure_screen = std::move(*configure);
    layout.change_screen = std::move(*change);
    return layout;
}

}  // namespace e2e
