// The translation rules from SDL events to Win32 messages.
// SDL gives printable text only; Windows also types Return, Backspace, Tab, Escape and the
// Control letters, which come from the table of ZvWinInput. System-key messages are Windows'
// own: F10, and keys pressed while Alt is held without Control; a key that types text with the
// right Alt alone is AltGr typing, an ordinary key as on Windows (where AltGr is Control+Alt).
#include "ZvSdlEvents.h"

#include "ZvSdlJoystick.h"
#include "ZvSdlKeys.h"
#include "ZvWinBackend.h"

#include <SDL.h>

namespace zvwin {
namespace sdl {

namespace {

HWND windowFor(Uint32 windowId) {
    if (windowId != 0) return WindowFromNative(SDL_GetWindowFromID(windowId));
    // Events pushed without a window go to the layer's first window.
    std::vector<HWND> all = AllWindows();
    return all.empty() ? nullptr : all.front();
}

// The first UTF-16 unit of UTF-8 text (a character beyond U+FFFF gives its high surrogate: the
// 16-bit character field holds one unit). 0 for empty or broken text.
WCHAR firstUnit(const char* text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    std::uint32_t c;
    int more;
    if (s[0] < 0x80) {
        return s[0];
    } else if ((s[0] & 0xE0) == 0xC0) {
        c = s[0] & 0x1F;
        more = 1;
    } else if ((s[0] & 0xF0) == 0xE0) {
        c = s[0] & 0x0F;
        more = 2;
    } else if ((s[0] & 0xF8) == 0xF0) {
        c = s[0] & 0x07;
        more = 3;
    } else {
        return 0;
    }
    for (int i = 1; i <= more; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c > 0xFFFF) return static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
    return static_cast<WCHAR>(c);
}

bool isSystemKey(UINT vk, unsigned mod) {
    if (vk == VK_F10) return true;
    return (vk == VK_MENU || (mod & KMOD_ALT)) && !(mod & KMOD_CTRL);
}

int button(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1; // the side buttons have no message here
    }
}

} // namespace

void EventTranslator::flush() {
    if (!pending_) return;
    pending_ = false;
    KeyStroke& k = pendingKey_;
    const bool control = (pendingMod_ & KMOD_CTRL) != 0;
    const bool alt = (pendingMod_ & KMOD_ALT) != 0;
    if (!pendingText_) k.character = TranslatedCharacter(k.vk, control, alt);
    const bool altGrTyping =
        pendingText_ && (pendingMod_ & KMOD_RALT) && !(pendingMod_ & KMOD_LALT);
    k.system = isSystemKey(k.vk, pendingMod_) && !altGrTyping;
    k.altDown = k.system && (alt || k.vk == VK_MENU);
    DeliverKeyDown(pendingWindow_, k);
}

void EventTranslator::feed(const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        // Text belongs to the key-down right before it; text without one (an input method
        // finishing later) has no key to go with and is dropped.
        if (pending_ && !pendingText_) {
            pendingKey_.character = firstUnit(e.text.text);
            pendingText_ = pendingKey_.character != 0;
        }
        flush();
        return;
    }
    flush();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& s = e.key.keysym;
        const VirtualKey v = VirtualKeyFor(s.scancode, s.sym, s.mod);
        HWND window = windowFor(e.key.windowID);
        if (v.vk == 0 || !window) return;
        KeyStroke k;
        k.vk = v.vk;
        k.extended = v.extended;
        if (e.type == SDL_KEYUP) {
            k.system = isSystemKey(v.vk, s.mod);
            k.altDown = k.system && (s.mod & KMOD_ALT);
            DeliverKeyUp(window, k);
            return;
        }
        k.repeat = e.key.repeat != 0;
        pending_ = true;
        pendingWindow_ = window;
        pendingKey_ = k;
        pendingText_ = false;
        pendingMod_ = s.mod;
        return;
    }
    case SDL_MOUSEMOTION:
        if (HWND window = windowFor(e.motion.windowID))
            DeliverMouseMove(window, e.motion.x, e.motion.y);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (HWND window = windowFor(e.button.windowID)) {
            DeliverMouseButton(window, button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                               e.button.x, e.button.y);
        }
        return;
    case SDL_MOUSEWHEEL: {
        HWND window = windowFor(e.wheel.windowID);
        WindowState* w = FindWindowState(window);
        if (!w) return;
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // The wheel message carries a screen position.
        DeliverMouseWheel(window, notches * WHEEL_DELTA, w->x + e.wheel.mouseX,
                          w->y + e.wheel.mouseY);
        return;
    }
    case SDL_WINDOWEVENT: {
        HWND window = windowFor(e.window.windowID);
        WindowState* w = FindWindowState(window);
        if (!w) return;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            DeliverSize(window, e.window.data1, e.window.data2);
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
            w->x = e.window.data1;
            w->y = e.window.data2;
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            DeliverClose(window);
        }
        return;
    }
    case SDL_QUIT:
        // A quit signal (SIGINT, SIGTERM): every window is asked to close, for a clean stop.
        for (HWND window : AllWindows()) DeliverClose(window);
        return;
    case SDL_JOYDEVICEADDED: JoystickAdded(e.jdevice.which); return;
    default: return;
    }
}

} // namespace sdl
} // namespace zvwin
