// The 16 joystick slots, the multimedia-library calls over them, and the fake devices tests plug.
#include "ZvWinJoystick.h"

#include "ZvWinBackend.h"
#include "ZvWinLog.h"

#include <array>
#include <cstring>

namespace zvwin {

namespace {

// Answers joystick calls from one fixed table of slots, each owning at most one device. A query
// first lets the current backend update the table, then slotState decides whether the slot has a
// live device, and only then is the device itself asked. AttachJoystick fills slots; a device that
// went away stays in its slot until a query reports it or another device replaces it. The test
// functions put fake devices in the same table and change their fields directly, so tests run the
// same query path as real hardware. The table has no lock.
struct Slot {
    std::unique_ptr<JoystickDevice> device;
};

std::array<Slot, JOYSTICK_SLOTS>& slots() {
    // Allocated once and not freed, so no device destructor runs during static destruction at
    // exit.
    static auto* s = new std::array<Slot, JOYSTICK_SLOTS>; // main thread only
    return *s;
}

// The slot's answer before reading: JOYERR_NOERROR with a live device, JOYERR_UNPLUGGED for a
// device that went away (the slot is emptied, having told the caller once), JOYERR_PARMS else.
MMRESULT slotState(UINT id, JoystickDevice** device) {
    if (id >= JOYSTICK_SLOTS) return JOYERR_PARMS;
    Slot& slot = slots()[id];
    if (!slot.device) return JOYERR_PARMS;
    if (!slot.device->attached()) {
        // Freeing the device makes the report one-time: the next query of the still empty slot
        // gets JOYERR_PARMS.
        slot.device.reset();
        return JOYERR_UNPLUGGED;
    }
    *device = slot.device.get();
    // *device is written only on this path, and the pointer is good only until the slot is emptied
    // or refilled.
    return JOYERR_NOERROR;
}

class FakeJoystick : public JoystickDevice {
public:
    FakeJoystick(int axes, int buttons, bool hat)
        : caps_(MakeJoystickCaps("Fake joystick", axes, buttons, hat)) {
        // A default reading has its axes at 0, which is one end of the range, not the centre.
        for (DWORD JOYINFOEX::*position : JOYSTICK_AXIS_POSITIONS) reading_.*position = 32768;
    }
    bool attached() const override { return attached_; }
    JOYCAPSW caps() const override { return caps_; }
    MMRESULT read(JOYINFOEX& info) override {
        if (result_ != JOYERR_NOERROR) return result_;
        // Copying reading_ overwrites the whole struct, so the caller's size and flags are saved
        // and put back.
        const DWORD size = info.dwSize, flags = info.dwFlags;
        info = reading_;
        info.dwSize = size;
        info.dwFlags = flags;
        info.dwButtonNumber = static_cast<DWORD>(__builtin_popcount(reading_.dwButtons));
        return JOYERR_NOERROR;
    }

