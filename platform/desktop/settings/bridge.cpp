// The settings dialog's bridge to the desktop (bridge.h), and the entry of
// `brivel-desktop settings` (run_settings.h).
#include <windows.h>

#include "bridge.h"
#include "run_settings.h"

#include "desktop/saver_folder.h"
#include "desktop/saver_programs.h"
#include "kernel/environment.h"
#include "kernel/say.h"
#include "kernel/utf8_to_cp1252.h"
#include "kernel/windows_dir.h"
#include "runtime/startup.h"

#include <algorithm>
#include <cstring>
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

// What the dialog reaches through the bridge while it runs: the savers of
// the folder, and the programs it started. run_settings owns it.
struct Bridge {
    std::vector<ListedSaver> savers;
    SaverPrograms programs;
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

LONG StartSaverProgram(int nSaver, LPCSTR lpszSwitch, LPCSTR lpszVar, LPCSTR lpszValue) {
    namespace env = rt::environment;
    const rt::desktop::ListedSaver* saver = rt::desktop::saver_at(nSaver);
    if (!saver || !lpszSwitch) return 0;
    rt::desktop::Launch what;
    what.program = saver->file;
    what.switch_text = lpszSwitch;
    // The variables by which this program hands its windows to a saver; a
    // saver gets one only when it is asked for.
    what.unset = {env::SAVER_WINDOW, env::OWNER_WINDOW};
    if (lpszVar && lpszValue && *lpszValue) what.set = {{lpszVar, lpszValue}};
    // The saver reads nothing from its standard input, and must not take
    // what is meant for this program (a headless display's script on it).
    what.input = rt::desktop::Launch::Input::none;
    const rt::Result<pid_t> pid = g_bridge->programs.start(what);
    if (!pid) {
        rt::say(pid.why());
        return 0;
    }
    return LONG(*pid);
}

void EndSaverProgram(LONG lPid) {
    if (g_bridge) g_bridge->programs.end(pid_t(lPid), rt::desktop::SaverPrograms::Clock::now());
}

void ReapSaverPrograms(void) {
    if (!g_bridge) return;
    for (const std::string& line : g_bridge->programs.reap(rt::desktop::SaverPrograms::Clock::now())) rt::say(line);
}

BOOL IsSaverProgramRunning(LONG lPid) {
    return g_bridge && g_bridge->programs.running(pid_t(lPid));
}

int CountSaverPrograms(void) {
    return g_bridge ? g_bridge->programs.count() : 0;
}
