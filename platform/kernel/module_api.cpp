// KERNEL's module services: callback instances, procedure lookup, string
// resources, and the fatal exit.
#include "kernel/module.h"

#include "kernel/names.h"
#include "kernel/say.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using rt::Module;

FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE instance) {
    return Module::get().make_instance(proc, instance);
}

void WINAPI FreeProcInstance(FARPROC proc) {
    Module::get().free_instance(proc);
}

FARPROC WINAPI GetProcAddress(HINSTANCE module, LPCSTR name) {
    Module& self = Module::get();
    // A null module is the caller's own.
    if (module && module != self.instance()) return nullptr;
    const ModuleExport* e = self.export_by_name(name);
    return e ? e->proc : nullptr;
}

HINSTANCE WINAPI GetModuleHandle(LPCSTR name) {
    Module& self = Module::get();
    // An integer in place of a name must be caught here, as the comparison below would read it as
    // an address.
    if (!name || IS_INTRESOURCE(name)) return 0;
    return rt::equal_ignoring_case(name, self.name()) ? self.instance() : HINSTANCE(0);
}

int WINAPI LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    Module& self = Module::get();
    if (!buffer || size <= 0 || instance != self.instance()) return 0;
    // Blocks are numbered from 1 and hold sixteen ids each: id 35 is in block 35 / 16 + 1 = 3, at
    // position 35 % 16 = 3.
    const rt::Resource* block = self.find(6, MAKEINTRESOURCE(id / 16 + 1));
    if (!block) return 0;
    // Sixteen strings, each a length byte and its text.
    size_t at = 0;
    // Each step passes one length byte and its text, so lengths 2 and 0 put the third string at
    // offset 3 + 1 = 4. The bound is tested before each length byte is read.
    for (UINT i = 0; i < id % 16; ++i) {
        if (at >= block->data.size()) return 0;
        at += 1 + block->data[at];
    }
    if (at >= block->data.size()) return 0;
    const size_t length = block->data[at];
    // An empty string counts as absent, and like the other early returns this one leaves the
    // buffer untouched.
    if (length == 0 || at + 1 + length > block->data.size()) return 0;
    // One byte is kept for the terminator, so a size of 1 gives an empty string and 0.
    const size_t n = std::min(length, size_t(size - 1));
    std::memcpy(buffer, block->data.data() + at + 1, n);
    buffer[n] = 0;
    return int(n);
}

void WINAPI FatalAppExit(UINT, LPCSTR message) {
    rt::say(std::string("fatal application exit: ") + (message ? message : ""));
    std::_Exit(255);
}

void WINAPI ExitWithReason(UINT code, LPCSTR text) {
    rt::say(text ? text : "");
    // _Exit need not flush stdio buffers, so pending output could be lost without this.
    std::fflush(stdout);
    std::_Exit(int(code & 0xFF));
}
