// The watcher on Wayland, without a real compositor: its idle count
// (desktop/wayland_idle.h) against a small compositor of the test's own on
// libwayland-server, which offers the globals a case asks for and logs the
// idle requests it gets; the choice of the display (desktop/watch_display.h);
// the lock that holds only bookkeeping (desktop/compositor_lock.h); what the
// loop does at a saver's end (desktop/saver_end.h); and what a saver started
// without a window finds in its environment (desktop/saver_process.h).
#include "desktop/compositor_lock.h"
#include "desktop/saver_end.h"
#include "desktop/saver_process.h"
#include "desktop/watch_display.h"
#include "desktop/wayland_idle.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-server.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

// The protocols' interfaces, built into the desktop library from the XML.
extern "C" {
extern const wl_interface ext_idle_notifier_v1_interface;
extern const wl_interface ext_idle_notification_v1_interface;
extern const wl_interface org_kde_kwin_idle_interface;
extern const wl_interface org_kde_kwin_idle_timeout_interface;
}

namespace {

namespace fs = std::filesystem;
using namespace rt::desktop;
using namespace std::chrono_literals;

fs::path make_temp_dir(const char* stem) {
    std::string name = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) return {};
    return name;
}

// Only the name counts: the watcher looks for the session lock's global
// without binding it.
const wl_interface SESSION_LOCK_MANAGER = {"ext_session_lock_manager_v1", 1, 0, nullptr, 0, nullptr};

struct Globals {
    bool seat = true, ext = false, kde = false, session_lock = false;
};

// A compositor on a thread of its own. The log holds "ext MS" / "kde MS"
// for each notification asked for and "gone" for each one destroyed.
// idle() sends the latest notification its idle event; cut() drops the
// client.
class FakeCompositor {
public:
    explicit FakeCompositor(Globals globals) {
        m_display = wl_display_create();
        const char* socket = wl_display_add_socket_auto(m_display);
        if (socket) m_socket = socket;
        if (globals.seat) wl_global_create(m_display, &wl_seat_interface, 1, this, bind_seat);
        if (globals.ext) wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this, bind_ext);
        if (globals.kde) wl_global_create(m_display, &org_kde_kwin_idle_interface, 1, this, bind_kde);
        if (globals.session_lock) wl_global_create(m_display, &SESSION_LOCK_MANAGER, 1, this, bind_lock_manager);
        m_commands = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_command_source =
            wl_event_loop_add_fd(wl_display_get_event_loop(m_display), m_commands, WL_EVENT_READABLE, on_command, this);
        m_thread = std::thread([this] {
            wl_event_loop* loop = wl_display_get_event_loop(m_display);
            while (!m_stop) {
                wl_display_flush_clients(m_display);
                wl_event_loop_dispatch(loop, -1);
            }
        });
    }
    ~FakeCompositor() {
        m_stop = true;
        command("stop");
        m_thread.join();
        // The event loop frees no fd source of its own accord.
        wl_event_source_remove(m_command_source);
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
        ::close(m_commands);
    }

    const std::string& socket() const { return m_socket; }

    // The log once it has `count` entries (or what it has after 2 s).
    std::vector<std::string> log(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 2s, [&] { return m_log.size() >= count; });
        return m_log;
    }
    void idle() { command("idle"); }
    void cut() { command("cut"); }

