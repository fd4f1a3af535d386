// The screen-saver service on the session bus (see screensaver_bus.h).
#include "desktop/screensaver_bus.h"

#include "kernel/say.h"

#include <poll.h>
#include <time.h>

#include <cstring>

namespace rt::desktop {

namespace {

// Serves the screen-saver calls of other programs by passing them to the functions in BusHooks,
// while the table of inhibits is kept here. open() puts one method table at three object paths;
// the on_* callbacks then run inside process(), each given the service as its user data.
// m_inhibits maps a cookie to its holder and m_holder_matches keeps one bus match per holder, so
// the two have to change together. A Lock call can stay unanswered in m_pending_locks until
// tell_lock() settles it. The caller waits on fd(), events() and deadline(), then calls process().
constexpr const char* NAME = "org.freedesktop.ScreenSaver";
constexpr const char* INTERFACE = "org.freedesktop.ScreenSaver";
// The same service under the name and interface that the first desktop to
// offer one gave it, which xdg-screensaver looks for on a desktop it does
// not know (and then locks through) and some programs still call.
constexpr const char* OLD_NAME = "org.gnome.ScreenSaver";
struct Object {
    const char* path;
    const char* interface;
};
constexpr Object OBJECTS[3] = {{"/org/freedesktop/ScreenSaver", INTERFACE},
                               {"/ScreenSaver", INTERFACE},
                               {"/org/gnome/ScreenSaver", OLD_NAME}};

// sd-bus reports failure as a negative errno value, so -ENOENT and ENOENT give the same text here.
std::string errno_text(int r) {
    return std::strerror(r < 0 ? -r : r);
}

}  // namespace

std::unique_ptr<ScreenSaverBus> ScreenSaverBus::open(BusHooks hooks, std::ostream& err) {
    // Owned from the start, so that an early return below runs the destructor on whatever is set
    // up so far; the sd-bus unref calls accept the null slots and null bus that are left.
    std::unique_ptr<ScreenSaverBus> service(new ScreenSaverBus(std::move(hooks)));
    // Static because sd-bus keeps a pointer to the table, not a copy: it must outlive the slots
    // that are registered with it.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ss", "u", on_inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("UnInhibit", "u", "", on_uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SimulateUserActivity", "", "", on_activity, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetActive", "", "b", on_get_active, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetActive", "b", "b", on_set_active, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Lock", "", "", on_lock, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetActiveTime", "", "u", on_active_time, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetSessionIdleTime", "", "u", on_idle_time, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActiveChanged", "b", 0),
        SD_BUS_VTABLE_END};
    int r = sd_bus_open_user(&service->m_bus);
    // The objects are in place before the name is requested, so a program that sees the name
    // appear finds its methods. The first failure ends the loop and stays in r for the tests
    // below.
    if (r >= 0)
        for (int i = 0; i < 3 && r >= 0; ++i)
            r = sd_bus_add_object_vtable(service->m_bus, &service->m_objects[i], OBJECTS[i].path,
                                         OBJECTS[i].interface, table, service.get());
    // Asked synchronously, so that a bus address that leads nowhere is
    // found here rather than at the first message.
    if (r >= 0) r = sd_bus_request_name(service->m_bus, NAME, 0);
    // With flags of 0 the request neither queues nor replaces an owner, so a name already taken
    // comes back as -EEXIST. Tested before the general case, as it is negative too.
    if (r == -EEXIST) {
        rt::say(err, std::string("another program offers ") + NAME +
                         " on the session bus; inhibitions do not reach this watcher");
        return nullptr;
    }
    if (r < 0) {
        rt::say(err, "no session bus (" + errno_text(r) + "); the saver starts without regard to inhibitions");
        return nullptr;
    }
    // Where a desktop's own locker holds the old name, that one answers it.
    sd_bus_request_name(service->m_bus, OLD_NAME, 0);
    // Losing the old name is no failure: the object at /org/gnome/ScreenSaver still answers
    // callers that reach it through NAME.
    return service;
}

// Messages and slots are released before the bus they belong to, and the last call sends replies
// still queued. Lock calls that wait are dropped unanswered; tell_lock(false, false) beforehand
// gives them their error.
ScreenSaverBus::~ScreenSaverBus() {
    for (sd_bus_message* call : m_pending_locks) sd_bus_message_unref(call);
    for (auto& [holder, slot] : m_holder_matches) sd_bus_slot_unref(slot);
    for (sd_bus_slot* slot : m_objects) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(m_bus);
}

