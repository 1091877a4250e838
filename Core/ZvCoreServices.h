// CoreServices: the engine's one services hub, through which every part of the engine reaches
// the platform core, the renderer and the managers. It owns its managers; the core and the
// renderer are borrowed. One instance, reached through getInstance(); main thread only.
#pragma once

#include "ZvEventDispatcher.h"

#include <vector>

namespace Zivuvuri {

class Core;
class CoreMutex;
class FontManager;
class MaterialManager;
class Renderer;
class ResourceManager;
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

    // A hub with its managers and no core or renderer. Use getInstance(); a second hub is
    // only for setInstance.
    CoreServices();
    // Deletes the managers it owns and stops being the instance, so a later getInstance
    // builds a new hub. Neither the core nor the renderer is deleted.
    ~CoreServices() override;

    CoreServices(const CoreServices&) = delete;
    CoreServices& operator=(const CoreServices&) = delete;

    // Borrowed; null until the core's constructor hands itself over.
    void setCore(Core* core);
    Core* getCore() const { return core; }
    // Borrowed; null until the platform core has made its renderer.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer; }

    // Owned managers, never null while the hub exists.
    TimerManager* getTimerManager() const { return timerManager; }
    TweenManager* getTweenManager() const { return tweenManager; }
    FontManager* getFontManager() const { return fontManager; }
    ResourceManager* getResourceManager() const { return resourceManager; }
    MaterialManager* getMaterialManager() const { return materialManager; }

    // Lists the module (borrowed, never deleted); a shader module (type 0) also goes to the
    // resource manager, the material manager and the renderer, in that order. Null is ignored.
    void installModule(ZivuvuriModule* module);

private:
    Core* core = nullptr;          // borrowed
    Renderer* renderer = nullptr;  // borrowed
    TimerManager* timerManager = nullptr; // owned
    TweenManager* tweenManager = nullptr; // owned
    FontManager* fontManager = nullptr;   // owned
    ResourceManager* resourceManager = nullptr; // owned
    MaterialManager* materialManager = nullptr; // owned
    std::vector<ZivuvuriModule*> modules;       // borrowed, in installation order

    static CoreServices* overrideInstance; // the one instance, null until the first getInstance
    static CoreMutex* renderMutex;         // made on first request, never freed
};

} // namespace Zivuvuri
