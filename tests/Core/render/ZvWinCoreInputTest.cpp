// Win32Core's window input over the null backend: Win32-shaped messages posted through the
// platform layer, taken one per turn of a loop as the game does, dispatched to the view's
// window procedure and drained into CoreInput; the key map; the drain's re-entry; and the
// joystick scan and poll over fake joysticks and the fake clock.
#include "ZvNullBackend.h"
#include "ZvWinTest.h"
#include "input/ZvCoreInput.h"
#include "render/ZivuvuriView.h"
#include "render/ZvWinCore.h"

#include "Support/InputRecorder.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Zivuvuri;
using namespace zvwin;
using zvtest::InputRecorder;

namespace {

// Runs a Win32Core on posted messages and fake devices and checks the events that its CoreInput
// dispatches. The helpers put strokes in the window's queue; frame() dispatches them to the window
// procedure and then calls Update, which drains the records and polls the joysticks, so the
// recorder hears nothing until a frame runs. The core is built on the view and must go before it,
// and a test that needs devices present at start drops the core and calls makeCore again. Events
// are compared by number: 13 and 14 are key down and up, 0 and 1 mouse button down and up, 2 a
// move.
class WinCoreInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen first because the module handle, the window and the core below all
        // go through the platform layer.
        UseNullBackend();
        view = std::make_unique<ZivuvuriView>(GetModuleHandleW(nullptr), SW_SHOW, L"Quillmere");
        // A failure here leaves SetUp at once, so no core is built over a view without a window.
        ASSERT_NE(view->hwnd, nullptr);
        makeCore();
    }
    void TearDown() override {
        // The core goes before the window, so whatever the window procedure receives during the
        // destruction meets a view without a core and gets the default handling.
        winCore.reset();
        DestroyWindow(view->hwnd);
    }
    // Tests that replace the core call winCore.reset() first: make_unique builds the new core
    // before the assignment destroys the old one, and two cores would then share one view.
    void makeCore() {
        winCore = std::make_unique<Win32Core>(view.get(), 640, 480, false, false, 0, 0, 60);
        // The recorder is attached after construction, so joysticks found by the constructor's own
        // scan leave no arrival event in it.
        recorder.listenTo(winCore->getInput());
    }

    // Turns of the game's loop, one message each (taken, translated, dispatched), until the
    // queue is empty; then one frame of the core.
    bool frame() {
        // The queue is emptied before Update, so all strokes delivered since the last frame are
        // drained together in this one.
        zvtest::DispatchMessages();
        return winCore->Update();
    }

    // The character is the caller's choice and is not derived from the virtual key; 0 means that
    // the key types nothing.
    void keyDown(UINT vk, WCHAR character = 0, bool extended = false, bool repeat = false) {
        KeyStroke k;
        k.vk = vk;
        k.character = character;
        k.extended = extended;
        k.repeat = repeat;
        DeliverKeyDown(view->hwnd, k);
    }
    // A release carries no character, and the key-up events that result have a charCode of 0.
    void keyUp(UINT vk, bool extended = false) {
        KeyStroke k;
        k.vk = vk;
        k.extended = extended;
        DeliverKeyUp(view->hwnd, k);
    }

    std::unique_ptr<ZivuvuriView> view;
    // Declared after the view, so that even without TearDown the core would be destroyed before
    // the view it was given as a plain pointer.
    std::unique_ptr<Win32Core> winCore;
    InputRecorder recorder;
};

// ---- Key map -------------------------------------------------------------------------------

