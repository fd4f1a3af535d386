// The watcher's black cover over the whole X screen, kept while a
// password-protected saver runs, so that the saver's crash shows no frame
// of the desktop: the cover lies beneath the saver's window, which the
// saver raises over everything, and when that window goes with its
// program, the server paints the cover black at once, with no client
// drawing. The watcher then raises it and holds the keyboard and the
// pointer until a new saver runs.
//
// The window is one that no window manager handles (override-redirect),
// with black as its background and no pointer shape; the grabs are on the
// root window, as the saver's own are, and what they bring is dropped.
#pragma once

struct _XDisplay;
union _XEvent;

namespace rt::desktop {

class Cover {
public:
    explicit Cover(_XDisplay* display);
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    unsigned long window() const { return m_window; }
    bool shown() const { return m_shown; }
    // Maps it over the whole screen, on top of what is there now (a saver
    // started after it maps over it).
    void show();
    // Puts it over every other window.
    void raise();
    void hide();

    // Tries to take both grabs; whether both are held now.
    bool grab();
    bool grabbed() const { return m_keyboard && m_pointer; }
    void release();

    // Follows the screen's size (the root's ConfigureNotify).
    void handle(const _XEvent& event);

private:
    _XDisplay* m_display;
    unsigned long m_window = 0;
    unsigned long m_cursor = 0;
    bool m_shown = false;
    bool m_keyboard = false;
    bool m_pointer = false;
};

}  // namespace rt::desktop
