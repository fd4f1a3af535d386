// The shared part of the watcher's end-to-end tests.
#include "e2e/watch_fixture.h"

#include <X11/Xlib.h>
#include <systemd/sd-bus.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

// As the profile writer replaces a file: written aside, renamed over.
void replace_file(const std::filesystem::path& path, const std::string& text) {
    // The new text goes to a name beside the target, so the rename stays within one folder and
    // swaps the file in one step: a reader finds the old text or the whole new text, never half.
    // The unnamed stream closes at the end of its own statement, so the text is written out before
    // the rename.
    const std::filesystem::path aside = path.string() + ".new";
    std::ofstream(aside) << text;
    std::filesystem::rename(aside, path);
}

// Used both as the bus name called and as the interface name of its methods.
constexpr const char* SERVICE = "org.freedesktop.ScreenSaver";
constexpr const char* PATH = "/org/freedesktop/ScreenSaver";

}  // namespace

// Asks the server over a fresh connection at each call, so a loop can poll it. If the display
// cannot be opened, the struct comes back as it was constructed.
XSaverSettings x_saver_settings(const std::string& display) {
    XSaverSettings s;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return s;
    XGetScreenSaver(d, &s.timeout, &s.interval, &s.prefer_blanking, &s.allow_exposures);
    XCloseDisplay(d);
    return s;
}