TEST_F(WinCoreInput, KeyMapCoversEveryVirtualKeyAndNothingElse) {
    // Virtual key on the left, engine key on the right. Two virtual keys may share one engine key,
    // as 0xC0 and 0xDF both give 96.
    std::map<UINT, int> expected = {
        {0x08, 8},   {0x09, 9},   {0x0C, 12},  {0x0D, 13},  {0x13, 19},  {0x1B, 27},  {0x20, 32},
        {0xDE, 39},  {0xBC, 44},  {0xBD, 45},  {0xBE, 46},  {0xBF, 47},  {0xBA, 59},  {0xE2, 60},
        {0xBB, 61},  {0xDB, 91},  {0xDC, 92},  {0xDD, 93},  {0xC0, 96},  {0xDF, 96},  {0x2E, 127},
        {0x6E, 266}, {0x6F, 267}, {0x6A, 268}, {0x6D, 269}, {0x6B, 270}, {0x26, 273}, {0x28, 274},
        {0x27, 275}, {0x25, 276}, {0x2D, 277}, {0x24, 278}, {0x23, 279}, {0x21, 280}, {0x22, 281},
        {0x90, 300}, {0x14, 301}, {0x91, 302}, {0xA1, 303}, {0xA0, 304}, {0xA3, 305}, {0xA2, 306},
        {0xA5, 307}, {0xA4, 308}, {0x5B, 311}, {0x5C, 312}, {0x2F, 315}, {0x2C, 316}, {0x03, 318},
        {0x5D, 319},
    };
    for (UINT i = 0; i < 10; ++i) expected[0x30 + i] = 48 + static_cast<int>(i);
    // Letters map to their lower-case codes: 0x41 gives 97 and 0x5A gives 122.
    for (UINT i = 0; i < 26; ++i) expected[0x41 + i] = 97 + static_cast<int>(i);
    // The keypad digits take 256 to 265, directly below the keypad's other keys, which start at
    // 266 in the table.
    for (UINT i = 0; i < 10; ++i) expected[0x60 + i] = 256 + static_cast<int>(i);
    // F1 to F15 only, 0x70 to 0x7E, giving 282 to 296.
    for (UINT i = 0; i < 15; ++i) expected[0x70 + i] = 282 + static_cast<int>(i);
    // Control and Alt are split by the extended flag below; everything else unmapped is 0
    // (shift 0x10, separator 0x6C, F16 0x7F, ...), and keys past the map too.
    for (UINT vk = 0; vk < 1100; ++vk) {
        if (vk == VK_CONTROL || vk == VK_MENU) continue;
        const int want = expected.count(vk) ? expected[vk] : 0;
        EXPECT_EQ(winCore->mapKey(0, vk), want) << "virtual key 0x" << std::hex << vk;
    }
    // The largest UINT would be -1 as a signed index, so the range check has to hold here as well
    // as just past the map.
    EXPECT_EQ(winCore->mapKey(0, 0xFFFFFFFFu), 0);

    // Bit 24 of a key message's LPARAM is the extended-key flag, which Windows sets for the
    // right-hand Control and Alt.
    const LPARAM extended = static_cast<LPARAM>(1) << 24;
    EXPECT_EQ(winCore->mapKey(extended, VK_CONTROL), KEY_RCTRL);
    EXPECT_EQ(winCore->mapKey(0, VK_CONTROL), KEY_LCTRL);
    EXPECT_EQ(winCore->mapKey(extended, VK_MENU), KEY_RALT);
    EXPECT_EQ(winCore->mapKey(0, VK_MENU), KEY_LALT);
    // Plain Shift stays unmapped whatever the flag says; the left and right Shift keys have
    // virtual keys of their own, 0xA0 and 0xA1.
    EXPECT_EQ(winCore->mapKey(extended, VK_SHIFT), 0);
    EXPECT_EQ(winCore->mapKey(extended, VK_PRIOR),
              KEY_PAGEUP); // the flag matters only for Control and Alt
}

// ---- Keys and characters through the message layer ------------------------------------------

