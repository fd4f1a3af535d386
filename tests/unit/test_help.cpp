// The help engine: the help file reader on good and broken files, where a
// help file is looked for, and WinHelp with its help window (the page it
// shows, switching, closing, scrolling, the failure hook), in process on a
// headless runtime.
#include "kernel/environment.h"
#include "runtime_fixture.h"
#include "support/scoped_environment.h"
#include "user/help_file.h"
#include "user/help_lookup.h"
#include "user/help_view.h"
#include "user/help_window.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using rt::HelpParagraph;
using rt::ParagraphKind;

// Returns the file's exact bytes, since binary mode converts no line ends, so two files can be
// compared byte for byte. A file that cannot be opened gives an empty string and no error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the text is on disk
// before the caller's next line reads it. The folder must exist already, because a failed open
// goes unnoticed here.
void write_file(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(HelpFile, ReadsTopicsParagraphsListsAndHeadings) {
    // The text mixes CRLF ends with a last line that has no end at all, and puts stray blanks
    // round the titles and between words. Topic 7 holds each kind of paragraph this test reads,
    // topic 4294967295 a single line of text.
    const std::string text =
        "# a comment before the start\r\n"
        "\r\n"
        "@help 1\r\n"
        "@title  The Title  \r\n"
        "@topic 7 First topic\r\n"
        "One line\r\n"
        "\tand the next,   joined.\r\n"
        "\r\n"
        "@heading  Steps \r\n"
        "- an item\r\n"
        "  that goes on\r\n"
        "- another\r\n"
        "\\- not an item\r\n"
        "\r\n"
        "\\# not a comment\r\n"
        "# a comment inside a topic ends nothing\r\n"
        "\\@topic is text\r\n"
        "@topic 4294967295 Last\r\n"
        "no newline at the end";
    const rt::HelpFileResult r = rt::parse_help_file(text);
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->title, "The Title");
    ASSERT_EQ(r.file->topics.size(), 2u);
    const rt::HelpTopic& first = r.file->topics[0];
    EXPECT_EQ(first.context, 7u);
    EXPECT_EQ(first.title, "First topic");
    // Lines of one paragraph lose their outer blanks and are joined by one space, while blanks
    // inside a line stay: "One line" and "\tand the next,   joined." give "One line and the next,
    // joined.". The backslash makes "\- not an item" plain text, so it goes on with the item
    // "another" instead of starting a third. The comment line between the two escaped lines does
    // not split their paragraph.
    const std::vector<HelpParagraph> expected{
        {ParagraphKind::TEXT, "One line and the next,   joined."}, {ParagraphKind::HEADING, "Steps"},
        {ParagraphKind::BULLET, "an item that goes on"},           {ParagraphKind::BULLET, "another - not an item"},
        {ParagraphKind::TEXT, "# not a comment @topic is text"},
    };
    EXPECT_EQ(first.paragraphs, expected);
    // The largest 32-bit number is a legal topic number and must survive the reading unchanged.
    EXPECT_EQ(r.file->topics[1].context, 4294967295u);
    // Compared by address: find returns a pointer into the file's own list of topics, not a copy,
    // and null for a number the file does not hold.
    EXPECT_EQ(r.file->find(4294967295u), &r.file->topics[1]);
    EXPECT_EQ(r.file->find(8), nullptr);
}

// One bad file and the whole message it must give. The text is a std::string and not a C string
// because one case carries a NUL inside it.
struct Broken {
    const char* name;
    std::string text;
    std::string error;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, where it
// would otherwise dump the struct's bytes. The other parameter structs have one for the same
// reason.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

class HelpFileBroken : public ::testing::TestWithParam<Broken> {};

// A refused file yields no partial result: the file is unset even when good topics came before the
// bad line, and the message is compared in full, line number included.
TEST_P(HelpFileBroken, IsRefusedWithTheLineAtFault) {
    const rt::HelpFileResult r = rt::parse_help_file(GetParam().text);
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.error, GetParam().error);
}

const std::string START = "@help 1\n";
const std::string TOPIC = "@topic 1 One\n";

