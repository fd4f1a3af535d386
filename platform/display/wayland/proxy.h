// The display's owning handles for its Wayland objects are the Wayland
// layer's (wayland/owned.h: Owned<T>, DestroyRequest<T>, abandon(); and
// wayland/core.h: the core objects' requests). This header brings both to
// the display's parts that hold core objects only; protocols.h adds the
// requests of the display's other protocols.
#pragma once

#include "wayland/core.h"
#include "wayland/owned.h"
