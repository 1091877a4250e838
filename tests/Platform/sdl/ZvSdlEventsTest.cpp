// The SDL backend's translation, under Xvfb: SDL events pushed at a layer window come out as
// the Win32 messages the engine reads (virtual keys with the extended flag, characters, system
// keys, repeats, mouse positions, buttons and wheel, size and close).
#include "SdlEventPush.h"
#include "ZvSdlBackend.h"
#include "ZvWinTest.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <vector>

using namespace zvwin;

namespace {

// Feeds SDL events to a window and checks the Win32 messages that come back. A test pushes events
// carrying the SDL id held by the fixture, drains the queue through take(), and compares the
// messages' order, wParam and lParam. SetUp makes a fresh window and empties the queue, so a test
// sees only what it caused. take() translates key messages but dispatches nothing, so what it
// collects is inspected and not acted on.
LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Exact message counts depend on this filter: paint, activation and similar messages may also be
// queued and would upset them. The key range holds WM_CHAR, WM_SYSKEYDOWN and WM_SYSCHAR as well
// as plain key messages, and the mouse range holds WM_MOUSEWHEEL.
bool interesting(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SIZE ||
           message == WM_CLOSE;
}

class SdlEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(UseSdlBackend()); }

    void SetUp() override {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = quietProc;
        wc.lpszClassName = L"ZVSDLTEST";
        // This runs before each test and nothing here unregisters the class, so later tests
        // register the same name again. The result is therefore not checked; the assertion on the
        // window below is what counts.
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"ZVSDLTEST", L"Events", WS_POPUP, 100, 100, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        id = sdl::WindowId(window);
        // SDL reserves 0 for "no window", so pushed events could not be addressed with it.
        ASSERT_NE(id, 0u);
        take(); // whatever showing the window produced
    }
    void TearDown() override { DestroyWindow(window); }

    // Every queued message of interest, key-downs translated as the game's loop does.
    std::vector<MSG> take() {
        std::vector<MSG> out;
        MSG m;
        // The null window takes messages for all of this thread's windows, so those the filter
        // below rejects are removed too and do not linger for the next call.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // TranslateMessage queues the character message, which a later turn of this loop picks
            // up. Without it no WM_CHAR or WM_SYSCHAR would appear in the result.
            TranslateMessage(&m);
            if (m.hwnd == window && interesting(m.message)) out.push_back(m);
        }
        return out;
    }

    void pushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod,
                 Uint8 repeat = 0) {
        // A fatal assertion in a helper leaves only the helper: the test goes on and is marked
        // failed.
        ASSERT_EQ(zvtest::sdl::PushKey(id, type, scancode, sym, mod, repeat), 1);
    }
    void pushText(const char* text) { ASSERT_EQ(zvtest::sdl::PushText(id, text), 1); }
    // For a size event data1 is the width and data2 the height; a close event uses neither.
    void pushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    HWND window = nullptr;
    Uint32 id = 0;
};

// One key-down with the message pair expected from it. The modifiers travel inside the event
// itself; no modifier key is pressed for the row beforehand.
struct KeyRow {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    const char* text; // the SDL text that follows the key-down, or null
    UINT message;     // of the key-down
    UINT vk;
    // The flag tells apart keys sharing a virtual key, such as right control from left, or keypad
    // Enter from Return.
    bool extended;
    // One UTF-16 unit: the UTF-8 bytes C3 A9 must arrive as 0x00E9.
    WCHAR character; // of the character message right after it, 0 for none
};

