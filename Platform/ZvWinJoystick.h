// The multimedia library's joystick calls over a table of 16 slots, and the device interface
// backends fill the slots with (SDL joysticks; fakes for tests).
// A slot is empty, holds an attached device, or holds a device that went away: that one
// answers JOYERR_UNPLUGGED once and is then freed, so a poller always sees the unplug before
// the slot can take a new device. At most 32 buttons and 6 plain axes plus one hat are reported.
#pragma once

#include "ZvWinTypes.h"

#include <memory>

namespace zvwin {

using MMRESULT = UINT;

constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165; // no such slot, an empty slot, or a wrong size
constexpr MMRESULT JOYERR_NOCANDO = 166;
constexpr MMRESULT JOYERR_UNPLUGGED = 167; // the slot's device went away

constexpr DWORD JOY_RETURNALL = 0xFF;
constexpr DWORD JOY_POVCENTERED = 0xFFFF;
constexpr UINT JOYCAPS_HASZ = 0x01;
constexpr UINT JOYCAPS_HASR = 0x02;
constexpr UINT JOYCAPS_HASU = 0x04;
constexpr UINT JOYCAPS_HASV = 0x08;
constexpr UINT JOYCAPS_HASPOV = 0x10;
constexpr UINT JOYCAPS_POV4DIR = 0x20;

constexpr UINT JOYSTICK_SLOTS = 16;
constexpr UINT JOYSTICK_MAX_AXES = 6;
constexpr UINT JOYSTICK_MAX_BUTTONS = 32;

// One reading: positions 0..65535 (centre 32768), bit i of dwButtons for button i, the hat in
// hundredths of a degree clockwise from forward (JOY_POVCENTERED when centred). 52 bytes.
struct JOYINFOEX {
    DWORD dwSize = sizeof(JOYINFOEX);
    DWORD dwFlags = JOY_RETURNALL;
    DWORD dwXpos = 0;
    DWORD dwYpos = 0;
    DWORD dwZpos = 0;
    DWORD dwRpos = 0;
    DWORD dwUpos = 0;
    DWORD dwVpos = 0;
    DWORD dwButtons = 0;
    DWORD dwButtonNumber = 0; // how many buttons are down
    DWORD dwPOV = JOY_POVCENTERED;
    DWORD dwReserved1 = 0;
    DWORD dwReserved2 = 0;
};
static_assert(sizeof(JOYINFOEX) == 52, "the reading keeps its platform size");

// What a device has. 728 bytes, the platform size callers pass.
struct JOYCAPSW {
    WORD wMid = 0;
    WORD wPid = 0;
    WCHAR szPname[32] = {};
    UINT wXmin = 0, wXmax = 0;
    UINT wYmin = 0, wYmax = 0;
    UINT wZmin = 0, wZmax = 0;
    UINT wNumButtons = 0;
    UINT wPeriodMin = 0, wPeriodMax = 0;
    UINT wRmin = 0, wRmax = 0;
    UINT wUmin = 0, wUmax = 0;
    UINT wVmin = 0, wVmax = 0;
    UINT wCaps = 0;
    UINT wMaxAxes = 0;
    UINT wNumAxes = 0; // plain axes, the hat not counted
    UINT wMaxButtons = 0;
    WCHAR szRegKey[32] = {};
    WCHAR szOEMVxD[260] = {};
};
static_assert(sizeof(JOYCAPSW) == 728, "the capabilities keep their platform size");

// The plain axes by index (x, y, z, r, u, v): each one's position in a reading and its
// minimum and maximum in the capabilities.
inline constexpr DWORD JOYINFOEX::*const JOYSTICK_AXIS_POSITIONS[JOYSTICK_MAX_AXES] = {
    &JOYINFOEX::dwXpos, &JOYINFOEX::dwYpos, &JOYINFOEX::dwZpos,
    &JOYINFOEX::dwRpos, &JOYINFOEX::dwUpos, &JOYINFOEX::dwVpos};
inline constexpr UINT JOYCAPSW::*const JOYSTICK_AXIS_RANGES[JOYSTICK_MAX_AXES][2] = {
    {&JOYCAPSW::wXmin, &JOYCAPSW::wXmax}, {&JOYCAPSW::wYmin, &JOYCAPSW::wYmax},
    {&JOYCAPSW::wZmin, &JOYCAPSW::wZmax}, {&JOYCAPSW::wRmin, &JOYCAPSW::wRmax},
    {&JOYCAPSW::wUmin, &JOYCAPSW::wUmax}, {&JOYCAPSW::wVmin, &JOYCAPSW::wVmax}};

// The number of slots (16), whether or not anything is plugged in.
UINT joyGetNumDevs();
// Reads slot id: JOYERR_NOERROR with the reading, JOYERR_UNPLUGGED for a device that went away,
// JOYERR_PARMS for an empty or unknown slot or when info->dwSize is not sizeof(JOYINFOEX).
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info);
// The same answers; size must be sizeof(JOYCAPSW).
MMRESULT joyGetDevCapsW(UINT_PTR id, JOYCAPSW* caps, UINT size);

// Capabilities of a device with that many axes, buttons and a hat or not: ranges 0..65535,
// axes beyond 6 and buttons beyond 32 are not reported, z/r/u/v flags from the axis count.
JOYCAPSW MakeJoystickCaps(const char* name, int axes, int buttons, bool hat);
// Hat direction (x -1 left .. +1 right, y -1 forward .. +1 back) in hundredths of a degree;
// (0, 0) is JOY_POVCENTERED.
DWORD PovFromDirection(int x, int y);

// A plugged-in device, as a backend provides it. Owned by its slot once attached.
class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    // False once the device went away; the slot then answers JOYERR_UNPLUGGED.
    virtual bool attached() const = 0;
    virtual JOYCAPSW caps() const = 0;
    // Fills positions, buttons and hat of a reading; JOYERR_NOERROR, or another code for a
    // reading that failed this time.
    virtual MMRESULT read(JOYINFOEX& info) = 0;
};

// Puts a device in the lowest empty slot (or, when none is empty, the lowest one whose device
// went away). Returns the slot, or -1 with a log line when all 16 hold attached devices.
int AttachJoystick(std::unique_ptr<JoystickDevice> device);
// The device in a slot, attached or not; null for an empty slot. Borrowed.
JoystickDevice* JoystickInSlot(UINT id);
// Empties every slot (backends call it when they are replaced).
void ClearJoysticks();

namespace test {
// Fake devices for headless tests; they live in the slots like real ones.
// Plugs a device with the capabilities of MakeJoystickCaps, centred (32768) and no button
// down. Returns the slot, or -1.
int PlugJoystick(int axes, int buttons, bool hat);
// The device goes away: the slot answers JOYERR_UNPLUGGED once, then is empty.
void UnplugJoystick(int slot);
// Position 0..65535 of plain axis 0..5 (x, y, z, r, u, v).
void SetJoystickAxis(int slot, int axis, DWORD position);
void SetJoystickButtons(int slot, DWORD buttons);
void SetJoystickPov(int slot, DWORD pov);
// Replaces the capabilities wholesale (to fake a device reporting what real ones cannot).
void SetJoystickCaps(int slot, const JOYCAPSW& caps);
// Every later read of the slot answers this code (JOYERR_NOERROR to read normally again).
void SetJoystickReadResult(int slot, MMRESULT result);
} // namespace test

} // namespace zvwin
