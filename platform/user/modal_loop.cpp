/*
 * Pumps messages for a nested loop, testing for WM_QUIT before the filter hooks so that no hook
 * can swallow it; what a hook discards does not reach the loop's handler.
 */
#include "user/modal_loop.h"

#include "user/user.h"

namespace rt {

bool run_modal_loop(User& rt, int filter_code, const std::function<bool()>& going_on,
                    const std::function<bool(MSG&)>& take) {
    while (going_on()) {
        MSG m;
        rt.next_message(m, 0, 0, 0, true, true);
        if (m.message == WM_QUIT) {
            PostQuitMessage(int16_t(m.wParam));  // for the loop outside
            return false;
        }
        if (CallMsgFilter(&m, filter_code) || take(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return true;
}

}  // namespace rt
