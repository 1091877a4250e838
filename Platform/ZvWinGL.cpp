// Device-context and context handles over the backend's OpenGL objects.
// A device context is the window itself under another handle type (one per window, as with a
// class that owns its device context).
#include "ZvWinGL.h"

#include "ZvWinBackend.h"
#include "ZvWinLog.h"

#include <map>

namespace zvwin {

namespace {

struct Context {
    void* native = nullptr; // the backend's, deleted through it
};

// Ids start at 1 and only count up, so a null handle matches no entry and the handle of a deleted
// context is not given to a later one. current and currentWindow are set together and cleared
// together.
struct Contexts {
    std::map<std::uintptr_t, Context> all;
    std::uintptr_t next = 1;
    HGLRC current = nullptr;
    HWND currentWindow = nullptr;
};

Contexts& contexts() {
    // Allocated once and not destroyed at exit, so static destructors that run late can still
    // reach the table.
    static Contexts* c = new Contexts; // main thread only
    return *c;
}

WindowState* windowOf(HDC dc) { return FindWindowState(reinterpret_cast<HWND>(dc)); }

Context* find(HGLRC rc) {
    auto& all = contexts().all;
    auto it = all.find(reinterpret_cast<std::uintptr_t>(rc));
    return it == all.end() ? nullptr : &it->second;
}

void releaseCurrent() {
    Contexts& c = contexts();
    if (!c.current) return;
    CurrentBackend().makeCurrent(nullptr, nullptr);
    c.current = nullptr;
    c.currentWindow = nullptr;
}

} // namespace

namespace detail {

// Only ends the context's being current on this window; its table entry and native object stay
// until wglDeleteContext or DeleteAllContexts.
void ReleaseContextsOf(WindowState& window) {
    if (contexts().currentWindow == window.handle) releaseCurrent();
}

// Must run while the backend that made the contexts is still the current one, since each native
// object is deleted through it. next keeps its value, so handles from before stay unknown
// afterwards.
void DeleteAllContexts() {
    releaseCurrent();
    Contexts& c = contexts();
    for (auto& [id, ctx] : c.all) CurrentBackend().deleteContext(ctx.native);
    c.all.clear();
}

} // namespace detail

HDC GetDC(HWND window) {
    WindowState* w = FindWindowState(window);
    return w ? reinterpret_cast<HDC>(w->handle) : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
    return window && reinterpret_cast<HWND>(dc) == window && IsWindow(window) ? 1 : 0;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* d) {
    if (!windowOf(dc) || !d) return 0;
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    // Both flags must be present: PFD_SUPPORT_OPENGL alone leaves 0x20 of the needed 0x24 and
    // gives 0.
    if ((d->dwFlags & needed) != needed || d->iPixelType != PFD_TYPE_RGBA) return 0;
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    WindowState* w = windowOf(dc);
    if (!w || format != 1) return 0;
    w->pixelFormat = format;
    return 1;
}

HGLRC wglCreateContext(HDC dc) {
    WindowState* w = windowOf(dc);
    if (!w) return nullptr;
    if (w->pixelFormat == 0) {
        Log("wglCreateContext: the window has no pixel format yet\n");
        return nullptr;
    }
    void* native = CurrentBackend().createContext(*w);
    if (!native) return nullptr;
    Contexts& c = contexts();
    // The id is taken only once the backend has succeeded, so a refused context leaves the table
    // unchanged.
    const std::uintptr_t id = c.next++;
    c.all[id].native = native;
    return reinterpret_cast<HGLRC>(id);
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
    Contexts& c = contexts();
    // Tested before the device context is looked up, so a release works with a null or unknown dc.
    if (!rc) {
        releaseCurrent();
        return 1;
    }
    Context* ctx = find(rc);
    WindowState* w = windowOf(dc);
    if (!ctx || !w) return 0;
    // On failure the recorded context and window stay as they were.
    if (!CurrentBackend().makeCurrent(w, ctx->native)) return 0;
    c.current = rc;
    c.currentWindow = w->handle;
    return 1;
}

BOOL wglDeleteContext(HGLRC rc) {
    Context* ctx = find(rc);
    if (!ctx) return 0;
    Contexts& c = contexts();
    // Released before its native object is deleted, so current cannot keep a dead handle. This
    // leaves the map alone, so ctx stays valid until the erase below.
    if (c.current == rc) releaseCurrent();
    CurrentBackend().deleteContext(ctx->native);
    c.all.erase(reinterpret_cast<std::uintptr_t>(rc));
    return 1;
}

HGLRC wglGetCurrentContext() { return contexts().current; }

PROC wglGetProcAddress(const char* name) {
    if (!name || !contexts().current) return nullptr;
    return reinterpret_cast<PROC>(CurrentBackend().procAddress(name));
}

bool IsGLExtensionSupported(const char* name) {
    if (!name || !contexts().current) return false;
    return CurrentBackend().extensionSupported(name);
}

BOOL SwapBuffers(HDC dc) {
    WindowState* w = windowOf(dc);
    return w && CurrentBackend().swapBuffers(*w) ? 1 : 0;
}

} // namespace zvwin