TEST_F(WinCoreInput, KeyPressAndReleaseArriveWithKeyCharacterAndState) {
    // The fake clock is set before the stroke is delivered, so that the event's timestamp can be
    // compared with an exact value.
    test::SetTickCount(20000000);
    bool downSeen = false;
    recorder.onEvent = [&](InputEvent& e) {
        // The recorder stores an event before it calls onEvent, so seen.back() is the one being
        // handled. The key state must already read as down at this point, not only after the
        // frame.
        if (recorder.seen.back().code == 13) downSeen = winCore->getInput()->getKeyState(KEY_a);
    };
    keyDown('A', u'a');
    frame();
    EXPECT_TRUE(winCore->getInput()->getKeyState(KEY_a));
    keyUp('A');
    frame();

    ASSERT_EQ(recorder.codes(), (std::vector<int>{13, 14}));
    EXPECT_EQ(recorder.seen[0].event.key, KEY_a);
    EXPECT_EQ(recorder.seen[0].event.charCode, u'a');
    EXPECT_EQ(recorder.seen[0].event.timestamp, 20000000);
    EXPECT_EQ(recorder.seen[0].dispatcher, winCore->getInput());
    EXPECT_EQ(recorder.seen[1].event.key, KEY_a);
    EXPECT_EQ(recorder.seen[1].event.charCode, 0);
    EXPECT_TRUE(downSeen);
    EXPECT_FALSE(winCore->getInput()->getKeyState(KEY_a));
}

TEST_F(WinCoreInput, ControlAndAltArriveSplitIntoLeftAndRight) {
    keyDown(VK_CONTROL, 0, true);
    keyDown(VK_CONTROL, 0, false);
    keyDown(VK_MENU, 0, true);
    keyDown(VK_MENU, 0, false);
    keyUp(VK_CONTROL, true);
    keyUp(VK_MENU, false);
    keyDown(VK_SHIFT);
    frame();
    std::vector<int> keys;
    for (const auto& s : recorder.seen) keys.push_back(s.event.key);
    EXPECT_EQ(recorder.codes(), (std::vector<int>{13, 13, 13, 13, 14, 14, 13}));
    // The extended flag selects the right-hand key: 305 and 307 are right Control and Alt, 306 and
    // 308 the left ones. The final 0 is plain Shift: a key without a mapping is still reported as
    // an event and is not dropped.
    EXPECT_EQ(keys, (std::vector<int>{305, 306, 307, 308, 305, 308, 0}));
}

// What the platform layer translates a key press to, and what reaches a listener with it.
TEST_F(WinCoreInput, CharactersFollowTheWindowsTranslation) {
    struct Case {
        UINT vk;
        // Only passed to TranslatedCharacter; no Control stroke is delivered, so a case adds
        // exactly one press and one release.
        bool control;
        WCHAR character;
        int key;
    };
    const Case cases[] = {
        {VK_BACK, false, 8, KEY_BACKSPACE},
        {VK_TAB, false, 9, KEY_TAB},
        {VK_RETURN, false, 13, KEY_RETURN},
        {VK_ESCAPE, false, 27, KEY_ESCAPE},
        {'A', true, 1, KEY_a},
        {'C', true, 3, KEY_c},
        {'Z', true, 26, KEY_z},
        {VK_UP, false, 0, KEY_UP},
        {VK_LEFT, false, 0, KEY_LEFT},
        {VK_F1, false, 0, KEY_F1},
        {VK_F4, false, 0, KEY_F4},
        {VK_DELETE, false, 0, KEY_DELETE},
        {VK_F10, true, 0, KEY_F10},
        {VK_HOME, true, 0, KEY_HOME},
    };
    for (const Case& c : cases) {
        // Control with a letter gives the letter's place in the alphabet, so A is 1, C is 3 and Z
        // is 26; keys such as the arrows give 0.
        const WCHAR translated = TranslatedCharacter(c.vk, c.control, false);
        EXPECT_EQ(translated, c.character) << "virtual key 0x" << std::hex << c.vk;
        keyDown(c.vk, translated);
        keyUp(c.vk);
    }
    frame();
    // All cases run in one frame, so case i has its press at 2 * i and its release at 2 * i + 1,
    // 28 records for 14 cases. The fatal check keeps the loop below from indexing past the end.
    ASSERT_EQ(recorder.seen.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const InputEvent& down = recorder.seen[2 * i].event;
        EXPECT_EQ(recorder.seen[2 * i].code, 13);
        EXPECT_EQ(down.key, cases[i].key);
        EXPECT_EQ(down.charCode, cases[i].character) << "virtual key 0x" << std::hex << cases[i].vk;
        EXPECT_EQ(recorder.seen[2 * i + 1].event.charCode, 0);
    }
}

