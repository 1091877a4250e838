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
#include "foundation/ZvSlotList.h"
#include "foundation/ZvSlotMarks.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvWatched.h"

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

// Where a screen entity stands on the screens that list it.
struct ScreenListing {
    static SlotListing& of(const ScreenEntity* entity);
    // An input delivery under way on the screen whose list this is keeps the order it found,
    // and the screen writes what numbering it owes.
    static void beforeMove(const void* list);
};

// A screen's list of its top-level entities, which knows its screen: the screen hears when
// the slots move.
struct ScreenChildren : SlotList<ScreenEntity, ScreenListing> {
    explicit ScreenChildren(Screen* screen) : screen(screen) {}
    Screen* screen; // the screen whose member this is; null once it is being destroyed
};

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
    std::shared_ptr<const bool> getAliveFlag() const { return alive; }
    // Per-frame logic of derived screens; nothing in Screen. Render calls it first.
    virtual void Update() {}
    // Update, then the screen's transform (offset, then the root entity's world matrix), then
    // every top-level entity in order: focus promotion, its subtree's Update and matrices,
    // its render pass. The list is read again after each entity. Nothing without a renderer.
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
    // meanwhile are passed over, and re-ordering meanwhile changes nothing. Mouse points are window pixels minus the offset. A press or release
    // stops at an entity that took it and has blockMouseInput; moves, wheel turns and keys
    // reach every entity. Other codes are ignored, as is null.
    void handleInputEvent(InputEvent* event);

    // --- Fields, in declaration order ---
    bool enabled = true;       // drawn by the manager only when set
    bool ownsChildren = false; // the top-level entities go with the screen
    bool useNormalizedCoordinates = false;
    Number yCoordinateSize = 1;             // projection height in units when normalised
    ScreenEntity* rootEntity = nullptr;     // owned; never null after construction
    Vector2 screenOffset;                   // pixels
    Renderer* renderer = nullptr;           // borrowed; the manager's on registration
    ScreenEntity* focusEntity = nullptr;    // borrowed; the top-level entity holding the focus
    ScreenChildren children{this};          // the root and the others (see ownsChildren), by zindex
    Watched<Material> filterShaderMaterial; // borrowed from the resource manager
    Texture* filterColorBuffer = nullptr;   // owned: the render target, made once
    std::vector<ShaderBinding*> filterBindings; // owned, one per pass of the material
    bool filterShaderActive = false;
    ScreenManager* manager = nullptr; // borrowed: the manager listing the screen, or null

private:
    friend class ScreenEntity;
    friend struct ScreenListing;
    // Every occurrence of `gone`, which is being destroyed, out of the list and the focus.
    void forgetEntity(const ScreenEntity* gone);
    // Gives a listed entity the zindex `wanted`, then sorts. A zindex a script stored may sit
    // at either end of the int range, so one more or one less is reckoned in 64 bits; past the
    // range the entity takes the end value and first moves to that end of the list, where it
    // would have sorted, so ties with entities already at that value keep it outermost.
    void placeAt(ScreenEntity* entity, long long wanted);

    // An input delivery under way (handleInputEvent), walking the slots of `children` from
    // the last one down. While the slots stay where they were it reads them as they are (an
    // entity taken out leaves a hole, one added goes past the walk's start); just before they
    // move it copies those it has still to visit, and from then on entities taken out are
    // struck from the copy.
    struct InputWalk {
        Screen* screen;   // read only while `list` says the screen is alive
        const void* list; // &screen->children
        InputWalk* outer; // the delivery this one runs inside (on any screen), or null
        size_t slot = 0;  // the slot being visited
        bool copied = false;
        std::vector<ScreenEntity*> arrival; // slots 0 ... slot as found, once copied
    };
    // Strikes a leaving entity from the copies of the deliveries under way on this screen.
    void strikeFromWalks(const ScreenEntity* gone);
    // The innermost delivery under way on any screen; usually none.
    static inline InputWalk* walks = nullptr;

    // Set while the list is known to be in order, each entity's place its rank at the last
    // numbering (1 ... n then; an entity leaving changes no other's place): since the last
    // sort and numbering no entity's place has been written from outside the screens
    // (ZIndex::writeCount still stands at inOrderAt).
    bool inOrder = false;
    unsigned long inOrderAt = 0;
    // An entity has left since the last numbering, so the places have gaps the next one
    // closes.
    bool gapped = false;
    // A numbering put off: adding an entity on top of a list with gaps renumbers every entity
    // by its rank, and the screen writes that only once a place is read or written, the slots
    // move or the screen goes, so that a game deleting and adding entities one by one does
    // not renumber the whole list each time. Until then the entities listed at the numbering
    // hold their places from before it; an entity's rank then is its slot less the holes the
    // slots had then (heldHoles) below it, and one that leaves takes its rank with it.
    bool owed = false;
    // The holes the slots had at the last numbering, and the slots emptied since.
    SlotMarks heldHoles;
    std::vector<std::uint32_t> leftSince;
    // The listings of entities beyond their first, on all screens. While there are any, no
    // numbering is put off: a screen's owed numbering could then write a place another
    // screen's order rests on, after that screen has read it.
    static inline std::size_t extraListings = 0;
    // The screens owing a numbering; each leaves as it settles, and settles before it is
    // destroyed. Their numberings touch no entity in common (see extraListings), so the order
    // they are written in changes nothing.
    static inline std::vector<Screen*> owing;
    // Takes every occurrence of an entity out of the list; returns how many there were.
    std::size_t takeOut(const ScreenEntity* entity);
    // A numbering was made: the holes since the last one are held from now on.
    void numbered();
    // The numbering just made (an entity added on top of a list with gaps) is owed.
    void owe();
    // Writes every numbering the screens owe and forgets them (ZIndex calls it before any
    // place is read or written).
    static void settleAll();
    // Writes this screen's owed numbering.
    void settle();
    // The slots are about to move, closing every hole: what was owed is written first.
    void slotsMove();
    // The rank at the last numbering of the entity in slot `slot`.
    int rankAt(std::uint32_t slot) const;
    // Numbers the list 1 ... n in its order, now.
    void renumber();
    // Writes an entity's place: quietly when only this screen lists it, once; counted
    // otherwise, since another screen's order may rest on it.
    void number(ScreenEntity* entity, int place);

    // False once the screen is destroyed: a delivery or render pass whose entity deleted the
    // screen stops without touching it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Borrowed: the renderer that made filterColorBuffer, which frees it again (the screen's
    // renderer may have been replaced since).
    Renderer* filterTargetRenderer = nullptr;
};

} // namespace Zivuvuri
