// Asking the compositor to give one of the program's toplevels the focus
// (xdg-activation-v1), where it offers that: a token made with the user's
// latest action and the surface that has the focus, then the request to
// activate the toplevel with it. The compositor raises the toplevel when it
// grants it.
//
// The session asks for it when the compositor raised a window over the
// window it owns that the runtime keeps active (the owner of a modal
// dialog, clicked): the dialog comes back in front, as an owned window
// stays in front of its owner.
//
// The global is bound through a registry of its own, so that the display's
// connection needs to know nothing of it; until the compositor announced
// it (the next events after the session began) nothing is asked.
#pragma once

#include "display/wayland/connection.h"

#include "xdg-activation-v1-client-protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt::wl {

template <>
struct DestroyRequest<xdg_activation_v1> {
    static void send(xdg_activation_v1* p) { xdg_activation_v1_destroy(p); }
};
template <>
struct DestroyRequest<xdg_activation_token_v1> {
    static void send(xdg_activation_token_v1* p) { xdg_activation_token_v1_destroy(p); }
};

class ToplevelActivation {
public:
    // `surface_of`: the surface that shows a window of the program now
    // (null once it went), asked when the token comes.
    ToplevelActivation(Connection& connection, std::function<wl_surface*(uint16_t)> surface_of);
    ~ToplevelActivation();
    ToplevelActivation(const ToplevelActivation&) = delete;
    ToplevelActivation& operator=(const ToplevelActivation&) = delete;

    // Asks for `window`'s toplevel to be activated, on behalf of the
    // action `serial` on the seat, made while `focused` had the focus.
    void request(uint16_t window, wl_surface* focused, uint32_t serial);

private:
    struct Pending {
        ToplevelActivation* owner;
        uint16_t window;
        Owned<xdg_activation_token_v1> token;
    };
    static const wl_registry_listener REGISTRY_LISTENER;
    static const xdg_activation_token_v1_listener TOKEN_LISTENER;
    void done(Pending* pending, const char* token);

    Connection& m_connection;
    std::function<wl_surface*(uint16_t)> m_surface_of;
    Registry m_registry;
    Owned<xdg_activation_v1> m_activation;
    std::vector<std::unique_ptr<Pending>> m_pending;
};

}  // namespace rt::wl