int ScreenSaverBus::fd() const {
    return sd_bus_get_fd(m_bus);
}

short ScreenSaverBus::events() const {
    // Ask again before each wait, as the bits change with queued output. On an error POLLIN keeps
    // the caller waiting on the fd, and process() then meets the failure itself.
    const int e = sd_bus_get_events(m_bus);
    return static_cast<short>(e < 0 ? POLLIN : e);
}

std::optional<std::chrono::steady_clock::time_point> ScreenSaverBus::deadline() const {
    uint64_t usec = 0;
    // The value is a point in time, not a span, and UINT64_MAX stands for no limit. A value of 0
    // means there is work now, and becomes a time point long past.
    if (sd_bus_get_timeout(m_bus, &usec) < 0 || usec == UINT64_MAX) return std::nullopt;
    // sd-bus counts on CLOCK_MONOTONIC, as steady_clock does on Linux.
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(usec));
}

bool ScreenSaverBus::process(std::ostream& err) {
    int r;
    // One call handles at most one message, and messages already read into sd-bus's queue do not
    // make the fd readable again, so it runs until nothing is left.
    while ((r = sd_bus_process(m_bus, nullptr)) > 0) {
    }
    if (r >= 0) return true;
    rt::say(err, "lost the session bus (" + errno_text(r) + "); inhibitions end, and the saver starts without regard to them");
    // Told once for all inhibits together, and only if there was one to end. The holders' matches
    // stay for the destructor.
    if (!m_inhibits.empty() && m_hooks.inhibited_changed) m_hooks.inhibited_changed(false);
    m_inhibits.clear();
    return false;
}

void ScreenSaverBus::emit_active_changed(bool active) {
    // A listener subscribes to one path and interface, so the signal goes out from all three
    // objects.
    for (const Object& o : OBJECTS) sd_bus_emit_signal(m_bus, o.path, o.interface, "ActiveChanged", "b", int(active));
    sd_bus_flush(m_bus);
}

bool ScreenSaverBus::watch_holder(const std::string& holder) {
    if (m_holder_matches.count(holder)) return true;
    // Unique names hold only ':', '.', letters, digits, '_' and '-', so
    // they go into the match as they are.
    const std::string match =
        "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
        holder + "'";
    sd_bus_slot* slot = nullptr;
    // Waits for the bus to confirm, so the match is in force when the question below is asked. On
    // failure the holder counts as gone and on_inhibit() records nothing.
    if (sd_bus_add_match(m_bus, &slot, match.c_str(), on_owner_changed, this) < 0) return false;
    m_holder_matches[holder] = slot;
    // A holder that left before the match was in place sends no signal:
    // ask once whether it is still there.
    sd_bus_message* reply = nullptr;
    // Stays 0 when the call or the read fails, which also counts as gone.
    int has_owner = 0;
    if (sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", holder.c_str()) >= 0)
        sd_bus_message_read(reply, "b", &has_owner);
    sd_bus_message_unref(reply);
    if (!has_owner) {
        // Releasing the slot removes the match. An entry left behind would make the next call for
        // this holder return true at once.
        sd_bus_slot_unref(slot);
        m_holder_matches.erase(holder);
    }
    return has_owner;
}

void ScreenSaverBus::erase_inhibit(std::map<uint32_t, Inhibit>::iterator it) {
    // A copy, because erasing the entry destroys the string it comes from.
    const std::string holder = it->second.holder;
    m_inhibits.erase(it);
    bool holds_more = false;
    for (const auto& [cookie, inhibit] : m_inhibits) holds_more |= inhibit.holder == holder;
    // With cookies 3 and 5 held by one program, erasing 3 keeps the match and erasing 5 drops it.
    // This can run within that match's own callback, through drop_holder(); sd-bus holds the slot
    // until the callback returns.
    if (!holds_more)
        if (auto match = m_holder_matches.find(holder); match != m_holder_matches.end()) {
            sd_bus_slot_unref(match->second);
            m_holder_matches.erase(match);
        }
    if (m_inhibits.empty() && m_hooks.inhibited_changed) m_hooks.inhibited_changed(false);
}

void ScreenSaverBus::drop_holder(const std::string& holder) {
    for (auto it = m_inhibits.begin(); it != m_inhibits.end();) {
        // Taken before the erase, which invalidates only the iterator to the erased entry.
        auto next = std::next(it);
        if (it->second.holder == holder) erase_inhibit(it);
        it = next;
    }
}

int ScreenSaverBus::on_inhibit(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    const char *application = nullptr, *reason = nullptr;
    // The strings point into the message and last only as long as it does; the Inhibit stores
    // copies.
    if (const int r = sd_bus_message_read(m, "ss", &application, &reason); r < 0) return r;
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_ACCESS_DENIED, "no sender to hold the inhibit");
    const uint32_t cookie = service->m_next_cookie++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so 0 is never handed out as a
    // cookie.
    if (service->m_next_cookie == 0) service->m_next_cookie = 1;
    // A holder already gone gets its cookie, and holds nothing.
    if (service->watch_holder(sender)) {
        // Read before the insertion, after which the map is never empty.
        const bool first = service->m_inhibits.empty();
        service->m_inhibits[cookie] = {sender, application, reason};
        if (first && service->m_hooks.inhibited_changed) service->m_hooks.inhibited_changed(true);
    }
    return sd_bus_reply_method_return(m, "u", cookie);
}