TEST_F(SdlEvents, KeysBecomeVirtualKeysWithExtendedFlagAndCharacters) {
    // Letters follow the layout: scancode A with symbol q expects 'Q'. Symbol 0xE9 is no virtual
    // key letter, so 'E' is expected, matching the scancode. Control rows carry no SDL text yet
    // expect a control code, the low five bits of the character: 'A' gives 0x01, 'Z' 0x1A and '['
    // 0x1B. Right Alt with text counts as AltGr and stays WM_KEYDOWN, whereas left Alt with a
    // letter is a system key.
    const KeyRow rows[] = {
        {"left control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, nullptr, WM_KEYDOWN,
         VK_CONTROL, false, 0},
        {"right control", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, WM_KEYDOWN,
         VK_CONTROL, true, 0},
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, nullptr, WM_SYSKEYDOWN, VK_MENU,
         false, 0},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, nullptr, WM_SYSKEYDOWN, VK_MENU,
         true, 0},
        {"shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, nullptr, WM_KEYDOWN, VK_SHIFT,
         false, 0},
        {"a", SDL_SCANCODE_A, SDLK_a, 0, "a", WM_KEYDOWN, 'A', false, u'a'},
        {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", WM_KEYDOWN, 'A', false, u'A'},
        {"layout letter", SDL_SCANCODE_A, SDLK_q, 0, "q", WM_KEYDOWN, 'Q', false, u'q'},
        {"e acute", SDL_SCANCODE_E, 0xE9, 0, "\xC3\xA9", WM_KEYDOWN, 'E', false, 0x00E9},
        {"AltGr euro", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", WM_KEYDOWN, 'E', false,
         0x20AC},
        {"Alt a", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, "a", WM_SYSKEYDOWN, 'A', false, u'a'},
        {"control a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, nullptr, WM_KEYDOWN, 'A', false, 0x01},
        {"control z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, nullptr, WM_KEYDOWN, 'Z', false, 0x1A},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, WM_KEYDOWN, VK_RETURN, false,
         0x0D},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, WM_KEYDOWN, VK_RETURN,
         true, 0x0D},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, WM_KEYDOWN, VK_BACK,
         false, 0x08},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, WM_KEYDOWN, VK_TAB, false, 0x09},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, WM_KEYDOWN, VK_ESCAPE, false,
         0x1B},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, nullptr, WM_KEYDOWN, VK_DELETE, true, 0},
        {"up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, WM_KEYDOWN, VK_UP, true, 0},
        {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, WM_KEYDOWN, VK_PRIOR, true, 0},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, WM_KEYDOWN, VK_F1, false, 0},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, nullptr, WM_SYSKEYDOWN, VK_F10, false, 0},
        {"Alt F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, nullptr, WM_SYSKEYDOWN, VK_F4, false, 0},
        {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, WM_KEYDOWN, VK_UP,
         false, 0},
        {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", WM_KEYDOWN,
         VK_NUMPAD0 + 8, false, u'8'},
        {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, nullptr, WM_KEYDOWN, VK_CLEAR,
         false, 0},
        {"keypad point, NumLock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".",
         WM_KEYDOWN, VK_DECIMAL, false, u'.'},
        {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, "/", WM_KEYDOWN,
         VK_DIVIDE, true, u'/'},
        {"control pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, WM_KEYDOWN,
         VK_CANCEL, true, 0},
        {"digit 1", SDL_SCANCODE_1, SDLK_1, 0, "1", WM_KEYDOWN, '1', false, u'1'},
        {"bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, nullptr, WM_KEYDOWN,
         VK_OEM_4, false, 0x1B},
    };
    // No key-up is pushed between rows, though several reuse a scancode; each key-down has repeat
    // 0. Draining the queue per row keeps one row's messages out of the next.
    for (const KeyRow& r : rows) {
        pushKey(SDL_KEYDOWN, r.scancode, r.sym, r.mod);
        // The text must be queued before take() drains, because the character is expected directly
        // behind its key-down.
        if (r.text) pushText(r.text);
        std::vector<MSG> q = take();
        ASSERT_GE(q.size(), 1u) << r.name;
        EXPECT_EQ(q[0].message, r.message) << r.name;
        EXPECT_EQ(q[0].wParam, r.vk) << r.name;
        // The KF_ flags are defined for the high word of lParam, hence HIWORD here and below.
        EXPECT_EQ((HIWORD(q[0].lParam) & KF_EXTENDED) != 0, r.extended) << r.name;
        if (r.character) {
            ASSERT_EQ(q.size(), 2u) << r.name;
            // The character follows its key-down's kind: Alt with a gives WM_SYSKEYDOWN, then
            // WM_SYSCHAR.
            EXPECT_EQ(q[1].message, r.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR) << r.name;
            EXPECT_EQ(q[1].wParam, r.character) << r.name;
        } else {
            EXPECT_EQ(q.size(), 1u) << r.name << ": no character expected";
        }
        // F10 is a system key even without Alt, so the Alt flag is checked only on rows whose
        // modifiers include Alt.
        if (r.message == WM_SYSKEYDOWN && (r.mod & KMOD_ALT)) {
            EXPECT_TRUE(HIWORD(q[0].lParam) & KF_ALTDOWN) << r.name;
        }
    }
}

