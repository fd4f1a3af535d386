// The session bus a program of the runtime may reach.
//
// SDL asks its D-Bus library for the session bus as it starts (for an input
// method). With no address set and no bus of the user's to find, that
// library starts a bus of its own for the X display, a dbus-launch and a
// dbus-daemon that outlive the program: every saver, dialog and test run
// would leave one behind. A program that starts without a bus therefore
// runs without one.
#pragma once

namespace rt {

// When DBUS_SESSION_BUS_ADDRESS is unset and XDG_RUNTIME_DIR holds no bus
// socket of this user's ("bus"), sets the address to "disabled:", a
// transport that no D-Bus library knows, so that connecting fails at once
// instead of starting a bus. A set address (even an empty one) and the
// user's bus are left as they are. The programs this one starts inherit
// the choice: they are savers of the runtime, which would make it
// themselves.
void forgo_an_autolaunched_session_bus();

}  // namespace rt
