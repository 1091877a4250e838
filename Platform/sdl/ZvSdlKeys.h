// The SDL backend's key map: SDL scancodes (positions on a US keyboard) to Windows virtual keys
// and the extended-key flag. Internal to Platform/sdl; plain integers, no SDL types.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {
namespace sdl {

struct VirtualKey {
    UINT vk = 0; // 0: a key Windows has no virtual key for (no message is made)
    bool extended = false;
};

// scancode and keycode (sym) as SDL reports them, mod its modifier bits. Letters follow the
// layout (the keycode when it is a-z); everything else follows the position. Keypad digits and
// the keypad point follow NumLock: digits with it on, the cursor keys (not extended) with it off.
// Pause with Control is Break (VK_CANCEL).
VirtualKey VirtualKeyFor(int scancode, int sym, unsigned mod);

} // namespace sdl
} // namespace zvwin
