// What the display says of its grabs of the keyboard and the pointer: a
// refusal that lasts is no longer the window coming up or a menu of the
// desktop letting go, and is said on stderr once; so is the grab once it is
// had after all.
#pragma once

#include <cstdint>

namespace rt {

class GrabReport {
public:
    // Starts over: nothing held, nothing said, wanted from `now_ms`.
    void reset(uint64_t now_ms);
    // The outcome of one attempt at each grab: null for taken, else why not.
    void note(const char* keyboard_refusal, const char* pointer_refusal, uint64_t now_ms);
    bool keyboard_held() const { return m_keyboard.held; }
    bool pointer_held() const { return m_pointer.held; }
    bool both_held() const { return m_keyboard.held && m_pointer.held; }

private:
    struct Device {
        const char* name;
        bool held = false;
        uint64_t refused_since = 0;  // when it was wanted and not had
        bool told = false;           // the refusal was said on stderr
    };
    static void note(Device& d, const char* refusal, uint64_t now_ms);

    Device m_keyboard{"keyboard"};
    Device m_pointer{"pointer"};
};

}  // namespace rt