private:
    void command(const std::string& what) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(what);
        }
        const uint64_t one = 1;
        (void)!::write(m_commands, &one, sizeof one);
    }
    void add(const std::string& line) {
        std::lock_guard lock(m_mutex);
        m_log.push_back(line);
        m_changed.notify_all();
    }

    static int on_command(int fd, uint32_t, void* data) {
        auto* self = static_cast<FakeCompositor*>(data);
        uint64_t n;
        (void)!::read(fd, &n, sizeof n);
        std::vector<std::string> queue;
        {
            std::lock_guard lock(self->m_mutex);
            queue.swap(self->m_queue);
        }
        for (const std::string& c : queue) {
            if (c == "idle" && self->m_latest) wl_resource_post_event(self->m_latest, 0);  // idled / idle
            if (c == "cut" && self->m_client) {
                self->m_latest = nullptr;
                wl_client_destroy(std::exchange(self->m_client, nullptr));
            }
        }
        return 0;
    }

    // Nothing is asked of the seat or the session lock's manager.
    static void bind_seat(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource_create(client, &wl_seat_interface, version, id);
    }
    static void bind_lock_manager(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource_create(client, &SESSION_LOCK_MANAGER, version, id);
    }

    // ext-idle-notify-v1: destroy, get_idle_notification(id, timeout, seat).
    struct NotifierRequests {
        void (*destroy)(wl_client*, wl_resource*);
        void (*get)(wl_client*, wl_resource*, uint32_t id, uint32_t timeout, wl_resource* seat);
    };
    // org_kde_kwin_idle: get_idle_timeout(id, seat, timeout).
    struct KdeRequests {
        void (*get)(wl_client*, wl_resource*, uint32_t id, wl_resource* seat, uint32_t timeout);
    };
    // A notification's first request destroys it (destroy, release); the
    // kde one's second is simulate_user_activity.
    struct NotificationRequests {
        void (*destroy)(wl_client*, wl_resource*);
        void (*other)(wl_client*, wl_resource*);
    };

    static void destroy_resource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    static void nothing(wl_client*, wl_resource*) {}
    static constexpr NotificationRequests NOTIFICATION = {destroy_resource, nothing};

    static void notification_gone(wl_resource* resource) {
        auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
        if (self->m_latest == resource) self->m_latest = nullptr;
        self->add("gone");
    }
    void made(wl_client* client, const wl_interface* interface, uint32_t id, const char* kind, uint32_t ms) {
        wl_resource* r = wl_resource_create(client, interface, 1, id);
        wl_resource_set_implementation(r, &NOTIFICATION, this, notification_gone);
        m_latest = r;
        add(std::string(kind) + " " + std::to_string(ms));
    }

    static void bind_ext(wl_client* client, void* data, uint32_t version, uint32_t id) {
        static constexpr NotifierRequests requests = {
            destroy_resource, [](wl_client* c, wl_resource* r, uint32_t id, uint32_t ms, wl_resource*) {
                static_cast<FakeCompositor*>(wl_resource_get_user_data(r))
                    ->made(c, &ext_idle_notification_v1_interface, id, "ext", ms);
            }};
        wl_resource* r = wl_resource_create(client, &ext_idle_notifier_v1_interface, version, id);
        wl_resource_set_implementation(r, &requests, data, nullptr);
        static_cast<FakeCompositor*>(data)->m_client = client;
    }
    static void bind_kde(wl_client* client, void* data, uint32_t version, uint32_t id) {
        static constexpr KdeRequests requests = {
            [](wl_client* c, wl_resource* r, uint32_t id, wl_resource*, uint32_t ms) {
                static_cast<FakeCompositor*>(wl_resource_get_user_data(r))
                    ->made(c, &org_kde_kwin_idle_timeout_interface, id, "kde", ms);
            }};
        wl_resource* r = wl_resource_create(client, &org_kde_kwin_idle_interface, version, id);
        wl_resource_set_implementation(r, &requests, data, nullptr);
        static_cast<FakeCompositor*>(data)->m_client = client;
    }

    wl_display* m_display = nullptr;
    std::string m_socket;
    int m_commands = -1;
    wl_event_source* m_command_source = nullptr;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_log;
    std::vector<std::string> m_queue;
    wl_resource* m_latest = nullptr;  // the compositor thread's
    wl_client* m_client = nullptr;    // the one that bound an idle global last
};

// What read() hands over once the connection has something to read (or
// after 2 s); false when it found the connection lost.
bool read_after_wait(IdleSource& idle, std::vector<IdleSource::Notice>& notices) {
    pollfd p = {idle.fd(), POLLIN, 0};
    ::poll(&p, 1, 2000);
    return idle.read(notices);
}

class WaylandWatch : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = make_temp_dir("brivel-wayland-idle");
        ASSERT_FALSE(m_runtime.empty());
        m_env.set("XDG_RUNTIME_DIR", m_runtime.c_str());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_runtime, ec);
    }

    fs::path m_runtime;
    test_support::ScopedEnvironment m_env;
};

