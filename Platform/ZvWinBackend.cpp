// The chosen backend, and the stand-in used until one is chosen.
#include "ZvWinBackend.h"

#include "ZvWinJoystick.h"
#include "ZvWinLog.h"

namespace zvwin {

namespace {

// Makes nothing and says so: a program that forgot to choose a backend learns it from the
// first window or context it asks for.
class NoBackend : public Backend {
public:
    const char* name() const override { return "no"; }
    bool createWindow(WindowState&) override {
        Log("zvwin: no platform backend chosen (UseSdlBackend or UseNullBackend), no window "
            "made\n");
        return false;
    }
    void destroyWindow(WindowState&) override {}
    void showWindow(WindowState&, bool) override {}
    void applyStyle(WindowState&) override {}
    void applyRect(WindowState&, bool, bool) override {}
    bool displayMode(DWORD, DEVMODEW&) override {
        Log("zvwin: no platform backend chosen, no display to describe\n");
        return false;
    }
    LONG changeDisplay(const DEVMODEW*, DWORD) override { return DISP_CHANGE_FAILED; }
    void showCursor(bool) override {}
    void pumpEvents() override {}
    bool waitForEvents(DWORD) override { return false; }
    void updateJoysticks() override {}
    void* createContext(WindowState&) override { return nullptr; }
    bool makeCurrent(WindowState*, void*) override { return false; }
    void deleteContext(void*) override {}
    bool swapBuffers(WindowState&) override { return false; }
    void* procAddress(const char*) override { return nullptr; }
    bool extensionSupported(const char*) override { return false; }
};

// Never destroyed at exit: other statics (joystick slots, windows) may still need it then.
Backend* current = nullptr;

} // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
    // The old backend's objects go while it is still the one that can free them.
    detail::DeleteAllContexts();
    detail::DestroyAllWindows();
    ClearJoysticks();
    detail::ClearQueue();
    delete current;
    current = backend.release();
}

Backend& CurrentBackend() {
    if (!current) current = new NoBackend;
    return *current;
}

} // namespace zvwin