TEST_F(WinCoreInput, ACharacterBelongsOnlyToTheKeyDownDirectlyBeforeIt) {
    keyDown('E', 0x00E9); // a layout that types é on this key
    keyDown('Q');         // no character of its own; the next message is a move
    DeliverMouseMove(view->hwnd, 5, 5);
    // A character message that follows no key-down is not input.
    PostMessageW(view->hwnd, WM_CHAR, u'z', 0);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{13, 13, 2}));
    EXPECT_EQ(recorder.seen[0].event.charCode, 0x00E9);
    EXPECT_EQ(recorder.seen[0].event.key, KEY_e);
    // The stray z comes after the move, so Q would wrongly receive it if the search for a
    // character looked further than the very next message.
    EXPECT_EQ(recorder.seen[1].event.charCode, 0);
}

TEST_F(WinCoreInput, HeldKeyRepeatsKeyDownsUntilOneKeyUp) {
    keyDown('X', u'x');
    keyDown('X', u'x', false, true);
    keyDown('X', u'x', false, true);
    frame();
    // Repeats are not filtered out: each one is a full key-down with its character, while the key
    // state simply stays down until the release.
    EXPECT_EQ(recorder.codes(), (std::vector<int>{13, 13, 13}));
    EXPECT_TRUE(winCore->getInput()->getKeyState(KEY_x));
    keyUp('X');
    frame();
    EXPECT_EQ(recorder.codes(), (std::vector<int>{13, 13, 13, 14}));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(recorder.seen[i].event.charCode, u'x');
}

TEST_F(WinCoreInput, SystemKeysAndMessagesBeforeTheCoreAreNotInput) {
    KeyStroke f10;
    f10.vk = VK_F10;
    // The flag makes this a system key stroke, which the window procedure does not record. The
    // same key without the flag does arrive, as KEY_F10 in the translation test above.
    f10.system = true;
    DeliverKeyDown(view->hwnd, f10);
    DeliverKeyUp(view->hwnd, f10);
    frame();
    EXPECT_TRUE(recorder.seen.empty());

    // Without a core the procedure gives every message the default handling.
    winCore.reset();
    keyDown('A', u'a');
    DeliverMouseButton(view->hwnd, 0, true, 1, 1);
    // The messages are dispatched directly because frame() would call Update on the core that was
    // just released.
    zvtest::DispatchMessages();
    recorder.seen.clear();
    makeCore();
    // A frame of the new core shows that nothing delivered while there was no core was kept for
    // it.
    frame();
    EXPECT_TRUE(recorder.seen.empty());
}

// ---- Mouse ---------------------------------------------------------------------------------

