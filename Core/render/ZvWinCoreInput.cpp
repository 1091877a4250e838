// Win32Core's window input and joystick polling: the key map, the queue of window-input
// records and its drain into CoreInput, and the multimedia-joystick scan and poll.
#include "input/ZvCoreInput.h"
#include "render/ZvWinCore.h"

#include <cstdint>

namespace Zivuvuri {

using namespace zvwin;

namespace {

// One row of the key map: a run of virtual keys and the engine code of the first (the others
// follow in order).
struct KeyRow {
    // Both ends of a run are inclusive, so a row for a single key names that key twice.
    UINT firstVk;
    UINT lastVk;
    // The engine codes of a run have to be consecutive too, because initKeymap adds the offset
    // within the run to this one.
    int firstCode;
};

// Two virtual keys may share one engine code, as VK_OEM_3 and VK_OEM_8 do. If two rows covered the
// same virtual key, the later row would win, since initKeymap writes them in order.
constexpr KeyRow keyRows[] = {
    {VK_BACK, VK_BACK, KEY_BACKSPACE},
    {VK_TAB, VK_TAB, KEY_TAB},
    {VK_CLEAR, VK_CLEAR, KEY_CLEAR},
    {VK_RETURN, VK_RETURN, KEY_RETURN},
    {VK_PAUSE, VK_PAUSE, KEY_PAUSE},
    {VK_ESCAPE, VK_ESCAPE, KEY_ESCAPE},
    {VK_SPACE, VK_SPACE, KEY_SPACE},
    {'0', '9', KEY_0},
    {'A', 'Z', KEY_a},
    {VK_OEM_7, VK_OEM_7, KEY_QUOTE},
    {VK_OEM_COMMA, VK_OEM_COMMA, KEY_COMMA},
    {VK_OEM_MINUS, VK_OEM_MINUS, KEY_MINUS},
    {VK_OEM_PERIOD, VK_OEM_PERIOD, KEY_PERIOD},
    {VK_OEM_2, VK_OEM_2, KEY_SLASH},
    {VK_OEM_1, VK_OEM_1, KEY_SEMICOLON},
    {VK_OEM_102, VK_OEM_102, KEY_LESS},
    {VK_OEM_PLUS, VK_OEM_PLUS, KEY_EQUALS},
    {VK_OEM_4, VK_OEM_4, KEY_LEFTBRACKET},
    {VK_OEM_5, VK_OEM_5, KEY_BACKSLASH},
    {VK_OEM_6, VK_OEM_6, KEY_RIGHTBRACKET},
    {VK_OEM_3, VK_OEM_3, KEY_BACKQUOTE},
    {VK_OEM_8, VK_OEM_8, KEY_BACKQUOTE},
    {VK_DELETE, VK_DELETE, KEY_DELETE},
    {VK_NUMPAD0, VK_NUMPAD0 + 9, KEY_KP0},
    {VK_DECIMAL, VK_DECIMAL, KEY_KP_PERIOD},
    {VK_DIVIDE, VK_DIVIDE, KEY_KP_DIVIDE},
    {VK_MULTIPLY, VK_MULTIPLY, KEY_KP_MULTIPLY},
    {VK_SUBTRACT, VK_SUBTRACT, KEY_KP_MINUS},
    {VK_ADD, VK_ADD, KEY_KP_PLUS},
    {VK_UP, VK_UP, KEY_UP},
    {VK_DOWN, VK_DOWN, KEY_DOWN},
    {VK_RIGHT, VK_RIGHT, KEY_RIGHT},
    {VK_LEFT, VK_LEFT, KEY_LEFT},
    {VK_INSERT, VK_INSERT, KEY_INSERT},
    {VK_HOME, VK_HOME, KEY_HOME},
    {VK_END, VK_END, KEY_END},
    {VK_PRIOR, VK_PRIOR, KEY_PAGEUP},
    {VK_NEXT, VK_NEXT, KEY_PAGEDOWN},
    {VK_F1, VK_F1 + 14, KEY_F1}, // F1 ... F15
    {VK_NUMLOCK, VK_NUMLOCK, KEY_NUMLOCK},
    {VK_CAPITAL, VK_CAPITAL, KEY_CAPSLOCK},
    {VK_SCROLL, VK_SCROLL, KEY_SCROLLOCK},
    {VK_RSHIFT, VK_RSHIFT, KEY_RSHIFT},
    {VK_LSHIFT, VK_LSHIFT, KEY_LSHIFT},
    {VK_RCONTROL, VK_RCONTROL, KEY_RCTRL},
    {VK_LCONTROL, VK_LCONTROL, KEY_LCTRL},
    {VK_RMENU, VK_RMENU, KEY_RALT},
    {VK_LMENU, VK_LMENU, KEY_LALT},
    {VK_LWIN, VK_LWIN, KEY_LSUPER},
    {VK_RWIN, VK_RWIN, KEY_RSUPER},
    {VK_HELP, VK_HELP, KEY_HELP},
    {VK_SNAPSHOT, VK_SNAPSHOT, KEY_PRINT},
    {VK_CANCEL, VK_CANCEL, KEY_BREAK},
    {VK_APPS, VK_APPS, KEY_MENU},
};

// A hat reading as two axes: x -1 left ... +1 right, y -1 forward ... +1 back; centred (0, 0).
void povDirection(unsigned int pov, int& x, int& y) {
    // This test has to come first: JOY_POVCENTERED is 65535, which the comparisons below would
    // take for an angle past 27000 and turn into left and forward.
    if (pov == JOY_POVCENTERED) {
        x = 0;
        y = 0;
        return;
    }
    // The angle is in hundredths of a degree, clockwise from forward. 4500 gives (1, -1), 9000
    // gives (1, 0), 18000 gives (0, 1) and 31500 gives (-1, -1); the exact quarter turns leave the
    // other axis at 0.
    x = (pov > 0 && pov < 18000) ? 1 : (pov > 18000 ? -1 : 0);
    y = (pov < 9000 || pov > 27000) ? -1 : ((pov > 9000 && pov < 27000) ? 1 : 0);
}

} // namespace

// ---- Key map -----------------------------------------------------------------------------

void Win32Core::initKeymap() {
    // Filling the whole map first makes a key without a row read as KEY_UNKNOWN, so mapKey can
    // return the slot it finds without another test.
    for (int& code : keyMap) code = KEY_UNKNOWN;
    for (const KeyRow& row : keyRows) {
        // 'C' is two past 'A', so it gets KEY_a + 2. The index is not checked here: a new row must
        // keep lastVk below KEYMAP_SIZE.
        for (UINT vk = row.firstVk; vk <= row.lastVk; ++vk)
            keyMap[vk] = row.firstCode + static_cast<int>(vk - row.firstVk);
    }
}

// Turns the virtual key of a key message into an engine code. The down and up handlers both go
// through here, so a press and its release give the same code.
KeyCode Win32Core::mapKey(LPARAM lParam, WPARAM virtualKey) const {
    // Bit 24 of a key message's lParam is the extended-key flag, which Windows sets for the
    // right-hand Ctrl and Alt.
    const bool extended = (static_cast<std::uintptr_t>(lParam) >> 24) & 1;
    WPARAM vk = virtualKey;
    // Key messages name Ctrl and Alt without their side, while the key map has rows for the sided
    // keys only. Without this step both would come out as KEY_UNKNOWN.
    if (vk == VK_CONTROL) vk = extended ? VK_RCONTROL : VK_LCONTROL;
    else if (vk == VK_MENU) vk = extended ? VK_RMENU : VK_LMENU;
    // The bound is tested after the side is chosen, so it covers the value that really indexes the
    // map.
    if (vk >= static_cast<WPARAM>(KEYMAP_SIZE)) return KEY_UNKNOWN;
    return static_cast<KeyCode>(keyMap[vk]);
}

// ---- Window-input queue --------------------------------------------------------------------

void Win32Core::appendEvent(const Win32Event& event) {
    // checkEvents holds the same mutex while it drains the queue, so a record is added either
    // before a drain or after it. Records go in at the back and leave from the front, which keeps
    // a press ahead of its release.
    lockMutex(eventMutex);
    win32Events.push_back(event);
    unlockMutex(eventMutex);
}

// The key is mapped before it is queued, so the record already holds an engine code and
// checkEvents needs neither lParam nor the key map.
void Win32Core::handleKeyDown(LPARAM lParam, WPARAM wParam, char16_t character) {
    Win32Event e;
    e.eventCode = InputEvent::INPUT_EVENT_KEY_DOWN;
    e.keyCode = mapKey(lParam, wParam);
    e.unicodeChar = character;
    appendEvent(e);
}

// No character is passed for a release; the record keeps whatever unicodeChar a new Win32Event
// starts with.
void Win32Core::handleKeyUp(LPARAM lParam, WPARAM wParam) {
    Win32Event e;
    e.eventCode = InputEvent::INPUT_EVENT_KEY_UP;
    e.keyCode = mapKey(lParam, wParam);
    appendEvent(e);
}

// Builds the record shared by all mouse messages. Moves and wheel turns pass button 0, which
// checkEvents does not read for them.
void Win32Core::appendMouseEvent(int eventCode, int button, LPARAM lParam) {
    Win32Event e;
    e.eventCode = eventCode;
    e.mouseButton = static_cast<unsigned char>(button);
    // The two macros read signed 16-bit halves, so a position left of or above the window's origin
    // stays negative: an lParam of 0x0064FFF6 gives x = -10 and y = 100.
    e.mouseX = GET_X_LPARAM(lParam);
    e.mouseY = GET_Y_LPARAM(lParam);
    appendEvent(e);
}

void Win32Core::handleMouseDown(int button, LPARAM lParam, WPARAM wParam) {
    appendMouseEvent(InputEvent::INPUT_EVENT_MOUSE_DOWN, button, lParam);
}

void Win32Core::handleMouseUp(int button, LPARAM lParam, WPARAM wParam) {
    appendMouseEvent(InputEvent::INPUT_EVENT_MOUSE_UP, button, lParam);
}

void Win32Core::handleMouseMove(LPARAM lParam, WPARAM wParam) {
    appendMouseEvent(InputEvent::INPUT_EVENT_MOUSE_MOVE, 0, lParam);
}

// Only the sign of the wheel delta counts: 120 and 360 each queue a single WHEEL_UP, and -120 a
// single WHEEL_DOWN.
void Win32Core::handleMouseWheel(LPARAM lParam, WPARAM wParam) {
    appendMouseEvent(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? InputEvent::INPUT_EVENT_WHEEL_DOWN
                                                        : InputEvent::INPUT_EVENT_WHEEL_UP,
                     0, lParam);
}

void Win32Core::checkEvents() {
    // The lock is held until the queue is empty, calls into input included, so another thread that
    // appends a record waits for the whole drain.
    lockMutex(eventMutex);
    while (!win32Events.empty()) {
        // A copy, not a reference: pop_front on the next line destroys the queued record.
        const Win32Event e = win32Events.front();
        win32Events.pop_front();
        // A record of another type has already been popped, so it is dropped here and not kept for
        // later.
        if (e.eventType != Win32Event::INPUT_EVENT) continue;
        // The time is that of the drain, not of the window message; records queued between two
        // drains get nearly equal times.
        const int now = static_cast<int>(getTicks());
        switch (e.eventCode) {
        case InputEvent::INPUT_EVENT_MOUSE_DOWN:
            input->setMouseButtonState(e.mouseButton, true, now);
            break;
        case InputEvent::INPUT_EVENT_MOUSE_UP:
            input->setMouseButtonState(e.mouseButton, false, now);
            break;
        case InputEvent::INPUT_EVENT_MOUSE_MOVE:
            // The delta has to be taken before lastMouseX and lastMouseY are overwritten. From
            // (100, 50) to (104, 47) it is (4, -3); in the other order it would be zero.
            input->setDeltaPosition(e.mouseX - lastMouseX, e.mouseY - lastMouseY);
            lastMouseX = e.mouseX;
            lastMouseY = e.mouseY;
            input->setMousePosition(e.mouseX, e.mouseY, now);
            break;
        // The wheel events carry the current mouse position, not the record's.
        case InputEvent::INPUT_EVENT_WHEEL_UP: input->mouseWheelUp(now); break;
        case InputEvent::INPUT_EVENT_WHEEL_DOWN: input->mouseWheelDown(now); break;
        case InputEvent::INPUT_EVENT_KEY_DOWN:
            input->setKeyState(static_cast<KeyCode>(e.keyCode), e.unicodeChar, true, now);
            break;
        case InputEvent::INPUT_EVENT_KEY_UP:
            input->setKeyState(static_cast<KeyCode>(e.keyCode), e.unicodeChar, false, now);
            break;
        default: break;
        }
    }
    unlockMutex(eventMutex);
}

// ---- Joysticks -----------------------------------------------------------------------------

void Win32Core::initGamepad() {
    // Ids are handed out upwards from 0 and not given back, so a device that is unplugged and
    // found again by a later scan gets a new id.
    nextDeviceID = 0;
    detectGamepads();
}

void Win32Core::detectGamepads() {
    // Set even when the scan finds nothing, so that Gamepad_processEvents waits a full interval
    // before it scans again.
    lastGamepadDetectTicks = getTicks();
    // This is the number of joysticks the driver supports, not the number attached, so each id
    // still has to be probed below.
    const UINT count = joyGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        // A known id is skipped before it is read: reading it here could take the unplug
        // report that the next poll must see to forget the device.
        bool known = false;
        for (const GamepadDeviceEntry* entry : gamepads)
            known = known || entry->pollState.joystickID == id;
        if (known) continue;

        JOYINFOEX info; // sized, asking for every field
        // A failed read means that no usable device answers at this id; it is tried again at the
        // next scan.
        if (joyGetPosEx(id, &info) != JOYERR_NOERROR) continue;
        JOYCAPSW caps;
        if (joyGetDevCapsW(id, &caps, sizeof(JOYCAPSW)) != JOYERR_NOERROR) continue;

        GamepadDeviceEntry* entry = new GamepadDeviceEntry();
        entry->deviceID = nextDeviceID++;
        const bool hasPov = (caps.wCaps & JOYCAPS_HASPOV) != 0;
        // The hat is reported as two more axes, which wNumAxes does not count.
        entry->numAxes = static_cast<int>(caps.wNumAxes) + (hasPov ? 2 : 0);
        // Bit i of a 32-bit button mask: no device can report more than 32.
        entry->numButtons = static_cast<int>(
            caps.wNumButtons < JOYSTICK_MAX_BUTTONS ? caps.wNumButtons : JOYSTICK_MAX_BUTTONS);
        GamepadPollState& s = entry->pollState;
        s.joystickID = id;
        // The first reading is the baseline for the next poll: only changes from it are reported,
        // so a stick at rest produces no axis event on connection.
        s.lastReading = info;
        // Axes the device lacks get -1 and take no number, so the indices have no gaps. With Z, R
        // and a hat but no U or V, z is 2, r is 3 and the hat takes 4 and 5, matching numAxes = 4
        // + 2.
        int next = 2; // x is 0 and y is 1
        s.xAxis = 0;
        s.yAxis = 1;
        s.zAxis = (caps.wCaps & JOYCAPS_HASZ) ? next++ : -1;
        s.rAxis = (caps.wCaps & JOYCAPS_HASR) ? next++ : -1;
        s.uAxis = (caps.wCaps & JOYCAPS_HASU) ? next++ : -1;
        s.vAxis = (caps.wCaps & JOYCAPS_HASV) ? next++ : -1;
        s.povXAxis = hasPov ? next++ : -1;
        s.povYAxis = hasPov ? next++ : -1;
        // The order must match that of JOYSTICK_AXIS_RANGES, which the loop reads with the same
        // index.
        const int axes[6] = {s.xAxis, s.yAxis, s.zAxis, s.rAxis, s.uAxis, s.vAxis};
        for (int a = 0; a < 6; ++a) {
            if (axes[a] < 0) continue;
            // Ranges are stored under the engine's axis index, where handleAxisChange looks them
            // up. The hat's two axes get none, as handlePOVChange sends finished values.
            s.axisRanges[axes[a]][0] = caps.*JOYSTICK_AXIS_RANGES[a][0];
            s.axisRanges[axes[a]][1] = caps.*JOYSTICK_AXIS_RANGES[a][1];
        }

        // The entry is in the list before input hears of the device, so whatever addJoystick sets
        // off already finds it there.
        gamepads.push_back(entry);
        input->addJoystick(entry->deviceID);
    }
}

