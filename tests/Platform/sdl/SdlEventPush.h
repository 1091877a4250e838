// zvtest::sdl: SDL input events pushed at a window by its SDL id, as the window system would
// send them, for the SDL backend's tests under Xvfb. Each returns SDL_PushEvent's result (1 when
// queued). Header-only; needs SDL, so only tests under tests/Platform/sdl include it.
#pragma once

#include <SDL.h>

#include <cstring>

namespace zvtest {
namespace sdl {

inline int PushKey(Uint32 window, Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod,
                   Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e);
}

// The text a key-down typed (UTF-8, cut to SDL's text field).
inline int PushText(Uint32 window, const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return SDL_PushEvent(&e);
}

inline int PushMotion(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e);
}

// type SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP; a window position.
inline int PushButton(Uint32 window, Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e);
}

// y notches, positive away from the user; mouseX and mouseY the pointer in the window.
inline int PushWheel(Uint32 window, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, int mouseX = 0,
                     int mouseY = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.mouseX = mouseX;
    e.wheel.mouseY = mouseY;
    return SDL_PushEvent(&e);
}

} // namespace sdl
} // namespace zvtest
