// The runtime: the one object that composes the services behind windows.h.
//
// It opens nothing itself: it takes the display it is given, reads the
// module image, and makes GDI and the window system on them, in that order
// (each stands on the ones before it), for as long as the program runs.
#pragma once

#include "display/display.h"
#include "gdi/gdi.h"
#include "kernel/module.h"
#include "user/user.h"

#include <memory>

namespace rt {

class Runtime final {
public:
    Runtime(std::unique_ptr<Display> display, const ModuleImage& image);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Display& display() { return *m_display; }
    Module& module() { return m_module; }
    Gdi& gdi() { return m_gdi; }
    User& user() { return m_user; }

private:
    std::unique_ptr<Display> m_display;
    Module m_module;
    Gdi m_gdi;
    User m_user;
};

}  // namespace rt
