// Windows, display, cursor and OpenGL through SDL2 and GLEW, and the pump of SDL's events.
// The OpenGL attributes are set before each window is made: an X11 window's visual is fixed at
// creation, unlike a Windows pixel format set afterwards.
#include "ZvSdlBackend.h"

#include "ZvSdlEvents.h"
#include "ZvSdlJoystick.h"
#include "ZvSdlWindowManager.h"
#include "ZvWinBackend.h"
#include "ZvWinClock.h"
#include "ZvWinLog.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstring>

namespace zvwin {

namespace {

SDL_Window* sdlWindow(const WindowState& w) { return static_cast<SDL_Window*>(w.native); }

bool hasFrame(DWORD style) { return !(style & WS_POPUP) || (style & WS_BORDER); }

void fill(DEVMODEW& mode, const SDL_DisplayMode& dm) {
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmPelsWidth = static_cast<DWORD>(dm.w);
    mode.dmPelsHeight = static_cast<DWORD>(dm.h);
    // Bits per pixel as stored: a 24-bit X visual keeps its pixels in 32 bits, as Windows reports.
    mode.dmBitsPerPel = static_cast<DWORD>(SDL_BYTESPERPIXEL(dm.format) * 8);
    mode.dmDisplayFrequency = static_cast<DWORD>(dm.refresh_rate);
}

class SdlBackend : public Backend {
public:
    bool start() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Windows do not close the program by themselves: a close is a WM_CLOSE like any other.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
            Log("zvwin: SDL cannot start: %s\n", SDL_GetError());
            return false;
        }
        started_ = true;
        SDL_StartTextInput();
        return true;
    }
    ~SdlBackend() override {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    }

    const char* name() const override { return "SDL"; }

    bool createWindow(WindowState& w) override {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The engine draws with the fixed-function pipeline: never a core profile.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (!hasFrame(w.style)) flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window* window = SDL_CreateWindow(w.title.c_str(), w.x, w.y, w.width, w.height, flags);
        if (!window) {
            Log("CreateWindowExW: the window system refused a window: %s\n", SDL_GetError());
            return false;
        }
        w.native = window;
        SDL_GetWindowSize(window, &w.width, &w.height);
        return true;
    }

    void destroyWindow(WindowState& w) override {
        if (w.native) SDL_DestroyWindow(sdlWindow(w));
        w.native = nullptr;
    }

    void showWindow(WindowState& w, bool show) override {
        if (show) {
            SDL_ShowWindow(sdlWindow(w));
        } else {
            SDL_HideWindow(sdlWindow(w));
        }
    }

    void applyStyle(WindowState& w) override {
        SDL_SetWindowBordered(sdlWindow(w), hasFrame(w.style) ? SDL_TRUE : SDL_FALSE);
        if ((w.style & WS_POPUP) && fullScreen_) enterFullScreen(w);
    }

    void applyRect(WindowState& w, bool moved, bool resized) override {
        SDL_Window* window = sdlWindow(w);
        if (moved) SDL_SetWindowPosition(window, w.x, w.y);
        if (resized) SDL_SetWindowSize(window, w.width, w.height);
        // A full-screen window keeps covering the display: its size is the display's.
        SDL_GetWindowSize(window, &w.width, &w.height);
    }

    bool displayMode(DWORD modeNumber, DEVMODEW& mode) override {
        SDL_DisplayMode dm{};
        int result;
        if (modeNumber == ENUM_CURRENT_SETTINGS) {
            result = SDL_GetCurrentDisplayMode(0, &dm);
        } else if (modeNumber == ENUM_REGISTRY_SETTINGS) {
            result = SDL_GetDesktopDisplayMode(0, &dm);
        } else if (static_cast<int>(modeNumber) < SDL_GetNumDisplayModes(0)) {
            result = SDL_GetDisplayMode(0, static_cast<int>(modeNumber), &dm);
        } else {
            return false;
        }
        if (result != 0) {
            Log("EnumDisplaySettingsW: %s\n", SDL_GetError());
            return false;
        }
        fill(mode, dm);
        return true;
    }

