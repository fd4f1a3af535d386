// Another program that keeps its own window over a covering window of ours
// (another locker started at the same idle timeout, which raises itself
// whenever it is covered): the two would raise themselves over each other
// for as long as both run, each at a good part of a processor. A Rivalry
// counts the raises that a window of another program's made necessary;
// past a handful in a short span it gives way: the covering window stays
// where it is, mapped, beneath that window (the rival), which covers the
// screen itself meanwhile, so the desk shows at no time. When the rival is
// no longer shown over the cover (unmapped, destroyed, gone from the root,
// lowered), the cover is raised again and the count starts over.
//
// A window that comes over the cover once, or now and then (a menu, a
// notification, an attack that maps a window over the lock), is pushed
// under every time: only a fight trips the count.
#pragma once

#include <array>
#include <chrono>
#include <span>
#include <string>

struct _XDisplay;

namespace rt::x11 {

// What lies over a covering window among the root's children.
struct Stacking {
    // Whether `own` lie at the top, in the order given (topmost first).
    bool in_place = false;
    // Whether nothing that counts (another program's window shown, or one
    // of ours) lies over own[0].
    bool on_top = false;
    // Whether they lie in that order from own[0] down, whatever is over
    // it.
    bool in_order = false;
    // The topmost window shown that is none of ours, above the first of
    // `own` (0: none).
    unsigned long over = 0;
    // Whether the rival asked about is shown above the first of `own`.
    bool rival_over = false;
};
// The root's children seen from `own[0]` (the window that must be on top)
// and the windows of ours that must lie just beneath it, topmost first;
// own windows that are 0 are passed over.
Stacking stacking(_XDisplay* display, std::span<const unsigned long> own, unsigned long rival = 0);

// How a window is named in a line: its WM_CLASS and its name (WM_NAME), or
// those of the first window in it that has them (a window manager's frame
// holds the program's window), else its id alone.
std::string window_label(_XDisplay* display, unsigned long window);

class Rivalry {
public:
    using Clock = std::chrono::steady_clock;

    // Raises of the cover over another program's windows within SPAN that
    // make a fight. A locker that raises itself at every VisibilityNotify
    // comes back within a millisecond or two of each raise, a hundred
    // times a second and more; a person's program, or an attacker's window
    // mapped over the lock by hand, comes a few times in a few seconds at
    // most. Six in two seconds tells the first at once and none of the
    // second.
    static constexpr size_t RAISES = 6;
    static constexpr Clock::duration SPAN = std::chrono::seconds(2);

    // The cover must be raised over `over` (another program's window) at
    // `now`: whether to raise it. False when this raise would be one too
    // many: `over` is the rival from then on.
    bool raise_over(unsigned long over, Clock::time_point now);
    // Whether the cover gives way to a rival now.
    bool yielding() const { return m_rival != 0; }
    unsigned long rival() const { return m_rival; }
    // The rival went from over the cover: the count starts over.
    void end();

private:
    std::array<Clock::time_point, RAISES> m_raises{};
    size_t m_count = 0;  // raises recorded, up to RAISES
    size_t m_next = 0;   // where the next goes in the ring
    unsigned long m_rival = 0;
};

}  // namespace rt::x11
