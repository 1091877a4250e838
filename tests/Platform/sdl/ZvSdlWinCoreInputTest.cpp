// Win32Core's input through the real SDL backend under Xvfb: SDL events pushed at the view's
// window run the game's loop (one message a turn, translated and dispatched to the window
// procedure), the core's frame drains them, and listeners see the same InputEvents as with
// Win32 messages posted headless; a virtual joystick is found, read and pulled.
#include "SdlEventPush.h"
#include "ZvSdlBackend.h"
#include "ZvWin.h"
#include "input/ZvCoreInput.h"
#include "render/ZivuvuriView.h"
#include "render/ZvWinCore.h"

#include "Support/InputRecorder.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <memory>

using namespace Zivuvuri;
using zvtest::InputRecorder;

namespace {

// Drives a real window and core from pushed SDL events and checks what the recorder collected. A
// push only queues an event; nothing reaches the recorder until frame() dispatches the messages
// and updates the core, so each test pushes, calls frame() and then checks. Joystick detection is
// the exception, called directly on the core. The backend is chosen once for the suite, while each
// test gets its own view, core and recorder.
class SdlWinCoreInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(zvwin::UseSdlBackend()); }

    void SetUp() override {
        view = std::make_unique<ZivuvuriView>(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOW,
                                              L"Quillmere");
        ASSERT_NE(view->hwnd, nullptr);
        id = zvwin::sdl::WindowId(view->hwnd);
        ASSERT_NE(id, 0u);
        winCore = std::make_unique<Win32Core>(view.get(), 640, 480, false, false, 0, 0, 60);
        // Runs before the recorder starts listening, so that events caused by opening the window
        // cannot upset the exact event lists in the tests.
        frame(); // whatever showing the window produced
        recorder.listenTo(winCore->getInput());
    }
    void TearDown() override {
        // The core goes first because it was built on a raw pointer to the view, whose window is
        // destroyed next.
        winCore.reset();
        zvwin::DestroyWindow(view->hwnd);
    }

    void frame() {
        // Messages must be dispatched before the update; the other way round, input pushed now
        // would wait for the following frame.
        zvtest::DispatchMessages();
        winCore->Update();
    }

    // Typed text is a separate event pushed after the key, as SDL sends it; null pushes none. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void pushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod,
                 const char* text = nullptr) {
        ASSERT_EQ(zvtest::sdl::PushKey(id, type, scancode, sym, mod), 1);
        if (text) {
            ASSERT_EQ(zvtest::sdl::PushText(id, text), 1);
        }
    }

    std::unique_ptr<ZivuvuriView> view;
    std::unique_ptr<Win32Core> winCore;
    InputRecorder recorder;
    Uint32 id = 0;
};