TEST_F(WinCoreInput, MouseMovesButtonsAndWheel) {
    DeliverMouseMove(view->hwnd, 10, 20);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{2}));
    EXPECT_EQ(recorder.seen[0].event.mousePosition.x, 10);
    EXPECT_EQ(recorder.seen[0].event.mousePosition.y, 20);
    // The first movement counts from (-1, -1).
    EXPECT_EQ(winCore->getInput()->getMouseDelta().x, 11);
    EXPECT_EQ(winCore->getInput()->getMouseDelta().y, 21);

    std::vector<bool> leftSeen;
    recorder.onEvent = [&](InputEvent& e) {
        if (recorder.seen.back().code == 0 && e.mouseButton == 0)
            leftSeen.push_back(winCore->getInput()->getMouseButtonState(0));
    };
    DeliverMouseButton(view->hwnd, 0, true, 10, 20);
    DeliverMouseButton(view->hwnd, 1, true, 10, 20);
    DeliverMouseButton(view->hwnd, 2, true, 10, 20);
    DeliverMouseButton(view->hwnd, 2, false, 10, 20);
    DeliverMouseMove(view->hwnd, -7, 300); // left of the window: signed halves
    DeliverMouseWheel(view->hwnd, -WHEEL_DELTA, 900, 900);
    DeliverMouseWheel(view->hwnd, WHEEL_DELTA, 900, 900);
    frame();

    // The leading 2 is the move of the earlier frame. A wheel turn of -WHEEL_DELTA reports 8 and a
    // positive one 7.
    ASSERT_EQ(recorder.codes(), (std::vector<int>{2, 0, 0, 0, 1, 2, 8, 7}));
    EXPECT_EQ(recorder.seen[1].event.mouseButton, 0);
    EXPECT_EQ(recorder.seen[2].event.mouseButton, 1);
    EXPECT_EQ(recorder.seen[3].event.mouseButton, 2);
    EXPECT_EQ(recorder.seen[4].event.mouseButton, 2);
    // Inside the listener the button still reads as up, and only after the frame as down: mouse
    // button state changes after the event is dispatched, whereas key state changes before it.
    EXPECT_EQ(leftSeen, (std::vector<bool>{false}));
    EXPECT_TRUE(winCore->getInput()->getMouseButtonState(0));
    EXPECT_TRUE(winCore->getInput()->getMouseButtonState(1));
    EXPECT_FALSE(winCore->getInput()->getMouseButtonState(2));
    EXPECT_EQ(recorder.seen[5].event.mousePosition.x, -7);
    // Counted from the previous position (10, 20): -7 - 10 is -17 and 300 - 20 is 280.
    EXPECT_EQ(winCore->getInput()->getMouseDelta().x, -17);
    EXPECT_EQ(winCore->getInput()->getMouseDelta().y, 280);
    // The wheel reports the last known mouse position, not the message's.
    for (size_t i : {6u, 7u}) {
        EXPECT_EQ(recorder.seen[i].event.mousePosition.x, -7);
        EXPECT_EQ(recorder.seen[i].event.mousePosition.y, 300);
    }
}

// ---- The drain ---------------------------------------------------------------------------

TEST_F(WinCoreInput, ListenersMayAppendAndDrainAgainWithoutRepeats) {
    keyDown('A', u'a');
    keyDown('B', u'b');
    keyDown('C', u'c');
    bool appended = false;
    recorder.onEvent = [&](InputEvent& e) {
        // Only the first key reacts. Without this test the nested drains would run the listener
        // for D too, and each run would append another D without end.
        if (e.key == KEY_a) {
            // A listener pumping window input appends under the held event mutex (no
            // deadlock) and drains again: every record still arrives exactly once.
            winCore->handleKeyDown(0, 'D', u'd');
            appended = true;
            winCore->checkEvents();
            winCore->Update();
        }
    };
    frame();
    EXPECT_TRUE(appended);
    std::vector<int> keys;
    for (const auto& s : recorder.seen) keys.push_back(s.event.key);
    // D is appended while A is being handled, yet it comes last because B and C were already
    // queued; the nested drains keep that order.
    EXPECT_EQ(keys, (std::vector<int>{KEY_a, KEY_b, KEY_c, KEY_d}));
    frame();
    // A further frame adds nothing, so the drained records are really gone from the queue.
    EXPECT_EQ(recorder.seen.size(), 4u);
}

TEST_F(WinCoreInput, ShutdownFromAListenerEndsTheLoopAfterThatFrame) {
    recorder.onEvent = [&](InputEvent& e) { winCore->Shutdown(); };
    keyDown(VK_F4);
    keyDown(VK_F1 + 4);
    EXPECT_FALSE(frame()); // the frame that saw Shutdown completes, and says so
    // Both strokes were queued before the frame, so the second still arrives although the listener
    // called Shutdown during the first.
    EXPECT_EQ(recorder.seen.size(), 2u);
    keyDown(VK_F1 + 5);
    EXPECT_FALSE(frame()); // stopped: nothing is drained any more
    EXPECT_EQ(recorder.seen.size(), 2u);
}

// ---- Joysticks ---------------------------------------------------------------------------

