/*
 * Gives a window the focus in two asynchronous steps: request() has the compositor make a token,
 * and done(), called from that token's listener, looks up the window's surface and activates it.
 * Both rest on the global that the registry listener binds during later event dispatching; until
 * then request() returns without effect.
 */
#include "display/wayland/toplevel_activation.h"

#include <cstring>

namespace rt::wl {

ToplevelActivation::ToplevelActivation(Connection& connection, std::function<wl_surface*(uint16_t)> surface_of)
    : m_connection(connection),
      m_surface_of(std::move(surface_of)),
      m_registry(wl_display_get_registry(connection.display())) {
    wl_registry_add_listener(m_registry.get(), &REGISTRY_LISTENER, this);
}

ToplevelActivation::~ToplevelActivation() {
    m_pending.clear();
    m_activation.reset();
}

void ToplevelActivation::request(uint16_t window, wl_surface* focused, uint32_t serial) {
    wl_seat* seat = m_connection.bind_seat();
    if (!m_activation || !seat) return;
    // Held on the heap because the listener keeps its address: m_pending may move its pointers as
    // it grows, but the record stays put.
    auto pending = std::make_unique<Pending>(Pending{
        this, window, Owned<xdg_activation_token_v1>(xdg_activation_v1_get_activation_token(m_activation.get()))});
    xdg_activation_token_v1_add_listener(pending->token.get(), &TOKEN_LISTENER, pending.get());
    xdg_activation_token_v1_set_serial(pending->token.get(), serial, seat);
    if (focused) xdg_activation_token_v1_set_surface(pending->token.get(), focused);
    xdg_activation_token_v1_commit(pending->token.get());
    m_pending.push_back(std::move(pending));
}

void ToplevelActivation::done(Pending* pending, const char* token) {
    if (wl_surface* target = m_surface_of(pending->window))
        xdg_activation_v1_activate(m_activation.get(), token, target);
    // Erasing the record destroys its token object too, and `pending` dangles from here on, so
    // this comes last.
    std::erase_if(m_pending, [&](const auto& p) { return p.get() == pending; });
}

const wl_registry_listener ToplevelActivation::REGISTRY_LISTENER = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* self = static_cast<ToplevelActivation*>(data);
            // Only the first announcement is bound; another bind would replace the object that
            // waiting tokens were made from.
            if (std::strcmp(interface, xdg_activation_v1_interface.name) != 0 || self->m_activation) return;
            self->m_activation.reset(
                static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1)));
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const xdg_activation_token_v1_listener ToplevelActivation::TOKEN_LISTENER = {
    .done =
        [](void* data, xdg_activation_token_v1*, const char* token) {
            auto* pending = static_cast<Pending*>(data);
            pending->owner->done(pending, token);
        },
};

}  // namespace rt::wl
