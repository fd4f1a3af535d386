#include "runtime/session_bus.h"

#include "kernel/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace rt {

namespace {

constexpr const char* NO_BUS = "disabled:";

// Whether the D-Bus library would find the user's bus: a socket named
// "bus" in XDG_RUNTIME_DIR that belongs to this user, as it looks for one.
bool users_bus_found() {
    const std::optional<std::string> dir = environment::value(environment::XDG_RUNTIME_DIR);
    if (!dir) return false;
    struct stat s {};
    const std::string path = *dir + "/bus";
    return ::stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == ::getuid();
}

}  // namespace

void forgo_an_autolaunched_session_bus() {
    if (environment::raw(environment::SESSION_BUS) || users_bus_found()) return;
    environment::set(environment::SESSION_BUS, NO_BUS);
}

}  // namespace rt
