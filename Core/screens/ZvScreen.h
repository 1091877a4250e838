// Screen, one 2D layer drawn over the 3D scenes: z-ordered top-level screen entities drawn
// with an orthographic projection in window pixels (or normalised units), input offered to
// them top-most first, and an optional full-screen filter material; and ScreenEvent, which a
// top-level entity sends to change its place in the order. A screen always owns its root
// entity and owns the others only with ownsChildren; an entity it lists that goes first
// leaves the list as it goes. No graphics-library call here.
#pragma once

#include "foundation/ZvEvent.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvWatched.h"
#include "screens/ZvScreenOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zivuvuri {

class InputEvent;
class Material;
class Screen;
class Renderer;
class ScreenEntity;
class ScreenManager;
class ShaderBinding;
class Texture;

// Dispatched by a top-level entity, through its own dispatcher, with one of these codes.
class ScreenEvent : public Event {
public:
    static constexpr int SCREEN_EVENT_TO_TOP = 0;    // zindex = highest of the screen + 1
    static constexpr int SCREEN_EVENT_TO_BOTTOM = 1; // zindex = 0
    static constexpr int SCREEN_EVENT_UP = 2;        // zindex + 1
    static constexpr int SCREEN_EVENT_DOWN = 3;      // zindex - 1

    // Type "ScreenEvent", no fields of its own.
    ScreenEvent();
};

class Screen : public EventDispatcher {
public:
    // Registers with the services hub's screen manager (which hands it the hub's renderer),
    // then creates the root entity, the first top-level entity, with zindex 1.
    Screen();
    // Deletes every top-level entity with ownsChildren (an entity may take others off the
    // screen as it goes), otherwise only the root entity, and stops listening to the
    // entities it leaves alive; then clears its alive flag and leaves its manager. The filter
    // material is left to its owner; the filter bindings and render target it made go with
    // it (the target through the renderer that made it).
    ~Screen() override;

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // ScreenEvents from top-level entities: the sender's zindex changes by the code and the
    // list is sorted again. Events of any other type (the entities' own input events come on
    // the same codes) and other codes are ignored.
    void handleEvent(Event* event) override;
    // Takes every occurrence of the entity out of the list and stops listening to it; the
    // entity is not deleted. When it held the screen's focus, no entity holds it afterwards.
    // Returns the entity given (null for null).
    virtual ScreenEntity* removeChild(ScreenEntity* entity);
    // Nothing in Screen.
    virtual void Shutdown() {}
    // True until the screen has deleted its entities on its way out, for whoever keeps a
    // screen it does not own (a particle emitter) and may outlive it.
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }
    // Per-frame logic of derived screens; nothing in Screen. Render calls it first.
    virtual void Update() {}
    // Update, then the screen's transform (offset, then the root entity's world matrix), then
    // every top-level entity in order: focus promotion, its subtree's Update and matrices,
    // its render pass. The list is read again after each entity. An entity taken off the
    // screen during that turn finishes it; one deleted ends it, and nothing more is called on
    // it (not the focus it was taking either). Nothing without a renderer.
    virtual void Render();

    // Appends the entity, gives it the screen's renderer, listens to its ScreenEvents and puts
    // it on top (zindex = highest + 1, counted with it already in the list). Returns the
    // entity; null is ignored (and returned). No duplicate test. An entity deleted while
    // listed leaves the list (every occurrence) and the focus as it goes.
    ScreenEntity* addChild(ScreenEntity* entity);
    // Stable sort by ascending zindex, then zindex renumbered 1 ... n in list order.
    void sortChildren();
    static bool cmpZindex(const ScreenEntity* a, const ScreenEntity* b);
    // The largest zindex of the list, at least 1.
    int getHighestZIndex() const;
    // The first entity from the bottom whose hit test passes at (x, y), taken as it is (the
    // offset is not subtracted); null when none.
    ScreenEntity* getEntityAt(Number x, Number y);

    // Translation of the whole screen in pixels; mouse positions have it subtracted.
    void setScreenOffset(Number x, Number y);
    Vector2 getScreenOffset() const { return screenOffset; }
    // On: the projection is yCoordinateSize units high and as wide as the window's aspect
    // asks. Mouse positions stay window pixels.
    void setNormalizedCoordinates(bool on, Number yCoordinateSize = 1);
    bool usesNormalizedCoordinates() const { return useNormalizedCoordinates; }
    Number getYCoordinateSize() const { return yCoordinateSize; }
    // Borrowed; used by entities added from now on.
    void setRenderer(Renderer* renderer) { this->renderer = renderer; }
    ScreenEntity* getRootEntity() const { return rootEntity; }

    // The filter: the material registered under the name (the resource manager's), a colour
    // render target of the core's size made once per screen, and one binding per pass, the
    // first reading the screen's picture as "screenColorBuffer". A name that is not
    // registered is logged ("Screen filter material not found: <name>\n") and changes
    // nothing, so a filtered screen keeps its filter. A new material replaces the bindings
    // of the old one. The material is borrowed: once it is deleted the filter is off and the
    // screen is drawn as it is.
    void setScreenShader(const String& materialName);
    // The filter goes off (nothing when it is off).
    void clearScreenShader();
    bool hasFilterShader() const { return filterShaderActive && filterShaderMaterial.get(); }
    // Null while no filter is set, and once its material is gone.
    Material* getScreenShaderMaterial() const { return filterShaderMaterial.get(); }
    // Draws the screen into its render target, then every pass of the material: the last to
    // the frame, the others into their out targets. Nothing without a material.
    void drawFilter();

    // Offers the input to the top-level entities from the last to the first, each entity
    // listed on arrival once: entities added meanwhile are not visited, entities removed
    // meanwhile are passed over, and re-ordering meanwhile changes nothing. Mouse points are
    // window pixels minus the offset. A press or release stops at an entity that took it and
    // has blockMouseInput; moves, wheel turns and keys reach every entity. Other codes are
    // ignored, as is null.
    void handleInputEvent(InputEvent* event);

    // --- Fields, in declaration order ---
    bool enabled = true;       // drawn by the manager only when set
    bool ownsChildren = false; // the top-level entities go with the screen
    bool useNormalizedCoordinates = false;
    Number yCoordinateSize = 1;          // projection height in units when normalised
    ScreenEntity* rootEntity = nullptr;  // owned; never null after construction
    Vector2 screenOffset;                // pixels
    Renderer* renderer = nullptr;        // borrowed; the manager's on registration
    ScreenEntity* focusEntity = nullptr; // borrowed; the top-level entity holding the focus
    ScreenOrder children; // listed: the root and the others (see ownsChildren), by zindex
    Watched<Material> filterShaderMaterial;     // borrowed from the resource manager
    Texture* filterColorBuffer = nullptr;       // owned: the render target, made once
    std::vector<ShaderBinding*> filterBindings; // owned, one per pass of the material
    bool filterShaderActive = false;
    ScreenManager* manager = nullptr; // borrowed: the manager listing the screen, or null

private:
    friend class ScreenEntity;
    friend class ScreenManager;         // lists it
    mutable SlotListing managerListing; // where the manager's list has it
    // Every occurrence of `gone`, which is being destroyed, out of the list and the focus.
    void forgetEntity(const ScreenEntity* gone);

    AliveFlag alive; // cleared once the screen has deleted its entities on its way out
    // Borrowed: the renderer that made filterColorBuffer, which frees it again (the screen's
    // renderer may have been replaced since).
    Renderer* filterTargetRenderer = nullptr;
};

} // namespace Zivuvuri
