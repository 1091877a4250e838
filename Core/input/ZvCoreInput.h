// CoreInput: the portable input state (keys, mouse buttons, mouse position, attached joysticks)
// and the dispatcher of every change to it as an InputEvent. It owns its joystick records;
// listeners are borrowed as for any EventDispatcher. It never talks to the platform: the core
// feeds it through the state-change operations below.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvVector2.h"
#include "input/ZvInputEvent.h"
#include "input/ZvKeyCodes.h"

#include <memory>
#include <vector>

namespace Zivuvuri {

// One attached joystick.
class JoystickInfo {
public:
    static constexpr unsigned int MAX_AXES = 32;
    static constexpr unsigned int MAX_BUTTONS = 64;

    float axisValues[MAX_AXES] = {}; // -1 ... 1, 0 when attached
    bool buttonStates[MAX_BUTTONS] = {};
    unsigned int deviceID = 0;
};

class CoreInput : public EventDispatcher {
public:
    static constexpr int MAX_KEYS = 512;
    static constexpr int MAX_MOUSE_BUTTONS = 3;

    CoreInput();
    ~CoreInput() override;

    // State changes. Each makes a new InputEvent stamped with `ticks` (the core's tick count)
    // and dispatches it, so the event is gone once the call returns.

    // Records the key when its code is 0 ... 511 (other codes, negative ones too, are
    // dispatched without being recorded), then dispatches 13 (pressed) or 14.
    void setKeyState(KeyCode key, char16_t charCode, bool pressed, int ticks);
    // Stores the position (window pixels), then dispatches 2.
    void setMousePosition(int x, int y, int ticks);
    // Stores the last movement; no event.
    void setDeltaPosition(int dx, int dy);
    // Dispatches 0 (pressed) or 1 at the current position, and only after that delivery
    // records the button, so listeners still see the previous state. Buttons outside 0 ... 2
    // are dispatched but not recorded.
    void setMouseButtonState(int button, bool pressed, int ticks);
    // Dispatch 7 / 8 at the current position; no state.
    void mouseWheelUp(int ticks);
    void mouseWheelDown(int ticks);

    // Appends a joystick (all axes 0, all buttons up) and dispatches 18. An id already
    // attached gets a second record.
    void addJoystick(unsigned int deviceID);
    // Removes the first record with that id and dispatches 19; nothing for an id not attached.
    void removeJoystick(unsigned int deviceID);
    // For an attached id: record the button (indexes below 64) and dispatch 15 / 16; nothing
    // for an id not attached.
    void joystickButtonDown(unsigned int button, unsigned int deviceID);
    void joystickButtonUp(unsigned int button, unsigned int deviceID);
    // For an attached id: record the value (axes below 32) and dispatch 17.
    void joystickAxisMoved(unsigned int axis, float value, unsigned int deviceID);

    // Queries. Out-of-range keys and buttons read as up.
    bool getKeyState(KeyCode key) const;
    bool getMouseButtonState(int button) const;
    Vector2 getMousePosition() const { return mousePosition; }
    Vector2 getMouseDelta() const { return deltaMousePosition; }
    unsigned int getNumJoysticks() const { return static_cast<unsigned int>(joysticks.size()); }
    // Borrowed; valid until that joystick is removed. Null for an index at or past the count.
    JoystickInfo* getJoystickInfoByIndex(unsigned int index) const;
    // Borrowed, as above; null when no joystick has that id.
    JoystickInfo* getJoystickInfoByID(unsigned int deviceID) const;

    // The event a listener was handed, seen as an InputEvent (scripts' cast; no check).
    static InputEvent* createEvent(Event* event) { return static_cast<InputEvent*>(event); }

    bool keys[MAX_KEYS] = {};
    bool mouseButtons[MAX_MOUSE_BUTTONS] = {};
    Vector2 mousePosition;
    Vector2 deltaMousePosition;

private:
    void setJoystickButton(unsigned int button, bool down, unsigned int deviceID);

    std::vector<std::unique_ptr<JoystickInfo>> joysticks; // owned, in the order attached
};

} // namespace Zivuvuri
