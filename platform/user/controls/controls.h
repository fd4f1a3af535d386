// The standard controls: the window classes "Button", "Edit" and "Static"
// that dialog templates name. The runtime registers them when it starts.
#pragma once

namespace rt {

class WindowManager;

void register_control_classes(WindowManager& windows);

}  // namespace rt