void Win32Core::Gamepad_processEvents() {
    // Listeners run inside this poll; one that runs a frame (a script calling Update) would
    // otherwise poll again and report the same changes a second time.
    if (pollingGamepads) return;
    pollingGamepads = true;

    // A difference, so the test holds across the tick count's wrap.
    if (getTicks() - lastGamepadDetectTicks > GAMEPAD_SCAN_INTERVAL) detectGamepads();

    size_t i = 0;
    // The size is read again on each pass, because an unplugged device shortens the list during
    // the walk.
    while (i < gamepads.size()) {
        GamepadDeviceEntry* entry = gamepads[i];
        JOYINFOEX info;
        const MMRESULT result = joyGetPosEx(entry->pollState.joystickID, &info);
        if (result == JOYERR_UNPLUGGED) {
            // The id is copied out because the entry is deleted before removeJoystick needs it.
            const unsigned int deviceID = entry->deviceID;
            gamepads.erase(gamepads.begin() + static_cast<long>(i)); // the next one moves to i
            delete entry;
            input->removeJoystick(deviceID);
            continue;
        }
        if (result == JOYERR_NOERROR) {
            // A reference into the entry, not a copy: lastReading may be replaced only once axes,
            // hat and buttons have all been compared.
            const JOYINFOEX& old = entry->pollState.lastReading;
            const GamepadPollState& s = entry->pollState;
            const int axes[6] = {s.xAxis, s.yAxis, s.zAxis, s.rAxis, s.uAxis, s.vAxis};
            for (int a = 0; a < 6; ++a) {
                // Raw positions are compared here; an axis the device lacks carries -1, and
                // handleAxisChange drops it.
                const DWORD position = info.*JOYSTICK_AXIS_POSITIONS[a];
                if (position != old.*JOYSTICK_AXIS_POSITIONS[a])
                    handleAxisChange(entry, axes[a], position);
            }
            if (info.dwPOV != old.dwPOV) handlePOVChange(entry, old.dwPOV, info.dwPOV);
            if (info.dwButtons != old.dwButtons)
                handleButtonChange(entry, old.dwButtons, info.dwButtons);
            entry->pollState.lastReading = info;
        }
        // Any other answer: nothing this frame.
        ++i;
    }

    // If this stayed true, every later poll would return at its first test.
    pollingGamepads = false;
}

