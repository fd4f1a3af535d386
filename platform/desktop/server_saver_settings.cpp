// The rules for another program's change of the X server's screen-saver
// settings (see server_saver_settings.h).
#include "desktop/server_saver_settings.h"

#include <algorithm>
#include <vector>

namespace rt::desktop {

namespace {

// Whether the server would do the same with both: the interval aside.
bool same(const ServerSaver& a, const ServerSaver& b) {
    // {600, 0, 0, 0} and {600, 5, 0, 0} are the same here, though ServerSaver's own == tells them
    // apart.
    return a.timeout == b.timeout && a.prefer_blanking == b.prefer_blanking && a.allow_exposures == b.allow_exposures;
}

std::string seconds(int timeout) {
    return timeout ? std::to_string(timeout) + " s" : "no timeout";
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

}  // namespace

// No delay and a delay of 0 both give a timeout of 0, and look() then starts no hold.
ServerSaver watcher_settings(std::optional<unsigned> delay) {
    // No cycling, and neither blanking nor the server's tiled pattern: with
    // both refused the server only tells, and the saver's window is all
    // that shows.
    return {delay ? static_cast<int>(*delay) : 0, 0, 0, 0};
}

std::optional<std::chrono::milliseconds> next_look(std::optional<unsigned> delay, std::chrono::milliseconds idle) {
    using std::chrono::milliseconds;
    if (!delay) return std::nullopt;
    const milliseconds whole = std::chrono::seconds(*delay);
    const milliseconds left = whole - idle;
    // With a delay of 600 s and 590 s idle this gives 10250 ms; the extra 250 ms put the look
    // after the delay's end, not right on it.
    if (left > milliseconds(0)) return left + milliseconds(250);
    // A delay of 600 s is cut to 60 s, and one of 0 raised to 1 s so that the caller does not
    // spin.
    return std::clamp(whole, milliseconds(1000), milliseconds(60000));
}

std::optional<ServerSaver> ServerSaverKeeper::set(std::optional<unsigned> delay) {
    m_delay = delay;
    m_set = true;
    // The new delay is already stored, so look() writes it when the hold ends.
    if (m_held) return std::nullopt;
    return watcher_settings(delay);
}

ServerSaverKeeper::Step ServerSaverKeeper::look(const ServerSaver& now) {
    if (!m_set) return {};
    const ServerSaver own = watcher_settings(m_delay);
    if (m_held) {
        if (now.timeout == 0) return {};
        m_held = false;
        Step step;
        // Compared in full, interval included. If the other program set exactly the watcher's
        // values, nothing is written but the count still starts anew.
        if (now != own) step.write = own;
        step.count_anew = true;
        step.say = "another program set the X server's saver timeout again (to " + seconds(now.timeout) +
                   "): the hold ends; put back to " + seconds(own.timeout);
        return step;
    }
    // Without a delay, 0 is the watcher's own timeout and no sign of another program.
    if (now.timeout == 0 && own.timeout != 0) {
        m_held = true;
        return {std::nullopt, false,
                "another program turned the X server's saver off: the saver is held off, as by an inhibit, "
                "until a timeout is set again"};
    }
    if (same(now, own)) return {};

    Step step;
    step.write = own;
    std::vector<std::string> parts;
    // Set when at least one kind of change is new in this run. The write happens either way; only
    // the message depends on it.
    bool news = false;
    if (now.timeout != own.timeout) {
        parts.push_back("set the X server's saver timeout to " + seconds(now.timeout));
        news |= !m_told_timeout;
        m_told_timeout = true;
    }
    const bool looks = now.prefer_blanking != own.prefer_blanking || now.allow_exposures != own.allow_exposures;
    if (now.prefer_blanking != own.prefer_blanking) {
        parts.push_back("had the X server blank the screen itself");
        news |= !m_told_blanking;
        m_told_blanking = true;
    }
    if (now.allow_exposures != own.allow_exposures) {
        parts.push_back("let the X server tile the screen itself");
        news |= !m_told_exposures;
        m_told_exposures = true;
    }
    // The message names every current difference, so a kind already told appears again beside a
    // new one.
    if (news)
        step.say = "another program " + joined(parts) + "; put back to " + seconds(own.timeout) +
                   (looks ? ", neither blanking nor tiling" : "");
    return step;
}

std::optional<ServerSaver> ServerSaverKeeper::at_exit(const ServerSaver& now) const {
    // The hold is tested by itself: if the delay was removed during it, the watcher's timeout is 0
    // as well, and same() could not tell the other program's settings from its own.
    if (!m_set || m_held || !same(now, watcher_settings(m_delay))) return std::nullopt;
    return m_found;
}

}  // namespace rt::desktop
