// Win32Core: the Windows implementation of Core over the Win32-shaped platform layer. This
// file declares all of it; construction, the display mode, the OpenGL context and the frame
// live in ZvWinCore.cpp, its window input (the key map, the queue of window-input records
// under the event mutex and its drain) and joystick polling in ZvWinCoreInput.cpp.
// The core owns its OpenGL context, renderer, shader module, joystick entries, queue and
// event mutex; the window is the view's.
#pragma once

#include "ZvWinGL.h"
#include "ZvWinJoystick.h"
#include "ZvWinTypes.h"
#include "input/ZvKeyCodes.h"
#include "render/ZvCore.h"

#include <deque>
#include <vector>

namespace Zivuvuri {

class ZivuvuriShaderModule;
class ZivuvuriViewBase;

// One queued window-input record.
struct Win32Event {
    static constexpr int INPUT_EVENT = 0;

    int eventType = INPUT_EVENT; // the drain skips records of any other type
    int eventCode =
        0;          // 0 mouse down, 1 up, 2 move, 7 wheel up, 8 wheel down, 13 key down, 14 key up
    int mouseX = 0; // window pixels
    int mouseY = 0;
    int keyCode = KEY_UNKNOWN;     // engine key code
    char16_t unicodeChar = 0;      // the character typed with a key-down, 0 when none
    unsigned char mouseButton = 0; // 0 left, 1 right, 2 middle
};

// How one joystick is read: the platform id it is polled under, its last full reading, the
// engine axis index of each plain axis and of the hat's two axes (-1 for an axis it lacks),
// and the range of each plain axis by axis index.
struct GamepadPollState {
    unsigned int joystickID = 0;
    zvwin::JOYINFOEX lastReading;
    int xAxis = 0, yAxis = 1;
    int zAxis = -1, rAxis = -1, uAxis = -1, vAxis = -1;
    int povXAxis = -1, povYAxis = -1;
    unsigned int axisRanges[zvwin::JOYSTICK_MAX_AXES][2] = {}; // minimum, maximum
};

struct GamepadDeviceEntry {
    unsigned int deviceID = 0; // the engine's id
    int numAxes = 0;           // plain axes, plus 2 for a hat
    int numButtons = 0;        // at most 32
    GamepadPollState pollState;
};

class Win32Core : public Core {
public:
    static constexpr int KEYMAP_SIZE = 1024;
    static constexpr unsigned int GAMEPAD_SCAN_INTERVAL = 3000; // ms between scans for devices

    // In this order: the Core part (the services hub, the CoreInput); becomes the window's
    // core (the global `core`); the key map, a first scan for joysticks, the event mutex; an
    // OpenGLRenderer, handed to the hub; setVideoMode at the core's size (display mode,
    // window size, OpenGL context, renderer size); the socket library ("Error initializing
    // sockets!\n" when it will not start, and construction goes on); the renderer's
    // initOSSpecific; a GLSLShaderModule installed through the hub. `view` is borrowed; its
    // windowData points to the window handle (a null view leaves the core without a window
    // and so without a context). Failures to make the context are logged (see initContext)
    // and leave the core running without one.
    Win32Core(ZivuvuriViewBase* view, int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel,
              int anisotropyLevel, int frameRate);
    // Takes the services hub down first (its resources are objects of this core's context),
    // then the shader module, the renderer and the context (as destroyContext), the queue,
    // the joystick list and the event mutex.
    ~Win32Core() override;

    // One frame: false at once when not running (nothing is drawn). Otherwise the queued
    // window input reaches CoreInput and its listeners, the joysticks are polled, then the
    // renderer's BeginRender, updateCore (the hub's frame), EndRender, the buffer swap and
    // doSleep; the result is `running` (false when something called Shutdown meanwhile).
    bool Update() override;

    // Platform operations. The ones this platform does not offer do nothing and return
    // empty results.
    void enableMouse(bool enable) override; // also shows or hides the system cursor
    void setCursor(int cursorType) override {}
    // Runs target->runThread() on a detached thread; a null target is logged and not run.
    void createThread(Threaded* target) override;
    // Wait without time limit / release. The mutex is recursive. A null mutex is ignored.
    void lockMutex(CoreMutex* mutex) override;
    void unlockMutex(CoreMutex* mutex) override;
    CoreMutex* createMutex() override;
    void copyStringToClipboard(const String& text) override {}
    String getClipboardString() override { return String(); }
    std::vector<Rectangle> getVideoModes() override { return {}; }
    void createFolder(const String& folderPath) override {}
    void copyDiskItem(const String& itemPath, const String& destItemPath) override {}
    void moveDiskItem(const String& itemPath, const String& destItemPath) override {}
    void removeDiskItem(const String& itemPath) override {}
    String openFolderPicker() override { return String(); }
    std::vector<String> openFilePicker(std::vector<CoreFileExtension> extensions,
                                       bool allowMultiple) override {
        return {};
    }
    // Full screen: the window becomes a borderless pop-up, shown, the display switches to
    // xRes by yRes at 32 bits per pixel (a refusal is not detected) and the window takes that
    // size. Windowed: the desktop's mode comes back when the core was in full screen, and the
    // window's client area becomes xRes by yRes. Then fullScreen is stored, the OpenGL context
    // made when there is none yet (an existing one is kept, with every texture, buffer and
    // program in it), multisampling asked for when aaLevel is above 0, and the renderer
    // resized to xRes by yRes. The core's own xRes and yRes stay those it was made with. A
    // side past the renderer's maxWindowSide changes nothing, after the renderer's line
    // (Renderer::acceptsWindowSize), but for making the context on the first call.
    void setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel,
                      int anisotropyLevel) override;
    void resizeTo(int xRes, int yRes) override {}
    // zvwin::GetTickCount(): monotonic milliseconds cut to 32 bits.
    unsigned int getTicks() override;
    // zvwin::Sleep (under the platform's fake clock: advances it at once).
    void platformSleep(int milliseconds) override;
    int getThreadID() const { return 0; }

