// The server's keyboard options (see xkb_rules.h).
#include "x11/xkb_rules.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sstream>

namespace rt::x11 {

std::string xkb_options(Display* display) {
    // True looks the atom up without creating it; None means that no client has ever named the
    // property, so it cannot be set.
    const Atom names = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (names == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), names, 0, 4096, False, XA_STRING, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return {};
    if (format != 8) {
        XFree(data);
        return {};
    }
    // Five strings, each ended by a NUL; the options are the fifth.
    std::string options;
    unsigned long at = 0;
    // Fields may be empty: in the nine bytes r,0,m,0,l,0,0,o,0 they start at 0, 2, 4, 6 and 7, and
    // the fifth is "o". A missing last NUL is tolerated, and fewer than five fields leave the
    // options empty.
    for (int field = 0; field < 5 && at <= count; ++field) {
        std::string value;
        while (at < count && data[at] != 0) value += static_cast<char>(data[at++]);
        ++at;
        if (field == 4) options = value;
    }
    XFree(data);
    return options;
}

bool breaks_grabs(const std::string& options) {
    std::istringstream in(options);
    std::string option;
    // Whole items are compared, so a longer option that merely contains the name does not match.
    while (std::getline(in, option, ','))
        if (option == "grab:break_actions") return true;
    return false;
}

}  // namespace rt::x11