TEST_F(SdlWinCoreInput, KeysArriveWithTheirCodesSplitModifiersAndCharacters) {
    struct Row {
        const char* name;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        // UTF-8 text to push after the key press, or null for keys that type nothing.
        const char* text;
        int key;
        // Character expected on the press alone; 0 means none.
        char16_t character;
    };
    // The key code and the character are checked apart. Shift with a keeps KEY_a but gives 'A',
    // and e acute keeps KEY_e although its sym is 0xE9, with bytes C3 A9 decoding to 0x00E9.
    // Control characters must appear without any text event: c is the third letter, so Control
    // with c gives 3, and z gives 26.
    const Row rows[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, 0, "a", KEY_a, u'a'},
        {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", KEY_a, u'A'},
        {"e acute", SDL_SCANCODE_E, 0xE9, 0, "\xC3\xA9", KEY_e, 0x00E9},
        {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, KEY_RCTRL, 0},
        {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, nullptr, KEY_LCTRL, 0},
        // Alt reaches the engine only together with Control: alone it is a system key.
        {"control, right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_LCTRL | KMOD_RALT, nullptr,
         KEY_RALT, 0},
        {"control, left Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT, nullptr,
         KEY_LALT, 0},
        {"shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, KEY_UNKNOWN, 0},
        {"control c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, KEY_c, 3},
        {"control z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, nullptr, KEY_z, 26},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, KEY_RETURN, 13},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, KEY_BACKSPACE, 8},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, KEY_TAB, 9},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, KEY_ESCAPE, 27},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, nullptr, KEY_DELETE, 0},
        {"up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, KEY_UP, 0},
        {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, KEY_PAGEUP, 0},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, KEY_F1, 0},
        {"F4", SDL_SCANCODE_F4, SDLK_F4, 0, nullptr, KEY_F4, 0},
        {"digit 1", SDL_SCANCODE_1, SDLK_1, 0, "1", KEY_1, u'1'},
        {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", KEY_KP8, u'8'},
    };
    for (const Row& r : rows) {
        // Without this the previous row's two events would stay in front, and the list and the
        // indexes below would be wrong.
        recorder.seen.clear();
        pushKey(SDL_KEYDOWN, r.scancode, r.sym, r.mod, r.text);
        pushKey(SDL_KEYUP, r.scancode, r.sym, r.mod);
        frame();
        // The whole list is compared, so a character arriving as an extra event would fail too. It
        // is an ASSERT because the next lines index both entries.
        ASSERT_EQ(recorder.codes(), (std::vector<int>{13, 14})) << r.name;
        EXPECT_EQ(recorder.seen[0].event.key, r.key) << r.name;
        EXPECT_EQ(recorder.seen[0].event.charCode, r.character) << r.name;
        EXPECT_EQ(recorder.seen[1].event.key, r.key) << r.name;
        EXPECT_EQ(recorder.seen[1].event.charCode, 0) << r.name;
    }
}

// F10, and Alt without Control, are system keys in Win32, so their presses and releases must stop
// before the core's input. The Control with Alt rows of the key table show the opposite case.
TEST_F(SdlWinCoreInput, SystemKeysGiveNoInput) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, 0);
    pushKey(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10, 0);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0);
    frame();
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(SdlWinCoreInput, MouseArrivesAtWindowPositions) {
    zvtest::sdl::PushMotion(id, 10, 20);
    zvtest::sdl::PushButton(id, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);
    zvtest::sdl::PushWheel(id, -1); // towards the user
    frame();
    // The codes follow the order of the pushes: motion, button, wheel.
    ASSERT_EQ(recorder.codes(), (std::vector<int>{2, 0, 8}));
    EXPECT_EQ(recorder.seen[0].event.mousePosition.x, 10);
    EXPECT_EQ(recorder.seen[0].event.mousePosition.y, 20);
    EXPECT_EQ(winCore->getInput()->getMouseDelta().x, 11);
    // The engine numbers buttons its own way: SDL_BUTTON_RIGHT is 3 in SDL but arrives as 1.
    EXPECT_EQ(recorder.seen[1].event.mouseButton, 1);
    // The wheel push carries no position, so the event must report where the pointer was left, at
    // y 20.
    EXPECT_EQ(recorder.seen[2].event.mousePosition.y, 20);
}

TEST_F(SdlWinCoreInput, AVirtualJoystickIsFoundReadAndPulled) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    ASSERT_NE(handle, nullptr);
    winCore->detectGamepads(); // the scan of every three seconds, without the wait
    // Exactly one event, delivered during the scan itself with no frame() between. Its device ID
    // is kept because the later lookups go by it.
    ASSERT_EQ(recorder.codes(), (std::vector<int>{18}));
    const unsigned deviceID = recorder.seen[0].event.joystickDeviceID;

    SDL_JoystickSetVirtualAxis(handle, 0, -32768);
    SDL_JoystickSetVirtualButton(handle, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHTUP);
    frame();
    const JoystickInfo* info = winCore->getInput()->getJoystickInfoByID(deviceID);
    ASSERT_NE(info, nullptr);
    // The lowest SDL value, -32768, must come out as exactly -1 after passing through the 0 to
    // 65535 slot reading.
    EXPECT_EQ(info->axisValues[0], -1.0f);
    EXPECT_TRUE(info->buttonStates[2]);
    // The device has two real axes, at indexes 0 and 1, so the hat's pair follows at 2 and 3.
    // Right-up is therefore 1 and -1.
    EXPECT_EQ(info->axisValues[2], 1.0f);  // the hat's x
    EXPECT_EQ(info->axisValues[3], -1.0f); // the hat's y: forward

    SDL_JoystickClose(handle);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    // The core learns of the unplugging from an ordinary frame; no new scan is asked for.
    frame();
    ASSERT_FALSE(recorder.seen.empty());
    // Only the last event is checked, since the recorder was not cleared and still holds the
    // earlier ones, starting with the detection.
    EXPECT_EQ(recorder.seen.back().code, 19);
    EXPECT_EQ(recorder.seen.back().event.joystickDeviceID, deviceID);
    EXPECT_EQ(winCore->getInput()->getNumJoysticks(), 0u);
}

} // namespace
