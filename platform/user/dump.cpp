// The state of the windows as JSON, for the headless display's `dump`.
#include "kernel/codepage.h"
#include "kernel/names.h"
#include "user/user.h"
#include "user/help_window.h"

#include <nlohmann/json.hpp>

namespace rt {

namespace {

using nlohmann::json;

json rect_json(const Rect& r) {
    return json::array({r.left, r.top, r.right, r.bottom});
}

std::string shown_text(const Window& w) {
    // A password field shows one '*' per character, never the text.
    const bool password =
        w.window_class && equal_ignoring_case(w.window_class->name, "Edit") && (w.style & ES_PASSWORD);
    if (password) return std::string(w.text.size(), '*');
    return cp1252_to_utf8(w.text);
}

json window_json(User& rt, const Window& w, bool child) {
    json j;
    j["hwnd"] = w.hwnd.value;
    if (child) j["id"] = int16_t(w.id);
    j["class"] = w.window_class ? w.window_class->name : "";
    j["text"] = shown_text(w);
    j["rect"] = rect_json(rt.windows().window_rect(w));
    j["style"] = w.style;
    j["visible"] = w.visible();
    j["enabled"] = w.enabled();
    if (!child) j["owner"] = w.owner.value;
    if (w.style & WS_SYSMENU)
        j["sysmenu"] = {{"close", w.has_system_menu_state && w.system_menu.close_grayed ? "grayed" : "enabled"}};
    if (w.window_class && equal_ignoring_case(w.window_class->name, "Button")) {
        const DWORD kind = w.style & 0x0F;
        if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) j["checked"] = rt.send(w.hwnd, BM_GETCHECK, 0, 0) ? 1 : 0;
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) j["default"] = kind == BS_DEFPUSHBUTTON;
    }
    // A combo box: its text is the chosen entry's; whether its list is down, and which entry (-1 for none).
    if (w.window_class && equal_ignoring_case(w.window_class->name, "ComboBox")) {
        j["dropped"] = rt.send(w.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
        j["selection"] = rt.send(w.hwnd, CB_GETCURSEL, 0, 0);
    }
    // A help window: the help file and the topic it shows.
    if (const HelpPage* page = help_page_of(w))
        j["help"] = {
            {"file", cp1252_to_utf8(page->file)}, {"context", page->context}, {"title", cp1252_to_utf8(page->title)}};
    if (!child) {
        json children = json::array();
        for (HWND c : w.children)
            if (const Window* cw = rt.windows().find(c)) children.push_back(window_json(rt, *cw, true));
        j["children"] = children;
    }
    return j;
}

}  // namespace

std::string User::dump_state() {
    json j;
    j["time_ms"] = now();
    j["screen"] = json::array({m_display.width(), m_display.height()});
    j["cursor"] = {
        {"x", m_input.cursor.x}, {"y", m_input.cursor.y}, {"visible", m_input.cursor_shape && m_input.show_count >= 0}};
    j["active"] = m_activation.active().value;
    j["focus"] = m_activation.focus().value;
    j["capture"] = m_activation.capture().value;
    j["beeps"] = m_input.beeps;
    // What the program holds of the platform's objects, for leak checks.
    const LiveCounts live = live_counts();
    j["live"] = {{"windows", live.windows},         {"dcs", live.dcs},
                 {"gdi_objects", live.gdi_objects}, {"proc_instances", live.proc_instances},
                 {"timers", live.timers},           {"hooks", live.hooks}};
    j["help_quits"] = m_help.quits;
    json windows = json::array();
    for (HWND h : m_windows.z_order())
        if (const Window* w = m_windows.find(h)) windows.push_back(window_json(*this, *w, false));
    j["windows"] = windows;
    return j.dump(2) + "\n";
}

}  // namespace rt
