// A screenshot of an X display's root window, taken with XGetImage: the
// pixels exactly as the server holds them (the pointer is not drawn in).
#pragma once

#include "e2e/image.h"

#include <optional>
#include <string>

namespace e2e {

// The root window of display `name` (":3"), or empty with the reason.
std::optional<Image> take_screenshot(const std::string& name, std::string& error);

}  // namespace e2e
