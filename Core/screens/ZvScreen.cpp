// Screen: the z-ordered list of top-level entities, its drawing, the routing of input to it,
// the ScreenEvents that re-order it and the full-screen filter.
#include "screens/ZvScreen.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvInputEvent.h"
#include "render/ZvMaterial.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"

#include <algorithm>
#include <climits>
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
            children.erase(std::remove(children.begin(), children.end(), e), children.end());
            childrenVersion++;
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
    children.clear();
    // Only now: the entities deleted above may still take others off the screen.
    *alive = false;
    for (ShaderBinding* b : filterBindings) delete b;
    // A screen-sized texture: a room with a filter, visited again and again, would otherwise
    // leave one behind on every visit.
    if (filterColorBuffer && filterTargetRenderer)
        filterTargetRenderer->destroyTexture(filterColorBuffer);
    if (manager) manager->removeScreen(this);
}

void Screen::forgetEntity(const ScreenEntity* gone) {
    children.erase(std::remove(children.begin(), children.end(), gone), children.end());
    childrenVersion++;
    if (focusEntity == gone) focusEntity = nullptr;
}

ScreenEntity* Screen::addChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    children.push_back(entity);
    childrenVersion++;
    entity->listedOn(this);
    entity->setRenderer(renderer);
    for (int code : ListenedCodes) entity->addEventListener(this, code);
    placeAt(entity, static_cast<long long>(getHighestZIndex()) + 1);
    return entity;
}

void Screen::placeAt(ScreenEntity* entity, long long wanted) {
    const auto isEntity = [entity](const ScreenEntity* e) { return e == entity; };
    if (wanted > INT_MAX) {
        std::stable_partition(children.begin(), children.end(),
                              [&](const ScreenEntity* e) { return !isEntity(e); });
        wanted = INT_MAX;
    } else if (wanted < INT_MIN) {
        std::stable_partition(children.begin(), children.end(), isEntity);
        wanted = INT_MIN;
    }
    entity->zindex = static_cast<int>(wanted);
    sortChildren();
}

ScreenEntity* Screen::removeChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    for (int code : ListenedCodes) entity->removeEventListener(this, code);
    children.erase(std::remove(children.begin(), children.end(), entity), children.end());
    childrenVersion++;
    // Whoever removes an entity may delete it next; the focus must not point at it then.
    if (focusEntity == entity) focusEntity = nullptr;
    return entity;
}

bool Screen::cmpZindex(const ScreenEntity* a, const ScreenEntity* b) {
    return a->zindex < b->zindex;
}

void Screen::sortChildren() {
    // Stable: entities of equal zindex keep their order, so a tie never swaps two entities.
    // A list already in order (the usual case: addChild appends on top) is left as it is
    // without the sort's buffer and passes, so filling a screen stays linear per entity.
    if (!std::is_sorted(children.begin(), children.end(), cmpZindex))
        std::stable_sort(children.begin(), children.end(), cmpZindex);
    childrenVersion++;
    for (size_t i = 0; i < children.size(); i++) children[i]->zindex = static_cast<int>(i) + 1;
}

int Screen::getHighestZIndex() const {
    int highest = 1;
    for (const ScreenEntity* e : children) highest = std::max(highest, e->zindex);
    return highest;
}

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
        placeAt(e, static_cast<long long>(getHighestZIndex()) + 1);
        break;
    case ScreenEvent::SCREEN_EVENT_TO_BOTTOM: placeAt(e, 0); break;
    case ScreenEvent::SCREEN_EVENT_UP: placeAt(e, static_cast<long long>(e->zindex) + 1); break;
    case ScreenEvent::SCREEN_EVENT_DOWN: placeAt(e, static_cast<long long>(e->zindex) - 1); break;
    default: return;
    }
}

void Screen::Render() {
    const std::shared_ptr<bool> live = alive;
    Update();
    if (!*live || !renderer) return;
    renderer->loadIdentity();
    renderer->translate2D(screenOffset.x, screenOffset.y);
    renderer->multModelviewMatrix(rootEntity->getConcatenatedMatrix());
    // Each entity and the mesh it draws from are heap blocks of their own: on a screen of
    // thousands they have left the caches by the time they are drawn, and every miss would
    // stall the pass. So the memory of the entities just ahead is asked for while one draws.
    for (size_t i = 0; i < children.size(); i++) {
        prefetchAhead(children, i, sizeof(ScreenEntity));
        ScreenEntity* e = children[i];
        if (e->hasFocus && e != focusEntity && e->isFocusable()) {
            if (ScreenEntity* previous = focusEntity) {
                previous->hasFocus = false;
                previous->onLoseFocus();
                if (!*live) return;
            }
            focusEntity = e;
            e->onGainFocus();
            if (!*live) return;
        }
        e->doUpdates();
        if (!*live) return;
        e->updateEntityMatrix();
        e->transformAndRender();
        if (!*live) return;
    }
}

void Screen::handleInputEvent(InputEvent* event) {
    if (!event) return;
    const std::shared_ptr<bool> live = alive;
    // The entities listed on arrival, each offered the event once: listeners may add, remove
    // or re-order entities meanwhile (a press that brings its entity to the top), and a
    // position-by-position walk would then offer one entity the event twice or skip another.
    // Watched, since a listener may delete one and make another at its address, which was
    // not listed on arrival.
    std::vector<Watched<ScreenEntity>> listed;
    listed.reserve(children.size());
    for (ScreenEntity* e : children) listed.emplace_back(e);
    const unsigned long version = childrenVersion;
    auto stillListed = [&](ScreenEntity* e) {
        return childrenVersion == version ||
               std::find(children.begin(), children.end(), e) != children.end();
    };
    const Number x = event->mousePosition.x - screenOffset.x;
    const Number y = event->mousePosition.y - screenOffset.y;
    const int code = event->getEventCode();
    for (size_t n = listed.size(); n-- > 0;) {
        ScreenEntity* e = listed[n].get();
        if (!e || !stillListed(e)) continue;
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
        default: return;
        }
        if (!*live) return;
        if (!took) continue;
        // The flag is read after the delivery while the entity is still listed (a listener may
        // have set it); for an entity that left the screen or was deleted meanwhile, its flag
        // from before the delivery stands.
        if (!listed[n].lost() && stillListed(e)) blocks = e->blockMouseInput;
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
    const std::shared_ptr<bool> live = alive;
    if (!filterColorBuffer) {
        // The renderer made no render target: the screen is drawn unfiltered rather than
        // not at all.
        Render();
        return;
    }
    renderer->bindFrameBufferTexture(filterColorBuffer);
    Render();
    if (!*live) return;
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
