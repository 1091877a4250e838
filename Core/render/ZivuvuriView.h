// ZivuvuriViewBase and ZivuvuriView: the application window, made before the core, and the
// window procedure that hands the window's close request, size and input messages to the
// core. The view owns its window handle; the core reads it through windowData and never owns
// it.
#pragma once

#include "ZvWinTypes.h"

namespace Zivuvuri {

class ZivuvuriViewBase {
public:
    ZivuvuriViewBase() = default;
    virtual ~ZivuvuriViewBase() = default;
    void* windowData = nullptr; // points to the native window handle; null until there is one
};

class ZivuvuriView : public ZivuvuriViewBase {
public:
    // Registers the window class "ZIVUVURIAPPLICATION" (procedure WndProc) and creates a
    // 640 by 480 window with only a system menu at the screen's corner, titled `title`, and
    // shows it with showCommand. hwnd stays null (logged by the layer) when no window can be
    // made.
    ZivuvuriView(zvwin::HINSTANCE instance, int showCommand, const wchar_t* title);

    zvwin::HWND hwnd = nullptr;
};

} // namespace Zivuvuri

// The window procedure of "ZIVUVURIAPPLICATION". While no Win32Core exists every message gets
// the default handling. Once one does: a close request shuts the core down (the current frame
// completes, the next Update returns false) and then gets the default handling, which
// destroys the window; destroy posts the quit message; size resizes the hub's renderer to the
// new client size (a size with a side of 0 is ignored); key down (with the character of a
// directly following character message), key up, mouse move, the left, right and middle
// buttons and the wheel go to the core's input queue. Each of these returns 0, except the
// close request (the default handling's result); every other message gets the default
// handling.
zvwin::LRESULT WndProc(zvwin::HWND window, zvwin::UINT message, zvwin::WPARAM wParam,
                       zvwin::LPARAM lParam);
