// Choosing between the two backends linked into one program; SDL joysticks through the winmm-style slots, with a virtual joystick (no device needed):
// positions 0..65535, at most 32 buttons, the hat in hundredths of a degree, and the unplug.
#include "ZvNullBackend.h"
#include "ZvSdlBackend.h"
#include "ZvWin.h"
#include "ZvWinBackend.h"

#include <gtest/gtest.h>
#include <SDL.h>

using namespace zvwin;

namespace {

// Two tests drive the Win32-style calls and check the answers against SDL's own state. The first
// makes a window under each backend in turn, since a window's fate across the switch shows which
// backend owns it. The second attaches a virtual joystick, finds its slot by button count through
// findSlot, moves it through SDL and reads it back through joyGetPosEx, then detaches it. Both
// choose their backend first, because that choice is shared by the whole program.
int findSlot(UINT buttons) {
    for (UINT id = 0; id < joyGetNumDevs(); ++id) {
        JOYCAPSW caps;
        if (joyGetDevCapsW(id, &caps, sizeof caps) == JOYERR_NOERROR &&
            caps.wNumButtons == buttons) {
            return static_cast<int>(id);
        }
    }
    return -1;
}

LRESULT plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeWindow() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = L"ZVCHOICE";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"ZVCHOICE", L"Choice", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
}

TEST(Backends, BothLinkIntoOneProgramAndTheLastChoiceHolds) {
    UseNullBackend();
    EXPECT_STREQ(CurrentBackend().name(), "null");
    EXPECT_TRUE(test::FakeClockInUse());
    HWND headless = makeWindow();
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(sdl::WindowId(headless), 0u);

    ASSERT_TRUE(UseSdlBackend());
    EXPECT_STREQ(CurrentBackend().name(), "SDL");
    EXPECT_FALSE(test::FakeClockInUse());
    EXPECT_FALSE(IsWindow(headless)); // the old backend's windows went with it
    HWND real = makeWindow();
    ASSERT_NE(real, nullptr);
    EXPECT_NE(sdl::WindowId(real), 0u);

    // One hide is paired with one show, so the cursor is visible again for whatever runs next.
    // SDL_QUERY only reads the state and does not change it.
    ShowCursor(FALSE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ShowCursor(TRUE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    DestroyWindow(real);
}

TEST(SdlJoystick, VirtualDeviceReadsLikeAMultimediaJoystick) {
    ASSERT_TRUE(UseSdlBackend());
    // The numbers are 6 axes, 40 buttons and 1 hat: enough axes for X to V, and more buttons than
    // 32 bits can hold.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 40, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(index); // the test's own reference, to move it
    ASSERT_NE(handle, nullptr);

    const int slot = findSlot(32); // 40 buttons, reported as the 32 a reading can hold
    ASSERT_GE(slot, 0);
    JOYCAPSW caps;
    ASSERT_EQ(joyGetDevCapsW(slot, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 6u);
    EXPECT_EQ(caps.wXmin, 0u);
    EXPECT_EQ(caps.wXmax, 65535u);
    EXPECT_EQ(
        caps.wCaps & (JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV),
        JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV);

    // SDL's signed range is shifted up by 32768: -32768 reads as 0 and 32767 as 65535. Axis 2 is
    // never moved, so its resting 0 reads as 32768.
    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualAxis(handle, 1, 32767);
    SDL_JoystickSetVirtualButton(handle, 31, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(handle, 35, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHTUP);
    JOYINFOEX info;
    ASSERT_EQ(joyGetPosEx(slot, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwZpos, 32768u);
    EXPECT_EQ(info.dwButtons, 1u << 31); // button 35 has no bit
    EXPECT_EQ(info.dwPOV, 4500u);

    // With the right-up case above, this covers all nine hat positions. Angles run clockwise from
    // up, so right-down is 135 degrees, or 13500. Centred needs 0xFFFF because 0 already means up.
    const int hats[][2] = {{SDL_HAT_CENTERED, 0xFFFF}, {SDL_HAT_UP, 0},
                           {SDL_HAT_RIGHT, 9000},      {SDL_HAT_RIGHTDOWN, 13500},
                           {SDL_HAT_DOWN, 18000},      {SDL_HAT_LEFTDOWN, 22500},
                           {SDL_HAT_LEFT, 27000},      {SDL_HAT_LEFTUP, 31500}};
    for (const auto& h : hats) {
        SDL_JoystickSetVirtualHat(handle, 0, static_cast<Uint8>(h[0]));
        ASSERT_EQ(joyGetPosEx(slot, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.dwPOV, static_cast<DWORD>(h[1])) << "SDL hat " << h[0];
    }

    SDL_JoystickClose(handle);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    // The order of these two reads matters: the first reports the loss and gives up the slot, so
    // the second finds no device there.
    EXPECT_EQ(joyGetPosEx(slot, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetPosEx(slot, &info), JOYERR_PARMS);

    // Plugged in again: found by a later scan, in a free slot.
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(again, 0);
    // Four buttons tell this device from the earlier one, which reported 32. The slot's number is
    // left open.
    const int slot2 = findSlot(4);
    EXPECT_GE(slot2, 0);
    SDL_JoystickDetachVirtual(again);
}

} // namespace
