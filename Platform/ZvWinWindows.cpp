// The window registry (classes and windows by handle number) and the window, display and
// cursor calls, each handing the native part to the backend.
#include "ZvWinWindows.h"

#include "ZvUtf8.h"
#include "ZvWinBackend.h"
#include "ZvWinLog.h"
#include "ZvWinMessages.h"

#include <map>
#include <mutex>
#include <set>

namespace zvwin {

namespace {

// Keeps the registered classes and the live windows in one process-wide table, and turns each
// Win32-shaped call into an edit of a WindowState followed by a call to the current backend. A
// class comes first: a new window copies its procedure from there, and later calls find the window
// again by its handle. Size changes run through resize, where the backend may correct the stored
// size before ReportClientSize compares it with the last one reported. The lock is released before
// a backend or a window procedure runs, since both may call back into these functions.
struct Registry {
    std::mutex lock; // the maps only: other threads ask IsWindow when they post
    std::map<std::wstring, WNDPROC> classes;
    std::map<std::uintptr_t, std::unique_ptr<WindowState>> windows;
    // Starts at 1 so that no window gets the null handle. It only counts up, so a stale handle
    // never names a newer window.
    std::uintptr_t nextWindow = 1;
    // Windows whose DestroyWindow call is still running; this is what stops a procedure from
    // destroying its window again while handling WM_DESTROY.
    std::set<HWND> destroying; // main thread only
};

// The registry is never deleted, so code running in static destructors still finds it alive.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

std::uintptr_t idOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// Names are atoms when the pointer is a small number; this layer registers classes by name only.
bool isName(LPCWSTR text) { return reinterpret_cast<std::uintptr_t>(text) > 0xFFFF; }

std::string toUtf8(LPCWSTR text) {
    std::string out;
    if (!text || !isName(text)) return out;
    // Titles go to SDL, which wants valid UTF-8: a surrogate takes U+FFFD.
    for (; *text; ++text) {
        // Each unit is converted by itself: where wchar_t has 32 bits, 0x1F600 passes unchanged,
        // while a lone 0xD83D falls in the range below and is replaced.
        std::uint32_t c = static_cast<std::uint32_t>(*text);
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

void resize(WindowState& w, int x, int y, int width, int height, bool move, bool size) {
    if (move) {
        w.x = x;
        w.y = y;
    }
    if (size) {
        w.width = width < 1 ? 1 : width;
        w.height = height < 1 ? 1 : height;
    }
    if (!move && !size) return;
    // The backend gets the state by reference and may overwrite width and height with the size
    // really in force, so the report has to come after this call.
    CurrentBackend().applyRect(w, move, size);
    // Sent, not posted, as a resize from the program is on Windows: the procedure has seen the
    // new size when the call returns.
    if (size) detail::ReportClientSize(w, true);
}

} // namespace

// The pointer is borrowed: the lock covers only the lookup, and the state dies with its window.
// Adding or removing other windows does not move it, because the map holds it through a
// unique_ptr.
WindowState* FindWindowState(HWND window) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.windows.find(idOf(window));
    return it == r.windows.end() ? nullptr : it->second.get();
}

HWND WindowFromNative(const void* native) {
    // Null would otherwise match a window that has no native part.
    if (!native) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto& [id, w] : r.windows) {
        if (w->native == native) return w->handle;
    }
    return nullptr;
}

// A snapshot in order of creation. Callers walk it without the lock and look each handle up again,
// so a window destroyed in the meantime shows up as a null state.
std::vector<HWND> AllWindows() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    std::vector<HWND> out;
    for (auto& [id, w] : r.windows) out.push_back(w->handle);
    return out;
}