// n lines of `length` letters each.
std::string lines(size_t n, size_t length) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += std::string(length, 'y') + "\n";
    return s;
}

std::string many_topics(size_t n) {
    std::string s = START;
    for (size_t i = 0; i < n; ++i) s += "@topic " + std::to_string(i) + " T\n";
    return s;
}

// Most cases sit just past a limit: 4294967296 is one more than 32 bits hold, 1001 letters one
// more than a line may have. The eleven digits spell 1, so there it is the length that is refused,
// not the value. The NUL case passes its length, since a string built from the literal alone would
// end at the NUL. Faults of the file as a whole, such as no topic or too many bytes, are reported
// without a line number.
INSTANTIATE_TEST_SUITE_P(
    Files, HelpFileBroken,
    ::testing::Values(
        Broken{"empty", "", "the file does not start with \"@help 1\""},
        Broken{"only_comments", "# nothing\n\n", "the file does not start with \"@help 1\""},
        Broken{"text_first", "hello\n@help 1\n", "line 1: a help file starts with the line \"@help 1\""},
        Broken{"directive_first", "@topic 1 One\n", "line 1: a help file starts with the line \"@help 1\""},
        Broken{"other_version", "@help 2\n", "line 1: this Help reads version 1 of the help format, not \"2\""},
        Broken{"started_twice", START + START, "line 2: \"@help\" is given twice"},
        Broken{"no_topic", START + "@title T\n", "the file holds no topic"},
        Broken{"text_outside_topic", START + "words\n", "line 2: text before the first topic"},
        Broken{"bad_number", START + "@topic 12a T\n",
               "line 2: a topic's number must be a decimal number from 0 to 4294967295"},
        Broken{"negative_number", START + "@topic -1 T\n",
               "line 2: a topic's number must be a decimal number from 0 to 4294967295"},
        Broken{"number_too_big", START + "@topic 4294967296 T\n",
               "line 2: a topic's number must be a decimal number from 0 to 4294967295"},
        Broken{"eleven_digits", START + "@topic 00000000001 T\n",
               "line 2: a topic's number must be a decimal number from 0 to 4294967295"},
        Broken{"untitled_topic", START + "@topic 12  \n", "line 2: topic 12 has no title"},
        Broken{"same_topic_twice", START + TOPIC + "x\n" + "@topic 1 Again\n", "line 4: topic 1 is given twice"},
        Broken{"title_late", START + TOPIC + "@title T\n", "line 3: \"@title\" must come before the first topic"},
        Broken{"title_twice", START + "@title A\n@title B\n", "line 3: \"@title\" is given twice"},
        Broken{"heading_outside", START + "@heading H\n", "line 2: \"@heading\" outside a topic"},
        Broken{"unknown_directive", START + TOPIC + "@bold x\n", "line 3: unknown directive \"@bold\""},
        Broken{"nul", START + TOPIC + std::string("a\0b\n", 4), "line 3: the line holds a control character"},
        Broken{"escape_char", START + TOPIC + "a\x1b[0m\n", "line 3: the line holds a control character"},
        Broken{"lone_cr", START + TOPIC + "a\rb\n", "line 3: the line holds a control character"},
        Broken{"long_line", START + TOPIC + std::string(1001, 'x') + "\n",
               "line 3: the line is longer than 1000 characters"},
        Broken{"long_paragraph", START + TOPIC + lines(5, 900), "line 7: the paragraph is longer than 4000 characters"},
        Broken{"too_many_topics", many_topics(1001), "line 1002: the file holds more than 1000 topics"},
        Broken{"too_large", START + TOPIC + std::string(rt::MAX_HELP_FILE_BYTES, '\n'),
               "the file is larger than 1 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpFile, ReadsOnlyRegularFiles) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("brivel-help-" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_file(dir / "a.hlp", START + TOPIC + "Text\n");
    EXPECT_TRUE(rt::read_help_file(dir / "a.hlp").file);
    // A folder and a missing path give the same message, so a caller cannot tell them apart by it.
    EXPECT_EQ(rt::read_help_file(dir).error, "it is not a file");
    EXPECT_EQ(rt::read_help_file(dir / "missing.hlp").error, "it is not a file");
    fs::remove_all(dir);
}

// The system's own help file, as shipped and as the build installed it.
TEST(HelpFile, TheShippedControlHlpExplainsThePassword) {
    const std::string source = read_file(fs::path(BRIVEL_SOURCE_DIR) / "platform/data/control.hlp");
    // This only expects, so the checks below still run on the source copy when the build's copy is
    // old. Two unreadable files would both read as empty and match here, but the parse below then
    // fails, as an empty text has no start line.
    EXPECT_EQ(read_file(rt::installed_data_directory() / "control.hlp"), source) << "the build's copy is stale";
    const rt::HelpFileResult r = rt::parse_help_file(source);
    ASSERT_TRUE(r.file) << r.error;
    const rt::HelpTopic* topic = r.file->find(9000);
    ASSERT_TRUE(topic);
    // The newline after each paragraph keeps the searched words from matching across the border of
    // two paragraphs.
    std::string all;
    for (const HelpParagraph& p : topic->paragraphs) all += p.text + "\n";
    for (const char* words : {"whole system", "Set Password", "Old Password", "empty", "control.ini", "[ScreenSaver]",
                              "Password=", "Capital and small letters are the same"})
        EXPECT_NE(all.find(words), std::string::npos) << words;
}

// Looks at Help from two sides: the runtime's JSON dump shows the windows as an outside observer
// sees them, and the page helpers read the paragraphs straight from the help window.
class Help : public RuntimeTest {
protected:

    // Each call takes a new snapshot, so a test must call it again after every action. Values kept
    // from an earlier dump, such as a window handle, are good for comparing before and after.
    json dump() { return json::parse(runtime().user().dump_state()); }
    // The help windows of a dump.
    std::vector<json> help_windows() {
        std::vector<json> out;
        // The dump needs a name here: a loop over dump()["windows"] would walk a reference into a
        // temporary that is already gone. The matching windows are copied out, so they outlive it.
        const json d = dump();
        for (const json& w : d["windows"])
            if (w["class"] == "Help") out.push_back(w);
        return out;
    }
    // Null when no help window is up or the window has no page, so callers must check before they
    // use it.
    const rt::HelpPage* page() {
        const rt::Window* w = runtime().user().windows().find(rt::find_help_window(runtime().user()));
        return w ? rt::help_page_of(*w) : nullptr;
    }
    // Every paragraph ends with a newline, so the first line of the result is the first paragraph.
    // Without a page the result is empty.
    std::string page_text() {
        std::string all;
        if (const rt::HelpPage* p = page())
            for (const HelpParagraph& para : p->paragraphs) all += para.text + "\n";
        return all;
    }
    // A plain window of the program's own, as a caller of WinHelp.
    HWND caller() {
        // The window is visible and created before Help starts, so the test can show that Help
        // comes up in front of it and takes the activation.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = instance();
        wc.lpszClassName = "Caller";
        RegisterClass(&wc);
        return CreateWindow("Caller", "caller", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, instance(), nullptr);
    }
};

TEST_F(Help, ContextOpensAnUnownedHelpWindowOnTheTopic) {
    const HWND owner = caller();
    EXPECT_NE(WinHelp(owner, "control.hlp", HELP_CONTEXT, 9000), 0);
    const std::vector<json> helps = help_windows();
    ASSERT_EQ(helps.size(), 1u);
    const json& h = helps[0];
    // The whole object is compared, so a further or missing key in the dump fails too.
    EXPECT_EQ(h["help"], (json{{"file", "control.hlp"}, {"context", 9000}, {"title", "Screen-Saver Password"}}));
    EXPECT_EQ(h["text"], "Screen Saver Help") << "the help file's own title";
    EXPECT_EQ(h["owner"], 0) << "Help is no window of the program's";
    EXPECT_EQ(h["visible"], true);
    EXPECT_EQ(h["sysmenu"]["close"], "enabled");
    EXPECT_EQ(dump()["active"], h["hwnd"]);
    EXPECT_EQ(dump()["windows"][0]["hwnd"], h["hwnd"]) << "in front";

    // Asked again, the same window switches to the other topic.
    EXPECT_NE(WinHelp(owner, "control.hlp", HELP_CONTEXT, 9002), 0);
    ASSERT_EQ(help_windows().size(), 1u);
    EXPECT_EQ(help_windows()[0]["hwnd"], h["hwnd"]);
    EXPECT_EQ(help_windows()[0]["help"]["context"], 9002);

    EXPECT_NE(WinHelp(owner, "control.hlp", HELP_CONTENTS, 0), 0);
    // Contents goes by the order in the file and not by the number: 9001 comes first there,
    // although 9000 is smaller.
    EXPECT_EQ(help_windows()[0]["help"]["context"], 9001) << "the file's first topic";
}

TEST_F(Help, QuitClosesTheWindowAndIsCountedEvenWithNoneUp) {
    // The count starts from nothing for this test, which lets the two quits below be checked as
    // exactly 2.
    EXPECT_EQ(dump()["help_quits"], 0);
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_TRUE(help_windows().empty());
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_EQ(dump()["help_quits"], 2);
    // This test makes no window of its own, so any graphics object still alive here would have
    // been left by Help.
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, 0u) << "the help window's fonts went with it";
}

TEST_F(Help, TheWindowsDirectoryComesBeforeTheInstalledData) {
    // The same name and topic number as in the installed file, with another title, so the title
    // alone tells which of the two files was opened.
    write_file(windir() / "control.hlp", "@help 1\n@topic 9000 The Windows directory's own\nText\n");
    EXPECT_EQ(rt::find_help_file("control.hlp"), windir() / "control.hlp");
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(help_windows()[0]["help"]["title"], "The Windows directory's own");

    fs::remove(windir() / "control.hlp");
    EXPECT_EQ(rt::find_help_file("control.hlp"), rt::installed_data_directory() / "control.hlp");
    // The call is the same as before the removal but shows the other file, so the name is looked
    // up and the file read again each time. A page kept under its name would still show the old
    // title.
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(help_windows()[0]["help"]["title"], "Screen-Saver Password");

    // A name with a folder is taken as given, and looked for nowhere else.
    const fs::path elsewhere = windir() / "sub" / "other.hlp";
    fs::create_directories(elsewhere.parent_path());
    write_file(elsewhere, "@help 1\n@topic 3 Elsewhere\n");
    EXPECT_EQ(rt::find_help_file(elsewhere.string()), elsewhere);
    // The file was removed above, and a file of that name does exist in the installed data. A name
    // with a folder must not fall back to it.
    EXPECT_EQ(rt::find_help_file((windir() / "control.hlp").string()), std::nullopt);
    EXPECT_EQ(rt::find_help_file("sub"), std::nullopt) << "a folder is no help file";
    ASSERT_NE(WinHelp(0, elsewhere.c_str(), HELP_CONTEXT, 3), 0);
    // The file has no @title line, so the caption is made from its name, without the folder and in
    // capitals.
    EXPECT_EQ(help_windows()[0]["text"], "Brivel Help - OTHER.HLP");
}

// A request Help cannot fulfil, with the page it must show instead. title is the page's title and
// text its first paragraph.
struct Trouble {
    const char* name;
    std::string windir_file;  // control.hlp in the Windows directory, when not empty
    const char* file;
    DWORD context;
    std::string title;
    std::string text;
};

void PrintTo(const Trouble& t, std::ostream* os) {
    *os << t.name;
}

// The fixture already derives from GoogleTest's Test through Help, so only the parameter interface
// is added. TestWithParam would bring in a second Test base.
class HelpTrouble : public Help, public ::testing::WithParamInterface<Trouble> {};

TEST_P(HelpTrouble, IsShownOnThePageAndHelpStillStarts) {
    // Written before the call, because WinHelp finds and reads the file then.
    if (!GetParam().windir_file.empty()) write_file(windir() / "control.hlp", GetParam().windir_file);
    EXPECT_NE(WinHelp(0, GetParam().file, HELP_CONTEXT, GetParam().context), 0);
    ASSERT_EQ(help_windows().size(), 1u);
    const json h = help_windows()[0]["help"];
    EXPECT_EQ(h["file"], GetParam().file);
    // The page keeps the number that was asked for even when no such topic was found.
    EXPECT_EQ(h["context"], GetParam().context);
    EXPECT_EQ(h["title"], GetParam().title);
    // Cuts the page's text at its first newline to leave the first paragraph. Whatever the page
    // says after it is not checked.
    EXPECT_EQ(page_text().substr(0, page_text().find('\n')), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HelpTrouble,
    ::testing::Values(Trouble{"missing_topic", "", "control.hlp", 4242, "Topic Not Found",
                              "The topic 4242 does not exist in control.hlp."},
                      Trouble{"missing_file", "", "nothere.hlp", 9000, "Help File Not Found",
                              "The help file nothere.hlp could not be found."},
                      Trouble{"damaged_file", "@help 1\n@topic 9000 T\n@link 3\n", "control.hlp", 9000,
                              "Help File Damaged",
                              "The help file control.hlp cannot be read: line 3: unknown directive \"@link\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, TheFailureHookKeepsTheWindowFromOpening) {
    test_support::ScopedEnvironment hook(rt::environment::HELP_FAILS, "1");
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_CONTENTS, 0), 0);
    EXPECT_TRUE(help_windows().empty());
    // The hook fails only the commands that show a page. Closing still succeeds with it set.
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_QUIT, 0), TRUE) << "there is always nothing left to close";
    // The value changes while the runtime is running and takes effect on the next call, so the
    // variable is read at each WinHelp. "0" counts as switched off, the same as not being set.
    hook.set(rt::environment::HELP_FAILS, "0");
    EXPECT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(help_windows().size(), 1u);
}

