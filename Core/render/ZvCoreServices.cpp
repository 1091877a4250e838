// CoreServices: the one instance, the managers it owns, the frame of services, the copies of
// the core's input, module installation, and the desktop's display mode.
#include "render/ZvCoreServices.h"

#include "ZvWinWindows.h"
#include "audio/ZvSoundManager.h"
#include "foundation/ZvConfig.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTweenManager.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCore.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvRenderer.h"
#include "scenes/ZvSceneManager.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvScreenManager.h"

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

namespace {

// The codes the screen manager hears from the hub, in registration order.
constexpr int screenCodes[] = {
    InputEvent::INPUT_EVENT_MOUSE_DOWN, InputEvent::INPUT_EVENT_MOUSE_MOVE,
    InputEvent::INPUT_EVENT_MOUSE_UP,   InputEvent::INPUT_EVENT_WHEEL_UP,
    InputEvent::INPUT_EVENT_WHEEL_DOWN, InputEvent::INPUT_EVENT_KEY_DOWN,
    InputEvent::INPUT_EVENT_KEY_UP};

// The codes the hub listens to on the core's input, in registration order.
constexpr int inputCodes[] = {
    InputEvent::INPUT_EVENT_MOUSE_DOWN, InputEvent::INPUT_EVENT_MOUSE_MOVE,
    InputEvent::INPUT_EVENT_MOUSE_UP,   InputEvent::INPUT_EVENT_WHEEL_DOWN,
    InputEvent::INPUT_EVENT_WHEEL_UP,   InputEvent::INPUT_EVENT_KEY_DOWN,
    InputEvent::INPUT_EVENT_KEY_UP};

} // namespace

CoreServices::CoreServices() {
    // The resource manager first: it starts the virtual file system everything else reads.
    resourceManager = new ResourceManager();
    config = new Config();
    materialManager = new MaterialManager();
    // The screens get the hub's copies of mouse and key input.
    screenManager = new ScreenManager();
    for (int code : screenCodes) addEventListener(screenManager, code);
    sceneManager = new SceneManager();
    timerManager = new TimerManager();
    tweenManager = new TweenManager();
    soundManager = new SoundManager();
    fontManager = new FontManager();
}

CoreServices::~CoreServices() {
    delete screenManager;
    // The scenes' entities release label textures into the material manager and delete
    // sounds in the sound manager's context; the resource manager's textures leave the
    // material manager's list: both managers outlive them.
    delete sceneManager;
    delete timerManager;
    delete tweenManager;
    delete resourceManager;
    delete materialManager;
    delete soundManager;
    delete fontManager;
    delete config;
    // Last, so managers taken down above still find this hub while they go (scenes leave
    // the scene manager through it).
    if (overrideInstance == this) overrideInstance = nullptr;
}

void CoreServices::setCore(Core* core) {
    // Registering again would deliver every event twice: whatever registration the hub holds,
    // with the old core's input or (after a script's own call) with this one's, goes first.
    if (this->core && this->core->getInput())
        this->core->getInput()->removeAllHandlersForListener(this);
    this->core = core;
    if (!core || !core->getInput()) return;
    CoreInput* input = core->getInput();
    input->removeAllHandlersForListener(this);
    for (int code : inputCodes) input->addEventListener(this, code);
}

void CoreServices::setRenderer(Renderer* renderer) { this->renderer = renderer; }

void CoreServices::Update(int elapsedMilliseconds) {
    timerManager->Update();
    tweenManager->Update();
    materialManager->Update(elapsedMilliseconds);
    if (renderer) renderer->setPerspectiveMode();
    sceneManager->UpdateVirtual();
    if (renderer) renderer->clearScreen();
    sceneManager->Update();
    screenManager->Update();
}

void CoreServices::handleEvent(Event* event) {
    if (!event || !core || event->getDispatcher() != core->getInput()) return;
    // Anything else dispatched through the input (a script can send a plain event) has no
    // input fields to copy.
    InputEvent* received = dynamic_cast<InputEvent*>(event);
    if (!received) return;
    const int code = event->getEventCode();
    InputEvent* copy;
    if (code == InputEvent::INPUT_EVENT_KEY_DOWN || code == InputEvent::INPUT_EVENT_KEY_UP) {
        copy = new InputEvent(received->key, received->charCode, received->timestamp);
    } else {
        copy = new InputEvent(received->mousePosition, received->timestamp);
        copy->mouseButton = received->mouseButton;
    }
    // The copy is the hub's, deleted after its delivery; the received event goes on with its
    // own delivery untouched.
    dispatchEvent(copy, code);
}

void CoreServices::installModule(ZivuvuriModule* module) {
    if (!module) return;
    modules.push_back(module);
    if (module->getType() != ZivuvuriModule::TYPE_SHADER) return;
    // The type code alone does not make a shader module: the managers call its shader
    // operations at every folder load and material.
    ZivuvuriShaderModule* shaderModule = dynamic_cast<ZivuvuriShaderModule*>(module);
    if (!shaderModule) {
        Logger::log("CoreServices: a module of type 0 that is no shader module is only listed\n");
        return;
    }
    resourceManager->addShaderModule(shaderModule);
    materialManager->addShaderModule(shaderModule);
    if (renderer) renderer->addShaderModule(shaderModule);
}

} // namespace Zivuvuri
