// Screen: the z-ordered list of top-level entities, its drawing, the routing of input to it,
// the ScreenEvents that re-order it and the full-screen filter.
#include "screens/ZvScreen.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <unordered_set>

namespace Zivuvuri {

namespace {

// The codes a screen listens to on each top-level entity, in the order it registers them.
constexpr int ListenedCodes[] = {ScreenEvent::SCREEN_EVENT_TO_TOP,
                                 ScreenEvent::SCREEN_EVENT_TO_BOTTOM,
                                 ScreenEvent::SCREEN_EVENT_DOWN, ScreenEvent::SCREEN_EVENT_UP};

// The entities of a list, each once, in list order.
std::vector<ScreenEntity*> distinct(const std::vector<ScreenEntity*>& list) {
    std::vector<ScreenEntity*> out;
    std::unordered_set<ScreenEntity*> seen;
    for (ScreenEntity* e : list)
        if (seen.insert(e).second) out.push_back(e);
    return out;
}

} // namespace

ScreenEvent::ScreenEvent() { eventType = "ScreenEvent"; }

Screen::Screen() {
    CoreServices::getInstance()->getScreenManager()->addScreen(this);
    rootEntity = new ScreenEntity();
    addChild(rootEntity);
}

Screen::~Screen() {
    if (ownsChildren) {
        // The first entity leaves the list (every occurrence) before it is deleted, so one
        // added twice is deleted once, and an entity whose destructor takes others off the
        // screen (an emitter its bodies) leaves nothing dangling behind.
        bool rootDeleted = false;
        while (!children.empty()) {
            ScreenEntity* e = children.front();
            children.takeOut(e);
            if (e == focusEntity) focusEntity = nullptr;
            if (e == rootEntity) rootDeleted = true;
            delete e;
        }
        if (!rootDeleted) delete rootEntity;
    } else {
        // Entities that outlive the screen must not send their ScreenEvents to freed memory.
        for (ScreenEntity* e : distinct(children)) {
            if (e == rootEntity) continue;
            for (int code : ListenedCodes) e->removeEventListener(this, code);
        }
        delete rootEntity;
    }
    // The entities that outlive the screen keep the places it numbered them.
    while (!children.empty()) children.takeOut(children.front());
    // Only now: the entities deleted above may still take others off the screen.
    alive.clear();
    for (ShaderBinding* b : filterBindings) delete b;
    // A screen-sized texture: a room with a filter, visited again and again, would otherwise
    // leave one behind on every visit.
    if (filterColorBuffer && filterTargetRenderer)
        filterTargetRenderer->destroyTexture(filterColorBuffer);
    if (manager) manager->removeScreen(this);
}

void Screen::forgetEntity(const ScreenEntity* gone) {
    children.takeOut(gone);
    if (focusEntity == gone) focusEntity = nullptr;
}

ScreenEntity* Screen::addChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    children.addOnTop(entity);
    entity->listedOn(this);
    entity->setRenderer(renderer);
    for (int code : ListenedCodes) entity->addEventListener(this, code);
    return entity;
}

ScreenEntity* Screen::removeChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    for (int code : ListenedCodes) entity->removeEventListener(this, code);
    children.takeOut(entity);
    // Whoever removes an entity may delete it next; the focus must not point at it then.
    if (focusEntity == entity) focusEntity = nullptr;
    return entity;
}

bool Screen::cmpZindex(const ScreenEntity* a, const ScreenEntity* b) {
    return a->zindex < b->zindex;
}

void Screen::sortChildren() { children.sort(); }

int Screen::getHighestZIndex() const { return children.highest(); }

ScreenEntity* Screen::getEntityAt(Number x, Number y) {
    for (ScreenEntity* e : children)
        if (e->hitTest(x, y)) return e;
    return nullptr;
}

void Screen::setScreenOffset(Number x, Number y) { screenOffset.set(x, y); }

void Screen::setNormalizedCoordinates(bool on, Number ySize) {
    useNormalizedCoordinates = on;
    yCoordinateSize = ySize;
}