// Every change of the count destroys the notification and asks for a new
// one with the delay then in force, on either protocol; the compositor's
// idle event is one notice, never a forced one; a cut connection is found
// out, and the one opened again asks for the delay at once.
TEST_F(WaylandWatch, TheCountIsAskedAgainAtEveryChangeOnEitherProtocolAndAfterAReconnect) {
    const struct {
        const char* name;
        Globals globals;
        const char* kind;
    } cases[] = {
        {"ext-idle-notify only", {.ext = true}, "ext"},
        {"org_kde_kwin_idle only", {.kde = true}, "kde"},
        {"both: the standard one", {.ext = true, .kde = true}, "ext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositor compositor(c.globals);
        ASSERT_FALSE(compositor.socket().empty());
        m_env.set("WAYLAND_DISPLAY", compositor.socket().c_str());
        auto opened = WaylandIdle::open();
        ASSERT_TRUE(opened) << opened.failure().why;
        IdleSource& idle = **opened;
        EXPECT_EQ(idle.name(), compositor.socket());
        const std::string kind = c.kind;

        idle.set_delay(2);
        idle.reset_idle();
        idle.set_delay(5);
        idle.set_delay(std::nullopt);
        idle.reset_idle();  // no delay: nothing to count
        idle.set_delay(7);
        const std::vector<std::string> expected = {kind + " 2000", "gone", kind + " 2000", "gone",
                                                   kind + " 5000", "gone", kind + " 7000"};
        EXPECT_EQ(compositor.log(expected.size()), expected);

        std::vector<IdleSource::Notice> notices;
        compositor.idle();
        EXPECT_TRUE(read_after_wait(idle, notices));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_FALSE(notices[0].forced);

        compositor.cut();
        notices.clear();
        EXPECT_FALSE(read_after_wait(idle, notices)) << "the cut connection is not found out";
        EXPECT_TRUE(notices.empty());
        ASSERT_TRUE(idle.reconnect());
        const std::vector<std::string> after = compositor.log(expected.size() + 2);
        ASSERT_EQ(after.size(), expected.size() + 2);
        EXPECT_EQ(after.back(), kind + " 7000") << "the delay is not asked again";
        compositor.idle();
        EXPECT_TRUE(read_after_wait(idle, notices));
        EXPECT_EQ(notices.size(), 1u);
    }
}

// What the watcher cannot work with is refused, and whether that was for
// want of a display (exit code 255) or of a display that cannot count (1);
// the session lock's absence is a warning at the start, not a refusal.
TEST_F(WaylandWatch, ACompositorThatCannotCountIsRefusedAndOneWithoutTheSessionLockIsSaid) {
    const struct {
        const char* name;
        Globals globals;
        bool opens;
        const char* said;
    } cases[] = {
        {"no idle protocol", {.ext = false}, false, "neither ext-idle-notify-v1 nor org_kde_kwin_idle"},
        {"no seat", {.seat = false, .ext = true}, false, "has no seat"},
        {"no session lock", {.ext = true}, true, "offers no session lock"},
        {"all of it", {.ext = true, .session_lock = true}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositor compositor(c.globals);
        m_env.set("WAYLAND_DISPLAY", compositor.socket().c_str());
        auto opened = WaylandIdle::open();
        ASSERT_EQ(bool(opened), c.opens);
        std::string said;
        if (opened)
            for (const std::string& w : (*opened)->warnings()) said += w;
        else
            said = opened.failure().why;
        if (!opened) {
            EXPECT_FALSE(opened.failure().no_display);
        }
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// WAYLAND_DISPLAY chooses the compositor even beside DISPLAY (as under
// Xwayland); nothing answering there is no display, as no X server is.
TEST_F(WaylandWatch, WaylandDisplayChoosesTheCompositorEvenBesideAnXDisplay) {
    const struct {
        const char* wayland;
        const char* x;
        const char* said;
    } cases[] = {
        {"brivel-no-such-compositor", ":64999", "cannot connect to the Wayland display brivel-no-such-compositor"},
        {"brivel-no-such-compositor", nullptr, "cannot connect to the Wayland display brivel-no-such-compositor"},
        {nullptr, ":64999", "cannot open the X display :64999"},
        {nullptr, nullptr, "DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " + (c.x ? c.x : "-"));
        m_env.set("WAYLAND_DISPLAY", c.wayland);
        m_env.set("DISPLAY", c.x);
        const auto opened = open_watch_display();
        ASSERT_FALSE(opened);
        EXPECT_TRUE(opened.failure().no_display);
        EXPECT_NE(opened.failure().why.find(c.said), std::string::npos) << opened.failure().why;
    }
    FakeCompositor compositor({.ext = true, .session_lock = true});
    m_env.set("WAYLAND_DISPLAY", compositor.socket().c_str());
    m_env.set("DISPLAY", ":64999");
    auto opened = open_watch_display();
    ASSERT_TRUE(opened) << opened.failure().why;
    EXPECT_EQ(opened->idle->what(), "the Wayland display " + compositor.socket());
    const std::unique_ptr<SaverLock> lock = opened->make_lock({}, {});
    EXPECT_TRUE(lock->show());
    EXPECT_TRUE(lock->fds().empty()) << "the Wayland lock holds connections of its own";
}

// The Wayland lock is bookkeeping: no connection, no window for the saver,
// and the display counts as held only while a saver's place is made.
TEST(CompositorLock, HoldsTheDisplayOnlyWhileASaverRunsInsideIt) {
    CompositorLock lock;
    SaverStart start;
    start.window = 0x123;
    EXPECT_FALSE(lock.prepare_saver(start)) << "a saver placed with no lock up";
    ASSERT_TRUE(lock.show());
    EXPECT_TRUE(lock.shown());
    EXPECT_FALSE(lock.holds_display());
    ASSERT_TRUE(lock.prepare_saver(start));
    EXPECT_FALSE(start.window) << "the saver is given a window";
    EXPECT_TRUE(lock.holds_display());
    lock.drop_saver();
    EXPECT_FALSE(lock.holds_display());
    EXPECT_TRUE(lock.shown()) << "the saver's end took the lock down";
    ASSERT_TRUE(lock.prepare_saver(start));
    lock.hide();
    EXPECT_FALSE(lock.shown());
    EXPECT_FALSE(lock.holds_display());
    EXPECT_TRUE(lock.fds().empty());
    EXPECT_FALSE(lock.deadline());
}

TEST(SaverEnd, OnlyExitCodeFourBeforeReadyIsARefusalAndOnlyAnEndOnPurposeAsksForNothing) {
    using How = ProgramEnd::How;
    const struct {
        const char* name;
        ProgramEnd end;
        bool ready, on_purpose, locked;
        AfterSaver after;
    } cases[] = {
        {"cannot lock, before ready", {How::exited, 4}, false, false, true, AfterSaver::refused},
        {"code 4 after ready", {How::exited, 4}, true, false, true, AfterSaver::restart},
        {"signal 4 before ready", {How::signalled, 4}, false, false, true, AfterSaver::restart},
        {"another code before ready", {How::exited, 1}, false, false, true, AfterSaver::restart},
        {"exit 0 before ready", {How::exited, 0}, false, false, true, AfterSaver::restart},
        {"kill -9 after ready", {How::signalled, 9}, true, false, true, AfterSaver::restart},
        {"lost", {How::lost, 0}, true, false, true, AfterSaver::restart},
        {"after the unlock", {How::exited, 0}, true, true, true, AfterSaver::nothing},
        {"code 4 after the unlock", {How::exited, 4}, false, true, true, AfterSaver::nothing},
        {"no lock up", {How::signalled, 9}, true, false, false, AfterSaver::nothing},
    };
    for (const auto& c : cases) EXPECT_EQ(after_saver_end(c.end, c.ready, c.on_purpose, c.locked), c.after) << c.name;
}

// A saver on Wayland gets no XSCREENSAVER_WINDOW, not even one the watcher
// inherited; on X11 it gets the lock's window; both get the channel and
// the guesses.
TEST_F(WaylandWatch, ASaverStartedWithoutAWindowFindsNoneInItsEnvironment) {
    const fs::path script = m_runtime / "saver";
    const fs::path out = m_runtime / "out";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s|%s|%s|%s' \"$1\" \"${XSCREENSAVER_WINDOW-unset}\" "
                             "\"${BRIVEL_LOCK_TRIES-unset}\" \"${BRIVEL_LOCK_WAIT-unset}\" "
                             "\"${BRIVEL_LOCK_FD:+channel}\" > \"$SAVER_OUT\"\n";
    fs::permissions(script, fs::perms::owner_all);
    m_env.set("SAVER_OUT", out.c_str());
    m_env.set("XSCREENSAVER_WINDOW", "0x999");
    const struct {
        std::optional<unsigned long> window;
        const char* got;
    } cases[] = {{std::nullopt, "/s|unset|3|1500|channel"}, {0x4a, "/s|0x4a|3|1500|channel"}};
    for (const auto& c : cases) {
        fs::remove(out);
        auto saver = SaverProcess::start({script, c.window, 3, 1500});
        ASSERT_TRUE(saver) << saver.why();
        // Its end closes its end of the channel.
        pollfd p = {saver->channel(), POLLIN, 0};
        ::poll(&p, 1, 5000);
        std::ifstream in(out);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), c.got);
    }
}

}  // namespace
