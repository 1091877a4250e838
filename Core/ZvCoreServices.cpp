// CoreServices: the one instance, the borrowed core and renderer, the managers it owns, and
// the desktop's display mode.
#include "ZvCoreServices.h"

#include "ZvCore.h"
#include "ZvFontManager.h"
#include "ZvLogger.h"
#include "ZvMaterialManager.h"
#include "ZvModule.h"
#include "ZvRenderer.h"
#include "ZvResourceManager.h"
#include "ZvTimerManager.h"
#include "ZvTweenManager.h"

#include "ZvWinWindows.h"

namespace Zivuvuri {

CoreServices* CoreServices::overrideInstance = nullptr;
CoreMutex* CoreServices::renderMutex = nullptr;

CoreServices* CoreServices::getInstance() {
    if (overrideInstance) return overrideInstance;
    // Stored before the line is logged, and logged after construction, so whatever the
    // managers log while they are made comes first.
    overrideInstance = new CoreServices();
    Logger::log("Creating new core services instance...\n");
    return overrideInstance;
}

void CoreServices::setInstance(CoreServices* services) {
    overrideInstance = services;
    Logger::log("Overriding core instance...\n");
}

CoreMutex* CoreServices::getRenderMutex() {
    if (renderMutex) return renderMutex;
    Core* core = getInstance()->getCore();
    if (!core) {
        Logger::log("Cannot create the render mutex before a core exists\n");
        return nullptr;
    }
    Logger::log("Creating render mutex...\n");
    renderMutex = core->createMutex();
    return renderMutex;
}

void CoreServices::getScreenInfo(int* width, int* height, int* refreshRate) {
    zvwin::DEVMODEW mode;
    if (!zvwin::EnumDisplaySettingsW(nullptr, zvwin::ENUM_CURRENT_SETTINGS, &mode)) {
        mode = zvwin::DEVMODEW(); // the display could not be read: report zeros, not garbage
    }
    if (width) *width = static_cast<int>(mode.dmPelsWidth);
    if (height) *height = static_cast<int>(mode.dmPelsHeight);
    if (refreshRate) *refreshRate = static_cast<int>(mode.dmDisplayFrequency);
}

CoreServices::CoreServices() {
    // The resource manager first: it starts the virtual file system everything else reads.
    resourceManager = new ResourceManager();
    materialManager = new MaterialManager();
    timerManager = new TimerManager();
    tweenManager = new TweenManager();
    fontManager = new FontManager();
}

CoreServices::~CoreServices() {
    delete materialManager;
    delete timerManager;
    delete tweenManager;
    delete resourceManager;
    delete fontManager;
    // Last, so managers taken down above still find this hub while they go.
    if (overrideInstance == this) overrideInstance = nullptr;
}

void CoreServices::setCore(Core* core) {
    this->core = core;
}

void CoreServices::setRenderer(Renderer* renderer) {
    this->renderer = renderer;
}

void CoreServices::installModule(ZivuvuriModule* module) {
    if (!module) return;
    modules.push_back(module);
    if (module->getType() != ZivuvuriModule::TYPE_SHADER) return;
    ZivuvuriShaderModule* shaderModule = static_cast<ZivuvuriShaderModule*>(module);
    resourceManager->addShaderModule(shaderModule);
    materialManager->addShaderModule(shaderModule);
    if (renderer) renderer->addShaderModule(shaderModule);
}

} // namespace Zivuvuri