TEST_F(SdlEvents, HeldKeyRepeatsWithItsCharacterAndReleasesOnce) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, 0);
    pushText("x");
    // The final 1 marks SDL's auto-repeat.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, 0, 1);
    pushText("x");
    pushKey(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, 0);
    std::vector<MSG> q = take();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].message, WM_KEYDOWN);
    // KF_REPEAT reports that the key was already down before the message, so it is clear on the
    // first press and set on the second.
    EXPECT_FALSE(HIWORD(q[0].lParam) & KF_REPEAT);
    EXPECT_EQ(q[1].message, WM_CHAR);
    EXPECT_EQ(q[2].message, WM_KEYDOWN);
    EXPECT_TRUE(HIWORD(q[2].lParam) & KF_REPEAT);
    EXPECT_EQ(q[3].wParam, WPARAM('x'));
    EXPECT_EQ(q[4].message, WM_KEYUP);
    // A release sets both bits: the key is going up, and it was down before.
    EXPECT_EQ(HIWORD(q[4].lParam) & (KF_UP | KF_REPEAT), KF_UP | KF_REPEAT);
}

// Text is tried before any key-down and again after a key-up, and neither may yield a character.
// The key-up is still reported although no press preceded it.
TEST_F(SdlEvents, TextWithoutAKeyDownIsDropped) {
    pushText("z");
    pushKey(SDL_KEYUP, SDL_SCANCODE_Z, SDLK_z, 0);
    pushText("q");
    std::vector<MSG> q = take();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_KEYUP);
}

// Fourteen events must give ten messages: two motions become one, the X1 press and release vanish,
// and the wheel event with zero notches is dropped.
TEST_F(SdlEvents, MouseMovesCoalesceButtonsMapAndWheelCountsNotches) {
    auto motion = [&](int x, int y) { zvtest::sdl::PushMotion(id, x, y); };
    auto press = [&](Uint32 type, Uint8 button) {
        zvtest::sdl::PushButton(id, type, button, 30, 40);
    };
    auto wheel = [&](int y, Uint32 direction) { zvtest::sdl::PushWheel(id, y, direction, 5, 6); };
    // Nothing separates the two motions, so only the later position, 30,40, survives.
    motion(10, 20);
    motion(30, 40);
    press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);
    press(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1);
    press(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    press(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    press(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    wheel(1, SDL_MOUSEWHEEL_NORMAL);
    wheel(-1, SDL_MOUSEWHEEL_NORMAL);
    // Flipped direction reverses the sign, so one notch up must arrive as -120.
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);
    wheel(0, SDL_MOUSEWHEEL_NORMAL);
    std::vector<MSG> q = take();
    const UINT expected[] = {WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                             WM_LBUTTONUP,  WM_RBUTTONUP,   WM_MBUTTONUP,   WM_MOUSEWHEEL,
                             WM_MOUSEWHEEL, WM_MOUSEWHEEL};
    // Fatal, since the fixed indexes below need all ten entries.
    ASSERT_EQ(q.size(), std::size(expected));
    for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].message, expected[i]) << i;
    EXPECT_EQ(GET_X_LPARAM(q[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(q[0].lParam), 40);
    EXPECT_EQ(GET_X_LPARAM(q[1].lParam), 30);
    // One notch is 120 units; entries 7 to 9 are the three wheel messages in push order.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[7].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[8].wParam), -120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(q[9].wParam), -120);
    // A screen position: the window's corner plus the position inside it.
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(GET_X_LPARAM(q[7].lParam), r.left + 5);
    EXPECT_EQ(GET_Y_LPARAM(q[7].lParam), r.top + 6);
}

// A size with either side zero is ignored, so of three size events only 300 by 200 gets through.
// The close event and SDL_QUIT each add a WM_CLOSE.
TEST_F(SdlEvents, SizeCloseAndQuitBecomeWindowMessages) {
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 0);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 300);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // SDL_QUIT names no window, yet it must reach the test window as a close request.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::vector<MSG> q = take();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].message, WM_SIZE);
    EXPECT_EQ(LOWORD(q[0].lParam), 300);
    EXPECT_EQ(HIWORD(q[0].lParam), 200);
    EXPECT_EQ(q[1].message, WM_CLOSE);
    EXPECT_EQ(q[2].message, WM_CLOSE);
    EXPECT_TRUE(IsWindow(window)); // a close request alone destroys nothing
}

// take() sees queued messages only. A WM_SIZE handed straight to the window procedure during
// SetWindowPos would not be counted; the test requires that none is queued afterwards.
TEST_F(SdlEvents, ResizingFromTheProgramSendsTheSizeOnce) {
    std::vector<UINT> sizes;
    SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetClientRect(window, &r);
    // A WS_POPUP window has no frame, so its client area equals the full 400 by 300.
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 300);
    // The window system's own report of the same size is not told again.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds with 5 ms pauses give the window system about 100 ms to deliver its late
        // report; a single drain could finish before it came.
        for (const MSG& m : take()) {
            if (m.message == WM_SIZE) sizes.push_back(static_cast<UINT>(m.lParam));
        }
        SDL_Delay(5);
    }
    EXPECT_TRUE(sizes.empty());
}

} // namespace
