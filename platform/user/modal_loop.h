// The modal loop that the dialog manager, the system menu and the move loop
// run while they are up, written once.
//
// Each turn takes the next message (waiting for one); a WM_QUIT belongs to
// the program's own loop outside, so it is posted again and the modal loop
// ends. Every other message goes to the message-filter hooks first, under
// the loop's own code (MSGF_DIALOGBOX, MSGF_MENU, MSGF_MOVE): a nonzero
// answer discards it. Then the loop's handler may take it; what the handler
// leaves is translated and dispatched as usual, so that the windows behind
// (their timers and paints) go on living meanwhile.
#pragma once

#include <windows.h>

#include <functional>

namespace rt {

class User;

// Runs while `going_on()` holds, which is asked before every message;
// `take` answers whether it handled the message. False when a WM_QUIT
// ended the loop.
bool run_modal_loop(User& rt, int filter_code, const std::function<bool()>& going_on,
                    const std::function<bool(MSG&)>& take);

}  // namespace rt
