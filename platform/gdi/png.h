// Writing a canvas as a PNG file: 8-bit RGB, every pixel exactly as it is
// in the canvas, for snapshots of the screen.
#pragma once

#include "gdi/canvas.h"

#include <string>

namespace rt {

// Writes `canvas` to the file at `path` (created or replaced). On failure
// returns false and, when `why` is given, stores the reason there.
bool write_png(const Canvas& canvas, const std::string& path, std::string* why = nullptr);

}  // namespace rt
