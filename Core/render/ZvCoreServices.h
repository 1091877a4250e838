// CoreServices: the engine's one services hub, through which every part of the engine reaches
// the platform core, the renderer and the managers. It owns its managers; the core, the
// renderer and the installed modules are borrowed. It runs one frame of services, and hands
// fresh copies of the core's mouse and key events to its own listeners (the screen manager
// first). One instance, reached through getInstance(); main thread only.
#pragma once

#include "foundation/ZvEventDispatcher.h"

#include <vector>

namespace Zivuvuri {

class Config;
class Core;
class CoreMutex;
class FontManager;
class MaterialManager;
class Renderer;
class ResourceManager;
class SceneManager;
class ScreenManager;
class SoundManager;
class TimerManager;
class TweenManager;
class ZivuvuriModule;

class CoreServices : public EventDispatcher {
public:
    // The hub, constructed on the first call, which then logs
    // "Creating new core services instance...\n" (after whatever the managers log while they
    // are made). Never null.
    static CoreServices* getInstance();
    // Makes `services` the instance (a script library's loader handed one by its host) and
    // logs "Overriding core instance...\n". The previous instance is left as it is.
    static void setInstance(CoreServices* services);
    // The render mutex, made through the instance's core on the first call (logging
    // "Creating render mutex...\n"); null, logged, while the hub has no core. Never locked by
    // the engine: it is there for scripts.
    static CoreMutex* getRenderMutex();
    // The desktop's current display mode: width and height in pixels and refresh rate in Hz
    // (0 when the display does not say). A null pointer skips that value. Works before any
    // core or window exists.
    static void getScreenInfo(int* width, int* height, int* refreshRate);

    // A hub with its managers, created in this order: resource manager (which starts the
    // virtual file system), configuration, material manager, screen manager (registered as a
    // listener of the hub for mouse down, move, up, wheel up, wheel down, key down and key
    // up), scene manager, timer manager, tween manager, sound manager (which opens the
    // default audio device; a manager without one logs it and the hub goes on), font
    // manager. No core or renderer yet. Use getInstance(); a second hub is only for
    // setInstance.
    CoreServices();
    // Deletes the managers it owns, each after whatever still reaches it as it goes: screen,
    // scene (the scenes with their entities), timer, tween, resource (its textures leave the
    // material manager's list), material, sound, font, in that order, then the
    // configuration. Then it stops being the instance, so a later getInstance builds a new
    // hub. The core, the renderer and the modules are not deleted.
    ~CoreServices() override;

    CoreServices(const CoreServices&) = delete;
    CoreServices& operator=(const CoreServices&) = delete;

    // Borrowed; null until the core's constructor hands itself over. Makes the hub a listener
    // of the core's input for mouse down, move, up, wheel down, wheel up, key down and key up
    // (no joystick codes), after taking away its registrations with the previous core's and
    // this core's input, so calling it again never doubles an event. Null only detaches.
    void setCore(Core* core);
    Core* getCore() const { return core; }
    // Borrowed; null until the platform core has made its renderer.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer; }

    // Owned managers, never null while the hub exists.
    ResourceManager* getResourceManager() const { return resourceManager; }
    Config* getConfig() const { return config; }
    MaterialManager* getMaterialManager() const { return materialManager; }
    ScreenManager* getScreenManager() const { return screenManager; }
    SceneManager* getSceneManager() const { return sceneManager; }
    TimerManager* getTimerManager() const { return timerManager; }
    TweenManager* getTweenManager() const { return tweenManager; }
    SoundManager* getSoundManager() const { return soundManager; }
    FontManager* getFontManager() const { return fontManager; }

    // Lists the module (borrowed, never deleted); a shader module (type 0) also goes to the
    // resource manager, the material manager and the renderer (when there is one yet), in
    // that order. Other modules are only listed, and so is a module of type 0 that is no
    // ZivuvuriShaderModule (a script can make a bare one), with the log line "CoreServices:
    // a module of type 0 that is no shader module is only listed\n". Null is ignored.
    void installModule(ZivuvuriModule* module);
    // Those installed and still alive, in installation order.
    std::vector<ZivuvuriModule*> getModules() const { return modules.live(); }

    // One frame of services, called by the core between the renderer's BeginRender and
    // EndRender, in this order: timers, tweens, texture scrolling by elapsedMilliseconds, the
    // renderer's perspective mode, the render-to-texture scenes, the renderer's clearScreen,
    // the scenes, the screens over them. The renderer's steps are skipped while there is no
    // renderer.
    void Update(int elapsedMilliseconds);

    // A mouse or key event of the core's input: dispatches a new InputEvent from the hub with
    // the same code, carrying the key, character and time stamp of a key event, or the
    // position, button and time stamp of a mouse event. Events from any other dispatcher,
    // and events that are not input events, are ignored.
    void handleEvent(Event* event) override;

private:
    Core* core = nullptr;                       // borrowed
    Renderer* renderer = nullptr;               // borrowed
    ResourceManager* resourceManager = nullptr; // owned
    Config* config = nullptr;                   // owned
    MaterialManager* materialManager = nullptr; // owned
    ScreenManager* screenManager = nullptr;     // owned; a listener of the hub's input
    SceneManager* sceneManager = nullptr;       // owned
    TimerManager* timerManager = nullptr;       // owned
    TweenManager* tweenManager = nullptr;       // owned
    SoundManager* soundManager = nullptr;       // owned
    FontManager* fontManager = nullptr;         // owned
    WatchedList<ZivuvuriModule> modules;        // borrowed, in installation order

    static CoreServices* overrideInstance; // the one instance, null until the first getInstance
    static CoreMutex* renderMutex;         // made on first request, never freed
};

} // namespace Zivuvuri
