// SDL joysticks in the layer's joystick slots. Internal to Platform/sdl.
#pragma once

namespace zvwin {
namespace sdl {

// SDL announced a device (its device index): open it and give it a slot, unless one already
// holds it. Logs a line when it cannot be opened.
void JoystickAdded(int deviceIndex);
// Pulls the device events out of SDL's queue and refreshes the joystick state.
void UpdateJoysticks();

} // namespace sdl
} // namespace zvwin
