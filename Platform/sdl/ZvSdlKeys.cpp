// One table from SDL scancodes to virtual keys, with the extended flag Windows sets for the
// right-hand Control and Alt, the cursor block, keypad Enter and divide, the Windows keys and
// the menu key.
#include "ZvSdlKeys.h"

#include <SDL.h>

namespace zvwin {
namespace sdl {

namespace {

// Maps an SDL key to a Windows virtual key and its extended flag without keeping any state.
// VirtualKeyFor tries the rules that depend on layout or modifiers first: letters, then the keypad
// block, then Pause with Control. What remains is looked up by scancode in a constant table of
// these rows. EventTranslator::feed uses the result for key-down and key-up alike, and drops the
// event when no rule matches.
struct Row {
    SDL_Scancode scancode;
    // Not unique in the table: two scancodes may share a virtual key, as backslash and the non-US
    // hash key both give VK_OEM_5.
    UINT vk;
    // For some pairs the only difference left after mapping: Return and keypad Enter are both
    // VK_RETURN, and only keypad Enter has this set.
    bool extended;
};

// Keys whose virtual key does not depend on the layout or on NumLock. Letters and the keypad
// digits are handled in VirtualKeyFor.
constexpr Row keyTable[] = {
    {SDL_SCANCODE_1, '1', false},
    {SDL_SCANCODE_2, '2', false},
    {SDL_SCANCODE_3, '3', false},
    {SDL_SCANCODE_4, '4', false},
    {SDL_SCANCODE_5, '5', false},
    {SDL_SCANCODE_6, '6', false},
    {SDL_SCANCODE_7, '7', false},
    {SDL_SCANCODE_8, '8', false},
    {SDL_SCANCODE_9, '9', false},
    {SDL_SCANCODE_0, '0', false},
    {SDL_SCANCODE_RETURN, VK_RETURN, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},
    {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_F1, VK_F1 + 0, false},
    {SDL_SCANCODE_F2, VK_F1 + 1, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, false},
    {SDL_SCANCODE_F4, VK_F1 + 3, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, false},
    {SDL_SCANCODE_F6, VK_F1 + 5, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, false},
    {SDL_SCANCODE_F8, VK_F1 + 7, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, false},
    {SDL_SCANCODE_F10, VK_F1 + 9, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, false},
    {SDL_SCANCODE_F12, VK_F1 + 11, false},
    {SDL_SCANCODE_F13, VK_F1 + 12, false},
    {SDL_SCANCODE_F14, VK_F1 + 13, false},
    {SDL_SCANCODE_F15, VK_F1 + 14, false},
    {SDL_SCANCODE_F16, VK_F1 + 15, false},
    {SDL_SCANCODE_F17, VK_F1 + 16, false},
    {SDL_SCANCODE_F18, VK_F1 + 17, false},
    {SDL_SCANCODE_F19, VK_F1 + 18, false},
    {SDL_SCANCODE_F20, VK_F1 + 19, false},
    {SDL_SCANCODE_F21, VK_F1 + 20, false},
    {SDL_SCANCODE_F22, VK_F1 + 21, false},
    {SDL_SCANCODE_F23, VK_F1 + 22, false},
    {SDL_SCANCODE_F24, VK_F1 + 23, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {SDL_SCANCODE_MENU, VK_APPS, true},
    {SDL_SCANCODE_HELP, VK_HELP, false},
    {SDL_SCANCODE_CLEAR, VK_CLEAR, false},
    {SDL_SCANCODE_CANCEL, VK_CANCEL, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, false}, // Windows tells the shift keys apart by scan code only
    {SDL_SCANCODE_LALT, VK_MENU, false},
    {SDL_SCANCODE_RALT, VK_MENU, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, true},
};

// Keypad 1-9 and 0, then the keypad point: with NumLock off, the cursor key printed beside it.
constexpr UINT keypadNavigation[11] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                       VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};
// Must keep the order of keypadNavigation, since one index serves both arrays. SDL numbers these
// keys from 1 to 9, then 0, then the point, so 0 sits at index 9 and the point at index 10.
constexpr UINT keypadNumber[11] = {VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0 + 4,
                                   VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_NUMPAD0 + 7, VK_NUMPAD0 + 8,
                                   VK_NUMPAD0 + 9, VK_NUMPAD0,     VK_DECIMAL};

} // namespace

// Returns at the first rule that matches, so the order of the tests matters. The plain int
// parameters let the header do without SDL's types.
VirtualKey VirtualKeyFor(int scancode, int sym, unsigned mod) {
    // SDL keycodes for letters are lower case while virtual keys use the capital's code: 'a' (97)
    // becomes 97 - 97 + 65 = 65. On a German layout the key at the US Y position reports 'z' and
    // so gives 'Z'.
    if (sym >= 'a' && sym <= 'z') return {static_cast<UINT>(sym - 'a' + 'A'), false};
    // Reached when the layout puts no a-z letter on the key, as with Cyrillic; the position then
    // decides, so the key at the US C position still gives 'C'. Relies on SDL's letter scancodes
    // being consecutive.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return {static_cast<UINT>(scancode - SDL_SCANCODE_A + 'A'), false};
    }
    // These eleven keys have no rows in keyTable, so this is their only mapping. Keypad 7 has
    // index 6: VK_NUMPAD0 + 7 with NumLock on, VK_HOME with it off. The false flag is what sets
    // that Home apart from the one in the cursor block, which the table marks extended.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        const int i = scancode - SDL_SCANCODE_KP_1;
        return {(mod & KMOD_NUM) ? keypadNumber[i] : keypadNavigation[i], false};
    }
    // Has to come before the table search, whose Pause row ignores modifiers and would return
    // VK_PAUSE.
    if (scancode == SDL_SCANCODE_PAUSE && (mod & KMOD_CTRL)) return {VK_CANCEL, true};
    for (const Row& row : keyTable) {
        if (row.scancode == scancode) return {row.vk, row.extended};
    }
    // The default VirtualKey has vk 0, which callers must check before making a message.
    return {};
}

} // namespace sdl
} // namespace zvwin
