// The help window: the top-level window of class "Help" in which the help
// engine shows a page (laid out and painted as user/help_view.h says). It
// belongs to no program window (Help is a program of its own on the
// platform), so it stays usable while a modal dialog runs; Escape, Alt+F4
// or the system menu's Close close it. Its caption is the help file's own
// title, or "Brivel Help - FILE.HLP" for a file that has none.
//
// It navigates: a click on a jump, or Enter on the jump chosen with Tab
// (Shift+Tab goes the other way), shows the jump's topic; the bar's
// Contents button (Alt+C) shows the file's first topic, and Back (Alt+B)
// the page shown before, as far back as HELP_BACK_LIMIT pages; Back is
// disabled when there is none, Contents while the page comes from no file.
#pragma once

#include "user/user.h"
#include "user/help_file.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {

constexpr const char* HELP_CLASS = "Help";
constexpr int HELP_CONTENTS_BUTTON = 1;  // the bar's buttons, by their ids
constexpr int HELP_BACK_BUTTON = 2;

// What a help window shows.
struct HelpPage {
    std::string file;   // the help file as the program named it (code page 1252)
    DWORD context = 0;  // the context shown, or asked for when it is missing
    std::string title;
    std::vector<HelpParagraph> paragraphs;
    // The file read, for the topics its jumps and Contents show; null for a
    // page that says why there is no topic to show.
    std::shared_ptr<const HelpFile> source;
};

// The page of a topic of `source`.
HelpPage topic_page(std::string file, std::shared_ptr<const HelpFile> source, const HelpTopic& topic);

// Registers the class "Help".
void register_help_class(WindowManager& windows);

// The help window that is up, or 0.
HWND find_help_window(User& rt);
// Shows the page in the help window that is up, brought to the front, or
// in a new one; the page it showed before is remembered for Back. Returns
// the window, or 0 when none could be made.
HWND show_help_page(User& rt, HelpPage page);
// The page a help window shows; null for any other window.
const HelpPage* help_page_of(const Window& w);

}  // namespace rt
