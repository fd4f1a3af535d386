// The "ComboBox" class, in its drop-down-list form, and the list it drops.
//
// Two windows make the control: the combo itself, a child of the dialog
// (a white field showing the chosen entry, with an arrow button at its
// right), and, while the list is dropped, a popup of class "ComboLBox"
// owned by the dialog and standing at the combo's bottom edge on the screen.
// The combo keeps everything (the entries, the choice, the entry marked in
// the open list, how far the list is scrolled); the popup only paints it.
// The focus and the mouse capture stay with the combo while the list is
// down, so that every key and click reaches the combo; the popup is
// disabled, and never takes the activation.
#pragma once

#include "user/controls/control.h"
#include "user/controls/scroll_bar.h"

#include <string>
#include <vector>

namespace rt {

inline constexpr const char* COMBO_LIST_CLASS = "ComboLBox";

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK combo_list_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct ComboItem {
    std::string text;
    DWORD data = 0;  // CB_SETITEMDATA's value
};

struct ComboState : ControlBase {
    std::vector<ComboItem> items;
    size_t text_bytes = 0;   // what the entries take of the control's store
    int selection = -1;      // the chosen entry, shown in the field
    int dropped_height = 0;  // field and list together, as the control was made
    bool resizing = false;   // the control is bringing itself to the field's height
    bool focused = false;

    // While the list is dropped.
    HWND list = 0;
    int highlight = -1;          // the entry marked in the list
    int top = 0;                 // the first entry the list shows
    int selection_at_open = -1;  // what Escape puts back
    bool tracking = false;       // the left button went down on the control or the list and is held
    bool opening_press = false;  // the held button is the press that dropped the list
    bool arrow_pushed = false;   // the arrow button is shown pressed in
    Point last_mouse{-32768, -32768};
};

// The height of the field in the control's font: the text and its margins
// inside the frame.
int field_height(HWND combo, HFONT font);

// Where the dropped list stands and how it is cut up.
struct ListLayout {
    Rect window;  // screen coordinates, the border included
    Rect rows;    // client coordinates: the entries, left of the scroll bar
    int item_height = 1;
    int visible = 1;       // entries shown at once
    bool scrolls = false;  // more entries than fit: the list has a scroll bar
    ScrollBar bar;         // client coordinates; empty unless it scrolls

    // The first entry the list can show at its top when scrolled to the end.
    int max_top(int count) const { return std::max(0, count - visible); }
};

// As high as its entries, up to the height the control was made with; as
// wide as the control; below it, or above it when there is no room below.
ListLayout list_layout(HWND combo, const ComboState& s);

// What a point of the list's client area is on: an entry, a part of the
// scroll bar, or neither.
struct ListHit {
    int item = -1;
    ScrollPart scroll = ScrollPart::NONE;
};
ListHit list_hit(const ListLayout& l, const ComboState& s, Point client);

// Makes the list's popup, hidden, where the layout puts it.
HWND make_combo_list(HWND combo, const ListLayout& l);

// The list went (destroyed with its owner, say): the combo lets go of it.
void combo_list_gone(HWND combo, HWND list);

}  // namespace rt
