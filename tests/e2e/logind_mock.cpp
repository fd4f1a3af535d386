// The stand-in of logind (see logind_mock.h).
#include "e2e/logind_mock.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <thread>

namespace e2e {

namespace {

// Starts a private system bus and the dbusmock logind template as child processes, then drives
// that template over an sd-bus connection. The constructor works in a fixed order: daemon,
// template, connection, session c1, GetSessionByPID. A failure in the connection or in the last
// two steps leaves m_bus null and m_address empty. The signal and query methods all go through
// m_bus, so a test looks at ok() before it counts on them.
constexpr const char* LOGIND = "org.freedesktop.login1";
constexpr const char* MANAGER_PATH = "/org/freedesktop/login1";
constexpr const char* SESSION_PATH = "/org/freedesktop/login1/session/c1";
constexpr const char* MOCK = "org.freedesktop.DBus.Mock";
constexpr const char* PYTHON = "/usr/bin/python3";

}  // namespace

// Importing the module in a short-lived Python is the test: exit code 0 means that it is
// installed. The bus program is looked up only after that.
bool LogindMock::available() {
    const std::optional<Exit> end = run_tool({PYTHON, "-c", "import dbusmock"}, current_environment());
    return end && end->exited && end->code == 0 && !find_program("dbus-daemon").empty();
}

LogindMock::LogindMock(const std::filesystem::path& dir) {
    const std::filesystem::path socket = dir / "system_bus";
    // The bus's policy is shared with the shell tests and the benchmarks;
    // the socket's address is given here.
    m_daemon.emplace(std::vector<std::string>{find_program("dbus-daemon"),
                                              "--config-file=" BRIVEL_SOURCE_DIR "/tests/support/private_system_bus.conf",
                                              "--address=unix:path=" + socket.string(), "--nofork"},
                     current_environment(), "", (dir / "system_bus.log").string());
    const std::string address = "unix:path=" + socket.string();
    Environment env = current_environment();
    env["DBUS_SYSTEM_BUS_ADDRESS"] = address;
    // The template connects to the bus as it starts, so the socket has to exist first. The wait is
    // at most 100 times 20 ms, 2 seconds; after that the later steps fail by themselves.
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(20ms);
    m_mock.emplace(std::vector<std::string>{PYTHON, "-m", "dbusmock", "--template", "logind"}, env, "",
                   (dir / "logind.log").string());
    if (sd_bus_new(&m_bus) < 0) return;
    // A bus client says Hello to the daemon when it starts; without that the daemon would not
    // route its calls.
    if (sd_bus_set_address(m_bus, address.c_str()) < 0 || sd_bus_set_bus_client(m_bus, 1) < 0 ||
        sd_bus_start(m_bus) < 0) {
        // The unref returns null, and that is what makes ok() false.
        m_bus = sd_bus_flush_close_unref(m_bus);
        return;
    }
    // The template is up once it answers.
    bool added = false;
    // Calls fail while the template has not yet taken its name on the bus, so a failure only means
    // another try after 50 ms.
    for (int i = 0; i < 150 && !added; ++i) {
        added = sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MOCK, "AddSession", nullptr, nullptr, "ssusb", "c1",
                                   "seat0", 0u, "root", 1) >= 0;
        if (!added) std::this_thread::sleep_for(50ms);
    }
    if (!added ||
        sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MOCK, "AddMethod", nullptr, nullptr, "sssss",
                           "org.freedesktop.login1.Manager", "GetSessionByPID", "u", "o",
                           "ret = \"/org/freedesktop/login1/session/c1\"") < 0) {
        m_bus = sd_bus_flush_close_unref(m_bus);
        return;
    }
    // Set last, so an address that is not empty means that the session and GetSessionByPID are in
    // place.
    m_address = address;
}

LogindMock::~LogindMock() {
    // The connection goes before the two processes, and the template before the daemon that
    // carries its bus.
    sd_bus_flush_close_unref(m_bus);
    if (m_mock) m_mock->kill(500ms);
    if (m_daemon) m_daemon->kill(500ms);
}

bool LogindMock::call(const char* path, const char* interface, const char* method) {
    return sd_bus_call_method(m_bus, LOGIND, path, interface, method, nullptr, nullptr, "") >= 0;
}

bool LogindMock::lock_session() {
    return call(SESSION_PATH, "org.freedesktop.login1.Session", "Lock");
}

bool LogindMock::unlock_session() {
    return call(SESSION_PATH, "org.freedesktop.login1.Session", "Unlock");
}

// The signal's arguments travel as an array of variants: 1 is the number of elements, "b" the type
// of that element. sd-bus takes a boolean as an int, hence the cast.
bool LogindMock::prepare_for_sleep(bool sleeping) {
    return sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MOCK, "EmitSignal", nullptr, nullptr, "sssav",
                              "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1, "b", int(sleeping)) >= 0;
}

// Nullopt means that the question failed, 0 that it was answered and no entry matched.
std::optional<int> LogindMock::sleep_inhibitors() {
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, "org.freedesktop.login1.Manager", "ListInhibitors", nullptr,
                           &reply, "") < 0)
        return std::nullopt;
    int count = 0;
    bool ok = sd_bus_message_enter_container(reply, 'a', "(ssssuu)") > 0;
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    uint32_t uid = 0, pid = 0;
    // The strings point into the reply, so they are compared before it is released. Each entry
    // adds 1 only if all three comparisons hold.
    while (ok && sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) > 0)
        count += !std::strcmp(what, "sleep") && !std::strcmp(who, "Brivel Saver") && !std::strcmp(mode, "delay");
    sd_bus_message_unref(reply);
    return ok ? std::optional(count) : std::nullopt;
}

// sd-bus writes a boolean property as an int, so a bool variable would be too small here.
std::optional<bool> LogindMock::locked_hint() {
    int hint = 0;
    if (sd_bus_get_property_trivial(m_bus, LOGIND, SESSION_PATH, "org.freedesktop.login1.Session", "LockedHint",
                                    nullptr, 'b', &hint) < 0)
        return std::nullopt;
    return hint != 0;
}

}  // namespace e2e
