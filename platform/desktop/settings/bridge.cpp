// The settings dialog's bridge to the desktop (bridge.h), and the entry of
// `brivel-desktop settings` (run_settings.h).
#include <windows.h>

#include "bridge.h"
#include "run_settings.h"

#include "desktop/saver_folder.h"
#include "display/miniature/preview_frame.h"
#include "gdi/draw_target.h"
#include "desktop/saver_programs.h"
#include "kernel/environment.h"
#include "kernel/say.h"
#include "kernel/utf8_to_cp1252.h"
#include "kernel/windows_dir.h"
#include "runtime/startup.h"
#include "user/user.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rt::desktop {

namespace {

namespace fs = std::filesystem;

struct ListedSaver {
    std::string name;  // code page 1252
    std::string file;  // absolute, as the system names it
};

// A preview's frame, and the copy of its last whole frame that was drawn.
struct Preview {
    preview::Frame frame;
    Canvas shown;
    uint32_t shown_sequence = 0;
};

// What the dialog reaches through the bridge while it runs: the savers of
// the folder, the programs it started and the frames of the previews among
// them. run_settings owns it.
struct Bridge {
    std::vector<ListedSaver> savers;
    SaverPrograms programs;
    std::map<pid_t, Preview> previews;
};

Bridge* g_bridge = nullptr;

int copy_out(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

const ListedSaver* saver_at(int n) {
    if (!g_bridge || n < 0 || size_t(n) >= g_bridge->savers.size()) return nullptr;
    return &g_bridge->savers[size_t(n)];
}

std::string absolute_file(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal().string();
}

}  // namespace

int run_settings(const std::filesystem::path& dir, std::ostream& err) {
    const Result<std::vector<Saver>> savers = savers_in(dir);
    if (!savers) {
        rt::say(err, savers.why());
        return 1;
    }
    Bridge bridge;
    for (const Saver& s : *savers) {
        // The names come from the modules in the program's code page, so
        // they go back into it.
        bridge.savers.push_back({utf8_text_to_cp1252(s.name).value_or(s.name), absolute_file(s.file)});
    }
    err.flush();
    char name[] = "brivel-desktop";
    char* argv[] = {name, nullptr};
    g_bridge = &bridge;
    const int code = run_program(1, argv);
    g_bridge = nullptr;
    return code;
}

}  // namespace rt::desktop

using rt::desktop::g_bridge;

int GetSaverCount(void) {
    return g_bridge ? int(g_bridge->savers.size()) : 0;
}

int GetSaverName(int nSaver, LPSTR lpszName, int cbName) {
    const auto* s = rt::desktop::saver_at(nSaver);
    if (!s) return rt::desktop::copy_out("", lpszName, cbName);
    return rt::desktop::copy_out(s->name, lpszName, cbName);
}

int GetSaverFile(int nSaver, LPSTR lpszFile, int cbFile) {
    const auto* s = rt::desktop::saver_at(nSaver);
    if (!s) return rt::desktop::copy_out("", lpszFile, cbFile);
    return rt::desktop::copy_out(s->file, lpszFile, cbFile);
}

int FindSaverByFile(LPCSTR lpszFile) {
    namespace fs = std::filesystem;
    if (!lpszFile || !*lpszFile) return -1;
    fs::path file(lpszFile);
    if (!file.has_parent_path()) file = rt::windows_directory() / file;
    if (!g_bridge) return -1;
    const auto& savers = g_bridge->savers;
    const std::string wanted = rt::desktop::absolute_file(file);
    for (size_t i = 0; i < savers.size(); ++i)
        if (savers[i].file == wanted) return int(i);
    // Another name of the same file (a link, another way there).
    for (size_t i = 0; i < savers.size(); ++i) {
        std::error_code ec;
        if (fs::equivalent(savers[i].file, wanted, ec) && !ec) return int(i);
    }
    return -1;
}

