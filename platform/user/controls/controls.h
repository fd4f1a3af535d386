// The standard controls: the window classes "Button", "Edit", "Static" and
// "ComboBox" that dialog templates name (with "ComboLBox", the list a combo
// box drops). The runtime registers them when it starts.
#pragma once

namespace rt {

class WindowManager;

void register_control_classes(WindowManager& windows);

}  // namespace rt
