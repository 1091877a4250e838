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
    // The entities that outlive the screen keep the places it numbered them.
    if (owed) settleAll();
    if (ownsChildren) {
        // The first entity leaves the list (every occurrence) before it is deleted, so one
        // added twice is deleted once, and an entity whose destructor takes others off the
        // screen (an emitter its bodies) leaves nothing dangling behind.
        bool rootDeleted = false;
        while (!children.empty()) {
            ScreenEntity* e = children.front();
            takeOut(e);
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
    while (!children.empty()) takeOut(children.front());
    // An entity deleted above may have added others meanwhile.
    if (owed) settleAll();
    // The list outlives the members declared after it, which its own end must not reach.
    children.screen = nullptr;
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
    takeOut(gone);
    strikeFromWalks(gone);
    if (focusEntity == gone) focusEntity = nullptr;
}

ScreenEntity* Screen::addChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    // An entity on no screen put on top of a list in order and numbered 1 ... n takes n + 1
    // and no other entity changes: what the sort and numbering below give, without reading
    // every entity, so that filling a screen costs the same for each entity.
    const bool unlisted = ScreenListing::of(entity).count == 0;
    const bool onTop = inOrder && inOrderAt == ZIndex::writeCount() && unlisted;
    if (!onTop) settleAll();
    if (!unlisted) extraListings++;
    // The slot it takes may have been a hole held from the last numbering, dropped since.
    heldHoles.unmark(children.slotCount());
    children.push_back(entity);
    entity->listedOn(this);
    entity->setRenderer(renderer);
    entity->reserveEventListeners(std::size(ListenedCodes));
    for (int code : ListenedCodes) entity->addEventListener(this, code);
    if (onTop) {
        // With gaps, the numbering closes them: every other entity's place becomes its rank,
        // which is put off (see owed).
        if (gapped) {
            if (extraListings > 0) renumber();
            else owe();
        }
        number(entity, static_cast<int>(children.size()));
        return entity;
    }
    placeAt(entity, static_cast<long long>(getHighestZIndex()) + 1);
    return entity;
}

void Screen::placeAt(ScreenEntity* entity, long long wanted) {
    // The place is written quietly below: whatever numbering is owed comes first.
    settleAll();
    // Past the int range the entity goes to the end (or the front) first, the others keeping
    // their order, so that the sort leaves it where exact arithmetic would.
    if (wanted > INT_MAX) {
        children.stableSort([entity](const ScreenEntity* a, const ScreenEntity* b) {
            return a != entity && b == entity;
        });
        wanted = INT_MAX;
    } else if (wanted < INT_MIN) {
        children.stableSort([entity](const ScreenEntity* a, const ScreenEntity* b) {
            return a == entity && b != entity;
        });
        wanted = INT_MIN;
    }
    number(entity, static_cast<int>(wanted));
    sortChildren();
}

ScreenEntity* Screen::removeChild(ScreenEntity* entity) {
    if (!entity) return nullptr;
    for (int code : ListenedCodes) entity->removeEventListener(this, code);
    takeOut(entity);
    strikeFromWalks(entity);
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
    settleAll();
    children.stableSort(cmpZindex);
    renumber();
}

int Screen::getHighestZIndex() const {
    int highest = 1;
    for (const ScreenEntity* e : children) highest = std::max(highest, static_cast<int>(e->zindex));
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
    for (size_t s = 0; s < children.slotCount(); s++) {
        prefetchAhead(children.allSlots(), s, sizeof(ScreenEntity));
        ScreenEntity* e = children.slot(s);
        if (!e) continue;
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

void ScreenListing::beforeMove(const void* list) {
    // Every such list is a screen's (ScreenChildren).
    const auto* children = static_cast<const ScreenChildren*>(
        static_cast<const SlotList<ScreenEntity, ScreenListing>*>(list));
    if (children->screen) children->screen->slotsMove();
    for (Screen::InputWalk* w = Screen::walks; w; w = w->outer) {
        if (w->copied || w->list != list) continue;
        // The list moving is this walk's, so its screen is alive.
        const auto slots = w->screen->children.allSlots();
        w->arrival.assign(slots.first, slots.first + std::min(w->slot + 1, slots.size()));
        w->arrival.resize(w->slot + 1, nullptr);
        w->copied = true;
    }
}

void Screen::strikeFromWalks(const ScreenEntity* gone) {
    for (InputWalk* w = walks; w; w = w->outer) {
        if (!w->copied || w->list != &children) continue;
        std::replace(w->arrival.begin(), w->arrival.end(), const_cast<ScreenEntity*>(gone),
                     static_cast<ScreenEntity*>(nullptr));
    }
}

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
    const std::shared_ptr<bool> live = alive;
    // The entities listed on arrival, each offered the event once: listeners may add, remove,
    // delete or re-order entities meanwhile (a press that brings its entity to the top), and
    // a position-by-position walk would then offer one entity the event twice or skip
    // another. The walk reads the slots as they are while they stay put, which costs nothing
    // per entity: one taken out or deleted leaves a hole (so a newcomer born at its address
    // is never taken for it), one added goes past the walk's start. Only if the slots are
    // about to move does the walk copy those it has still to visit (InputWalk).
    InputWalk walk{this, &children, walks, 0, false, {}};
    walks = &walk;
    struct Leave {
        InputWalk& walk;
        ~Leave() { walks = walk.outer; }
    } leave{walk};
    auto at = [&](size_t slot) -> ScreenEntity* {
        if (walk.copied) return walk.arrival[slot];
        return slot < children.slotCount() ? children.slot(slot) : nullptr;
    };
    const Number x = event->mousePosition.x - screenOffset.x;
    const Number y = event->mousePosition.y - screenOffset.y;
    for (size_t slot = children.slotCount(); slot-- > 0;) {
        walk.slot = slot;
        ScreenEntity* e = at(slot);
        if (!e) continue;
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
        if (!*live) return;
        if (!took) continue;
        // The flag is read after the delivery while the entity is still listed (a listener may
        // have set it); for an entity that left the screen or was deleted meanwhile, its flag
        // from before the delivery stands.
        if (at(slot) == e) blocks = e->blockMouseInput;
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
