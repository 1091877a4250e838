// The null backend: bookkeeping where a window system would act, one log line where it cannot
// do what was asked (an OpenGL context).
#include "ZvNullBackend.h"

#include "ZvWinBackend.h"
#include "ZvWinClock.h"
#include "ZvWinInput.h"
#include "ZvWinLog.h"

#include <map>

namespace zvwin {

namespace {

// Stands in for a window system by keeping a pretend display and the windowed sizes of full-screen
// windows in memory. A mode change edits the current mode, then sends the pop-up windows the new
// size through DeliverSize; a null mode restores the desktop and hands each window its remembered
// size. The display lives outside the backend object and outlasts it, so UseNullBackend resets the
// parts that a previous run may have changed.
struct NullDisplay {
    DEVMODEW desktop;
    DEVMODEW current;
    bool cursorShown = true;
};

NullDisplay& display() {
    static NullDisplay d = [] {
        NullDisplay n;
        n.desktop.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        n.desktop.dmBitsPerPel = 32;
        n.desktop.dmPelsWidth = 1280;
        n.desktop.dmPelsHeight = 1024;
        n.desktop.dmDisplayFrequency = 60;
        n.current = n.desktop;
        return n;
    }();
    return d;
}

class NullBackend : public Backend {
public:
    const char* name() const override { return "null"; }
    bool createWindow(WindowState&) override { return true; }
    // Forgets the windowed size, so a later return to the desktop mode delivers nothing to a dead
    // window.
    void destroyWindow(WindowState& w) override { windowed_.erase(w.handle); }
    void showWindow(WindowState&, bool) override {}
    void applyStyle(WindowState& w) override {
        // Lets a window that becomes a pop-up after the mode change join full screen.
        if ((w.style & WS_POPUP) && fullScreen_) enterFullScreen(w);
    }
    void applyRect(WindowState& w, bool, bool resized) override {
        // A full-screen window keeps covering the display; the new size is its windowed one.
        auto it = windowed_.find(w.handle);
        if (resized && it != windowed_.end()) {
            // With a 1280 by 1024 display, resizing a full-screen window to 800 by 600 stores 800
            // by 600 for later and puts 1280 by 1024 back in the state, so the caller's size
            // report sees no change.
            it->second = {w.width, w.height};
            w.width = static_cast<int>(display().current.dmPelsWidth);
            w.height = static_cast<int>(display().current.dmPelsHeight);
        }
    }

    bool displayMode(DWORD modeNumber, DEVMODEW& mode) override {
        const NullDisplay& d = display();
        // The assignments below replace the whole struct, so the caller's dmSize is saved here and
        // put back after them.
        const WORD size = mode.dmSize;
        if (modeNumber == ENUM_CURRENT_SETTINGS) {
            mode = d.current;
        } else if (modeNumber == ENUM_REGISTRY_SETTINGS || modeNumber == 0) {
            // The desktop's mode is the only one offered: index 0 succeeds and index 1 ends an
            // enumeration.
            mode = d.desktop;
        } else {
            return false;
        }
        mode.dmSize = size;
        return true;
    }

    LONG changeDisplay(const DEVMODEW* mode, DWORD) override {
        NullDisplay& d = display();
        if (!mode) {
            d.current = d.desktop;
            fullScreen_ = false;
            // Copied and cleared before any delivery, so that no window counts as full screen any
            // more and the loop does not depend on the member map.
            auto sizes = windowed_;
            windowed_.clear();
            for (auto& [window, size] : sizes) DeliverSize(window, size.first, size.second);
            return DISP_CHANGE_SUCCESSFUL;
        }
        // Both size bits must be set; a mode with only DM_PELSWIDTH is refused before anything
        // changes.
        const bool sized =
            (mode->dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)) == (DM_PELSWIDTH | DM_PELSHEIGHT);
        if (!sized || mode->dmPelsWidth == 0 || mode->dmPelsHeight == 0) return DISP_CHANGE_BADMODE;
        d.current.dmPelsWidth = mode->dmPelsWidth;
        d.current.dmPelsHeight = mode->dmPelsHeight;
        if (mode->dmFields & DM_BITSPERPEL) d.current.dmBitsPerPel = mode->dmBitsPerPel;
        // Set before the loop and kept afterwards, which is how applyStyle knows that full screen
        // is on.
        fullScreen_ = true;
        for (HWND window : AllWindows()) {
            WindowState* w = FindWindowState(window);
            if (w && (w->style & WS_POPUP)) enterFullScreen(*w);
        }
        return DISP_CHANGE_SUCCESSFUL;
    }

    void showCursor(bool show) override { display().cursorShown = show; }
    void pumpEvents() override {}
    bool waitForEvents(DWORD) override { return false; }
    void updateJoysticks() override {}

    void* createContext(WindowState&) override {
        Log("zvwin null backend: no OpenGL context can be made without a window system\n");
        return nullptr;
    }
    // Only releasing the current context can succeed, as createContext never hands one out.
    bool makeCurrent(WindowState*, void* context) override { return context == nullptr; }
    void deleteContext(void*) override {}
    bool swapBuffers(WindowState&) override { return false; }
    void* procAddress(const char*) override { return nullptr; }
    bool extensionSupported(const char*) override { return false; }

private:
    // Like a window system, full screen resizes the window and says so later, as an event.
    void enterFullScreen(WindowState& w) {
        // Only the first entry records a size. On a second mode change the state may already hold
        // the display's size, which would overwrite the windowed one.
        if (!windowed_.count(w.handle)) windowed_[w.handle] = {w.width, w.height};
        DeliverSize(w.handle, static_cast<int>(display().current.dmPelsWidth),
                    static_cast<int>(display().current.dmPelsHeight));
    }

    bool fullScreen_ = false;
    std::map<HWND, std::pair<int, int>> windowed_; // full-screen windows and their windowed sizes
};

} // namespace

void UseNullBackend() {
    SetBackend(std::make_unique<NullBackend>());
    NullDisplay& d = display();
    // The desktop mode itself is kept, so a size given to SetDisplayMode earlier survives choosing
    // the backend again.
    d.current = d.desktop;
    d.cursorShown = true;
    test::UseFakeClock(10000000);
}

namespace null {

void SetDisplayMode(int width, int height, int refreshRate) {
    NullDisplay& d = display();
    d.desktop.dmPelsWidth = static_cast<DWORD>(width);
    d.desktop.dmPelsHeight = static_cast<DWORD>(height);
    d.desktop.dmDisplayFrequency = static_cast<DWORD>(refreshRate);
    // The current mode follows the desktop at once, replacing one set by changeDisplay. Existing
    // windows are not told.
    d.current = d.desktop;
}

bool CursorShown() { return display().cursorShown; }

} // namespace null
} // namespace zvwin
