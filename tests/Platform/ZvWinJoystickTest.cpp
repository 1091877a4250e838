// The winmm-style joystick slots with fake devices: answers of empty, live and pulled slots,
// capabilities within 6 axes and 32 buttons, readings, slot reuse, and the hat directions.
#include "ZvNullBackend.h"
#include "ZvWinTest.h"

#include "Support/PlatformLog.h"

#include <gtest/gtest.h>

using namespace zvwin;

namespace {

// Gives each test the fake platform and one way to read a slot, so that the tests differ only in
// which devices they plug in.
class Joysticks : public ::testing::Test {
protected:
    // The tests expect their first device to land in slot 0, so they depend on this call to start
    // with free slots.
    void SetUp() override { UseNullBackend(); }

    // Starts from a fresh structure each time: its default dwSize is the size joyGetPosEx accepts,
    // and no value from an earlier reading can pass for a new one.
    static MMRESULT read(UINT id, JOYINFOEX& info) {
        info = JOYINFOEX();
        return joyGetPosEx(id, &info);
    }
};

TEST_F(Joysticks, EmptyAndUnknownSlotsAndWrongSizesAreParameterErrors) {
    EXPECT_EQ(joyGetNumDevs(), 16u);
    JOYINFOEX info;
    EXPECT_EQ(read(0, info), JOYERR_PARMS);
    // Slots run from 0 to 15, so 16 is the first number outside them.
    EXPECT_EQ(read(16, info), JOYERR_PARMS);
    JOYCAPSW caps;
    EXPECT_EQ(joyGetDevCapsW(0, &caps, sizeof caps), JOYERR_PARMS);
    // Fills slot 0, so that the refusals that follow come from the sizes and the null pointer and
    // not from an empty slot.
    test::PlugJoystick(2, 4, false);
    info.dwSize = 40;
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);
    EXPECT_EQ(joyGetDevCapsW(0, &caps, 700), JOYERR_PARMS);
    EXPECT_EQ(joyGetDevCapsW(0, &caps, 728), JOYERR_NOERROR);
}