TEST_F(WinCoreInput, JoysticksAreFoundWithinThreeSecondsAndForgottenWhenPulled) {
    // The slot names the fake device in later test calls; it is separate from the deviceID that
    // the core hands out and puts in its events.
    const int slot = test::PlugJoystick(2, 4, false);
    for (int i = 0; i < 187; ++i) { // 2992 ms of 16 ms frames: no scan yet
        test::AdvanceTickCount(16);
        frame();
    }
    EXPECT_TRUE(recorder.seen.empty());
    test::AdvanceTickCount(9); // 3001 ms since the constructor's scan
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{18}));
    EXPECT_EQ(recorder.seen[0].event.joystickDeviceID, 0u);
    EXPECT_EQ(winCore->getInput()->getNumJoysticks(), 1u);

    test::UnplugJoystick(slot);
    // Only 16 ms pass, far less than the scan interval, so the removal has to be noticed by the
    // poll of each frame and not by the next scan.
    test::AdvanceTickCount(16);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{18, 19}));
    EXPECT_EQ(recorder.seen[1].event.joystickDeviceID, 0u);
    EXPECT_EQ(winCore->getInput()->getNumJoysticks(), 0u);
    EXPECT_TRUE(winCore->gamepads.empty());

    test::PlugJoystick(2, 4, false); // plugged again: a new id, never a reused one
    test::AdvanceTickCount(3001);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{18, 19, 18}));
    EXPECT_EQ(recorder.seen[2].event.joystickDeviceID, 1u);
}

TEST_F(WinCoreInput, JoysticksPresentAtStartAreKnownAtOnce) {
    // The core from SetUp has already made its first scan, so it is replaced by one whose
    // constructor finds both devices.
    winCore.reset();
    test::PlugJoystick(2, 2, false);
    test::PlugJoystick(6, 12, true);
    makeCore();
    ASSERT_EQ(winCore->getInput()->getNumJoysticks(), 2u);
    ASSERT_EQ(winCore->gamepads.size(), 2u);
    const GamepadDeviceEntry* pad = winCore->gamepads[1];
    EXPECT_EQ(pad->deviceID, 1u);
    // Six real axes plus two for the hat. The hat's axes follow the real ones, at indices 6 and 7.
    EXPECT_EQ(pad->numAxes, 8);
    EXPECT_EQ(pad->numButtons, 12);
    EXPECT_EQ(pad->pollState.zAxis, 2);
    EXPECT_EQ(pad->pollState.vAxis, 5);
    EXPECT_EQ(pad->pollState.povXAxis, 6);
    EXPECT_EQ(pad->pollState.povYAxis, 7);
    // -1 marks an axis that the device does not have; index 0 could not serve, since it is a real
    // axis.
    EXPECT_EQ(winCore->gamepads[0]->pollState.zAxis, -1);
    EXPECT_EQ(winCore->gamepads[0]->pollState.povXAxis, -1);
}

TEST_F(WinCoreInput, AxesMapTheirRangeOntoMinusOneToOne) {
    winCore.reset();
    const int slot = test::PlugJoystick(3, 2, false);
    makeCore();
    const unsigned id = winCore->gamepads[0]->deviceID;
    struct Case {
        int axis;
        DWORD position;
        float value;
    };
    // The value is 2 * position / 65535 - 1, so 16383 gives 32766 / 65535 - 1, about -0.500023.
    const Case cases[] = {{0, 0, -1.0f}, {1, 65535, 1.0f}, {2, 16383, -0.50002289f}};
    for (const Case& c : cases) test::SetJoystickAxis(slot, c.axis, c.position);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{17, 17, 17}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(recorder.seen[i].event.joystickAxis, static_cast<unsigned>(cases[i].axis));
        EXPECT_EQ(recorder.seen[i].event.joystickDeviceID, id);
        EXPECT_FLOAT_EQ(recorder.seen[i].event.joystickAxisValue, cases[i].value);
    }
    EXPECT_FLOAT_EQ(winCore->getInput()->getJoystickInfoByID(id)->axisValues[1], 1.0f);
    frame(); // unchanged readings report nothing
    EXPECT_EQ(recorder.seen.size(), 3u);
}

