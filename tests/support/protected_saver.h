// The settings of a saver protected by the password "Secret", and a wrong
// try at its unlock prompt, for the scenario tests of the prompt.
#pragma once

#include "support/dumps.h"

#include <string>

namespace scenario {

inline std::string protected_ini() {
    return "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" + stored_password("Secret") + "\n";
}

// With the prompt up: a wrong password, and the notice dismissed.
inline const std::string WRONG_TRY = "type wrong\nkey Enter\nkey Enter\n";

}  // namespace scenario