    LONG changeDisplay(const DEVMODEW* mode, DWORD) override {
        if (!mode) {
            fullScreen_ = false;
            for (HWND handle : AllWindows()) {
                WindowState* w = FindWindowState(handle);
                if (w && (SDL_GetWindowFlags(sdlWindow(*w)) & SDL_WINDOW_FULLSCREEN)) {
                    SDL_SetWindowFullscreen(sdlWindow(*w), 0);
                }
            }
            return DISP_CHANGE_SUCCESSFUL;
        }
        const DWORD sized = DM_PELSWIDTH | DM_PELSHEIGHT;
        if ((mode->dmFields & sized) != sized || mode->dmPelsWidth == 0 ||
            mode->dmPelsHeight == 0) {
            return DISP_CHANGE_BADMODE;
        }
        mode_ = *mode;
        fullScreen_ = true;
        LONG result = DISP_CHANGE_SUCCESSFUL;
        for (HWND handle : AllWindows()) {
            WindowState* w = FindWindowState(handle);
            if (w && (w->style & WS_POPUP)) {
                const LONG r = enterFullScreen(*w);
                if (r != DISP_CHANGE_SUCCESSFUL) result = r;
            }
        }
        return result;
    }

    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void pumpEvents() override {
        SDL_PumpEvents();
        SDL_Event events[64];
        int n;
        while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            for (int i = 0; i < n; ++i) translator_.feed(events[i]);
        }
        translator_.flush();
    }

    bool waitForEvents(DWORD ms) override {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        return true;
    }

    void updateJoysticks() override { sdl::UpdateJoysticks(); }

    void* createContext(WindowState& w) override {
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow(w));
        if (!context) {
            Log("wglCreateContext: the window system refused a context: %s\n", SDL_GetError());
            return nullptr;
        }
        // Extension support is read from GLEW's flags: on Mesa an entry-point lookup gives an
        // address for any gl-prefixed name.
        glewExperimental = GL_TRUE;
        const GLenum status = glewInit();
        if (status != GLEW_OK) {
            Log("wglCreateContext: GLEW could not start on the context: %s\n",
                reinterpret_cast<const char*>(glewGetErrorString(status)));
        }
        // SDL makes a new context current; WGL does not. Put back what was current.
        SDL_GL_MakeCurrent(previousWindow ? previousWindow : sdlWindow(w), previous);
        return context;
    }

    bool makeCurrent(WindowState* w, void* context) override {
        if (!context) {
            SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
            return true;
        }
        if (SDL_GL_MakeCurrent(sdlWindow(*w), context) != 0) {
            Log("wglMakeCurrent: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    void deleteContext(void* context) override { SDL_GL_DeleteContext(context); }

    bool swapBuffers(WindowState& w) override {
        if (SDL_GL_GetCurrentWindow() != sdlWindow(w) || !SDL_GL_GetCurrentContext()) return false;
        SDL_GL_SwapWindow(sdlWindow(w));
        return true;
    }

    void* procAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }

    bool extensionSupported(const char* name) override { return glewIsSupported(name) == GL_TRUE; }

private:
    LONG enterFullScreen(WindowState& w) {
        SDL_Window* window = sdlWindow(w);
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(0, &desktop);
        // Full screen is a request to the window manager; with none running (a bare X server
        // such as Xvfb) nobody answers it and the window keeps its size while SDL reports the
        // display's. So the window first covers the display itself, from its corner: with a
        // window manager the full-screen state then changes nothing, without one it is the
        // full-screen window. (SDL ignores size changes once it counts a window as full
        // screen, so this must come before.)
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
            SDL_SetWindowPosition(window, 0, 0);
            SDL_SetWindowSize(window, static_cast<int>(mode_.dmPelsWidth),
                              static_cast<int>(mode_.dmPelsHeight));
        }
        int result;
        if (static_cast<int>(mode_.dmPelsWidth) == desktop.w &&
            static_cast<int>(mode_.dmPelsHeight) == desktop.h) {
            // The desktop's own size needs no mode change. Without a window manager the
            // window placed above already is the full-screen window, and the request would
            // only make SDL wait a tenth of a second for an answer that never comes (on a
            // bare X server, most of the game's time to its first frame).
            result = sdl::WindowManagerRuns(window)
                         ? SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP)
                         : 0;
        } else {
            SDL_DisplayMode wanted{};
            wanted.w = static_cast<int>(mode_.dmPelsWidth);
            wanted.h = static_cast<int>(mode_.dmPelsHeight);
            wanted.refresh_rate = (mode_.dmFields & DM_DISPLAYFREQUENCY)
                                      ? static_cast<int>(mode_.dmDisplayFrequency)
                                      : 0;
            SDL_DisplayMode closest{};
            if (!SDL_GetClosestDisplayMode(0, &wanted, &closest)) {
                Log("ChangeDisplaySettingsW: no display mode near %dx%d\n", wanted.w, wanted.h);
                return DISP_CHANGE_BADMODE;
            }
            result = SDL_SetWindowDisplayMode(window, &closest);
            if (result == 0) result = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        }
        if (result != 0) {
            Log("ChangeDisplaySettingsW: %s\n", SDL_GetError());
            return DISP_CHANGE_FAILED;
        }
        return DISP_CHANGE_SUCCESSFUL;
    }

    bool started_ = false;
    bool fullScreen_ = false;
    DEVMODEW mode_;
    sdl::EventTranslator translator_;
};

} // namespace

bool UseSdlBackend() {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->start()) return false;
    SetBackend(std::move(backend));
    // The slots were emptied with the old backend, and SDL announces devices only once: give
    // the ones already plugged in their slots now.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) sdl::JoystickAdded(i);
    test::UseRealClock();
    return true;
}

namespace sdl {
unsigned WindowId(HWND window) {
    WindowState* w = FindWindowState(window);
    return w && w->native ? SDL_GetWindowID(static_cast<SDL_Window*>(w->native)) : 0;
}
} // namespace sdl

} // namespace zvwin