void Screen::handleEvent(Event* event) {
    if (!event || event->getEventType() != "ScreenEvent") return;
    // The sender is found by its dispatcher part, which is not at the entity's own address.
    int found = -1;
    for (size_t i = 0; i < children.size() && found < 0; i++)
        if (static_cast<EventDispatcher*>(children[i]) == event->getDispatcher())
            found = static_cast<int>(i);
    if (found < 0) return;
    ScreenEntity* e = children[found];
    switch (event->getEventCode()) {
    case ScreenEvent::SCREEN_EVENT_TO_TOP:
        children.placeAt(e, static_cast<long long>(getHighestZIndex()) + 1);
        break;
    case ScreenEvent::SCREEN_EVENT_TO_BOTTOM: children.placeAt(e, 0); break;
    case ScreenEvent::SCREEN_EVENT_UP:
        children.placeAt(e, static_cast<long long>(e->zindex) + 1);
        break;
    case ScreenEvent::SCREEN_EVENT_DOWN:
        children.placeAt(e, static_cast<long long>(e->zindex) - 1);
        break;
    default: return;
    }
}

// By position, the list read again after each entity: an entity's updates may add, remove,
// delete or re-order entities, or delete the screen, which ends the walk without touching
// the screen again. An entity taken off the screen during its own turn finishes it (its focus,
// updates, matrix and draw); one deleted meanwhile ends it there, and nothing more is called
// on it, which the walk that gave it says.
void Screen::Render() {
    const Watched<Screen> live(this);
    Update();
    if (live.lost() || !renderer) return;
    renderer->loadIdentity();
    renderer->translate2D(screenOffset.x, screenOffset.y);
    renderer->multModelviewMatrix(rootEntity->getConcatenatedMatrix());
    ScreenOrder::Walk walk(children, ScreenOrder::Walk::ByPosition);
    while (ScreenEntity* e = walk.next()) {
        // Each entity and the mesh it draws from are heap blocks of their own: on a screen of
        // thousands they have left the caches by the time they are drawn, and every miss
        // would stall the pass. So the memory of the entities just ahead is asked for while
        // one draws.
        prefetchAheadOf(walk);
        if (e->hasFocus && e != focusEntity && e->isFocusable()) {
            if (ScreenEntity* previous = focusEntity) {
                // Held by nobody until e takes it, which it does not if this hook deletes it.
                previous->hasFocus = false;
                focusEntity = nullptr;
                previous->onLoseFocus();
                if (walk.listGone()) return;
                if (walk.givenDeleted()) continue;
            }
            focusEntity = e;
            e->onGainFocus();
            if (walk.listGone()) return;
            if (walk.givenDeleted()) continue;
        }
        const bool alive = e->updateVisited(walk);
        if (walk.listGone()) return;
        if (!alive) continue;
        e->updateEntityMatrix();
        e->transformAndRender();
    }
}

// The entities listed on arrival, each offered the event once, top-most first: listeners may
// add, remove, delete or re-order entities meanwhile (a press that brings its entity to the
// top, a menu that rebuilds itself on a click), or delete the screen (a room that changes),
// which ends the delivery there.
void Screen::handleInputEvent(InputEvent* event) {
    if (!event) return;
    const int code = event->getEventCode();
    switch (code) {
    case InputEvent::INPUT_EVENT_MOUSE_DOWN:
    case InputEvent::INPUT_EVENT_MOUSE_UP:
    case InputEvent::INPUT_EVENT_MOUSE_MOVE:
    case InputEvent::INPUT_EVENT_WHEEL_UP:
    case InputEvent::INPUT_EVENT_WHEEL_DOWN:
    case InputEvent::INPUT_EVENT_KEY_DOWN:
    case InputEvent::INPUT_EVENT_KEY_UP: break;
    default: return;
    }
    const Number x = event->mousePosition.x - screenOffset.x;
    const Number y = event->mousePosition.y - screenOffset.y;
    ScreenOrder::Walk walk(children, ScreenOrder::Walk::AsBegun, ScreenOrder::Walk::Backwards);
    while (ScreenEntity* e = walk.next()) {
        bool took = false;
        bool blocks = e->blockMouseInput;
        switch (code) {
        case InputEvent::INPUT_EVENT_MOUSE_DOWN:
            took = e->_onMouseDown(x, y, event->mouseButton, event->timestamp, Vector2(0, 0));
            break;
        case InputEvent::INPUT_EVENT_MOUSE_UP:
            took = e->_onMouseUp(x, y, event->mouseButton, event->timestamp);
            break;
        case InputEvent::INPUT_EVENT_MOUSE_MOVE: e->_onMouseMove(x, y, event->timestamp); break;
        case InputEvent::INPUT_EVENT_WHEEL_UP: e->_onMouseWheelUp(x, y, event->timestamp); break;
        case InputEvent::INPUT_EVENT_WHEEL_DOWN:
            e->_onMouseWheelDown(x, y, event->timestamp);
            break;
        case InputEvent::INPUT_EVENT_KEY_DOWN: e->_onKeyDown(event->key, event->charCode); break;
        case InputEvent::INPUT_EVENT_KEY_UP: e->_onKeyUp(event->key, event->charCode); break;
        }
        if (walk.listGone()) return;
        if (!took) continue;
        // The flag is read after the delivery while the entity is still listed (a listener may
        // have set it); for an entity that left the screen or was deleted meanwhile, its flag
        // from before the delivery stands.
        if (walk.current()) blocks = e->blockMouseInput;
        if (blocks) return;
    }
}