namespace detail {

bool ReportClientSize(WindowState& w, bool send) {
    if (w.width < 1 || w.height < 1)
        return false; // a zero side would make an aspect of 0 or infinity
    if (w.width == w.reportedWidth && w.height == w.reportedHeight) return false;
    // Recorded before the message goes out: if the procedure answers WM_SIZE by asking for the
    // same size again, the comparison above ends the recursion.
    w.reportedWidth = w.width;
    w.reportedHeight = w.height;
    // Width goes in the low 16 bits and height in the high 16: 640 by 480 packs to 0x01E00280.
    const LPARAM size = MAKELPARAM(w.width, w.height);
    if (send) {
        SendMessageW(w.handle, WM_SIZE, SIZE_RESTORED, size);
    } else {
        EnqueueMessage(MakeMessage(w.handle, WM_SIZE, SIZE_RESTORED, size), false);
    }
    return true;
}

// Takes down native windows and classes without sending WM_DESTROY. The map is swapped out first,
// so the backend runs without the lock and lookups already find no window.
void DestroyAllWindows() {
    Registry& r = registry();
    std::map<std::uintptr_t, std::unique_ptr<WindowState>> windows;
    {
        std::lock_guard<std::mutex> g(r.lock);
        windows.swap(r.windows);
        r.classes.clear();
    }
    for (auto& [id, w] : windows) CurrentBackend().destroyWindow(*w);
}

} // namespace detail

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (!windowClass || !isName(windowClass->lpszClassName) || !windowClass->lpfnWndProc) {
        Log("RegisterClassExW: a class needs a name and a window procedure\n");
        return 0;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // emplace leaves an existing entry alone, so a second registration under the same name keeps
    // the first procedure.
    auto [it, added] = r.classes.emplace(windowClass->lpszClassName, windowClass->lpfnWndProc);
    if (!added) return 0;
    return static_cast<ATOM>(0xC000 + r.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!isName(className)) return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // Windows already made from the class go on working, as each holds its own copy of the
    // procedure.
    return r.classes.erase(className) ? 1 : 0;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE, void*) {
    Registry& r = registry();
    auto w = std::make_unique<WindowState>();
    {
        std::lock_guard<std::mutex> g(r.lock);
        // A null or atom class name takes the same path as an unknown name, without being read as
        // a string.
        auto cls = isName(className) ? r.classes.find(className) : r.classes.end();
        if (cls == r.classes.end()) {
            Log("CreateWindowExW: window class \"%s\" is not registered\n",
                toUtf8(className).c_str());
            return nullptr;
        }
        w->procedure = cls->second;
        w->className = cls->first;
        w->handle = reinterpret_cast<HWND>(r.nextWindow++);
    }
    w->title = toUtf8(title);
    w->style = style;
    w->exStyle = exStyle;
    w->x = x == CW_USEDEFAULT ? 0 : x;
    w->y = y == CW_USEDEFAULT ? 0 : y;
    w->width = width == CW_USEDEFAULT ? 640 : (width < 1 ? 1 : width);
    // A default width also decides the height: CW_USEDEFAULT by 200 gives 640 by 480, while 800 by
    // CW_USEDEFAULT gives 800 by 480.
    w->height =
        (width == CW_USEDEFAULT || height == CW_USEDEFAULT) ? 480 : (height < 1 ? 1 : height);
    // The window is not in the registry yet, so a refusal needs no undoing: the state is freed on
    // return and only its handle number is used up.
    if (!CurrentBackend().createWindow(*w)) return nullptr;
    // The size a window is made with is not a change: no WM_SIZE for it.
    w->reportedWidth = w->width;
    w->reportedHeight = w->height;
    HWND handle = w->handle;
    // Taken before the move below, which leaves w empty.
    WindowState* state = w.get();
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.windows[idOf(handle)] = std::move(w);
    }
    // Shown only once registered, so that whatever the backend triggers can already find the
    // window by handle.
    if (style & WS_VISIBLE) {
        state->visible = true;
        CurrentBackend().showWindow(*state, true);
    }
    return handle;
}