namespace rt::desktop {
namespace {

// How the dialog starts saver `n` with its switch: the variables by which
// this program hands its windows or a frame to a saver are unset, but for
// the one asked for.
Launch launch_of(const ListedSaver& saver, LPCSTR lpszSwitch) {
    namespace env = rt::environment;
    Launch what;
    what.program = saver.file;
    what.switch_text = lpszSwitch;
    what.unset = {env::SAVER_WINDOW, env::OWNER_WINDOW, env::PREVIEW_FD};
    // The saver reads nothing from its standard input, and must not take
    // what is meant for this program (a headless display's script on it).
    what.input = Launch::Input::none;
    return what;
}

LONG start(const Launch& what) {
    const Result<pid_t> pid = g_bridge->programs.start(what);
    if (!pid) {
        say(pid.why());
        return 0;
    }
    return LONG(*pid);
}

Preview* preview_of(LONG lPid) {
    if (!g_bridge) return nullptr;
    const auto found = g_bridge->previews.find(pid_t(lPid));
    return found == g_bridge->previews.end() ? nullptr : &found->second;
}

}  // namespace
}  // namespace rt::desktop

LONG StartSaverProgram(int nSaver, LPCSTR lpszSwitch, LPCSTR lpszVar, LPCSTR lpszValue) {
    const rt::desktop::ListedSaver* saver = rt::desktop::saver_at(nSaver);
    if (!saver || !lpszSwitch) return 0;
    rt::desktop::Launch what = rt::desktop::launch_of(*saver, lpszSwitch);
    if (lpszVar && lpszValue && *lpszValue) what.set = {{lpszVar, lpszValue}};
    return rt::desktop::start(what);
}

LONG StartSaverPreview(int nSaver, int cx, int cy) {
    const rt::desktop::ListedSaver* saver = rt::desktop::saver_at(nSaver);
    if (!saver) return 0;
    // The saver draws for the screen's own pixels, not the dialog's scaled
    // screen: the monitor shows what it would show there.
    const rt::Point screen = rt::User::get().display().pixel_size();
    rt::Result<rt::preview::Frame> frame = rt::preview::Frame::create(screen.x, screen.y, cx, cy);
    if (!frame) {
        rt::say(frame.why());
        return 0;
    }
    rt::desktop::Launch what = rt::desktop::launch_of(*saver, "/s");
    what.set = {{rt::environment::PREVIEW_FD, std::to_string(frame->fd())}};
    what.hand_on = {frame->fd()};
    const LONG pid = rt::desktop::start(what);
    if (pid) g_bridge->previews.emplace(pid_t(pid), rt::desktop::Preview{std::move(*frame), {}, 0});
    return pid;
}

BOOL SaverMiniatureChanged(LONG lPid) {
    const rt::desktop::Preview* p = rt::desktop::preview_of(lPid);
    if (!p) return FALSE;
    const uint32_t sequence = p->frame.sequence();
    // An odd counter: a frame is being written, and shows once it is whole.
    return sequence != 0 && !(sequence & 1u) && sequence != p->shown_sequence;
}

BOOL DrawSaverMiniature(HDC hdc, LPCRECT lprc, LONG lPid) {
    rt::desktop::Preview* p = rt::desktop::preview_of(lPid);
    if (!p || !lprc) return FALSE;
    // A frame that is being written keeps the copy of the last whole one.
    if (const std::optional<uint32_t> sequence = p->frame.read(p->shown)) p->shown_sequence = *sequence;
    if (!p->shown_sequence) return FALSE;
    rt::Gdi& gdi = rt::Gdi::get();
    const std::optional<rt::DrawTarget> target = rt::resolve_target(gdi, hdc, true);
    if (!target) return FALSE;
    const rt::Rect area = target->to_canvas(*lprc);
    const rt::Rect clip = area.intersect(target->clip);
    target->canvas->copy_from(p->shown, {0, 0}, {area.left, area.top}, p->shown.width(), p->shown.height(), clip);
    rt::target_changed(gdi, *target, clip);
    return TRUE;
}

void EndSaverProgram(LONG lPid) {
    if (!g_bridge) return;
    g_bridge->programs.end(pid_t(lPid), rt::desktop::SaverPrograms::Clock::now());
    g_bridge->previews.erase(pid_t(lPid));
}

void ReapSaverPrograms(void) {
    if (!g_bridge) return;
    for (const std::string& line : g_bridge->programs.reap(rt::desktop::SaverPrograms::Clock::now())) rt::say(line);
    std::erase_if(g_bridge->previews, [](const auto& p) { return !g_bridge->programs.running(p.first); });
}

BOOL IsSaverProgramRunning(LONG lPid) {
    return g_bridge && g_bridge->programs.running(pid_t(lPid));
}

int CountSaverPrograms(void) {
    return g_bridge ? g_bridge->programs.count() : 0;
}