// Scales a raw position to -1 ... 1 over the range kept at detection. With a range of 0 to 1000,
// position 750 gives 0.75 * 2 - 1 = 0.5. The first test drops absent axes, whose index is -1,
// before it can reach axisRanges.
void Win32Core::handleAxisChange(GamepadDeviceEntry* entry, int axisIndex, unsigned int position) {
    if (axisIndex < 0 || axisIndex >= entry->numAxes ||
        axisIndex >= static_cast<int>(JOYSTICK_MAX_AXES))
        return;
    const std::int64_t minimum = entry->pollState.axisRanges[axisIndex][0];
    const std::int64_t maximum = entry->pollState.axisRanges[axisIndex][1];
    // Signed differences and a clamp: a device reporting an empty range, or a position outside
    // its range, still gives a value in -1 ... 1 (an empty range reads as centred).
    double value = 0;
    if (maximum != minimum) {
        value = static_cast<double>(static_cast<std::int64_t>(position) - minimum) /
                    static_cast<double>(maximum - minimum) * 2 -
                1;
        if (value < -1) value = -1;
        if (value > 1) value = 1;
    }
    input->joystickAxisMoved(static_cast<unsigned int>(axisIndex), static_cast<float>(value),
                             entry->deviceID);
}

// Turns both readings into directions and reports only the axis that differs. From 0 to 4500, x
// goes from 0 to 1 while y stays -1, so one event is sent; a turn within one sector, say from 4500
// to 5000, sends none.
void Win32Core::handlePOVChange(GamepadDeviceEntry* entry, unsigned int oldPOV,
                                unsigned int newPOV) {
    const int povX = entry->pollState.povXAxis;
    const int povY = entry->pollState.povYAxis;
    if (povX < 0 || povY < 0) return;
    int oldX, oldY, newX, newY;
    povDirection(oldPOV, oldX, oldY);
    povDirection(newPOV, newX, newY);
    if (newX != oldX)
        input->joystickAxisMoved(static_cast<unsigned int>(povX), static_cast<float>(newX),
                                 entry->deviceID);
    if (newY != oldY)
        input->joystickAxisMoved(static_cast<unsigned int>(povY), static_cast<float>(newY),
                                 entry->deviceID);
}

void Win32Core::handleButtonChange(GamepadDeviceEntry* entry, unsigned int oldButtons,
                                   unsigned int newButtons) {
    // The exclusive or leaves the bits that differ. From 0101 to 0110 it is 0011: button 0 is
    // reported up, button 1 down, and button 2, held in both, is left alone.
    const unsigned int changed = oldButtons ^ newButtons;
    const int count = entry->numButtons < static_cast<int>(JOYSTICK_MAX_BUTTONS)
                          ? entry->numButtons
                          : static_cast<int>(JOYSTICK_MAX_BUTTONS);
    for (int i = 0; i < count; ++i) {
        // The unsigned 1 keeps the shift defined for bit 31 as well.
        const unsigned int bit = 1u << i;
        if (!(changed & bit)) continue;
        if (newButtons & bit) {
            input->joystickButtonDown(static_cast<unsigned int>(i), entry->deviceID);
        } else {
            input->joystickButtonUp(static_cast<unsigned int>(i), entry->deviceID);
        }
    }
}

} // namespace Zivuvuri
