// A grey parent window for the tests of the standard controls, in a runtime
// on the headless display: the parent at the screen's origin, 400 by 300,
// whose window procedure the test gives (to hear its controls'
// notifications), the making of its children, and the pointer and keys as
// the display hands them over. The controls' classes are registered when
// the runtime has none yet.
#pragma once

#include "unit/runtime_fixture.h"
#include "user/controls/controls.h"

#include <string>

// A system colour as the screen shows it.
inline rt::Pixel sys_pixel(int index) {
    return rt::Gdi::to_pixel(GetSysColor(index));
}

class ControlParentTest : public RuntimeTest {
protected:
    ControlParentTest(const char* class_name, WNDPROC proc) {
        if (!runtime().user().windows().find_class("Button")) rt::register_control_classes(runtime().user().windows());
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = instance();
        m_face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        wc.hbrBackground = m_face;
        wc.lpszClassName = class_name;
        RegisterClass(&wc);
        m_parent = CreateWindowEx(0, class_name, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, instance(), nullptr);
        pump();
    }
    ~ControlParentTest() override {
        DestroyWindow(m_parent);
        DeleteObject(m_face);
    }

    // A visible child of the parent.
    HWND make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent, HMENU(id),
                                instance(), nullptr);
        pump();
        return c;
    }
    std::string text(HWND c) {
        char buf[256];
        GetWindowText(c, buf, sizeof buf);
        return buf;
    }

    // Input, as the display hands it over; the parent is at the screen's origin.
    void move(int x, int y) { input({rt::InputEvent::Kind::mouse_move, 0, 0, false, rt::MouseButton::left, x, y}); }
    void press() { input({rt::InputEvent::Kind::button_down}); }
    void release() { input({rt::InputEvent::Kind::button_up}); }
    void click_at(int x, int y) {
        move(x, y);
        press();
        release();
    }
    void key_down(uint16_t vk, uint8_t ch = 0) { input({rt::InputEvent::Kind::key_down, vk, ch}); }
    void key_up(uint16_t vk) { input({rt::InputEvent::Kind::key_up, vk}); }
    void key(uint16_t vk, uint8_t ch = 0) {
        key_down(vk, ch);
        key_up(vk);
    }
    void input(const rt::InputEvent& e) {
        runtime().user().deliver(e);
        pump();
    }

    HWND m_parent = 0;
    HBRUSH m_face = 0;
};