TEST_F(Joysticks, CapabilitiesStayWithinWhatAReadingCanHold) {
    struct Row {
        int axes, buttons;
        bool hat;
        UINT numAxes, numButtons, caps;
    };
    // Counts are cut to 0..6 axes and 0..32 buttons. X and Y have no flag of their own, so two
    // axes give 0 and the third brings JOYCAPS_HASZ. With 40 buttons the row expects 32, as many
    // as the bits of dwButtons.
    const Row rows[] = {
        {2, 4, false, 2, 4, 0},
        {3, 10, true, 3, 10, JOYCAPS_HASZ | JOYCAPS_HASPOV | JOYCAPS_POV4DIR},
        {6, 40, true, 6, 32,
         JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV |
             JOYCAPS_POV4DIR},
        {8, 32, false, 6, 32, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV},
        {-1, -1, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const JOYCAPSW caps = MakeJoystickCaps("pad", r.axes, r.buttons, r.hat);
        EXPECT_EQ(caps.wNumAxes, r.numAxes) << r.axes;
        EXPECT_EQ(caps.wNumButtons, r.numButtons) << r.buttons;
        EXPECT_EQ(caps.wCaps, r.caps) << r.axes;
        // The limits and ranges are the same for every row, even for a device without axes.
        EXPECT_EQ(caps.wMaxButtons, 32u);
        EXPECT_EQ(caps.wXmin, 0u);
        EXPECT_EQ(caps.wXmax, 65535u);
        EXPECT_EQ(caps.wVmax, 65535u);
        EXPECT_EQ(caps.szPname[0], u'p');
    }
}

TEST_F(Joysticks, ReadingsReportPositionsButtonsAndHat) {
    const int slot = test::PlugJoystick(6, 12, true);
    ASSERT_EQ(slot, 0);
    JOYINFOEX info;
    ASSERT_EQ(read(0, info), JOYERR_NOERROR);
    // An axis that has not been moved rests at 32768, the middle of 0..65535.
    EXPECT_EQ(info.dwXpos, 32768u);
    EXPECT_EQ(info.dwVpos, 32768u);
    EXPECT_EQ(info.dwPOV, JOY_POVCENTERED);
    EXPECT_EQ(info.dwSize, sizeof(JOYINFOEX));
    test::SetJoystickAxis(slot, 0, 0);
    test::SetJoystickAxis(slot, 5, 65535);
    // Bits 0, 2 and 31 are set, so dwButtonNumber must count 3. The mask comes back whole although
    // the device was plugged in with 12 buttons.
    test::SetJoystickButtons(slot, 0x80000005u);
    test::SetJoystickPov(slot, 4500);
    ASSERT_EQ(read(0, info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwVpos, 65535u);
    EXPECT_EQ(info.dwButtons, 0x80000005u);
    EXPECT_EQ(info.dwButtonNumber, 3u);
    EXPECT_EQ(info.dwPOV, 4500u);
    // A forced result replaces the reading even though the device is still plugged in.
    test::SetJoystickReadResult(slot, JOYERR_NOCANDO);
    EXPECT_EQ(read(0, info), JOYERR_NOCANDO);
    zvtest::PlatformLog log;
    // Six axes are numbered 0 to 5, so 6 is the first that does not exist; the call is logged and
    // not silently dropped.
    test::SetJoystickAxis(slot, 6, 0);
    EXPECT_NE(log.text().find("axis 6 does not exist"), std::string::npos);
}

TEST_F(Joysticks, PulledDeviceAnswersUnpluggedOnceThenItsSlotIsFree) {
    const int first = test::PlugJoystick(2, 2, false);
    const int second = test::PlugJoystick(2, 2, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    test::UnplugJoystick(first);
    JOYINFOEX info;
    // The first read after the pull reports it and frees the slot, so the second finds it empty.
    // The other device keeps its number throughout.
    EXPECT_EQ(read(0, info), JOYERR_UNPLUGGED);
    EXPECT_EQ(read(0, info), JOYERR_PARMS);
    EXPECT_EQ(read(1, info), JOYERR_NOERROR);
    EXPECT_EQ(test::PlugJoystick(2, 2, false), 0);
}

TEST_F(Joysticks, APulledSlotIsReusedOnlyWhenNoSlotIsEmpty) {
    test::PlugJoystick(2, 2, false);
    test::UnplugJoystick(0); // not yet reported
    // Slot 0 still owes its "unplugged" answer, so the new device goes to slot 1 and a program has
    // the chance to notice the pull.
    EXPECT_EQ(test::PlugJoystick(2, 2, false), 1);
    // Fills slots 2 to 15, which leaves the unreported slot 0 as the only one without a live
    // device.
    for (int i = 2; i < 16; ++i) ASSERT_EQ(test::PlugJoystick(2, 2, false), i);
    EXPECT_EQ(test::PlugJoystick(2, 2, false), 0); // the pulled one's slot, as the last resort
    zvtest::PlatformLog log;
    EXPECT_EQ(test::PlugJoystick(2, 2, false), -1);
    EXPECT_NE(log.text().find("all 16 joystick slots are in use"), std::string::npos);
}

TEST_F(Joysticks, RawCapabilitiesCanFakeWhatNoRealDeviceReports) {
    const int slot = test::PlugJoystick(2, 2, false);
    JOYCAPSW caps = MakeJoystickCaps("odd", 2, 2, false);
    // Set after MakeJoystickCaps, which would cut 40 to 32. SetJoystickCaps stores the values as
    // given, so code can be tried against too many buttons and against an axis range of zero
    // width.
    caps.wNumButtons = 40;
    caps.wXmin = caps.wXmax = 500;
    test::SetJoystickCaps(slot, caps);
    JOYCAPSW got;
    ASSERT_EQ(joyGetDevCapsW(slot, &got, sizeof got), JOYERR_NOERROR);
    EXPECT_EQ(got.wNumButtons, 40u);
    EXPECT_EQ(got.wXmax, 500u);
}

TEST(PovFromDirection, GivesHundredthsOfADegreeClockwiseFromForward) {
    struct Row {
        int x, y;
        DWORD pov;
    };
    // Negative y is forward. Only the signs count, so (5, -7) gives the same 4500 as (1, -1), and
    // no direction at all gives 0xFFFF.
    const Row rows[] = {{0, -1, 0},     {1, -1, 4500},  {1, 0, 9000},   {1, 1, 13500},
                        {0, 1, 18000},  {-1, 1, 22500}, {-1, 0, 27000}, {-1, -1, 31500},
                        {0, 0, 0xFFFF}, {5, -7, 4500}};
    for (const Row& r : rows) EXPECT_EQ(PovFromDirection(r.x, r.y), r.pov) << r.x << "," << r.y;
}

} // namespace
