// The help window: the top-level window of class "Help" in which the help
// engine shows a page, with the page's title in bold in a band that stays
// put and the text under it, wrapped to the window's width and scrolled
// with the keys or the scroll bar. It belongs to no program window (Help is
// a program of its own on the platform), so it stays usable while a modal
// dialog runs; Escape, Alt+F4 or the system menu's Close close it.
#pragma once

#include "user/user.h"
#include "user/help_file.h"

#include <string>
#include <vector>

namespace rt {

constexpr const char* HELP_CLASS = "Help";

// What a help window shows.
struct HelpPage {
    std::string file;   // the help file as the program named it (code page 1252)
    DWORD context = 0;  // the context shown, or asked for when it is missing
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

// Registers the class "Help".
void register_help_class(WindowManager& windows);

// The help window that is up, or 0.
HWND find_help_window(User& rt);
// Shows the page in the help window that is up, brought to the front, or
// in a new one. Returns the window, or 0 when none could be made.
HWND show_help_page(User& rt, HelpPage page);
// The page a help window shows; null for any other window.
const HelpPage* help_page_of(const Window& w);

}  // namespace rt