// A missing daemon, or no address within 5 s, throws nothing: m_address is just not set, which
// WatchOnBus::SetUp checks.
SessionBus::SessionBus(const std::filesystem::path& dir) {
    const std::string daemon = find_program("dbus-daemon");
    if (daemon.empty()) return;
    const std::string out = (dir / "bus-address").string();
    // With --nofork the daemon stays the process started here instead of detaching itself. Its
    // address goes to standard output, which lands in the file polled below.
    m_daemon.emplace(std::vector<std::string>{daemon, "--session", "--nofork", "--print-address=1"},
                     current_environment(), out, (dir / "bus.log").string());
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = file_text(out);
        // The file may be read while the daemon is still writing, so the address counts only once
        // its line end is there.
        if (text.find('\n') != std::string::npos) {
            m_address = text.substr(0, text.find('\n'));
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

ScreenSaverClient::ScreenSaverClient(const std::string& address) {
    if (sd_bus_new(&m_bus) < 0) return;
    // sd_bus_set_bus_client makes the connection greet the message bus as a client, and must come
    // before the start. On failure the unref returns null, so m_bus is left null and not half
    // open.
    if (sd_bus_set_address(m_bus, address.c_str()) < 0 || sd_bus_set_bus_client(m_bus, 1) < 0 ||
        sd_bus_start(m_bus) < 0)
        m_bus = sd_bus_flush_close_unref(m_bus);
}

ScreenSaverClient::~ScreenSaverClient() {
    sd_bus_flush_close_unref(m_bus);
}

std::optional<uint32_t> ScreenSaverClient::inhibit(const std::string& application, const std::string& reason) {
    sd_bus_message* reply = nullptr;
    uint32_t cookie = 0;
    // The reply is read only if the call succeeded. After a failed call it is still null, which
    // the unref below accepts.
    const bool ok = sd_bus_call_method(m_bus, SERVICE, PATH, SERVICE, "Inhibit", nullptr, &reply, "ss",
                                       application.c_str(), reason.c_str()) >= 0 &&
                    sd_bus_message_read(reply, "u", &cookie) > 0;
    sd_bus_message_unref(reply);
    return ok ? std::optional(cookie) : std::nullopt;
}

bool ScreenSaverClient::uninhibit(uint32_t cookie) {
    return sd_bus_call_method(m_bus, SERVICE, PATH, SERVICE, "UnInhibit", nullptr, nullptr, "u", cookie) >= 0;
}

std::optional<bool> ScreenSaverClient::get_active() {
    sd_bus_message* reply = nullptr;
    // sd-bus stores a D-Bus boolean as an int, so the target must not be a bool.
    int active = 0;
    const bool ok = sd_bus_call_method(m_bus, SERVICE, PATH, SERVICE, "GetActive", nullptr, &reply, "") >= 0 &&
                    sd_bus_message_read(reply, "b", &active) > 0;
    sd_bus_message_unref(reply);
    return ok ? std::optional(active != 0) : std::nullopt;
}

// Gives the service's own answer to the request, which may be false, and nullopt if the call
// failed.
std::optional<bool> ScreenSaverClient::set_active(bool wanted) {
    sd_bus_message* reply = nullptr;
    int done = 0;
    const bool ok =
        sd_bus_call_method(m_bus, SERVICE, PATH, SERVICE, "SetActive", nullptr, &reply, "b", int(wanted)) >= 0 &&
        sd_bus_message_read(reply, "b", &done) > 0;
    sd_bus_message_unref(reply);
    return ok ? std::optional(done != 0) : std::nullopt;
}

// The other way round from the calls above: nullopt means success, and a value is the error text.
std::optional<std::string> ScreenSaverClient::lock() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(m_bus, SERVICE, PATH, SERVICE, "Lock", &error, nullptr, "");
    std::optional<std::string> why;
    // Copied into the string before the error that owns the text is freed.
    if (r < 0) why = error.message ? error.message : "failed";
    sd_bus_error_free(&error);
    return why;
}

namespace {

std::optional<uint32_t> number_of(sd_bus* bus, const char* method) {
    sd_bus_message* reply = nullptr;
    uint32_t n = 0;
    const bool ok = sd_bus_call_method(bus, SERVICE, PATH, SERVICE, method, nullptr, &reply, "") >= 0 &&
                    sd_bus_message_read(reply, "u", &n) > 0;
    sd_bus_message_unref(reply);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

std::optional<uint32_t> ScreenSaverClient::active_time() {
    return number_of(m_bus, "GetActiveTime");
}

std::optional<uint32_t> ScreenSaverClient::session_idle_time() {
    return number_of(m_bus, "GetSessionIdleTime");
}

void WatchOnXvfb::SetUp() {
    SaverOnXvfb::SetUp();
    // Takes effect when start_watch builds the environment, so a test must change m_extra_env
    // before that.
    m_extra_env["FAKE_SAVER_LOG"] = (m_dir.path() / "fake-saver.log").string();
}

void WatchOnXvfb::protect_fake_saver() {
    std::filesystem::create_directories(windows());
    std::ofstream(windows() / "control.ini") << "[Screen Saver.Fake Locked Saver]\nPWProtected=1\n";
}

// Every pixel must have the colour, so one window or line of text on top makes it wait on. At
// least one screenshot is taken, even with a limit of 0.
bool WatchOnXvfb::wait_for_colour(Rgb colour, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        const std::optional<Image> shot = screenshot();
        if (!shot) return false;
        if (count_colour(*shot, colour) == size_t(SCREEN_WIDTH) * SCREEN_HEIGHT) return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Looks only at direct children of the root, so a cover reparented into another window is not
// found. XQueryTree lists them from bottom to top, and the result keeps that order: with two
// covers, index 0 is the lower one.
std::vector<unsigned long> WatchOnXvfb::windows_named(const std::string& name, bool shown_only) {
    std::vector<unsigned long> found;
    Display* d = XOpenDisplay(m_screen->name().c_str());
    if (!d) return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            char* title = nullptr;
            if (XGetWindowAttributes(d, children[i], &a) && (a.map_state == IsViewable || !shown_only) &&
                XFetchName(d, children[i], &title) && title && name == title)
                found.push_back(children[i]);
            if (title) XFree(title);
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

void WatchOnXvfb::TearDownWatcher() {
    // Ended as a person would end it, so that it puts the server's own
    // settings back: a watcher started next waits for them to change.
    const pid_t saver = m_saver ? saver_pid() : 0;
    // The saver's pid had to be read before this, since saver_pid() gives 0 once the watcher has
    // ended.
    if (m_saver && m_saver->running()) {
        ::kill(m_saver->pid(), SIGTERM);
        m_saver->wait_exit(3s);
    }
    m_saver.reset();
    // Catches a saver that outlived its watcher; if it is already gone, the failed kill does no
    // harm.
    if (saver > 0) ::kill(saver, SIGKILL);
}

void WatchOnXvfb::TearDown() {
    TearDownWatcher();
    SaverOnXvfb::TearDown();
}

void WatchOnXvfb::write_settings(const std::string& active, const std::string& delay, const std::string& saver) {
    std::filesystem::create_directories(windows());
    replace_file(windows() / "win.ini",
                 "[windows]\nScreenSaveActive=" + active + "\nScreenSaveTimeOut=" + delay + "\n");
    replace_file(windows() / "system.ini", saver.empty() ? "[boot]\n" : "[boot]\nSCRNSAVE.EXE=" + saver + "\n");
}

void WatchOnXvfb::start_watch(const std::string& bus) {
    Environment env = saver_environment(m_dir, m_screen->name());
    // Keeps the watcher off the session bus of whoever runs the tests, unless the caller names
    // one.
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    if (!bus.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = bus;
    // Without a test system bus the address names a socket in the test's own folder, so the
    // watcher does not fall back to the machine's real bus.
    env["DBUS_SYSTEM_BUS_ADDRESS"] =
        m_system_bus.empty() ? "unix:path=" + (m_dir.path() / "no-system-bus").string() : m_system_bus;
    // Applied last, so a test can override any variable set above.
    for (const auto& [name, value] : m_extra_env) env[name] = value;
    m_started = std::chrono::steady_clock::now();
    m_saver.emplace(std::vector<std::string>{BRIVEL_DESKTOP, "watch"}, env, (m_dir.path() / "stdout").string(),
                    (m_dir.path() / "stderr").string(), m_watch_inherits);
    ASSERT_TRUE(m_saver->started());
    // It has taken over once the server's own blanking is off.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Works only if the server prefers blanking beforehand; otherwise the loop would end before
    // the watcher had done anything. The asserts leave just this function, so callers check
    // HasFatalFailure().
    while (x_saver_settings(m_screen->name()).prefer_blanking != DontPreferBlanking) {
        ASSERT_TRUE(m_saver->running()) << "the watcher ended: " << watch_errors();
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the watcher did not set the X server's timeout";
        std::this_thread::sleep_for(20ms);
    }
}

// Runs beside the first watcher on the same screen, but without m_extra_env and m_system_bus. Its
// errors go to a file of their own, so watch_errors() is not mixed with them.
std::optional<Exit> WatchOnXvfb::run_second_watcher(std::string& errors) {
    Environment env = saver_environment(m_dir, m_screen->name());
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    const std::string err = (m_dir.path() / "second.err").string();
    Child second({BRIVEL_DESKTOP, "watch"}, env, "", err);
    const std::optional<Exit> end = second.wait_exit(5s);
    errors = file_text(err);
    return end;
}

// The saver is taken to be the watcher's first child process, whatever program that is.
pid_t WatchOnXvfb::saver_pid() {
    if (!m_saver || !m_saver->running()) return 0;
    return first_child(m_saver->pid());
}

// After killing pid 100, pass 100 as not_this: the old process may still be listed for a moment
// and would otherwise be returned as the new saver.
pid_t WatchOnXvfb::wait_for_saver(std::chrono::milliseconds limit, pid_t not_this) {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        const pid_t pid = saver_pid();
        if (pid > 0 && pid != not_this) return pid;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

bool WatchOnXvfb::no_saver_for(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        if (saver_pid() > 0) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void WatchOnBus::SetUp() {
    WatchOnXvfb::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    if (find_program("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed (setup installs it)";
    m_bus.emplace(m_dir.path());
    ASSERT_FALSE(m_bus->address().empty()) << "the session bus did not start";
}

std::unique_ptr<ScreenSaverClient> WatchOnBus::client() {
    auto c = std::make_unique<ScreenSaverClient>(m_bus->address());
    const auto until = std::chrono::steady_clock::now() + 3s;
    // A get_active() without a value means that nobody answers on the bus yet. The client is
    // returned after 3 s even so, and at once if it has no connection.
    while (c->ok() && !c->get_active() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return c;
}

void WatchOnXvfb::xset(const std::vector<std::string>& args) {
    std::vector<std::string> argv{find_program("xset")};
    argv.insert(argv.end(), args.begin(), args.end());
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    const std::optional<Exit> end = run_tool(argv, env);
    ASSERT_TRUE(end && end->exited && end->code == 0) << "xset failed";
}

}  // namespace e2e
