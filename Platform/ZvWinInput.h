// Input as a backend delivers it: the one place that packs keys, mouse, size and close
// requests into queued messages with Win32's parameters. Backends call it from their event
// pump; headless tests call it to inject input as if a window system had sent it.
// Main thread, like the backends' pumps; messages for unknown windows are dropped.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

// One key event. The message is WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP when
// `system` is set. lParam: repeat count 1, scanCode in bits 16-23, `extended` in bit 24,
// `altDown` in bit 29, bit 30 for a repeat (and every key-up), bit 31 for a key-up.
struct KeyStroke {
    UINT vk = 0;
    WCHAR character = 0;   // key-down only: what TranslateMessage turns into WM_CHAR (0 none)
    bool extended = false; // right Control and right Alt, the cursor block, keypad Enter, ...
    bool repeat = false;   // key-down only: the key was already down (auto-repeat)
    bool system = false;   // F10, and keys pressed while Alt is held without Control
    bool altDown = false;
    BYTE scanCode = 0;
};

void DeliverKeyDown(HWND window, const KeyStroke& key);
void DeliverKeyUp(HWND window, const KeyStroke& key);
// Client position. A move queued right behind another move of the window replaces it (the
// newest position wins), so a stream of moves never builds a backlog.
void DeliverMouseMove(HWND window, int x, int y);
// button 0 left, 1 right, 2 middle (others are ignored); client position.
void DeliverMouseButton(HWND window, int button, bool down, int x, int y);
// delta: WHEEL_DELTA (120) per notch, positive away from the user, clamped to 16 bits;
// 0 queues nothing. Screen position.
void DeliverMouseWheel(HWND window, int delta, int screenX, int screenY);
// The window system resized the client area: records it and posts WM_SIZE, unless a side is
// below 1 or the size is the one last told. Returns whether a message was posted.
bool DeliverSize(HWND window, int width, int height);
// A close request (window manager, Alt+F4 of the system, a quit signal): posts WM_CLOSE.
void DeliverClose(HWND window);

// The character a key press types when the window system gives no text for it: Backspace 8,
// Tab 9, Return and keypad Enter 13, Escape 27, Control with A-Z 1-26 and with [ \ ] 27-29,
// Control with Space 32; 0 for everything else (cursor keys, function keys, Delete, modifiers,
// and Control with Alt, which types through the window system's text).
WCHAR TranslatedCharacter(UINT vk, bool controlDown, bool altDown);

} // namespace zvwin