// Devices that report a range of zero width, or positions outside their range, still give
// finite values in -1 ... 1.
TEST_F(WinCoreInput, OddAxisRangesGiveFiniteValues) {
    winCore.reset();
    const int slot = test::PlugJoystick(2, 0, false);
    JOYCAPSW caps = MakeJoystickCaps("odd", 2, 0, false);
    // Equal limits would make the width, and so the divisor, zero; such an axis is expected to
    // read 0 at any position.
    caps.wXmin = caps.wXmax = 500; // no range at all
    caps.wYmin = 1000;
    caps.wYmax = 2000;
    // The limits are replaced before makeCore, because the scan in the constructor is what enters
    // the device.
    test::SetJoystickCaps(slot, caps);
    makeCore();
    struct Case {
        int axis;
        DWORD position;
        float value;
    };
    // With a range of 1000 to 2000, position 500 is held at -1 and 3000 at 1, while 1500 gives 2 *
    // 500 / 1000 - 1 = 0. Successive cases on one axis differ in value, so each of them reports a
    // change.
    const Case cases[] = {{0, 700, 0.0f}, {1, 500, -1.0f}, {1, 3000, 1.0f}, {1, 1500, 0.0f}};
    for (const Case& c : cases) {
        recorder.seen.clear();
        test::SetJoystickAxis(slot, c.axis, c.position);
        frame();
        ASSERT_EQ(recorder.codes(), (std::vector<int>{17})) << c.position;
        EXPECT_EQ(recorder.seen[0].event.joystickAxisValue, c.value) << c.position;
    }
}

TEST_F(WinCoreInput, HatBecomesTwoAxes) {
    winCore.reset();
    const int slot = test::PlugJoystick(2, 0, true);
    makeCore();
    const unsigned id = winCore->gamepads[0]->deviceID;
    struct Case {
        DWORD pov;
        float x, y;
    };
    // The hat's angle is in hundredths of a degree clockwise from up, and y is negative upwards:
    // 4500 is up and right, so x is 1 and y is -1.
    const Case cases[] = {
        {0, 0, -1},     {4500, 1, -1},  {9000, 1, 0},    {13500, 1, 1},           {18000, 0, 1},
        {22500, -1, 1}, {27000, -1, 0}, {31500, -1, -1}, {JOY_POVCENTERED, 0, 0},
    };
    for (const Case& c : cases) {
        test::SetJoystickPov(slot, c.pov);
        frame();
        const JoystickInfo* info = winCore->getInput()->getJoystickInfoByID(id);
        // The device has two real axes, 0 and 1, so the hat's x and y sit at indices 2 and 3.
        EXPECT_EQ(info->axisValues[2], c.x) << c.pov;
        EXPECT_EQ(info->axisValues[3], c.y) << c.pov;
    }
    // Only the axis that changed is reported: 4500 -> 9000 moves y alone.
    test::SetJoystickPov(slot, 4500);
    frame();
    // Drops the events of moving from centred to 4500, leaving only the step to 9000, where x
    // stays 1 and y goes from -1 to 0.
    recorder.seen.clear();
    test::SetJoystickPov(slot, 9000);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{17}));
    EXPECT_EQ(recorder.seen[0].event.joystickAxis, 3u);
    EXPECT_EQ(recorder.seen[0].event.joystickAxisValue, 0.0f);
}

TEST_F(WinCoreInput, ButtonsReportEachChangedBitBelowTheButtonCount) {
    winCore.reset();
    const int slot = test::PlugJoystick(2, 8, false);
    JOYCAPSW many = MakeJoystickCaps("many", 2, 8, false);
    many.wNumButtons = 40; // more than a 32-bit mask can hold
    const int wide = test::PlugJoystick(2, 8, false);
    test::SetJoystickCaps(wide, many);
    makeCore();
    ASSERT_EQ(winCore->gamepads.size(), 2u);
    // The count of 40 is cut to 32, the number of bits in the button mask, so no bit beyond the
    // mask is ever tested.
    EXPECT_EQ(winCore->gamepads[1]->numButtons, 32);

    test::SetJoystickButtons(slot, 0x00000105u); // buttons 0, 2 and 8 (8 is past the count)
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{15, 15}));
    EXPECT_EQ(recorder.seen[0].event.joystickButton, 0u);
    EXPECT_EQ(recorder.seen[1].event.joystickButton, 2u);
    // Bit 2 is cleared while bits 0 and 8 stay set, so a single release is reported and held
    // buttons are not repeated.
    test::SetJoystickButtons(slot, 0x00000101u);
    frame();
    ASSERT_EQ(recorder.codes(), (std::vector<int>{15, 15, 16}));
    EXPECT_EQ(recorder.seen[2].event.joystickButton, 2u);

    recorder.seen.clear();
    test::SetJoystickButtons(wide, 0xFFFFFFFFu);
    frame();
    ASSERT_EQ(recorder.seen.size(), 32u);
    // Buttons are reported in ascending order, up to and including 31, the mask's top bit.
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(recorder.seen[i].event.joystickButton, i);
}

