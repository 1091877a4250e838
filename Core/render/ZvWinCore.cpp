// Win32Core construction and destruction, the display mode and OpenGL context, the frame and
// the platform operations, over the Win32-shaped layer.
#include "render/ZvWinCore.h"

#include "ZvWinClock.h"
#include "ZvWinGL.h"
#include "ZvWinSock.h"
#include "ZvWinThread.h"
#include "ZvWinWindows.h"
#include "foundation/ZvLogger.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvGLSLShaderModule.h"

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
    initGamepad();
    eventMutex = createMutex();

    renderer = new OpenGLRenderer();
    services->setRenderer(renderer);

    setVideoMode(this->xRes, this->yRes, fullScreen, vSync, aaLevel, anisotropyLevel);

    // Started because the system always has; nothing here opens a socket.
    zvwin::WSADATA socketData;
    if (zvwin::WSAStartup(0x0202, &socketData) != 0) Logger::log("Error initializing sockets!\n");

    // Both need the context current: entry points and limits are read from it.
    renderer->initOSSpecific();
    shaderModule = new GLSLShaderModule();
    services->installModule(shaderModule);
}

Win32Core::~Win32Core() {
    if (core == this) core = nullptr;
    // The hub's textures, programs and shaders are objects of this core's context and the
    // hub lends out its renderer and shader module: it goes first, while all of them exist.
    if (services) {
        if (services->getCore() == this) services->setCore(nullptr);
        delete services;
        services = nullptr;
    }
    delete shaderModule;
    shaderModule = nullptr;
    delete renderer;
    renderer = nullptr;
    destroyContext();

    for (GamepadDeviceEntry* entry : gamepads) delete entry;
    gamepads.clear();
    win32Events.clear();
    zvwin::CloseHandle(eventMutex->handle);
    delete eventMutex;
}

bool Win32Core::Update() {
    if (!running) return false;
    checkEvents();
    Gamepad_processEvents();
    renderer->BeginRender();
    updateCore();
    renderer->EndRender();
    zvwin::SwapBuffers(hDC);
    doSleep();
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

void Win32Core::setVideoMode(int xRes, int yRes, bool fullScreen, bool, int aaLevel, int) {
    using namespace zvwin;
    // A side past what the driver draws is refused before the display or the window changes
    // (the window system would truncate it, or the driver fail on it at the next frame); the
    // first call still makes the context.
    if (renderer && !renderer->acceptsWindowSize(xRes, yRes)) {
        initContext(false, 0);
        return;
    }
    if (fullScreen) {
        SetWindowLongPtrW(hWnd, GWL_STYLE, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        ShowWindow(hWnd, SW_SHOW);
        DEVMODEW mode;
        mode.dmSize = 220;
        mode.dmPelsWidth = static_cast<DWORD>(xRes);
        mode.dmPelsHeight = static_cast<DWORD>(yRes);
        mode.dmBitsPerPel = 32;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN); // a refused mode is not detected
        SetWindowPos(hWnd, nullptr, 0, 0, xRes, yRes, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        if (this->fullScreen) ChangeDisplaySettingsW(nullptr, 0);
        ClientResize(hWnd, xRes, yRes);
    }
    this->fullScreen = fullScreen;

    initContext(false, 0);
    if (aaLevel > 0) initMultisample(aaLevel);
    if (renderer) renderer->Resize(xRes, yRes);
}

void Win32Core::initContext(bool usePixelFormat, unsigned int format) {
    using namespace zvwin;
    // A mode change keeps the context: a new one would start without the textures, buffers
    // and programs made so far, and a window's pixel format cannot be set twice anyway. The
    // layer resizes the drawable with the window.
    if (hDC && hRC) return;
    // A device context left from an attempt that made no context is released and retried.
    if (hDC) {
        ReleaseDC(hWnd, hDC);
        hDC = nullptr;
    }

    pixelFormatDescriptor = PIXELFORMATDESCRIPTOR();
    pixelFormatDescriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormatDescriptor.nVersion = 1;
    pixelFormatDescriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormatDescriptor.iPixelType = PFD_TYPE_RGBA;
    pixelFormatDescriptor.cColorBits = 24;
    pixelFormatDescriptor.cAccumBits = 24;
    pixelFormatDescriptor.cAccumRedBits = 8;
    pixelFormatDescriptor.cAccumGreenBits = 8;
    pixelFormatDescriptor.cAccumBlueBits = 8;
    pixelFormatDescriptor.cAccumAlphaBits = 8;
    pixelFormatDescriptor.cDepthBits = 16;
    pixelFormatDescriptor.cStencilBits = 0;
    pixelFormatDescriptor.iLayerType = PFD_MAIN_PLANE;

    hDC = GetDC(hWnd);
    if (!hDC) {
        Logger::log("Can't Create A GL Device Context.\n");
        return;
    }
    pixelFormat =
        usePixelFormat ? static_cast<int>(format) : ChoosePixelFormat(hDC, &pixelFormatDescriptor);
    if (pixelFormat == 0) {
        Logger::log("Can't Find A Suitable PixelFormat.\n");
        return;
    }
    Logger::log("Setting format: %d\n", pixelFormat);
    if (!SetPixelFormat(hDC, pixelFormat, &pixelFormatDescriptor)) {
        Logger::log("Can't Set The PixelFormat: %d.\n", pixelFormat);
        return;
    }
    hRC = wglCreateContext(hDC);
    if (!hRC) {
        Logger::log("Can't Create A GL Rendering Context.\n");
        return;
    }
    if (!wglMakeCurrent(hDC, hRC)) Logger::log("Can't Activate The GL Rendering Context.\n");
}

void Win32Core::destroyContext() {
    using namespace zvwin;
    if (!hDC) return;
    wglMakeCurrent(nullptr, nullptr);
    if (hRC) wglDeleteContext(hRC);
    hRC = nullptr;
    ReleaseDC(hWnd, hDC);
    hDC = nullptr;
    if (fullScreen) ChangeDisplaySettingsW(nullptr, 0);
}

void Win32Core::initMultisample(int) {
    // The window's one pixel format was fixed when the window was made; there is no format
    // chooser to ask for a multisampled one (and calling a looked-up entry point that the
    // driver lacks would crash), so the system runs without multisampling, as it does with
    // level 0.
    Logger::log("Multisampling not supported!\n");
}

unsigned int Win32Core::getTicks() { return zvwin::GetTickCount(); }

void Win32Core::platformSleep(int milliseconds) {
    if (milliseconds >= 0) zvwin::Sleep(static_cast<zvwin::DWORD>(milliseconds));
}

void ClientResize(zvwin::HWND window, int width, int height) {
    using namespace zvwin;
    RECT client, outer;
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &outer)) return;
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    MoveWindow(window, outer.left, outer.top, outerWidth + width - clientWidth,
               outerHeight + height - clientHeight, TRUE);
}

} // namespace Zivuvuri
