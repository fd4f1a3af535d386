// A connection to an X display, and screenshots of its root window taken
// with XGetImage: the pixels exactly as the server holds them (the pointer
// is not drawn in).
#pragma once

#include "e2e/image.h"

#include <optional>
#include <string>

struct _XDisplay;

namespace e2e {

class XConnection {
public:
    // Connects to display `name` (":3"); ok() tells whether it could.
    explicit XConnection(const std::string& name);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool ok() const { return m_display != nullptr; }
    // The size of the screen, {0, 0} without a connection.
    std::pair<int, int> screen_size() const;
    // The root window, or empty with the reason.
    std::optional<Image> screenshot(std::string& error);

private:
    _XDisplay* m_display = nullptr;
};

}  // namespace e2e
