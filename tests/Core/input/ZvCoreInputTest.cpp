// CoreInput on its own: every state change dispatches the right InputEvent, the two orderings
// (key state recorded before its event, mouse button after), joysticks attached and removed,
// and script-reachable indexes outside the state arrays.
#include "input/ZvCoreInput.h"

#include "Support/InputRecorder.h"

#include <gtest/gtest.h>

using namespace Zivuvuri;
using zvtest::InputRecorder;

namespace {

// Drives a CoreInput through its setters and checks what it dispatches. The recorder listens from
// SetUp on, so recorder.seen holds the events in dispatch order, each with its code and
// dispatcher. Tests compare the codes and fields afterwards, or set recorder.onEvent to read the
// input's state in the middle of a dispatch, which shows whether that state is written before or
// after the event. The recorder is declared after the input and so is destroyed first.
class CoreInputTest : public ::testing::Test {
protected:
    void SetUp() override { recorder.listenTo(&input); }
    CoreInput input;
    InputRecorder recorder;
};

TEST_F(CoreInputTest, KeyPressAndReleaseRecordTheStateBeforeTheirEvents) {
    std::vector<bool> stateSeen;
    // Runs inside setKeyState, while the event is being delivered; reading the state after the
    // call returns could not tell the two orders apart.
    recorder.onEvent = [&](InputEvent& e) { stateSeen.push_back(input.getKeyState(e.key)); };

    input.setKeyState(KEY_a, u'a', true, 1234);
    EXPECT_TRUE(input.getKeyState(KEY_a));
    input.setKeyState(KEY_a, 0, false, 1250);
    EXPECT_FALSE(input.getKeyState(KEY_a));

    // 13 is the key press and 14 the release.
    ASSERT_EQ(recorder.codes(), (std::vector<int>{13, 14}));
    const InputEvent& down = recorder.seen[0].event;
    EXPECT_EQ(down.getEventType(), "InputEvent");
    EXPECT_EQ(down.key, KEY_a);
    EXPECT_EQ(down.keyCode(), 97);
    EXPECT_EQ(down.charCode, u'a');
    EXPECT_EQ(down.timestamp, 1234);
    EXPECT_EQ(recorder.seen[0].dispatcher, &input);
    // Fields a key event does not use stay zero.
    EXPECT_EQ(down.mouseButton, 0);
    EXPECT_EQ(down.mousePosition.x, 0);
    EXPECT_EQ(down.joystickDeviceID, 0u);
    EXPECT_EQ(recorder.seen[1].event.charCode, 0);
    // The press handler already reads true and the release handler already reads false.
    EXPECT_EQ(stateSeen, (std::vector<bool>{true, false}));
}

TEST_F(CoreInputTest, MouseButtonIsRecordedOnlyAfterItsDelivery) {
    // Sends a move event, code 2, and leaves the position that the button events below must carry.
    input.setMousePosition(30, 40, 5);
    std::vector<bool> stateSeen;
    recorder.onEvent = [&](InputEvent& e) {
        // Codes 0 and 1 are the button press and release. The recorder has to append an event
        // before it calls onEvent, or back() would be the previous one.
        if (recorder.seen.back().code <= 1)
            stateSeen.push_back(input.getMouseButtonState(e.mouseButton));
    };
    input.setMouseButtonState(2, true, 6);
    EXPECT_TRUE(input.getMouseButtonState(2));
    input.setMouseButtonState(2, false, 7);
    EXPECT_FALSE(input.getMouseButtonState(2));

    ASSERT_EQ(recorder.codes(), (std::vector<int>{2, 0, 1}));
    // The reverse of the keys: during the press the button still reads as up, during the release
    // still as down.
    EXPECT_EQ(stateSeen, (std::vector<bool>{false, true}));
    const InputEvent& press = recorder.seen[1].event;
    EXPECT_EQ(press.mouseButton, 2);
    EXPECT_EQ(press.mousePosition.x, 30);
    EXPECT_EQ(press.mousePosition.y, 40);
    EXPECT_EQ(press.timestamp, 6);
}

TEST_F(CoreInputTest, MovementAndWheelUseTheCurrentPosition) {
    input.setDeltaPosition(-3, 4);
    EXPECT_TRUE(recorder.seen.empty()); // the movement alone sends nothing
    input.setMousePosition(-5, 600, 1);
    input.mouseWheelUp(2);
    input.mouseWheelDown(3);
    EXPECT_EQ(input.getMouseDelta().x, -3);
    EXPECT_EQ(input.getMouseDelta().y, 4);
    ASSERT_EQ(recorder.codes(), (std::vector<int>{2, 7, 8}));
    // The wheel calls are given only a timestamp, so their position can come only from the last
    // setMousePosition.
    for (const auto& s : recorder.seen) {
        EXPECT_EQ(s.event.mousePosition.x, -5);
        EXPECT_EQ(s.event.mousePosition.y, 600);
    }
}

TEST_F(CoreInputTest, JoysticksAttachReportAndDetach) {
    input.joystickButtonDown(1, 7); // not attached: nothing at all
    input.joystickAxisMoved(0, 0.5f, 7);
    input.removeJoystick(7);
    EXPECT_TRUE(recorder.seen.empty());

    input.addJoystick(7);
    input.addJoystick(9);
    ASSERT_EQ(input.getNumJoysticks(), 2u);
    EXPECT_EQ(input.getJoystickInfoByIndex(1)->deviceID, 9u);
    // Button 63 and axis 31 are the last recorded indexes; 64 and 32 are already outside.
    input.joystickButtonDown(63, 7);
    EXPECT_TRUE(input.getJoystickInfoByID(7)->buttonStates[63]);
    input.joystickButtonUp(63, 7);
    input.joystickAxisMoved(31, -0.25f, 9);
    EXPECT_FLOAT_EQ(input.getJoystickInfoByID(9)->axisValues[31], -0.25f);
    input.removeJoystick(7);

    // Two attachments (18), button down (15), button up (16), axis (17), detachment (19).
    ASSERT_EQ(recorder.codes(), (std::vector<int>{18, 18, 15, 16, 17, 19}));
    EXPECT_EQ(recorder.seen[0].event.joystickDeviceID, 7u);
    EXPECT_EQ(recorder.seen[2].event.joystickButton, 63u);
    EXPECT_EQ(recorder.seen[4].event.joystickAxis, 31u);
    EXPECT_FLOAT_EQ(recorder.seen[4].event.joystickAxisValue, -0.25f);
    EXPECT_EQ(recorder.seen[5].event.joystickDeviceID, 7u);
    EXPECT_EQ(input.getJoystickInfoByID(7), nullptr);
    EXPECT_EQ(input.getNumJoysticks(), 1u);
}

// Adding an id twice keeps two records, and each removal takes one away and sends its own 19.
TEST_F(CoreInputTest, ASecondRecordOfOneIdIsRemovedOnlyByASecondRemove) {
    input.addJoystick(4);
    input.addJoystick(4);
    input.removeJoystick(4);
    EXPECT_EQ(input.getNumJoysticks(), 1u);
    input.removeJoystick(4);
    EXPECT_EQ(input.getNumJoysticks(), 0u);
    EXPECT_EQ(recorder.codes(), (std::vector<int>{18, 18, 19, 19}));
}

// Scripts pass any integer; these must neither read nor write outside the state arrays
// (AddressSanitizer watches), and the changes are still reported.
TEST_F(CoreInputTest, IndexesOutsideTheStateArraysAreReportedButNotRecorded) {
    // 512 is the first code past the key states; the negative values test the lower bound.
    const KeyCode outside[] = {static_cast<KeyCode>(512), static_cast<KeyCode>(100000),
                               static_cast<KeyCode>(-1), static_cast<KeyCode>(-100000)};
    for (KeyCode key : outside) {
        input.setKeyState(key, u'x', true, 0);
        EXPECT_FALSE(input.getKeyState(key)) << key;
    }
    input.setKeyState(static_cast<KeyCode>(511), 0, true, 0); // the last recorded code
    EXPECT_TRUE(input.getKeyState(static_cast<KeyCode>(511)));

    // Button 2 is recorded, so 3 is the first index outside.
    for (int button : {3, 5, -1, 1000000}) {
        input.setMouseButtonState(button, true, 0);
        EXPECT_FALSE(input.getMouseButtonState(button)) << button;
    }

    input.addJoystick(1);
    input.joystickAxisMoved(32, 1.0f, 1);
    // The value -1 becomes when converted to a 32-bit unsigned index.
    input.joystickAxisMoved(0xFFFFFFFFu, 1.0f, 1);
    input.joystickButtonDown(64, 1);
    input.joystickButtonUp(1000, 1);
    const JoystickInfo* info = input.getJoystickInfoByID(1);
    for (float v : info->axisValues) EXPECT_EQ(v, 0.0f);
    for (bool b : info->buttonStates) EXPECT_FALSE(b);

    EXPECT_EQ(input.getJoystickInfoByIndex(1), nullptr);
    EXPECT_EQ(input.getJoystickInfoByIndex(0xFFFFFFFFu), nullptr);
    // Four outside keys, key 511, four mouse buttons, one attachment and four joystick changes: 14
    // events, so being out of range suppresses none.
    EXPECT_EQ(recorder.seen.size(), 4u + 1u + 4u + 1u + 4u);
}

TEST(InputEvent, ConstructorsNameTheKindAndZeroTheRest) {
    InputEvent joy;
    InputEvent mouse(Vector2(3, 4), 9);
    InputEvent key(KEY_F4, 0, 11);
    for (const InputEvent* e : {&joy, &mouse, &key}) EXPECT_EQ(e->getEventType(), "InputEvent");
    EXPECT_EQ(mouse.getMousePosition().y, 4);
    EXPECT_EQ(mouse.timestamp, 9);
    EXPECT_EQ(mouse.key, KEY_UNKNOWN);
    EXPECT_EQ(key.getKey(), 285);
    EXPECT_EQ(key.getMouseButton(), 0);
    EXPECT_EQ(joy.joystickAxisValue, 0.0f);
    // An InputEvent passed as its base comes back as the same object, not a copy.
    EXPECT_EQ(CoreInput::createEvent(&key), &key);
}

} // namespace
