#include "runtime/startup.h"

#include "kernel/environment.h"
#include "kernel/instance_lock.h"
#include "kernel/lock_channel.h"
#include "kernel/names.h"
#include "kernel/process_guard.h"
#include "kernel/say.h"
#include "kernel/utf8_to_cp1252.h"
#include "runtime/compose_table.h"
#include "runtime/host_options.h"
#include "runtime/open_display.h"
#include "runtime/runtime.h"
#include "runtime/session_bus.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace {

constexpr int TASK_INIT_FAILED = 255;
constexpr int FATAL_ERROR = 255;
constexpr WORD OTHER_INSTANCE_HANDLE = 0x1E06;

// The command line as the system hands it over: the arguments after the
// program's name, joined with single blanks, nothing trimmed, in the
// program's code page (bytes that are not UTF-8 are passed as they are).
std::vector<char> command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += ' ';
        line += arguments[i];
    }
    line = utf8_text_to_cp1252(line).value_or(line);
    return {line.begin(), line.end()};
}

// Whether the program runs as a screen saver that counts as the display's
// one: the whole command line a saver's switch, as the desktop starts a
// saver ("/s", "-s" or "s", in any case), and the program not a preview in
// another program's window (XSCREENSAVER_WINDOW) unless that program is a
// locker, whose window is the locked screen itself.
bool counts_as_the_displays_saver(std::string_view line) {
    const bool saver = equal_ignoring_case(line, "/s") || equal_ignoring_case(line, "-s") ||
                       equal_ignoring_case(line, "s");
    const bool preview = environment::is_set(environment::PREVIEW_FD) ||
                         (environment::is_set(environment::SAVER_WINDOW) && !LockChannel::get());
    return saver && !preview;
}

// The run time's last word: the error's text in the fatal-exit message.
// It builds no text of its own, since running out of memory may be why it
// runs.
[[noreturn]] void fatal_run_time_error() {
    const char* text = "abnormal program termination";
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();  // lives on in `error`
        } catch (...) {
            text = "unhandled exception";
        }
    }
    FatalAppExit(0, text);
    std::_Exit(FATAL_ERROR);  // not reached: FatalAppExit ends the program
}

}  // namespace

void install_fatal_error_handler() {
    std::set_terminate(fatal_run_time_error);
}

int run_program(int argc, char** argv) {
    // The locker's variables leave the environment before anything could
    // start a child that would inherit them.
    LockChannel::get();
    guard_process();
    install_fatal_error_handler();
    // Before SDL starts, and before any child could be started.
    forgo_an_autolaunched_session_bus();
    // A saver daemon's window to draw in comes as an option after the
    // switch, or in the environment, which the display reads.
    HostOptions host = take_host_options(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (host.window) environment::set(environment::SAVER_WINDOW, *host.window);
    std::vector<char> line = command_line(host.arguments);
    const bool saver = counts_as_the_displays_saver({line.data(), line.size()});
    std::unique_ptr<Display> display;
    {
        const ComposeTableLeftOut covering(saver);
        display = open_display(saver);
    }
    if (!display) return TASK_INIT_FAILED;
    Runtime runtime(std::move(display), g_module_image);
    // A second saver on the display is told of the first (the shell then
    // ends at once); nothing else takes part in the count.
    std::optional<InstanceLock> lock;
    HINSTANCE previous = 0;
    if (saver) {
        const std::string name = runtime.display().display_name();
        lock.emplace(name);
        if (lock->other_running()) {
            previous = HINSTANCE(OTHER_INSTANCE_HANDLE);
            say("a screen saver already runs on the display " + name);
        } else if (const std::string warning = runtime.display().input_warning(); !warning.empty()) {
            say(warning);
        }
    }
    line.push_back(0);
    const int code = WINMAIN(runtime.module().instance(), previous, line.data(), SW_SHOWNORMAL);
    runtime.user().flush();
    // A run whose input ran out ends with the display's code, whatever the
    // program returned as it unwound.
    return runtime.user().end_code().value_or(code & 0xFF);
}

}  // namespace rt