    bool attached_ = true;
    JOYCAPSW caps_;
    JOYINFOEX reading_;
    MMRESULT result_ = JOYERR_NOERROR;
};

FakeJoystick* fake(int slot) {
    if (slot < 0 || slot >= static_cast<int>(JOYSTICK_SLOTS)) return nullptr;
    // Slots may also hold a backend's devices; the cast gives null for those and for an empty
    // slot, and the test functions then change nothing.
    auto* f = dynamic_cast<FakeJoystick*>(slots()[slot].device.get());
    if (!f) Log("zvwin: joystick slot %d holds no fake joystick\n", slot);
    return f;
}

} // namespace

UINT joyGetNumDevs() {
    CurrentBackend().updateJoysticks();
    return JOYSTICK_SLOTS;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
    // Bad arguments return before slotState runs, so a malformed call cannot use up the one-time
    // unplug report.
    if (!info || info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    CurrentBackend().updateJoysticks();
    JoystickDevice* device = nullptr;
    const MMRESULT state = slotState(id, &device);
    if (state != JOYERR_NOERROR) return state;
    return device->read(*info);
}

MMRESULT joyGetDevCapsW(UINT_PTR id, JOYCAPSW* caps, UINT size) {
    // The id is compared at full width, because narrowing first would turn 0x100000003 into slot 3
    // on a 64-bit build.
    if (!caps || size != sizeof(JOYCAPSW) || id >= JOYSTICK_SLOTS) return JOYERR_PARMS;
    CurrentBackend().updateJoysticks();
    JoystickDevice* device = nullptr;
    const MMRESULT state = slotState(static_cast<UINT>(id), &device);
    if (state != JOYERR_NOERROR) return state;
    *caps = device->caps();
    return JOYERR_NOERROR;
}

JOYCAPSW MakeJoystickCaps(const char* name, int axes, int buttons, bool hat) {
    JOYCAPSW caps;
    // Stopping at 31 keeps the last of the 32 zeroed units as terminator. Bytes are widened one by
    // one, unsigned so that those above 127 do not become 0xFFxx.
    for (int i = 0; name && name[i] && i < 31; ++i)
        caps.szPname[i] = static_cast<unsigned char>(name[i]);
    const UINT plainAxes = axes < 0 ? 0 : (axes > 6 ? 6 : static_cast<UINT>(axes));
    // A device may have more than 32 buttons (SDL reports up to 255); the 32-bit button mask
    // of a reading cannot hold the rest, so they are not reported.
    caps.wNumButtons = buttons < 0 ? 0 : (buttons > 32 ? 32 : static_cast<UINT>(buttons));
    caps.wMaxButtons = JOYSTICK_MAX_BUTTONS;
    caps.wNumAxes = plainAxes;
    caps.wMaxAxes = JOYSTICK_MAX_AXES;
    for (const auto& range : JOYSTICK_AXIS_RANGES) caps.*range[1] = 65535; // minimums stay 0
    const UINT flags[] = {JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    for (UINT i = 0; i < 4; ++i) {
        // Flag i stands for axis i + 2, as x and y have no flag: 4 axes pass for i = 0 and 1,
        // giving HASZ and HASR.
        if (plainAxes > i + 2) caps.wCaps |= flags[i];
    }
    if (hat) caps.wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    caps.wPeriodMin = 10;
    caps.wPeriodMax = 1000;
    return caps;
}

DWORD PovFromDirection(int x, int y) {
    // Reducing both values to their signs keeps the table index within 0 to 8.
    x = x > 0 ? 1 : (x < 0 ? -1 : 0);
    y = y > 0 ? 1 : (y < 0 ? -1 : 0);
    // Indexed by (y + 1) * 3 + (x + 1): forward row, middle row, back row.
    static constexpr DWORD table[9] = {31500, 0,     4500,  27000, JOY_POVCENTERED,
                                       9000,  22500, 18000, 13500};
    // Forward right (1, -1) gives index 2, 4500; left (-1, 0) gives index 3, 27000.
    return table[(y + 1) * 3 + (x + 1)];
}

int AttachJoystick(std::unique_ptr<JoystickDevice> device) {
    if (!device) return -1;
    auto& all = slots();
    int chosen = -1;
    for (UINT i = 0; i < JOYSTICK_SLOTS && chosen < 0; ++i) {
        if (!all[i].device) chosen = static_cast<int>(i);
    }
    // If chosen is still negative here, every slot holds a device, so no null check is needed.
    for (UINT i = 0; i < JOYSTICK_SLOTS && chosen < 0; ++i) {
        if (!all[i].device->attached()) chosen = static_cast<int>(i);
    }
    // The refused device is destroyed with the parameter, so a caller must not go on using a
    // pointer to it.
    if (chosen < 0) {
        Log("zvwin: all %u joystick slots are in use, a new joystick is ignored\n", JOYSTICK_SLOTS);
        return -1;
    }
    all[chosen].device = std::move(device);
    return chosen;
}

// Looking here does not empty the slot of a departed device, unlike a query through slotState.
JoystickDevice* JoystickInSlot(UINT id) {
    return id < JOYSTICK_SLOTS ? slots()[id].device.get() : nullptr;
}

void ClearJoysticks() {
    for (Slot& s : slots()) s.device.reset();
}

namespace test {

int PlugJoystick(int axes, int buttons, bool hat) {
    return AttachJoystick(std::make_unique<FakeJoystick>(axes, buttons, hat));
}

// This only marks the device; the next valid query empties the slot.
void UnplugJoystick(int slot) {
    if (FakeJoystick* f = fake(slot)) f->attached_ = false;
}

void SetJoystickAxis(int slot, int axis, DWORD position) {
    FakeJoystick* f = fake(slot);
    if (!f) return;
    if (axis < 0 || axis >= 6) {
        Log("zvwin: joystick axis %d does not exist (0 to 5)\n", axis);
        return;
    }
    f->reading_.*JOYSTICK_AXIS_POSITIONS[axis] = position;
}

void SetJoystickButtons(int slot, DWORD buttons) {
    if (FakeJoystick* f = fake(slot)) f->reading_.dwButtons = buttons;
}

void SetJoystickPov(int slot, DWORD pov) {
    if (FakeJoystick* f = fake(slot)) f->reading_.dwPOV = pov;
}

void SetJoystickCaps(int slot, const JOYCAPSW& caps) {
    if (FakeJoystick* f = fake(slot)) f->caps_ = caps;
}

// An unplugged device still answers JOYERR_UNPLUGGED, since slotState checks attached() before
// read() is reached.
void SetJoystickReadResult(int slot, MMRESULT result) {
    if (FakeJoystick* f = fake(slot)) f->result_ = result;
}

} // namespace test
} // namespace zvwin
