// What a backend supplies to the platform layer (the template every backend fills in), the
// window record it works on, and how the program chooses one at start-up.
// The common layer owns windows, the queue, contexts' handles and joystick slots; a backend
// owns only its native objects. Engine code never includes this header: it chooses a backend
// with UseSdlBackend() (sdl/ZvSdlBackend.h) or UseNullBackend() (null/ZvNullBackend.h).
#pragma once

#include "ZvWinTypes.h"
#include "ZvWinWindows.h"

#include <memory>
#include <string>
#include <vector>

namespace zvwin {

// One window as the common layer keeps it. Sizes and positions in pixels, client area.
struct WindowState {
    HWND handle = nullptr;
    WNDPROC procedure = nullptr; // the class's, borrowed
    std::wstring className;
    std::string title; // UTF-8
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0;
    int width = 1, height = 1;
    bool visible = false;
    int reportedWidth = 0, reportedHeight = 0; // the size last told in WM_SIZE
    int pixelFormat = 0;                       // 0 until SetPixelFormat
    void* native = nullptr;                    // the backend's window, owned by the backend
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    // Windows. createWindow makes the native window (hidden) and may correct width/height to
    // what the window system gave; false, after its own log line, when refused.
    virtual bool createWindow(WindowState& window) = 0;
    virtual void destroyWindow(WindowState& window) = 0;
    virtual void showWindow(WindowState& window, bool show) = 0;
    virtual void applyStyle(WindowState& window) = 0;
    // After x/y (moved) or width/height (resized) changed; may correct width/height.
    virtual void applyRect(WindowState& window, bool moved, bool resized) = 0;

    // Display and cursor, as EnumDisplaySettingsW and ChangeDisplaySettingsW describe them.
    virtual bool displayMode(DWORD modeNumber, DEVMODEW& mode) = 0;
    virtual LONG changeDisplay(const DEVMODEW* mode, DWORD flags) = 0;
    virtual void showCursor(bool show) = 0;

    // Turns pending window-system events into messages through ZvWinInput.h.
    virtual void pumpEvents() = 0;
    // Waits up to ms for a window-system event; false at once when none can ever come.
    virtual bool waitForEvents(DWORD ms) = 0;
    // Brings the joystick slots up to date (devices plugged or pulled, fresh readings).
    virtual void updateJoysticks() = 0;

    // OpenGL. A context is the backend's object, null (after a log line) when none can be made.
    virtual void* createContext(WindowState& window) = 0;
    // window null with context null: release whatever is current.
    virtual bool makeCurrent(WindowState* window, void* context) = 0;
    virtual void deleteContext(void* context) = 0;
    virtual bool swapBuffers(WindowState& window) = 0;
    virtual void* procAddress(const char* name) = 0;
    virtual bool extensionSupported(const char* name) = 0;
};

// Replaces the backend: contexts, windows (without messages) and joystick slots of the old one
// go first, the queue is emptied. Meant for start-up (and between tests), before any window.
void SetBackend(std::unique_ptr<Backend> backend);
// The chosen backend; until one is chosen, a stand-in that makes no window and no context
// (each refusal logged) so a program that forgot to choose fails loudly, not oddly.
Backend& CurrentBackend();

// For backends: the layer's windows.
WindowState* FindWindowState(HWND window);
HWND WindowFromNative(const void* native);
std::vector<HWND> AllWindows();

namespace detail {
// Layer internals shared between its own files; not for backends or engine code.
// A message stamped with the tick count now.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void EnqueueMessage(const MSG& msg, bool atHead);
void EnqueueMouseMove(const MSG& msg);
void DropQueuedMessages(HWND window);
void ClearQueue();
void DestroyAllWindows();
void DeleteAllContexts();
void ReleaseContextsOf(WindowState& window);
// Tells the procedure the window's size (sent, or posted as WM_SIZE) unless a side is below 1
// or it is the size last told; returns whether it told.
bool ReportClientSize(WindowState& window, bool send);
} // namespace detail

} // namespace zvwin
