// SDL joysticks read as the multimedia library reads devices: positions shifted to 0..65535,
// the first 32 buttons, the first hat in hundredths of a degree.
// A device that went away is noticed through SDL_JoystickGetAttached, so removal events need
// no handling of their own.
#include "ZvSdlJoystick.h"

#include "ZvWinJoystick.h"
#include "ZvWinLog.h"

#include <SDL.h>

namespace zvwin {
namespace sdl {

namespace {

// Puts SDL joysticks behind the JoystickDevice interface, one wrapper per opened device.
// JoystickAdded turns a device index into a wrapper and hands it to AttachJoystick; it is reached
// from UpdateJoysticks here and from EventTranslator::feed, so the same device may be announced
// twice. Reads return the state SDL last refreshed, which UpdateJoysticks does after taking in new
// devices.
class SdlJoystick : public JoystickDevice {
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlJoystick() override { SDL_JoystickClose(joystick_); }

    SDL_JoystickID instance() const { return SDL_JoystickInstanceID(joystick_); }
    bool attached() const override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

    JOYCAPSW caps() const override {
        JOYCAPSW caps =
            MakeJoystickCaps(SDL_JoystickName(joystick_), SDL_JoystickNumAxes(joystick_),
                             SDL_JoystickNumButtons(joystick_), SDL_JoystickNumHats(joystick_) > 0);
        caps.wMid = SDL_JoystickGetVendor(joystick_);
        caps.wPid = SDL_JoystickGetProduct(joystick_);
        return caps;
    }

    MMRESULT read(JOYINFOEX& info) override {
        const int axes = SDL_JoystickNumAxes(joystick_);
        // Fills all six positions, so a two-axis stick reports 32768, the centre, on the other
        // four.
        for (int i = 0; i < 6; ++i) {
            // -32768..32767 becomes 0..65535, centre 32768.
            info.*JOYSTICK_AXIS_POSITIONS[i] =
                i < axes ? static_cast<DWORD>(SDL_JoystickGetAxis(joystick_, i) + 32768) : 32768;
        }
        info.dwButtons = 0;
        info.dwButtonNumber = 0;
        const int buttons = SDL_JoystickNumButtons(joystick_);
        // Stops at 32 because dwButtons has one bit per button. Buttons 0 and 3 held give
        // dwButtons 9 and dwButtonNumber 2.
        for (int i = 0; i < buttons && i < 32; ++i) {
            if (SDL_JoystickGetButton(joystick_, i)) {
                info.dwButtons |= 1u << i;
                ++info.dwButtonNumber;
            }
        }
        info.dwPOV = JOY_POVCENTERED;
        if (SDL_JoystickNumHats(joystick_) > 0) {
            const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
            // Opposite directions cancel to 0. Right and up together give x 1, y -1, as y grows
            // downwards.
            const int x = ((hat & SDL_HAT_RIGHT) ? 1 : 0) - ((hat & SDL_HAT_LEFT) ? 1 : 0);
            const int y = ((hat & SDL_HAT_DOWN) ? 1 : 0) - ((hat & SDL_HAT_UP) ? 1 : 0);
            info.dwPOV = PovFromDirection(x, y);
        }
        return JOYERR_NOERROR;
    }

private:
    SDL_Joystick* joystick_; // owned: opened for this slot, closed with it
};

} // namespace

void JoystickAdded(int deviceIndex) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (UINT i = 0; i < JOYSTICK_SLOTS; ++i) {
        // The cast gives null for an empty slot or another kind of device, and both are passed
        // over.
        auto* held = dynamic_cast<SdlJoystick*>(JoystickInSlot(i));
        // Compares instance ids because a device index can change as devices come and go.
        if (held && held->attached() && held->instance() == instance) return;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick) {
        Log("zvwin: joystick %d cannot be opened: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    AttachJoystick(std::make_unique<SdlJoystick>(joystick));
}

void UpdateJoysticks() {
    SDL_PumpEvents();
    SDL_Event events[16];
    int n;
    // Takes up to 16 device events per round until none are left; removals are dropped here.
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED,
                               SDL_JOYDEVICEREMOVED)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (events[i].type == SDL_JOYDEVICEADDED) JoystickAdded(events[i].jdevice.which);
        }
    }
    SDL_JoystickUpdate();
}

} // namespace sdl
} // namespace zvwin
