// Looking at the previews a settings dialog runs, from outside: the saver
// processes that were handed a preview's frame, and that frame, opened
// through /proc as the preview holds it (its header says the size of the
// screen the saver runs on, and its pixels the miniature).
#pragma once

#include "display/miniature/preview_frame.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The running previews of the dialog that runs with the Windows directory
// `windir` (other tests may run previews of their own at the same time):
// each process whose environment hands it a frame and names that
// directory, with the descriptor it names.
std::vector<std::pair<pid_t, std::string>> previews(const std::string& windir);

// The frame of the dialog's one running preview; none while there is not
// exactly one.
std::optional<rt::preview::Frame> preview_frame(const std::string& windir);

}  // namespace e2e