void Screen::setScreenShader(const String& materialName) {
    Resource* resource = CoreServices::getInstance()->getResourceManager()->getResource(
        Resource::RESOURCE_MATERIAL, materialName);
    Material* material = dynamic_cast<Material*>(resource);
    if (!material) {
        // Dropping the filter that was on would blank a filtered screen; keep it.
        Logger::log("Screen filter material not found: %s\n", materialName.c_str());
        return;
    }
    filterShaderMaterial = Watched<Material>(material);
    if (!filterColorBuffer && renderer) {
        Core* core = CoreServices::getInstance()->getCore();
        const int w = static_cast<int>(core ? core->getXRes() : renderer->getXRes());
        const int h = static_cast<int>(core ? core->getYRes() : renderer->getYRes());
        renderer->createRenderTextures(&filterColorBuffer, nullptr, w, h,
                                       material->fp16RenderTargets);
        filterTargetRenderer = renderer;
    }
    // drawFilter reads the bindings by pass number from the start, so the old material's
    // must go rather than stand in front of the new ones.
    for (ShaderBinding* b : filterBindings) delete b;
    filterBindings.clear();
    for (unsigned int i = 0; i < material->getNumShaders(); i++) {
        Shader* shader = material->getShader(i);
        if (!shader) continue;
        ShaderBinding* binding = shader->createBinding();
        if (filterBindings.empty()) binding->addTexture("screenColorBuffer", filterColorBuffer);
        filterBindings.push_back(binding);
    }
    filterShaderActive = true;
}

void Screen::clearScreenShader() {
    if (!filterShaderActive) return;
    filterShaderActive = false;
    filterShaderMaterial = Watched<Material>();
}

void Screen::drawFilter() {
    Material* material = filterShaderMaterial.get();
    if (!material || !renderer) return;
    const Watched<Screen> live(this);
    if (!filterColorBuffer) {
        // The renderer made no render target: the screen is drawn unfiltered rather than
        // not at all.
        Render();
        return;
    }
    renderer->bindFrameBufferTexture(filterColorBuffer);
    Render();
    if (live.lost()) return;
    renderer->unbindFramebuffers();

    const unsigned int passes = material->getNumShaders();
    for (unsigned int i = 0; i < passes; i++) {
        ShaderBinding* binding = i < filterBindings.size() ? filterBindings[i] : nullptr;
        renderer->applyMaterial(material, binding, i);
        if (i + 1 == passes) {
            renderer->loadIdentity();
            renderer->drawScreenQuad(renderer->getXRes(), renderer->getYRes());
        } else if (ShaderBinding* own = material->getShaderBinding(i)) {
            for (unsigned int j = 0; j < own->getNumOutTargetBindings(); j++) {
                RenderTargetBinding* out = own->getOutTargetBinding(j);
                // A binding that matched no target, or whose texture a script deleted, has
                // nothing to draw into.
                Texture* texture = out ? out->texture.get() : nullptr;
                if (!texture) continue;
                renderer->bindFrameBufferTexture(texture);
                renderer->drawScreenQuad(out->width, out->height);
                renderer->unbindFramebuffers();
            }
        }
        renderer->clearShader();
        renderer->loadIdentity();
        renderer->setOrthoMode(0, 0);
    }
}

} // namespace Zivuvuri
