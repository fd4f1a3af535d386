// WinHelp, the help engine's entry point.
//
// HELP_CONTEXT shows the topic of that context number, HELP_CONTENTS (and
// HELP_INDEX, its other name) the file's first topic, in the help window;
// both return nonzero once the window is up. A help file that cannot be
// found or read, or a topic it lacks, is said on the page itself: Help did
// start. HELP_QUIT closes the help window, if one is up, and is counted.
// Any other command is not offered and returns 0.
//
// BRIVEL_HELP_FAILS=1 in the environment, read at each call, is a test
// hook: the help window then fails to open and WinHelp returns 0, as when
// Help cannot start.
#include "kernel/codepage.h"
#include "kernel/environment.h"
#include "user/help_lookup.h"
#include "user/help_window.h"

using rt::HelpPage;
using rt::User;

namespace {

bool help_made_to_fail() {
    return rt::environment::value(rt::environment::HELP_FAILS) == "1";
}

HelpPage message_page(HelpPage page, const char* title, std::string text, const char* more = nullptr) {
    page.title = title;
    page.paragraphs.push_back({rt::ParagraphKind::TEXT, std::move(text)});
    if (more) page.paragraphs.push_back({rt::ParagraphKind::TEXT, more});
    return page;
}

HelpPage page_for(const std::string& file, UINT command, DWORD context) {
    HelpPage page;
    page.file = file;
    page.context = context;
    const auto path = rt::find_help_file(rt::cp1252_to_utf8(file));
    if (!path)
        return message_page(std::move(page), "Help File Not Found", "The help file " + file + " could not be found.",
                            "Help looks for it in the Windows directory, then among the files installed with the "
                            "system. Make sure that the file is there, and then try again.");
    rt::HelpFileResult read = rt::read_help_file(*path);
    if (!read.file)
        return message_page(std::move(page), "Help File Damaged",
                            "The help file " + file + " cannot be read: " + read.error + ".");
    auto source = std::make_shared<const rt::HelpFile>(std::move(*read.file));
    const rt::HelpTopic* topic = command == HELP_CONTEXT ? source->find(context) : &source->topics.front();
    if (!topic)
        return message_page(std::move(page), "Topic Not Found",
                            "The topic " + std::to_string(context) + " does not exist in " + file + ".");
    return rt::topic_page(file, std::move(source), *topic);
}

}  // namespace

BOOL WINAPI WinHelp(HWND, LPCSTR file, UINT command, DWORD data) {
    User& rt = User::get();
    switch (command) {
        case HELP_QUIT:
            ++rt.help().quits;
            if (const HWND help = rt::find_help_window(rt)) DestroyWindow(help);
            return TRUE;
        case HELP_CONTEXT:
        case HELP_CONTENTS:
            if (!file || !*file || help_made_to_fail()) return FALSE;
            return rt::show_help_page(rt, page_for(file, command, data)) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}