TEST_F(Help, CommandsItDoesNotOfferReturnZero) {
    EXPECT_EQ(WinHelp(0, "control.hlp", HELP_HELPONHELP, 0), 0);
    EXPECT_EQ(WinHelp(0, "control.hlp", 0x0105, 9000), 0);
    // A null or empty name is refused with 0 and opens nothing, unlike a name that is merely not
    // found, which gets a window with a page about it.
    EXPECT_EQ(WinHelp(0, nullptr, HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(WinHelp(0, "", HELP_CONTEXT, 9000), 0);
    EXPECT_TRUE(help_windows().empty());
}

// One message that must close the help window, with the parameters it is sent with.
struct Closing {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

void PrintTo(const Closing& c, std::ostream* os) {
    *os << c.name;
}

class HelpClosing : public Help, public ::testing::WithParamInterface<Closing> {};

TEST_P(HelpClosing, ClosesTheWindow) {
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    // The handle is taken while the window is up, as afterwards there is nothing to find.
    // SendMessage returns when the window has handled the message, so the next line can check at
    // once that it is destroyed and not just hidden.
    const HWND help = rt::find_help_window(runtime().user());
    SendMessage(help, GetParam().msg, GetParam().wParam, GetParam().lParam);
    EXPECT_FALSE(IsWindow(help));
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpClosing,
                         ::testing::Values(Closing{"escape", WM_KEYDOWN, VK_ESCAPE, 0},
                                           Closing{"alt_f4", WM_SYSKEYDOWN, VK_F4, 1L << 29},  // Alt held
                                           Closing{"system_menu_close", WM_SYSCOMMAND, SC_CLOSE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The help window's pixels, as painted.
class HelpPixels : public Help {
protected:
    // UpdateWindow makes a pending paint happen now, otherwise the pixels could still be those
    // from before the last key. The surface covers the whole window with its frame, and the result
    // runs row by row, so pixel (x, y) is at y * width + x.
    std::vector<rt::Pixel> pixels(HWND hwnd) {
        UpdateWindow(hwnd);
        const rt::Canvas& c = *runtime().user().windows().find(hwnd)->surface;
        std::vector<rt::Pixel> out;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) out.push_back(c.at(x, y));
        return out;
    }
    // Goes straight to the window procedure, so the test does not depend on which window has the
    // keyboard.
    void key(HWND hwnd, WPARAM vk) { SendMessage(hwnd, WM_KEYDOWN, vk, 0); }
};

TEST_F(HelpPixels, ThePageScrollsUnderItsTitleAndStopsAtItsEnds) {
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000), 0);
    const HWND help = rt::find_help_window(runtime().user());
    const rt::Rect client = runtime().user().windows().client_rect(*runtime().user().windows().find(help));
    const rt::Rect window = runtime().user().windows().find(help)->rect;
    const int width = window.width();
    // Both rectangles are in screen coordinates, so their difference is the depth of the frame and
    // caption above the client area. Adding the help bar and 12 pixels gives a row counted from
    // the top of the surface.
    const int title_row = client.top - window.top + rt::HELP_BAR_HEIGHT + 12;  // through the title's letters
    // Cuts row y out of the flat list. It relies on width being the width of the whole window, the
    // same as the surface's.
    auto row = [&](const std::vector<rt::Pixel>& p, int y) {
        return std::vector<rt::Pixel>(p.begin() + y * width, p.begin() + (y + 1) * width);
    };

    const std::vector<rt::Pixel> top = pixels(help);
    key(help, VK_UP);
    EXPECT_EQ(pixels(help), top) << "nothing above the top";
    key(help, VK_NEXT);
    const std::vector<rt::Pixel> down = pixels(help);
    EXPECT_NE(down, top);
    // One row through the title is enough: if the title moved with the text, its letters would no
    // longer fall on the same pixels.
    EXPECT_EQ(row(down, title_row), row(top, title_row)) << "the title stays put";
    key(help, VK_END);
    const std::vector<rt::Pixel> end = pixels(help);
    key(help, VK_DOWN);
    key(help, VK_NEXT);
    // A line down and a page down at the end must both leave the page as it is. The page up that
    // follows then has to show a change at once, which it would not if the extra steps had been
    // counted.
    EXPECT_EQ(pixels(help), end) << "nothing below the end";
    key(help, VK_PRIOR);
    EXPECT_NE(pixels(help), end);
    key(help, VK_HOME);
    EXPECT_EQ(pixels(help), top);
    // A line down and a line up again is where it was.
    key(help, VK_DOWN);
    EXPECT_NE(pixels(help), top);
    key(help, VK_UP);
    EXPECT_EQ(pixels(help), top);
}

TEST_F(HelpPixels, AShortPageIsWhiteWithTheTitleInDarkAndDoesNotScroll) {
    // The file has no topic 4242, so this opens the short page that says so, which fits the window
    // without scrolling.
    ASSERT_NE(WinHelp(0, "control.hlp", HELP_CONTEXT, 4242), 0);
    const HWND help = rt::find_help_window(runtime().user());
    const std::vector<rt::Pixel> before = pixels(help);
    key(help, VK_NEXT);
    key(help, VK_END);
    EXPECT_EQ(pixels(help), before);
    // The page's background is the window colour, and there is ink on it.
    const rt::Window* w = runtime().user().windows().find(help);
    // Moves the client area from screen coordinates to those of the surface, whose origin is the
    // window's top left corner.
    const rt::Rect c = runtime().user().windows().client_rect(*w).offset(-w->rect.left, -w->rect.top);
    const rt::Canvas& s = *w->surface;
    const rt::Pixel page = rt::Gdi::to_pixel(GetSysColor(COLOR_WINDOW));
    const rt::Pixel ink = rt::Gdi::to_pixel(GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(s.at(c.right - 2, c.bottom - 2), page);
    // Counts the pixels that have exactly the text colour in the 30 rows under the bar. The
    // threshold of 50 asks for real letters rather than a few stray dots, without tying the test
    // to one font.
    int inked = 0;
    for (int y = c.top + rt::HELP_BAR_HEIGHT; y < c.top + rt::HELP_BAR_HEIGHT + 30; ++y)
        for (int x = c.left; x < c.right; ++x) inked += s.at(x, y) == ink;
    EXPECT_GT(inked, 50) << "the title";
}

}  // namespace
