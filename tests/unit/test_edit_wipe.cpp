// A password field leaves its text nowhere in memory once the text has
// served: not in a block it gave back to the heap (a text replaced, a
// buffer outgrown, a working copy, the field destroyed), nor past the end
// of its live text.
#include "runtime_fixture.h"

#include "runtime/runtime.h"
#include "user/window.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// While armed, every block given back through operator delete is searched
// for the needle before it is freed.
std::atomic<bool> g_armed{false};
const char* g_needle = nullptr;
std::atomic<int> g_found{0};

void inspect(void* p) {
    if (!p || !g_armed.load()) return;
    const size_t n = malloc_usable_size(p), k = std::strlen(g_needle);
    if (n >= k && memmem(p, n, g_needle, k)) g_found.fetch_add(1);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    inspect(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
// The forms that do not throw (the standard library's temporary buffers
// use them) take from the same heap, so that every block is given back as
// it was taken.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}

namespace {

class EditWipe : public RuntimeTest {
protected:
    // Long enough to live on the heap, not in the string object.
    static constexpr const char* SECRET = "Qz7Secretpass91X";
    // What is searched for: a prefix, so that a buffer outgrown while the
    // text was typed counts too.
    static constexpr const char* NEEDLE = "Qz7Secr";

    void SetUp() override {
        m_parent = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, 0, 0, instance(), nullptr);
        m_field = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, 10, 10, 200, 22,
                                 m_parent, HMENU(7), instance(), nullptr);
        ASSERT_TRUE(m_field);
        g_needle = NEEDLE;
        g_found = 0;
    }
    void TearDown() override { g_armed = false; }

    void type(const char* text) {
        for (const char* c = text; *c; ++c) SendMessage(m_field, WM_CHAR, WPARAM(BYTE(*c)), 0);
    }
    // The field's own text buffer holds nothing past the end of the text.
    bool live_buffer_clean() {
        const std::string& text = runtime().user().windows().find(m_field)->text;
        for (size_t i = text.size(); i <= text.capacity(); ++i)
            if (text.data()[i] != 0) return false;
        return true;
    }

    HWND m_parent = 0, m_field = 0;
};

TEST_F(EditWipe, TypedTextIsWipedFromEveryBufferTheFieldGivesUp) {
    g_armed = true;
    type(SECRET);
    char got[32] = {};
    GetWindowText(m_field, got, sizeof got);
    ASSERT_STREQ(got, SECRET) << "the field did not take the text";
    SecureZeroMemory(got, sizeof got);
    for (size_t i = 0; i < std::strlen(SECRET); ++i) SendMessage(m_field, WM_CHAR, '\b', 0);  // erased by hand
    EXPECT_TRUE(live_buffer_clean()) << "erased characters stay past the end of the text";
    type(SECRET);
    SetWindowText(m_field, "");
    EXPECT_TRUE(live_buffer_clean()) << "a replaced text stays in the field's buffer";
    type(SECRET);
    SetWindowText(m_field, "a much longer text than the password was, to outgrow its buffer");
    type(SECRET);
    DestroyWindow(m_parent);
    g_armed = false;
    EXPECT_EQ(g_found.load(), 0) << "blocks given back to the heap held the password";
}

// The unlock prompt's own field: no ES_AUTOHSCROLL, so a character that no
// longer fits is refused; 120 pixels wide, as the prompt's 80 dialog units.
// Passwords short enough to live inside a string object (and so inside the
// window's own block) and long ones, typed past what fits, then the field
// gone: no block given back to the heap holds any of them.
class PromptField : public RuntimeTest {};

TEST_F(PromptField, NoPasswordTypedIntoItIsLeftBehind) {
    const char* const secrets[] = {"Kq5sWz", "Wx8pass3Z", "Jv2Secretpassword4Ty"};
    for (const char* secret : secrets) {
        SCOPED_TRACE(secret);
        HWND parent = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, 0, 0, instance(), nullptr);
        HWND field = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD, 10,
                                    10, 120, 22, parent, HMENU(7), instance(), nullptr);
        ASSERT_TRUE(field);
        g_needle = secret;
        g_found = 0;
        g_armed = true;
        // Until the field is full: the last characters are refused.
        for (int i = 0; i < 4; ++i)
            for (const char* c = secret; *c; ++c) SendMessage(field, WM_CHAR, WPARAM(BYTE(*c)), 0);
        char got[64] = {};
        GetWindowText(field, got, sizeof got);
        EXPECT_EQ(std::strncmp(got, secret, std::strlen(secret)), 0) << "the field did not take the text";
        EXPECT_LT(std::strlen(got), 4 * std::strlen(secret)) << "nothing was refused: the field never filled";
        SecureZeroMemory(got, sizeof got);
        DestroyWindow(parent);
        g_armed = false;
        EXPECT_EQ(g_found.load(), 0) << "blocks given back to the heap held the password";
    }
}

// The check itself: a block that held the needle is found.
TEST_F(EditWipe, TheCheckFindsAFreedCopy) {
    g_armed = true;
    delete new std::string(SECRET);
    g_armed = false;
    EXPECT_EQ(g_found.load(), 1);
}

TEST(SecureZeroMemory, ZeroesExactlyTheBytesAsked) {
    char buf[8] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    SecureZeroMemory(buf + 1, 6);
    EXPECT_EQ(std::string(buf, 8), std::string("p\0\0\0\0\0\0d", 8));
}

}  // namespace
