// Window classes, windows, the display and the cursor, Win32-shaped, over the chosen backend.
// Sizes are client sizes: a window's outer and client rectangles are the same here, so the
// outer-minus-client arithmetic of a client resize comes out exact. A change of client size
// is told to the procedure as WM_SIZE (sent at once by SetWindowPos and MoveWindow, posted when
// the window system resizes the window), once per change and never with a zero side.
// Main thread only, like the window procedures it calls.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

// A registered class keeps its procedure; registering a name again replaces nothing and
// returns 0. Returns a non-zero atom.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// A hidden window of a registered class (null, logged, for an unknown class or when the
// window system refuses). No creation messages are sent. CW_USEDEFAULT places it at (0, 0)
// and sizes it 640 by 480; a side below 1 becomes 1. parent, menu, instance and param are kept
// nowhere.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY to the procedure, then removes the window and every message queued for it.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// SW_HIDE hides, every other command shows. Returns whether it was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window); // nothing to paint: TRUE for a window

// GWL_STYLE and GWL_EXSTYLE. Without WS_POPUP, or with WS_BORDER, a window has a frame; a
// pop-up without one is borderless. Returns the previous value (0 for an unknown window).
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// Moves and/or resizes (SWP_NOMOVE, SWP_NOSIZE); the Z order and activation flags have no
// meaning here. A resize sends WM_SIZE with the size the window system gave.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Client rectangle: (0, 0, width, height). Window rectangle: the same size at its position.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);

// The program has no module resources: GetModuleHandleW gives a fixed non-null instance,
// LoadIconW finds no icon (null), LoadCursorW gives the system arrow for IDC_ARROW.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

// Shows or hides the cursor. A plain switch, not a counter: the last call decides. Returns 0
// when the cursor is now shown, -1 when hidden.
int ShowCursor(BOOL show);

// ---- Display ---------------------------------------------------------------------------------
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFEu;

// A display mode. dmSize is kept but never checked.
struct DEVMODEW {
    WORD dmSize = sizeof(DEVMODEW);
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0; // Hz; 0 when the display does not say (Xvfb)
};

// The primary display only (device null). ENUM_CURRENT_SETTINGS: the mode now in use;
// ENUM_REGISTRY_SETTINGS: the desktop's own; 0, 1, ...: the modes offered, FALSE past the last.
// Works before any window exists.
BOOL EnumDisplaySettingsW(LPCWSTR device, DWORD modeNumber, DEVMODEW* mode);
// A mode (with CDS_FULLSCREEN or not) puts the layer's pop-up windows in full screen at that
// size: at the desktop's size without a mode change, at another size through the nearest mode
// offered (DISP_CHANGE_BADMODE when there is none). Full screen is a window property here, so
// a window given WS_POPUP later joins it. Null takes every window back to its windowed size.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

} // namespace zvwin
