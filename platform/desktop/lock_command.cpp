// Asking the watcher to lock (see lock_command.h).
#include "desktop/lock_command.h"

#include "kernel/say.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

namespace rt::desktop {

namespace {

constexpr int FAILED = 1;
// Long enough for a loaded desk to put its covers up; short enough that a
// watcher that hangs does not hang the command too.
constexpr uint64_t ANSWER_LIMIT_USEC = 10'000'000;

}  // namespace

int lock_screen(std::ostream& err) {
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_user(&bus); r < 0) {
        rt::say(err, std::string("no session bus (") + std::strerror(-r) + "), so no watcher to lock the screen");
        return FAILED;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                           "org.freedesktop.ScreenSaver", "Lock");
    if (r >= 0) r = sd_bus_call(bus, call, ANSWER_LIMIT_USEC, &error, &reply);
    int result = 0;
    if (r < 0) {
        result = FAILED;
        if (sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
            rt::say(err, "no watcher runs (nothing offers org.freedesktop.ScreenSaver on the session bus); "
                         "start one with `brivel-desktop watch`");
        else
            rt::say(err, std::string("the screen is not locked: ") +
                             (error.message ? error.message : std::strerror(-r)));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return result;
}

}  // namespace rt::desktop
