// A window of the program's kept over the whole X screen: at its place,
// mapped, and above every other window, over a black backdrop of the
// keeper's own that covers the rest of the X screen (every other monitor)
// with no buffer of the program's and no pointer shape. restore() puts back
// whatever another program changed (unmapped, moved, resized, covered, the
// backdrop destroyed) and tells the caller each change as it finds it, so
// that the caller can say what happened; the caller watches for the events
// that call for a restore (the root's substructure, the window's and the
// backdrop's structure and visibility). A window of another program's that
// keeps coming over the window (another locker, rivalry.h) is given way to
// after a handful of raises: the window and the backdrop stay mapped beneath
// it until it goes, and are raised again then.
#pragma once

#include "x11/rivalry.h"
#include "x11/screen.h"

#include <functional>
#include <string>

struct _XDisplay;

namespace rt::x11 {

class CoverKeeper {
public:
    // What another program did.
    enum class Change : unsigned char {
        unmapped,  // hid the window or the backdrop
        moved,
        resized,
        covered,  // mapped or raised a window over it
        screen,   // the X screen changed size (screen() is the new one)
        gave_way,  // to a window that keeps coming over it (rival_label())
    };

    explicit CoverKeeper(_XDisplay* display) : m_display(display) {}
    ~CoverKeeper();
    CoverKeeper(const CoverKeeper&) = delete;
    CoverKeeper& operator=(const CoverKeeper&) = delete;

    // Keeps `window` at `place` (root coordinates) from now on, over a new
    // backdrop, raised over it.
    void keep(unsigned long window, const Box& place);
    // Lets go of the window; the backdrop goes.
    void release();
    // Puts the window and the backdrop back where they belong.
    void restore(const std::function<void(Change)>& tell);
    // Whether `window` was the backdrop, which another program destroyed: it
    // is made again at the next restore().
    bool backdrop_destroyed(unsigned long window);
    // The X screen as last covered.
    const Box& screen() const { return m_screen; }
    // The window given way to last, as a line names it.
    const std::string& rival_label() const { return m_rival_label; }

private:
    void make_backdrop();
    // Puts the window on top, over the backdrop, unless another program's
    // window keeps coming over it.
    void restack(const std::function<void(Change)>& tell);
    void put_backdrop_beneath();

    _XDisplay* m_display;
    unsigned long m_window = 0;
    unsigned long m_backdrop = 0;
    unsigned long m_no_cursor = 0;
    Box m_place;
    Box m_screen;
    Rivalry m_rivalry;
    std::string m_rival_label;
};

}  // namespace rt::x11
