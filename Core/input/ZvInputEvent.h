// InputEvent: one keyboard, mouse or joystick happening, as CoreInput dispatches it, with the
// input event codes it travels under. A plain record over Event: it owns nothing, and every
// field its kind does not use stays zero.
#pragma once

#include "foundation/ZvEvent.h"
#include "foundation/ZvVector2.h"
#include "input/ZvKeyCodes.h"

namespace Zivuvuri {

class InputEvent : public Event {
public:
    // The codes an InputEvent is dispatched with. 3 to 6 come from screen entities; 9 to 12
    // are not used.
    static constexpr int INPUT_EVENT_MOUSE_DOWN = 0;
    static constexpr int INPUT_EVENT_MOUSE_UP = 1;
    static constexpr int INPUT_EVENT_MOUSE_MOVE = 2;
    static constexpr int INPUT_EVENT_MOUSE_OVER = 3;
    static constexpr int INPUT_EVENT_MOUSE_OUT = 4;
    static constexpr int INPUT_EVENT_DOUBLE_CLICK = 5;
    static constexpr int INPUT_EVENT_MOUSE_UP_OUTSIDE = 6;
    static constexpr int INPUT_EVENT_WHEEL_UP = 7;
    static constexpr int INPUT_EVENT_WHEEL_DOWN = 8;
    static constexpr int INPUT_EVENT_KEY_DOWN = 13;
    static constexpr int INPUT_EVENT_KEY_UP = 14;
    static constexpr int INPUT_EVENT_JOY_BUTTON_DOWN = 15;
    static constexpr int INPUT_EVENT_JOY_BUTTON_UP = 16;
    static constexpr int INPUT_EVENT_JOY_AXIS_MOVED = 17;
    static constexpr int INPUT_EVENT_JOY_ATTACHED = 18;
    static constexpr int INPUT_EVENT_JOY_DETACHED = 19;

    // A joystick event: the joystick fields are filled in after construction.
    InputEvent();
    // A mouse event at a position in window pixels (origin top left, y downwards).
    InputEvent(Vector2 mousePosition, int timestamp);
    // A key event; charCode is the character the press typed, 0 when none.
    InputEvent(KeyCode key, char16_t charCode, int timestamp);
    // Whoever borrows bytes of a deleted event (a tween its mouse position) lets go of them
    // first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    KeyCode getKey() const { return key; }
    // The key as a plain integer (scripts compare it with numbers).
    int keyCode() const { return key; }
    Vector2 getMousePosition() const { return mousePosition; }
    int getMouseButton() const { return mouseButton; }

    int mouseButton = 0;   // 0 left, 1 right, 2 middle
    Vector2 mousePosition; // window pixels
    KeyCode key = KEY_UNKNOWN;
    char16_t charCode = 0;             // one UTF-16 unit
    int timestamp = 0;                 // the core's tick count (ms) when the event was made
    unsigned int joystickDeviceID = 0; // the engine's id, never the platform's
    float joystickAxisValue = 0;       // -1 ... 1
    unsigned int joystickButton = 0;
    unsigned int joystickAxis = 0;
};

} // namespace Zivuvuri
