// The keyboard options the X server was set up with: the options part of
// the root window's _XKB_RULES_NAMES property (rules, model, layout,
// variant, options, as setxkbmap leaves them). One of them,
// grab:break_actions, lets a key combination break every grab, and so
// any lock's.
#pragma once

#include <string>

struct _XDisplay;

namespace rt::x11 {

// The options, comma-separated as stored; empty when none are set.
std::string xkb_options(_XDisplay* display);
// Whether `options` holds grab:break_actions.
bool breaks_grabs(const std::string& options);

}  // namespace rt::x11
