// ScreenManager: registration of screens, their frame's drawing and the hand-out of input.
#include "screens/ZvScreenManager.h"

#include "foundation/ZvLogger.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

namespace Zivuvuri {

ScreenManager::~ScreenManager() {
    for (Screen* s : screens)
        if (s->manager == this) s->manager = nullptr;
}

void ScreenManager::addScreen(Screen* screen) {
    if (!screen) return;
    if (screen->manager && screen->manager != this) screen->manager->removeScreen(screen);
    screen->setRenderer(CoreServices::getInstance()->getRenderer());
    screen->manager = this;
    screens.push_back(screen);
}

void ScreenManager::removeScreen(Screen* screen) {
    if (!screen) return;
    screens.removeAll(screen);
    if (screen->manager == this) screen->manager = nullptr;
}

// By position, the length read again after each screen: a screen's entities may add or
// remove screens while it draws, or delete this manager, which ends the pass there.
void ScreenManager::Update() {
    Screens::Walk walk(screens, Screens::Walk::ByPosition);
    while (Screen* screen = walk.next()) {
        Renderer* renderer = screen->renderer;
        if (!screen->enabled || !renderer) continue;
        const Number xRes = renderer->getXRes(), yRes = renderer->getYRes();
        if (screen->usesNormalizedCoordinates()) {
            const Number aspect = yRes > 0 ? xRes / yRes : 1;
            renderer->setOrthoMode(screen->getYCoordinateSize() * aspect,
                                   screen->getYCoordinateSize());
        } else {
            renderer->setOrthoMode(xRes, yRes);
        }
        if (!screen->hasFilterShader()) screen->Render();
        else screen->drawFilter();
    }
}

void ScreenManager::handleEvent(Event* event) {
    InputEvent* input = dynamic_cast<InputEvent*>(event);
    if (!input) return;
    // An entity sends its input events while this manager's routing reaches it; a manager
    // listening to it would route each back to the screens, whose entity sends another,
    // without end. The refusal breaks the loop at its first turn; input from elsewhere
    // (the hub, nested in a listener's call) is routed as ever.
    if (routing > 0 && dynamic_cast<ScreenEntity*>(input->getDispatcher())) {
        Logger::log("ScreenManager: refused a screen entity's input event while routing input\n");
        return;
    }
    // The screens listed on arrival, each once, passing over any that a listener destroyed or
    // unregistered meanwhile (a room that dies on a click takes its screens with it); a
    // listener that deletes this manager ends the delivery.
    ++routing;
    Screens::Walk walk(screens);
    while (Screen* screen = walk.next()) {
        screen->handleInputEvent(input);
        if (walk.listGone()) return;
    }
    --routing;
}

} // namespace Zivuvuri