int ScreenSaverBus::on_uninhibit(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    uint32_t cookie = 0;
    if (const int r = sd_bus_message_read(m, "u", &cookie); r < 0) return r;
    const char* sender = sd_bus_message_get_sender(m);
    if (auto it = service->m_inhibits.find(cookie);
        it != service->m_inhibits.end() && sender && it->second.holder == sender)
        service->erase_inhibit(it);
    // An unknown cookie, or one of another holder, gets the same empty answer as one that was
    // released.
    return sd_bus_reply_method_return(m, "");
}

int ScreenSaverBus::on_activity(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    // A hook may be unset, and calling an empty std::function throws, hence the test.
    if (service->m_hooks.user_activity) service->m_hooks.user_activity();
    return sd_bus_reply_method_return(m, "");
}

int ScreenSaverBus::on_get_active(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    return sd_bus_reply_method_return(m, "b", int(service->m_hooks.active && service->m_hooks.active()));
}

int ScreenSaverBus::on_set_active(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    int wanted = 0;
    if (const int r = sd_bus_message_read(m, "b", &wanted); r < 0) return r;
    const bool done = service->m_hooks.set_active && service->m_hooks.set_active(wanted != 0);
    return sd_bus_reply_method_return(m, "b", int(done));
}

int ScreenSaverBus::on_lock(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    const std::optional<std::string> refused =
        service->m_hooks.lock ? service->m_hooks.lock() : std::optional<std::string>("this watcher cannot lock");
    if (refused) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_FAILED, "%s", refused->c_str());
    if (service->m_hooks.covering && service->m_hooks.covering()) return sd_bus_reply_method_return(m, "");
    // The reference keeps the call alive after this callback, and returning 1 tells sd-bus that it
    // is handled though no reply has gone out.
    service->m_pending_locks.push_back(sd_bus_message_ref(m));
    return 1;
}

void ScreenSaverBus::tell_lock(bool up, bool covering) {
    // Up without covering keeps the calls waiting; covering answers success, and neither of the
    // two answers the error.
    if (m_pending_locks.empty() || (up && !covering)) return;
    for (sd_bus_message* call : m_pending_locks) {
        if (covering)
            sd_bus_reply_method_return(call, "");
        else
            sd_bus_reply_method_errorf(call, SD_BUS_ERROR_FAILED, "the lock ended before its saver showed");
        sd_bus_message_unref(call);
    }
    m_pending_locks.clear();
    // The callers are blocked on this answer, so it is sent now and not at the next process().
    sd_bus_flush(m_bus);
}

int ScreenSaverBus::on_active_time(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    return sd_bus_reply_method_return(m, "u", service->m_hooks.active_seconds ? service->m_hooks.active_seconds() : 0u);
}

int ScreenSaverBus::on_idle_time(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    const std::optional<unsigned> idle = service->m_hooks.idle_seconds ? service->m_hooks.idle_seconds() : std::nullopt;
    // No hook and a hook without an answer end alike; a 0 would claim that the session was used
    // just now.
    if (!idle)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_NOT_SUPPORTED, "the display does not tell its idle time");
    return sd_bus_reply_method_return(m, "u", *idle);
}

int ScreenSaverBus::on_owner_changed(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* service = static_cast<ScreenSaverBus*>(self);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    // An empty new owner means the name has left the bus.
    if (new_owner && !*new_owner) service->drop_holder(name);
    return 0;
}

}  // namespace rt::desktop