TEST_F(WinCoreInput, AFailedReadingSkipsTheFrameAndKeepsTheJoystick) {
    winCore.reset();
    const int slot = test::PlugJoystick(2, 2, false);
    makeCore();
    // This error stands for a failed reading, not a pulled device, so the joystick must remain
    // listed.
    test::SetJoystickReadResult(slot, JOYERR_NOCANDO);
    test::SetJoystickButtons(slot, 1);
    frame();
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(winCore->getInput()->getNumJoysticks(), 1u);
    test::SetJoystickReadResult(slot, JOYERR_NOERROR);
    frame();
    // The button changed while readings failed. It is still reported now, because the skipped
    // frame left the last known state untouched.
    EXPECT_EQ(recorder.codes(), (std::vector<int>{15}));
}

// A listener that runs a frame of its own inside the poll gets no second report of the same
// change.
TEST_F(WinCoreInput, APollStartedFromItsOwnListenerReportsNothingTwice) {
    winCore.reset();
    const int slot = test::PlugJoystick(2, 2, false);
    makeCore();
    // This recursion ends only if a change is stored as seen before its listener runs; otherwise
    // every nested Update would find the same button again.
    recorder.onEvent = [&](InputEvent&) { winCore->Update(); };
    test::SetJoystickButtons(slot, 3);
    frame();
    // Mask 3 is buttons 0 and 1, one event each, whichever of the nested polls reports them.
    EXPECT_EQ(recorder.codes(), (std::vector<int>{15, 15}));
}

// The re-scan is measured as a difference, so it keeps coming every three seconds across the
// tick count's wrap, also after a scan in the last three seconds before it.
TEST_F(WinCoreInput, ScansContinueAcrossTheTickCountWrap) {
    // The scans start 3000, 2000 and 15 ticks before the largest tick value, so the count wraps at
    // a different point of the interval in each round.
    for (DWORD scanAt : {0xFFFFFFFFu - 3000u, 0xFFFFFFFFu - 2000u, 0xFFFFFFF0u}) {
        recorder.seen.clear();
        test::SetTickCount(scanAt);
        // Scanning at the chosen tick sets the start of the interval. The joystick is plugged in
        // afterwards, so only a later timed scan can find it.
        winCore->detectGamepads();
        const int slot = test::PlugJoystick(2, 2, false);
        int scansSeen = 0;
        DWORD firstSeenAfter = 0;
        for (DWORD t = 16; t <= 6400; t += 16) {
            test::SetTickCount(scanAt + t); // wraps
            const DWORD before = winCore->lastGamepadDetectTicks;
            frame();
            // A scan is recognised by its stored tick changing, which also counts scans that find
            // no new device.
            if (winCore->lastGamepadDetectTicks != before) ++scansSeen;
            // 0 can stand for not seen yet because t starts at 16.
            if (!firstSeenAfter && !recorder.seen.empty()) firstSeenAfter = t;
        }
        // 3008 is 188 * 16, the first frame past three seconds; the frame before it is at 2992.
        EXPECT_EQ(firstSeenAfter, 3008u) << std::hex << scanAt;
        // The scans fall at 3008 and 6016; a third would come at 9024, after the loop's end at
        // 6400.
        EXPECT_EQ(scansSeen, 2) << std::hex << scanAt;
        test::UnplugJoystick(slot);
        // This frame lets the core notice the removal, so the next round starts without a
        // joystick.
        frame();
    }
}

} // namespace
