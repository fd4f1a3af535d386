// The help window's class: the keys and presses that scroll the page,
// follow its jumps and close the window, the bar's Contents and Back, and
// the making of the window. See user/help_window.h; the page's layout and
// painting are in user/help_view.cpp.
#include "user/help_window.h"

#include "kernel/codepage.h"
#include "user/controls/control.h"
#include "user/help_view.h"

namespace rt {

namespace {

// The result is null when no such window exists or its control state is not a HelpView, so every
// caller tests it before use.
HelpView* state_of(HWND hwnd) {
    Window* w = User::get().windows().find(hwnd);
    return w ? dynamic_cast<HelpView*>(w->control.get()) : nullptr;
}

// Any position may be passed: with 500 pixels of text and 200 visible, 350 is cut to 300. The
// layout comes first because max_scroll() is stale after a new size or page.
void scroll_to(HWND hwnd, HelpView& v, int pos) {
    lay_out(hwnd, v);
    pos = std::clamp(pos, 0, v.max_scroll());
    if (pos == v.scroll) return;
    v.scroll = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void scroll_by(HWND hwnd, HelpView& v, ScrollPart part) {
    lay_out(hwnd, v);
    // A page is one line less than what is visible, so a line of the old view stays in sight: 200
    // visible with a line of 16 moves 184. In a very low window it is still one line.
    const int page = std::max(v.line, v.visible() - v.line);
    switch (part) {
        case ScrollPart::LINE_UP:
            scroll_to(hwnd, v, v.scroll - v.line);
            break;
        case ScrollPart::LINE_DOWN:
            scroll_to(hwnd, v, v.scroll + v.line);
            break;
        case ScrollPart::PAGE_UP:
            scroll_to(hwnd, v, v.scroll - page);
            break;
        case ScrollPart::PAGE_DOWN:
            scroll_to(hwnd, v, v.scroll + page);
            break;
        // Any other part leaves the page where it is; WM_LBUTTONDOWN passes on what part_at
        // returns without testing it.
        default:
            break;
    }
}

// "Brivel Help - CONTROL.HLP": the file's own name, without its folder.
std::string file_caption(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // The cast keeps letters above 0x7F from turning negative where char is signed.
    for (char& c : name) c = char(cp1252_upper(static_cast<unsigned char>(c)));
    return "Brivel Help - " + name;
}

std::string caption_for(const HelpPage& page) {
    return page.source && !page.source->title.empty() ? page.source->title : file_caption(page.file);
}

// Reads both the page and the Back list, so it must run after both have changed, as it does in
// show.
void enable_buttons(HWND hwnd, const HelpView& v) {
    EnableWindow(GetDlgItem(hwnd, HELP_CONTENTS_BUTTON), v.page.source ? TRUE : FALSE);
    EnableWindow(GetDlgItem(hwnd, HELP_BACK_BUTTON), v.back.empty() ? FALSE : TRUE);
}

// Shows the page, the one shown so far remembered for Back when `remember`.
void show(HWND hwnd, HelpView& v, HelpPage page, bool remember) {
    // Compared before the page is moved away. Showing the same page again adds nothing to Back,
    // and neither does the untitled, empty page a new window starts with.
    const bool same = page.file == v.page.file && page.context == v.page.context && page.title == v.page.title;
    if (remember && !same && !v.page.title.empty()) {
        // At the limit the oldest page is dropped to make room for the newest.
        if (v.back.size() == HELP_BACK_LIMIT) v.back.erase(v.back.begin());
        v.back.push_back(std::move(v.page));
    }
    v.page = std::move(page);
    v.scroll = 0;
    v.focus = -1;
    // The rectangles still belong to the old page, and at an unchanged client size lay_out would
    // keep them without this.
    v.laid_out = false;
    SetWindowText(hwnd, caption_for(v.page).c_str());
    enable_buttons(hwnd, v);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Shows a topic of the file the page comes from; the topic shown now is
// not shown again.
void show_topic(HWND hwnd, HelpView& v, const HelpTopic* topic) {
    if (!topic || !v.page.source || topic->context == v.page.context) return;
    // The new page takes its own copies of the file name and the shared pointer, so the topic
    // stays alive while show moves the old page away.
    show(hwnd, v, topic_page(v.page.file, v.page.source, *topic), true);
}

void follow(HWND hwnd, HelpView& v, int jump) {
    // A jump of -1, which Enter passes when none is chosen, is refused by is_jump.
    if (!v.is_jump(jump) || !v.page.source) return;
    show_topic(hwnd, v, v.page.source->find(v.page.paragraphs[size_t(jump)].target));
}

void contents(HWND hwnd, HelpView& v) {
    // front() relies on a parsed file having at least one topic.
    if (v.page.source) show_topic(hwnd, v, &v.page.source->topics.front());
}

void go_back(HWND hwnd, HelpView& v) {
    if (v.back.empty()) return;
    HelpPage page = std::move(v.back.back());
    v.back.pop_back();
    // Not remembered, or Back would only swap the last two pages. The entry is already off the
    // list, so show sets the Back button by what is left.
    show(hwnd, v, std::move(page), false);
}

// Tab: the next jump on the page (`step` 1) or the one before (-1), round
// from the last to the first; scrolled into sight with the page's margin
// round it.
void choose_jump(HWND hwnd, HelpView& v, int step) {
    const int n = int(v.page.paragraphs.size());
    int i = v.focus;
    for (int tries = 0; tries < n; ++tries) {
        // With 5 paragraphs and none chosen, Tab starts at 0 and Shift+Tab at 4. Adding n keeps
        // the remainder from going negative: from 0 back gives (0 - 1 + 5) % 5 = 4.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (v.is_jump(i)) break;
    }
    // Reached without a jump when a full round found none, or when the page has no paragraphs.
    if (!v.is_jump(i)) return;
    v.focus = i;
    lay_out(hwnd, v);
    const Rect& r = v.rects[size_t(i)];
    if (r.top < v.scroll)
        scroll_to(hwnd, v, r.top - HELP_MARGIN);
    else if (r.bottom > v.scroll + v.visible())
        scroll_to(hwnd, v, r.bottom + HELP_MARGIN - v.visible());
    // Needed even when nothing scrolled, as the focus rectangle has moved.
    InvalidateRect(hwnd, nullptr, TRUE);
}

void key(HWND hwnd, HelpView& v, WPARAM vk) {
    // Done before the switch because VK_END reads max_scroll() before scroll_to can lay the page
    // out.
    lay_out(hwnd, v);
    switch (vk) {
        case VK_UP:
            return scroll_by(hwnd, v, ScrollPart::LINE_UP);
        case VK_DOWN:
            return scroll_by(hwnd, v, ScrollPart::LINE_DOWN);
        case VK_PRIOR:
            return scroll_by(hwnd, v, ScrollPart::PAGE_UP);
        case VK_NEXT:
            return scroll_by(hwnd, v, ScrollPart::PAGE_DOWN);
        case VK_HOME:
            return scroll_to(hwnd, v, 0);
        case VK_END:
            return scroll_to(hwnd, v, v.max_scroll());
        case VK_TAB:
            return choose_jump(hwnd, v, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        case VK_RETURN:
            return follow(hwnd, v, v.focus);
        case VK_ESCAPE:
            // Closing may destroy the window and its HelpView, so nothing after this may use v.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return;
        default:
            return;
    }
}

void make_bar(HWND hwnd) {
    struct {
        int id;
        const char* text;
    } const buttons[] = {{HELP_CONTENTS_BUTTON, "&Contents"}, {HELP_BACK_BUTTON, "&Back"}};
    int x = HELP_BAR_GAP;
    for (const auto& b : buttons) {
        // For a child window the menu argument carries its id, which GetDlgItem and WM_COMMAND
        // use. The buttons land at x = 4 and x = 72.
        CreateWindow("Button", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, HELP_BAR_GAP, HELP_BUTTON_WIDTH,
                     HELP_BUTTON_HEIGHT, hwnd, HMENU(b.id), 0, nullptr);
        x += HELP_BUTTON_WIDTH + HELP_BAR_GAP;
    }
}

// The bar's buttons by their ids; the keyboard goes back to the page, as
// the bar takes no part in Tab.
void command(HWND hwnd, HelpView& v, int id) {
    if (id == HELP_CONTENTS_BUTTON) contents(hwnd, v);
    if (id == HELP_BACK_BUTTON) go_back(hwnd, v);
    if (IsWindow(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
}

LRESULT CALLBACK help_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HelpView* v = state_of(hwnd);
    switch (msg) {
        case WM_CREATE:
            v = control_state<HelpView>(hwnd);
            make_fonts(*v);
            make_bar(hwnd);
            // The buttons must exist by now; with no page and no history, both start disabled.
            enable_buttons(hwnd, *v);
            return 0;
        case WM_DESTROY:
            if (v) delete_fonts(*v);
            return 0;
        case WM_SIZE:
            if (v) v->laid_out = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The chosen jump's mark shows only while the page has the keyboard.
            if (v && v->focus >= 0) InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case WM_PAINT:
            if (!v) break;
            paint(hwnd, *v);
            return 0;
        case WM_KEYDOWN:
            if (!v) break;
            key(hwnd, *v, wParam);
            return 0;
        case WM_SYSCHAR:
            // Alt and a button's underlined letter.
            if (!v) break;
            // Works for a disabled button too, since contents and go_back do nothing without a
            // file or a history. Other letters go on to DefWindowProc.
            if (wParam == 'c' || wParam == 'C') {
                command(hwnd, *v, HELP_CONTENTS_BUTTON);
                return 0;
            }
            if (wParam == 'b' || wParam == 'B') {
                command(hwnd, *v, HELP_BACK_BUTTON);
                return 0;
            }
            break;
        case WM_COMMAND:
            if (!v) break;
            // The notification code is in the high word of lParam and the button's id in wParam,
            // the 16-bit packing.
            if (HIWORD(lParam) == BN_CLICKED) command(hwnd, *v, int(LOWORD(wParam)));
            return 0;
        case WM_LBUTTONDOWN: {
            if (!v) break;
            const POINT at = mouse_point(lParam);
            // Must come before the scroll bar's test: jump_at brings the layout up to date, which
            // bar() reads, and it leaves out the bar's own column.
            if (const int jump = jump_at(hwnd, *v, at); jump >= 0) {
                follow(hwnd, *v, jump);
                return 0;
            }
            scroll_by(hwnd, *v, v->bar().part_at({at.x, at.y}));
            return 0;
        }
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Copies the topic's title and paragraphs, and shares the parsed file so that jumps and Contents
// can find other topics later.
HelpPage topic_page(std::string file, std::shared_ptr<const HelpFile> source, const HelpTopic& topic) {
    HelpPage page;
    page.file = std::move(file);
    page.context = topic.context;
    page.title = topic.title;
    page.paragraphs = topic.paragraphs;
    page.source = std::move(source);
    return page;
}

void register_help_class(WindowManager& windows) {
    WindowClass cls;
    cls.name = HELP_CLASS;
    cls.proc = help_proc;
    cls.cursor = LoadCursor(0, IDC_ARROW);
    cls.background = GetSysColorBrush(COLOR_WINDOW);
    cls.system = true;
    windows.register_class(std::move(cls));
}

HWND find_help_window(User& rt) {
    const WindowClass* cls = rt.windows().find_class(HELP_CLASS);
    for (HWND h : rt.windows().z_order()) {
        // A window already being destroyed is passed over, so a page is not shown in one that is
        // going away.
        const Window* w = rt.windows().find(h);
        if (w && cls && w->window_class == cls && !w->destroying) return h;
    }
    return 0;
}

const HelpPage* help_page_of(const Window& w) {
    const auto* v = dynamic_cast<const HelpView*>(w.control.get());
    // Both the state's type and the class name must match.
    return v && w.window_class && w.window_class->name == HELP_CLASS ? &v->page : nullptr;
}

HWND show_help_page(User& rt, HelpPage page) {
    HWND hwnd = find_help_window(rt);
    if (!hwnd) {
        // The right part of the screen, beside the dialog that asked.
        const int w = rt.display().width(), h = rt.display().height();
        // On a 640 by 480 screen this is 360, 30 to 620, 450: a window of 260 by 420.
        const Rect at{w * 9 / 16, h / 16, w - w / 32, h - h / 16};
        hwnd = CreateWindowEx(0, HELP_CLASS, caption_for(page).c_str(),
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, at.left, at.top, at.width(),
                              at.height(), 0, 0, 0, nullptr);
        if (!hwnd) return 0;
    }
    // WM_CREATE has run by the time CreateWindowEx returns, so a new window has its state here.
    HelpView* v = state_of(hwnd);
    if (!v) return 0;
    // Comes before the window is first made visible, so it opens with its page already set.
    show(hwnd, *v, std::move(page), true);
    if (IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    else
        ShowWindow(hwnd, SW_SHOWNORMAL);
    // Activating or showing sends messages, during which the window may be closed.
    return IsWindow(hwnd) ? hwnd : HWND(0);
}

}  // namespace rt
