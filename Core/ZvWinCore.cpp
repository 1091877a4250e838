// Win32Core construction, the frame's input steps and the platform operations, over the
// Win32-shaped layer. The display side (display mode, OpenGL context, renderer, buffer swap
// and frame-rate cap) is not set up here.
#include "ZvWinCore.h"

#include "ZivuvuriView.h"
#include "ZvLogger.h"

#include "ZvWinClock.h"
#include "ZvWinThread.h"
#include "ZvWinWindows.h"

namespace Zivuvuri {

Win32Core* core = nullptr;

namespace {

zvwin::DWORD runThreaded(void* parameter) {
    static_cast<Threaded*>(parameter)->runThread();
    return 1;
}

} // namespace

Win32Core::Win32Core(ZivuvuriViewBase* view, int xRes, int yRes, bool fullScreen, bool vSync,
                     int aaLevel, int anisotropyLevel, int frameRate)
    : Core(xRes, yRes, fullScreen, vSync, aaLevel, anisotropyLevel, frameRate) {
    if (view && view->windowData) hWnd = *static_cast<zvwin::HWND*>(view->windowData);
    core = this;

    initKeymap();
    nextDeviceID = 0;
    detectGamepads();

    lastMouseX = -1;
    lastMouseY = -1;

    eventMutex = new CoreMutex();
    eventMutex->handle = zvwin::CreateMutexW(nullptr, 0, nullptr);

    this->fullScreen = fullScreen;
}

Win32Core::~Win32Core() {
    for (GamepadDeviceEntry* entry : gamepads) delete entry;
    gamepads.clear();
    win32Events.clear();
    zvwin::CloseHandle(eventMutex->handle);
    delete eventMutex;
    if (core == this) core = nullptr;
}

bool Win32Core::Update() {
    if (!running) return false;
    checkEvents();
    Gamepad_processEvents();
    return running;
}

void Win32Core::enableMouse(bool enable) {
    Core::enableMouse(enable);
    zvwin::ShowCursor(enable ? 1 : 0);
}

void Win32Core::createThread(Threaded* target) {
    if (!target) {
        Logger::log("createThread: no object to run\n");
        return;
    }
    // Nothing keeps or waits for the thread; closing the handle leaves it running.
    zvwin::HANDLE thread = zvwin::CreateThread(nullptr, 0, runThreaded, target, 0, nullptr);
    if (thread) zvwin::CloseHandle(thread);
}

void Win32Core::lockMutex(CoreMutex* mutex) {
    if (mutex) zvwin::WaitForSingleObject(mutex->handle, zvwin::INFINITE);
}

void Win32Core::unlockMutex(CoreMutex* mutex) {
    if (mutex) zvwin::ReleaseMutex(mutex->handle);
}

CoreMutex* Win32Core::createMutex() {
    CoreMutex* mutex = new CoreMutex();
    mutex->handle = zvwin::CreateMutexW(nullptr, 0, nullptr);
    return mutex;
}

void Win32Core::setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel,
                             int anisotropyLevel) {
    // The display mode and the context belong to the display side of the core.
    this->fullScreen = fullScreen;
}

unsigned int Win32Core::getTicks() {
    return zvwin::GetTickCount();
}

} // namespace Zivuvuri
