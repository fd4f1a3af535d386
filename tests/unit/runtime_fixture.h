// A runtime on a headless display, in process, for tests that call the
// Windows services directly. The Windows directory is a fresh folder.
#pragma once

#include "display/headless/headless_display.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

class RuntimeTest : public ::testing::Test {
protected:
    explicit RuntimeTest(int width = 640, int height = 480, std::string script = "")
        : m_windir(std::filesystem::temp_directory_path() / ("brivel-unit-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_windir);
        setenv("BRIVEL_WINDIR", m_windir.c_str(), 1);
        m_runtime =
            std::make_unique<rt::Runtime>(rt::make_headless_display(width, height, std::move(script)), g_module_image);
    }
    ~RuntimeTest() override {
        m_runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_windir, ec);
    }

    rt::Runtime& runtime() { return *m_runtime; }
    HINSTANCE instance() { return m_runtime->module().instance(); }
    const std::filesystem::path& windir() const { return m_windir; }

    // Dispatches everything that is ready now, without waiting.
    void pump() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    // The pointer moved to screen (x, y), then a press and a release of the
    // left button there, each input dispatched before the next.
    void click(int x, int y) {
        for (const rt::InputEvent& e :
             {rt::InputEvent{rt::InputEvent::Kind::mouse_move, 0, 0, false, rt::MouseButton::left, x, y},
              rt::InputEvent{rt::InputEvent::Kind::button_down}, rt::InputEvent{rt::InputEvent::Kind::button_up}}) {
            m_runtime->user().deliver(e);
            pump();
        }
    }

private:
    std::filesystem::path m_windir;
    std::unique_ptr<rt::Runtime> m_runtime;
};
