// Dialog templates as the dialog manager reads them from the module: the
// format the resource compiler writes, described once for both
// (formats/dialog_template_format.h). A class byte reads as the predefined
// class's name; every read is checked against the end of the bytes.
#pragma once

#include <windows.h>

#include "dialog_template_format.h"

#include <cstdint>
#include <optional>
#include <span>

namespace rt {

static_assert(formats::TEMPLATE_SETFONT == DS_SETFONT);

using DialogTemplate = formats::DialogTemplate;
using DialogItemTemplate = formats::DialogItemTemplate;

inline std::optional<DialogTemplate> parse_dialog_template(std::span<const uint8_t> bytes) {
    return formats::read_dialog_template(bytes);
}

}  // namespace rt
