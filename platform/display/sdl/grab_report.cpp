/*
 * Turns the outcomes of repeated grab attempts into few messages, keeping for each device whether
 * it is held, since when it is refused and whether that was said.
 */
#include "display/sdl/grab_report.h"

#include "kernel/say.h"

#include <string>
#include <initializer_list>

namespace rt {
namespace {

constexpr uint64_t REPORT_AFTER_MS = 1000;

}  // namespace

void GrabReport::reset(uint64_t now_ms) {
    for (Device* d : std::initializer_list<Device*>{&m_keyboard, &m_pointer}) {
        d->held = false;
        d->told = false;
        d->refused_since = now_ms;
    }
}

void GrabReport::note(const char* keyboard_refusal, const char* pointer_refusal, uint64_t now_ms) {
    note(m_keyboard, keyboard_refusal, now_ms);
    note(m_pointer, pointer_refusal, now_ms);
}

void GrabReport::note(Device& d, const char* refusal, uint64_t now_ms) {
    if (!refusal) {
        // A grab had before any complaint passes in silence.
        if (d.told) say(std::string("the ") + d.name + " is grabbed now");
        d.held = true;
        d.told = false;
        return;
    }
    if (d.held) {
        d.refused_since = now_ms;
        // Held until now and lost: that is news at once.
        say(std::string("lost the grab of the ") + d.name + ": " + refusal + "; taking it again");
        // Keeps the delayed message below from following this one.
        d.told = true;
    }
    d.held = false;
    // After a reset at 5000, a refusal at 5900 is silent, one at 6000 is said, later ones are not.
    if (!d.told && now_ms - d.refused_since >= REPORT_AFTER_MS) {
        say(std::string("cannot grab the ") + d.name + ": " + refusal + "; still trying");
        d.told = true;
    }
}

}  // namespace rt
