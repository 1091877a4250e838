// CoreInput: state changes and their events. Range checks keep script- and device-supplied
// indexes inside the state arrays; an out-of-range change is still reported to listeners.
#include "input/ZvCoreInput.h"

namespace Zivuvuri {

// Turns device reports into stored state plus events: a report is written into this object's
// arrays or joystick records, then dispatched as a newly allocated InputEvent. Keys, mouse
// position, joystick buttons and axes are stored before the dispatch, so listeners that query them
// see the new value; mouse buttons are stored after it. Joystick reports find their record by
// device ID, so addJoystick has to come before a device's button and axis reports.
CoreInput::CoreInput() = default;

CoreInput::~CoreInput() = default;

// The old state is not compared with the new one, so a repeated press dispatches another key-down
// event.
void CoreInput::setKeyState(KeyCode key, char16_t charCode, bool pressed, int ticks) {
    if (key >= 0 && key < MAX_KEYS) keys[key] = pressed;
    dispatchEvent(new InputEvent(key, charCode, ticks),
                  pressed ? InputEvent::INPUT_EVENT_KEY_DOWN : InputEvent::INPUT_EVENT_KEY_UP);
}

// The stored position also goes into later button and wheel events, so a move has to be reported
// before the click that belongs to it.
void CoreInput::setMousePosition(int x, int y, int ticks) {
    mousePosition.set(x, y);
    dispatchEvent(new InputEvent(mousePosition, ticks), InputEvent::INPUT_EVENT_MOUSE_MOVE);
}

// Stores without an event, and replaces rather than adds: deltas of 3 and then 4 leave 4.
void CoreInput::setDeltaPosition(int dx, int dy) { deltaMousePosition.set(dx, dy); }

void CoreInput::setMouseButtonState(int button, bool pressed, int ticks) {
    InputEvent* event = new InputEvent(mousePosition, ticks);
    event->mouseButton = button;
    // Made before the dispatch because it takes the alive flag from this object, which must still
    // exist at that point.
    const Watched<EventDispatcher> self(this);
    dispatchEvent(event,
                  pressed ? InputEvent::INPUT_EVENT_MOUSE_DOWN : InputEvent::INPUT_EVENT_MOUSE_UP);
    // A listener may have deleted this input (a script's own).
    if (!self.get()) return;
    // Recorded after the delivery on purpose: a listener of a fresh press asks for the
    // button's previous state and gets it.
    if (button >= 0 && button < MAX_MOUSE_BUTTONS) mouseButtons[button] = pressed;
}

void CoreInput::mouseWheelUp(int ticks) {
    dispatchEvent(new InputEvent(mousePosition, ticks), InputEvent::INPUT_EVENT_WHEEL_UP);
}

void CoreInput::mouseWheelDown(int ticks) {
    dispatchEvent(new InputEvent(mousePosition, ticks), InputEvent::INPUT_EVENT_WHEEL_DOWN);
}

void CoreInput::addJoystick(unsigned int deviceID) {
    auto info = std::make_unique<JoystickInfo>();
    info->deviceID = deviceID;
    joysticks.push_back(std::move(info));
    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    dispatchEvent(event, InputEvent::INPUT_EVENT_JOY_ATTACHED);
}

void CoreInput::removeJoystick(unsigned int deviceID) {
    for (auto it = joysticks.begin(); it != joysticks.end(); ++it) {
        if ((*it)->deviceID != deviceID) continue;
        // Destroys the record, so pointers to it from the lookups end here. The erase also
        // invalidates the iterator, which is why the function returns instead of continuing the
        // loop.
        joysticks.erase(it);
        InputEvent* event = new InputEvent();
        event->joystickDeviceID = deviceID;
        dispatchEvent(event, InputEvent::INPUT_EVENT_JOY_DETACHED);
        return;
    }
}

void CoreInput::joystickButtonDown(unsigned int button, unsigned int deviceID) {
    setJoystickButton(button, true, deviceID);
}

void CoreInput::joystickButtonUp(unsigned int button, unsigned int deviceID) {
    setJoystickButton(button, false, deviceID);
}

void CoreInput::setJoystickButton(unsigned int button, bool down, unsigned int deviceID) {
    JoystickInfo* info = getJoystickInfoByID(deviceID);
    // A device that was never added, or is already removed, changes nothing and sends no event.
    if (!info) return;
    if (button < JoystickInfo::MAX_BUTTONS) info->buttonStates[button] = down;
    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickButton = button;
    dispatchEvent(event, down ? InputEvent::INPUT_EVENT_JOY_BUTTON_DOWN
                              : InputEvent::INPUT_EVENT_JOY_BUTTON_UP);
}

void CoreInput::joystickAxisMoved(unsigned int axis, float value, unsigned int deviceID) {
    JoystickInfo* info = getJoystickInfoByID(deviceID);
    if (!info) return;
    if (axis < JoystickInfo::MAX_AXES) info->axisValues[axis] = value;
    InputEvent* event = new InputEvent();
    event->joystickDeviceID = deviceID;
    event->joystickAxis = axis;
    event->joystickAxisValue = value;
    dispatchEvent(event, InputEvent::INPUT_EVENT_JOY_AXIS_MOVED);
}

bool CoreInput::getKeyState(KeyCode key) const { return key >= 0 && key < MAX_KEYS && keys[key]; }

bool CoreInput::getMouseButtonState(int button) const {
    return button >= 0 && button < MAX_MOUSE_BUTTONS && mouseButtons[button];
}

// The index is a position, not a device ID: once the joystick at 0 is removed, the one at 1
// answers to 0.
JoystickInfo* CoreInput::getJoystickInfoByIndex(unsigned int index) const {
    return index < joysticks.size() ? joysticks[index].get() : nullptr;
}

// The list keeps ownership; the record stays at its address while other joysticks are added.
JoystickInfo* CoreInput::getJoystickInfoByID(unsigned int deviceID) const {
    for (const auto& info : joysticks) {
        if (info->deviceID == deviceID) return info.get();
    }
    return nullptr;
}

} // namespace Zivuvuri
