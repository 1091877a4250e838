// KeyCode: the engine's key codes, the same on every platform. Keys with an ASCII meaning take
// their lower-case ASCII code; the others take codes from 256 up. 0 is a key the platform
// could not name (among them the shift keys when the platform does not tell left from right).
// Header only: no state. Four bytes wide, so scripts can pass a code through a pointer.
#pragma once

namespace Zivuvuri {

enum KeyCode : int {
    KEY_UNKNOWN = 0,

    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_CLEAR = 12,
    KEY_RETURN = 13,
    KEY_PAUSE = 19,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_QUOTE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_0 = 48,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_SEMICOLON = 59,
    KEY_LESS = 60,
    KEY_EQUALS = 61,
    KEY_LEFTBRACKET = 91,
    KEY_BACKSLASH = 92,
    KEY_RIGHTBRACKET = 93,
    KEY_BACKQUOTE = 96,
    KEY_a = 97,
    KEY_b,
    KEY_c,
    KEY_d,
    KEY_e,
    KEY_f,
    KEY_g,
    KEY_h,
    KEY_i,
    KEY_j,
    KEY_k,
    KEY_l,
    KEY_m,
    KEY_n,
    KEY_o,
    KEY_p,
    KEY_q,
    KEY_r,
    KEY_s,
    KEY_t,
    KEY_u,
    KEY_v,
    KEY_w,
    KEY_x,
    KEY_y,
    KEY_z, // 122
    KEY_DELETE = 127,

    // Keypad
    KEY_KP0 = 256,
    KEY_KP1,
    KEY_KP2,
    KEY_KP3,
    KEY_KP4,
    KEY_KP5,
    KEY_KP6,
    KEY_KP7,
    KEY_KP8,
    KEY_KP9, // 265
    KEY_KP_PERIOD = 266,
    KEY_KP_DIVIDE = 267,
    KEY_KP_MULTIPLY = 268,
    KEY_KP_MINUS = 269,
    KEY_KP_PLUS = 270,

    // Arrows and the block above them
    KEY_UP = 273,
    KEY_DOWN = 274,
    KEY_RIGHT = 275,
    KEY_LEFT = 276,
    KEY_INSERT = 277,
    KEY_HOME = 278,
    KEY_END = 279,
    KEY_PAGEUP = 280,
    KEY_PAGEDOWN = 281,

    // Function keys
    KEY_F1 = 282,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_F13,
    KEY_F14,
    KEY_F15, // 296

    // Locks, modifiers and system keys
    KEY_NUMLOCK = 300,
    KEY_CAPSLOCK = 301,
    KEY_SCROLLOCK = 302,
    KEY_RSHIFT = 303,
    KEY_LSHIFT = 304,
    KEY_RCTRL = 305,
    KEY_LCTRL = 306,
    KEY_RALT = 307,
    KEY_LALT = 308,
    KEY_RMETA = 309,
    KEY_LMETA = 310,
    KEY_LSUPER = 311, // left Windows key
    KEY_RSUPER = 312, // right Windows key
    KEY_MODE = 313,
    KEY_COMPOSE = 314,
    KEY_HELP = 315,
    KEY_PRINT = 316,
    KEY_SYSREQ = 317,
    KEY_BREAK = 318,
    KEY_MENU = 319,
};

static_assert(sizeof(KeyCode) == 4, "scripts read a key code through a 4-byte pointer");

} // namespace Zivuvuri
