// A dialog template as the script describes it, and its writer. The byte
// format, and the structures, are the loader's too
// (formats/dialog_template_format.h).
#pragma once

#include "dialog_template_format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rc {

using Dialog = formats::DialogTemplate;
using DialogItem = formats::DialogItemTemplate;
using enum formats::ControlClass;

constexpr uint32_t DIALOG_DS_SETFONT = formats::TEMPLATE_SETFONT;

// The class byte of a predefined class name ("button", "EDIT", ...), or
// CLASS_NAMED.
uint8_t class_atom(std::string_view name);

inline std::vector<uint8_t> write_dialog(const Dialog& dialog) {
    return formats::write_dialog_template(dialog);
}

}  // namespace rc
