// The application window and its procedure.
#include "render/ZivuvuriView.h"

#include "ZvWinMessages.h"
#include "ZvWinWindows.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "render/ZvWinCore.h"

namespace Zivuvuri {

ZivuvuriView::ZivuvuriView(zvwin::HINSTANCE instance, int showCommand, const wchar_t* title) {
    using namespace zvwin;
    windowData = nullptr;

    WNDCLASSEXW windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ::WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    // The program's icon group has another name, so these find nothing and the window shows
    // the system's default icon.
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(32512));
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(32512));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = L"ZIVUVURIAPPLICATION";
    RegisterClassExW(&windowClass); // a class already registered keeps working

    hwnd = CreateWindowExW(WS_EX_APPWINDOW, L"ZIVUVURIAPPLICATION", title, WS_SYSMENU, 0, 0, 640,
                           480, nullptr, nullptr, instance, nullptr);
    windowData = &hwnd;
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
}

} // namespace Zivuvuri

using namespace zvwin;

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Zivuvuri::Win32Core* core = Zivuvuri::core;
    if (!core) return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_CLOSE:
        // The frame under way completes; the default handling destroys the window.
        core->Shutdown();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_SIZE: {
        const int width = LOWORD(static_cast<std::uintptr_t>(lParam));
        const int height = HIWORD(static_cast<std::uintptr_t>(lParam));
        // A minimised window can report a side of 0: the projection's aspect would divide
        // by it. The last size stands until the window has an area again.
        if (width == 0 || height == 0) return 0;
        if (Zivuvuri::Renderer* renderer = Zivuvuri::CoreServices::getInstance()->getRenderer())
            renderer->Resize(width, height);
        return 0;
    }
    case WM_KEYDOWN: {
        // The loop translated this key-down before dispatching it, which put its character
        // message, if it has one, at the head of the queue: take it only when it is next.
        char16_t character = 0;
        MSG next;
        if (PeekMessageW(&next, window, 0, WM_USER, PM_NOREMOVE) && next.message == WM_CHAR) {
            MSG taken;
            GetMessageW(&taken, window, 0, WM_USER);
            character = static_cast<char16_t>(LOWORD(taken.wParam));
        }
        core->handleKeyDown(lParam, wParam, character);
        return 0;
    }
    case WM_KEYUP: core->handleKeyUp(lParam, wParam); return 0;
    case WM_MOUSEMOVE: core->handleMouseMove(lParam, wParam); return 0;
    case WM_LBUTTONDOWN: core->handleMouseDown(0, lParam, wParam); return 0;
    case WM_LBUTTONUP: core->handleMouseUp(0, lParam, wParam); return 0;
    case WM_RBUTTONDOWN: core->handleMouseDown(1, lParam, wParam); return 0;
    case WM_RBUTTONUP: core->handleMouseUp(1, lParam, wParam); return 0;
    case WM_MBUTTONDOWN: core->handleMouseDown(2, lParam, wParam); return 0;
    case WM_MBUTTONUP: core->handleMouseUp(2, lParam, wParam); return 0;
    case WM_MOUSEWHEEL: core->handleMouseWheel(lParam, wParam); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
