// System metrics: the screen and the sizes of the system's images.
#include "user/user.h"

int WINAPI GetSystemMetrics(int index) {
    rt::User& rt = rt::User::get();
    switch (index) {
        case SM_CXSCREEN:
            return rt.display().width();
        case SM_CYSCREEN:
            return rt.display().height();
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_PENWINDOWS:
            return 0;  // no pen services on this system
        default:
            return 0;
    }
}
