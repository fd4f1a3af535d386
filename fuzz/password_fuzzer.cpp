// Key sequences into the password field of the unlock prompt.
//
// Each input byte is one key of the sequence: a printable ASCII byte types
// that character, a byte from 0x80 up types the code page 1252 character of
// that code, 0x7F is Backspace, and the bytes below 0x20 are the editing and
// dialog keys of KEYS (arrows, Home and End with and without Shift, Delete,
// Tab, Enter, ..., and the program losing and regaining the activation).
// The sequence always ends with Escape, which cancels the prompt. A fresh runtime on a headless display plays it to the
// prompt, run as the shell runs it; a message filter checks before every message of its modal loops (and the prompt's
// procedure at every command) that the field never holds more than MAXPASSWORD characters. The prompt must end, without
// a fault, with TRUE or FALSE, and leave none of the platform's objects
// behind.
//
// A password is stored, so that a sequence that types it unlocks. With
// BRIVEL_FUZZ_VERBOSE set, each input's outcome is printed.
#include "display/headless/headless_display.h"
#include "kernel/codepage.h"
#include "runtime/runtime.h"
#include "scrnsave.h"
#include "bouncer.h"
#include "scratch_folder.h"

#include <winmodule.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr std::size_t MAX_KEYS = 256;  // longer sequences find nothing more

constexpr std::array<const char*, 20> KEYS{
    "key Backspace", "key Delete",     "key Home",         "key End",        "key Left",
    "key Right",     "key Shift+Home", "key Shift+End",    "key Shift+Left", "key Shift+Right",
    "key Tab",       "key Shift+Tab",  "key Enter",        "key Space",      "keydown Shift",
    "keyup Shift",   "key Up",         "key Shift+Delete", "focus-out",      "focus-in",
};

HWND g_prompt = 0;
int g_longest = 0;  // the most characters the field held
// BRIVEL_FUZZ_VERBOSE=1 says what became of each input (for checking seeds).
const bool g_verbose = std::getenv("BRIVEL_FUZZ_VERBOSE") != nullptr;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "password fuzzer: %s\n", what);
    __builtin_trap();
}

void check(bool ok, const char* what) {
    if (!ok) fault(what);
}

void check_field() {
    if (!g_prompt || !IsWindow(g_prompt)) return;
    HWND field = GetDlgItem(g_prompt, IDC_PROMPTEDIT);
    check(field != 0, "the prompt has no password field");
    const LRESULT length = SendMessage(field, WM_GETTEXTLENGTH, 0, 0);
    char text[256];
    const int got = GetWindowText(field, text, sizeof text);
    g_longest = std::max(g_longest, int(length));
    if (length > MAXPASSWORD || got > MAXPASSWORD || std::strlen(text) > MAXPASSWORD)
        fault("the password field holds more than MAXPASSWORD characters");
}

DWORD CALLBACK CheckField(int, WPARAM, LPMSG) {
    check_field();
    return 0;
}

// The shell's prompt procedure, with the field checked at each command.
BOOL CALLBACK Prompt(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) g_prompt = hDlg;
    if (msg == WM_COMMAND) check_field();
    return DLGGETPASSWORD(hDlg, msg, wParam, lParam);
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The script of a sequence: runs of characters as one `type` each.
std::string script_of(const uint8_t* data, std::size_t size) {
    std::string script, text;
    const auto flush_text = [&] {
        if (text.empty()) return;
        script += "type \"" + text + "\"\n";
        text.clear();
    };
    for (std::size_t i = 0; i < size && i < MAX_KEYS; ++i) {
        const uint8_t b = data[i];
        if (b < 0x20 || b == 0x7F) {
            flush_text();
            script += b == 0x7F ? "key Backspace" : KEYS[b % KEYS.size()];
            script += '\n';
        } else if (b == '"' || b == '\\') {
            text += '\\';
            text += char(b);
        } else {
            append_utf8(text, rt::cp1252_code_point(b));
        }
    }
    flush_text();
    // Escape reaches the prompt only while the program is active.
    return script + "focus-in\nkey Escape\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("BRIVEL_WINDIR", make_scratch_folder("password").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small screen that the prompt fits on: the pixels cost most of a run.
    auto runtime =
        std::make_unique<rt::Runtime>(rt::make_headless_display(400, 300, script_of(data, size)), g_module_image);
    hMainInstance = runtime->module().instance();
    GetIniEntries();
    static bool stored = false;
    if (!stored) {
        char password[PASSWORDBUF] = "ab";
        ConvertString(password);
        check(WritePrivateProfileString(szScreenSaver, szPassword, password, szIniFile), "cannot store a password");
        stored = true;
    }

    g_prompt = 0;
    g_longest = 0;
    check(SetWindowsHook(WH_MSGFILTER, CheckField) == nullptr, "a message filter is left from before");
    const int result = DialogBox(hMainInstance, MAKEINTRESOURCE(IDD_GETPASSWORD), 0, Prompt);
    check(UnhookWindowsHook(WH_MSGFILTER, CheckField), "the message filter is gone");
    g_prompt = 0;
    check(result == TRUE || result == FALSE, "the prompt ended with neither TRUE nor FALSE");
    if (g_verbose)
        std::fprintf(stderr, "password fuzzer: the prompt ended with %d; the field held up to %d characters\n", result,
                     g_longest);

    const rt::LiveCounts left = runtime->user().live_counts();
    if (g_verbose)
        std::fprintf(stderr, "password fuzzer: left %zu windows, %zu DCs, %zu GDI objects, %zu instances, %zu timers\n",
                     left.windows, left.dcs, left.gdi_objects, left.proc_instances, left.timers);
    check(left.windows == 0 && left.dcs == 0 && left.gdi_objects == 0 && left.proc_instances == 0 && left.timers == 0 &&
              left.hooks == 0,
          "the prompt left objects of the platform behind");
    runtime.reset();
    return 0;
}