BOOL DestroyWindow(HWND window) {
    Registry& r = registry();
    if (!FindWindowState(window) || r.destroying.count(window)) return 0;
    r.destroying.insert(window);
    // The window is still registered here, so the procedure can query it while handling
    // WM_DESTROY.
    SendMessageW(window, WM_DESTROY, 0, 0);
    std::unique_ptr<WindowState> w;
    {
        std::lock_guard<std::mutex> g(r.lock);
        // Looked up afresh, because the procedure has run since the first check and the entry may
        // be gone.
        auto it = r.windows.find(idOf(window));
        if (it != r.windows.end()) {
            w = std::move(it->second);
            r.windows.erase(it);
        }
    }
    if (w) {
        // Contexts go before the native window they belong to.
        detail::ReleaseContextsOf(*w);
        CurrentBackend().destroyWindow(*w);
    }
    // Comes last, so that messages posted while WM_DESTROY was being handled are dropped too.
    detail::DropQueuedMessages(window);
    r.destroying.erase(window);
    return 1;
}

BOOL IsWindow(HWND window) { return FindWindowState(window) ? 1 : 0; }

BOOL ShowWindow(HWND window, int command) {
    WindowState* w = FindWindowState(window);
    if (!w) return 0;
    const bool before = w->visible;
    w->visible = command != SW_HIDE;
    // The backend hears only of real changes; showing a visible window again does nothing.
    if (w->visible != before) CurrentBackend().showWindow(*w, w->visible);
    return before ? 1 : 0;
}

BOOL UpdateWindow(HWND window) { return IsWindow(window); }

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    WindowState* w = FindWindowState(window);
    if (!w) return 0;
    if (index == GWL_STYLE) {
        const LONG_PTR before = w->style;
        // Stored first, since applyStyle reads the new style from the state.
        w->style = static_cast<DWORD>(value);
        CurrentBackend().applyStyle(*w);
        return before;
    }
    if (index == GWL_EXSTYLE) {
        const LONG_PTR before = w->exStyle;
        // The extended style is only remembered; the backend is not told.
        w->exStyle = static_cast<DWORD>(value);
        return before;
    }
    return 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    WindowState* w = FindWindowState(window);
    if (!w) return 0;
    if (index == GWL_STYLE) return w->style;
    if (index == GWL_EXSTYLE) return w->exStyle;
    return 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    WindowState* w = FindWindowState(window);
    if (!w) return 0;
    // The flags say what to leave alone, hence the negation. With both set, resize returns early
    // and the call still succeeds.
    resize(*w, x, y, width, height, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
    return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    WindowState* w = FindWindowState(window);
    if (!w) return 0;
    resize(*w, x, y, width, height, true, true);
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowState* w = FindWindowState(window);
    if (!w || !rect) return 0;
    *rect = RECT{0, 0, w->width, w->height};
    return 1;
}

// Right and bottom are exclusive: a window at x 100 that is 640 wide ends at 740.
BOOL GetWindowRect(HWND window, RECT* rect) {
    WindowState* w = FindWindowState(window);
    if (!w || !rect) return 0;
    *rect = RECT{w->x, w->y, w->x + w->width, w->y + w->height};
    return 1;
}

HMODULE GetModuleHandleW(LPCWSTR) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(1));
}

HICON LoadIconW(HINSTANCE, LPCWSTR) { return nullptr; }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (!instance && name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(32512));
    return nullptr;
}

int ShowCursor(BOOL show) {
    CurrentBackend().showCursor(show != 0);
    return show ? 0 : -1;
}

BOOL EnumDisplaySettingsW(LPCWSTR device, DWORD modeNumber, DEVMODEW* mode) {
    if (!mode) return 0;
    if (device) {
        Log("EnumDisplaySettingsW: only the primary display (device null) is known\n");
        return 0;
    }
    return CurrentBackend().displayMode(modeNumber, *mode) ? 1 : 0;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags) {
    return CurrentBackend().changeDisplay(mode, flags);
}

} // namespace zvwin
