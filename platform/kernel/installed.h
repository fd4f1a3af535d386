// The one instance of a service that the API functions of its folder reach.
//
// The runtime makes each service (the module, GDI, the window system) once
// and owns it; the service installs itself for its lifetime, so that a
// Windows call, which carries no context, finds it. A folder reaches its own
// service this way and never the runtime that composes them.
#pragma once

namespace rt {

// Ends the process with one line on stderr: a Windows service was called
// while no runtime was set up.
[[noreturn]] void no_runtime();

template <class Service>
class Installed {
public:
    // The service's own constructor has run by the time anything can ask,
    // so the cast is to what the object is by then.
    static Service& get() {
        if (!s_instance) no_runtime();
        return *static_cast<Service*>(s_instance);
    }
    static Service* current() { return static_cast<Service*>(s_instance); }

    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

protected:
    Installed() { s_instance = this; }
    ~Installed() {
        if (s_instance == this) s_instance = nullptr;
    }

private:
    static inline Installed* s_instance = nullptr;
};

}  // namespace rt
