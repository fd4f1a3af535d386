// The class bytes of the predefined control classes, by the names a script
// gives them (the template's format is in formats/dialog_template_format.h).
#include "rc/dialog.h"

#include "rc/token.h"

#include <utility>

namespace rc {

uint8_t class_atom(std::string_view name) {
    static constexpr std::pair<std::string_view, uint8_t> CLASSES[] = {
        {"BUTTON", CLASS_BUTTON},   {"EDIT", CLASS_EDIT},           {"STATIC", CLASS_STATIC},
        {"LISTBOX", CLASS_LISTBOX}, {"SCROLLBAR", CLASS_SCROLLBAR}, {"COMBOBOX", CLASS_COMBOBOX},
    };
    for (const auto& [n, atom] : CLASSES)
        if (same_word(n, name)) return atom;
    return CLASS_NAMED;
}

}  // namespace rc