    // ---- OpenGL context
    // Makes the window's context and makes it current, logging the step that fails: "Can't
    // Create A GL Device Context.\n", "Can't Find A Suitable PixelFormat.\n", "Setting
    // format: %d\n" (before setting it), "Can't Set The PixelFormat: %d.\n", "Can't Create
    // A GL Rendering Context.\n", "Can't Activate The GL Rendering Context.\n". The format is
    // `pixelFormat` when usePixelFormat is set, else the one chosen for the descriptor. A
    // context that already exists is kept as it is: re-creating it would lose everything
    // made in it.
    void initContext(bool usePixelFormat, unsigned int pixelFormat);
    // Releases the context (no longer current, deleted) and the device context, and brings the
    // desktop's display mode back when the core is in full screen. Nothing without a device
    // context.
    void destroyContext();
    // This platform fixes a window's pixel format when the window is made, so no multisampled
    // format can be chosen later: logs "Multisampling not supported!\n".
    void initMultisample(int samples);
    bool hasContext() const { return hRC != nullptr; }

    // ---- Window input (called by the window procedure; each appends one record under the
    // event mutex). Positions come from lParam as two signed 16-bit halves, x low, y high.
    void handleKeyDown(zvwin::LPARAM lParam, zvwin::WPARAM wParam, char16_t character);
    void handleKeyUp(zvwin::LPARAM lParam, zvwin::WPARAM wParam);
    void handleMouseDown(int button, zvwin::LPARAM lParam, zvwin::WPARAM wParam);
    void handleMouseUp(int button, zvwin::LPARAM lParam, zvwin::WPARAM wParam);
    void handleMouseMove(zvwin::LPARAM lParam, zvwin::WPARAM wParam);
    // Code 8 when the signed wheel delta (high 16 bits of wParam) is negative, else 7.
    void handleMouseWheel(zvwin::LPARAM lParam, zvwin::WPARAM wParam);
    // The engine key code of a virtual key. Control (0x11) and Alt (0x12) are split into right
    // and left by the extended-key flag (bit 24 of lParam); keys outside the map give 0.
    KeyCode mapKey(zvwin::LPARAM lParam, zvwin::WPARAM virtualKey) const;
    // Fills keyMap: every slot 0, then the keys the engine knows.
    void initKeymap();
    // Delivers the queued records, in order, to CoreInput. Each record leaves the queue before
    // it is delivered, so a listener that appends records has them delivered in the same
    // pass and one that drains again never sees a record twice. Listeners run with the event
    // mutex held.
    void checkEvents();

    // ---- Joysticks
    // Looks for joysticks not yet known, at every platform id; each new one gets the next
    // engine id (ids are never reused) and is reported with CoreInput::addJoystick.
    void detectGamepads();
    // Once per frame: scans again when more than 3 s have passed since the last scan, then
    // reads every known joystick and reports each change of axis, hat and buttons; an
    // unplugged one is reported with CoreInput::removeJoystick and forgotten. A poll started
    // from inside a listener of the poll does nothing.
    void Gamepad_processEvents();
    // Reports a plain axis at `position` as -1 ... 1 over its range (0 for a range of zero
    // width); nothing for an axis index the device lacks.
    void handleAxisChange(GamepadDeviceEntry* entry, int axisIndex, unsigned int position);
    // Reports the hat's change as its two axes, each only when it changed.
    void handlePOVChange(GamepadDeviceEntry* entry, unsigned int oldPOV, unsigned int newPOV);
    // Reports every button below numButtons whose bit changed.
    void handleButtonChange(GamepadDeviceEntry* entry, unsigned int oldButtons,
                            unsigned int newButtons);
    // Forgets nothing; sets the next engine id to 0 and scans.
    void initGamepad();
    void shutdownGamepad() {}

    int keyMap[KEYMAP_SIZE];                   // engine key code by virtual-key code
    std::vector<GamepadDeviceEntry*> gamepads; // owned
    unsigned int nextDeviceID = 0;
    unsigned int lastGamepadDetectTicks = 0;
    int lastMouseX = -1; // the last move's position, for the movement delta
    int lastMouseY = -1;

protected:
    void appendEvent(const Win32Event& event);
    // A mouse record: the code, the button and the position packed in lParam.
    void appendMouseEvent(int eventCode, int button, zvwin::LPARAM lParam);

    std::deque<Win32Event> win32Events; // guarded by eventMutex
    CoreMutex* eventMutex = nullptr;    // owned
    zvwin::HWND hWnd = nullptr;         // the view's window, borrowed
    zvwin::HDC hDC = nullptr;           // device and rendering context; null while there is none
    zvwin::HGLRC hRC = nullptr;
    int pixelFormat = 0;
    zvwin::PIXELFORMATDESCRIPTOR pixelFormatDescriptor;
    ZivuvuriShaderModule* shaderModule = nullptr; // owned; installed in the hub

private:
    bool pollingGamepads = false;
};

// The one Win32Core; the window procedure forwards messages only while it is set. Borrowed.
extern Win32Core* core;

// Resizes the window so that its client area is width by height, keeping its position and
// style: the outer size grows by what the frame takes. Repaints.
void ClientResize(zvwin::HWND window, int width, int height);

} // namespace Zivuvuri
