// ScreenEntity, the 2D entity: an Entity (first base, so a pointer to one is a pointer to its
// Entity part) and an EventDispatcher, placed in window pixels by its top-left corner or its
// centre, with a hit rectangle, dragging, child focus and the routing of mouse, wheel and key
// input through its subtree; and isPointInsidePolygon2D, the hit test's polygon check.
// It owns no child, mask or listener; every event it dispatches is a new InputEvent. As it
// goes, the screens that list it forget it.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvRectangle.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvWatched.h"
#include "input/ZvKeyCodes.h"
#include "screens/ZvEntity.h"
#include "screens/ZvZIndex.h"

#include <optional>

namespace Zivuvuri {

class Polygon;
class Screen;

class ScreenEntity : public Entity, public EventDispatcher {
public:
    static constexpr int POSITION_MODE_TOP_LEFT = 0;
    static constexpr int POSITION_MODE_CENTRE = 1;

    // An Entity with depth writes, depth test and back-face culling off; 1 x 1, top-left mode,
    // taking no part in input until processInputEvents is set.
    ScreenEntity();
    // Tears down the listener list, then the Entity part; deletes no child. A routing in
    // progress on this entity (a listener deleting it from its own event) stops touching it,
    // whoever holds it as focused child forgets it, and every screen listing it takes it out
    // of its list (and its focus).
    ~ScreenEntity() override;
    // Watched as an entity; its listener part keeps a flag of its own for its dispatchers.
    using Entity::getAliveFlag;

    // Translation of the local matrix. Top-left mode: position + floor(size / 2) x scale, so
    // geometry built around the origin has its top-left corner at `position`; centre mode:
    // position; any other mode: none at all. snapToPixels rounds each component to a whole
    // pixel.
    Matrix4 buildPositionMatrix() override;
    // Top-left mode: moves the children's origin back to the entity's top-left corner.
    void adjustMatrixForChildren() override;

    // Hooks for classes built on the engine; all empty here. Points are those of the routing
    // below; charCode is the UTF-16 unit the key typed, 0 when none.
    virtual void onMouseDown(Number x, Number y) {}
    virtual void onMouseUp(Number x, Number y) {}
    virtual void onMouseMove(Number x, Number y) {}
    virtual void onMouseWheelUp(Number x, Number y) {}
    virtual void onMouseWheelDown(Number x, Number y) {}
    virtual void onKeyDown(KeyCode key, char16_t charCode) {}
    virtual void onKeyUp(KeyCode key, char16_t charCode) {}
    virtual void onGainFocus() {}
    virtual void onLoseFocus() {}

    // --- Position, size and rotation (each setter marks the matrix dirty) ---

    using Entity::setPosition;
    using Entity::setScale;
    // x and y of the position; z stays.
    void setPosition(Number x, Number y);
    void setPosition(const Vector2& v) { setPosition(v.x, v.y); }
    Vector2 getPosition2D() const { return Vector2(position.x, position.y); }
    // x and y of the scale; z stays.
    void setScale(Number x, Number y);
    void setScale(const Vector2& v) { setScale(v.x, v.y); }
    // The roll, in degrees; clockwise on the y-down screen.
    void setRotation(Number degrees) { setRoll(degrees); }
    Number getRotation() const { return getRoll(); }
    // Each sets the size and the hit size alike.
    void setWidth(Number w);
    void setHeight(Number h);
    Number getWidth() const { return width; }
    Number getHeight() const { return height; }
    // Any int is stored; only POSITION_MODE_TOP_LEFT and POSITION_MODE_CENTRE translate.
    void setPositionMode(int mode);

    // --- Dragging ---

    // The entity follows the mouse from now on; the offset is the mouse position minus the
    // entity's position, so it keeps its place under the pointer.
    void startDrag(Number offsetX, Number offsetY);
    void stopDrag() { isDragged = false; }
    // Confines the position while dragging (a copy is kept).
    void setDragLimits(Rectangle r) { dragLimits = r; }
    void clearDragLimits() { dragLimits.reset(); }

    // --- Focus ---

    // The focused child (if any) loses the focus, then `child` gains it, even when it already
    // had it. A null child is ignored. Nothing more is done once the old child's onLoseFocus
    // deleted this entity or `child`.
    void focusChild(ScreenEntity* child);
    // Gives the focus to the next focusable child after the focused one, wrapping round;
    // nothing changes when no other child is focusable.
    void focusNextChild();
    bool isFocusable() const { return focusable; }
    // The child holding the focus, or null; never an entity that has been destroyed.
    ScreenEntity* getFocusedChild() const { return focusedChild; }

    // --- Hit testing and routing ---

    // Whether (x, y), in the coordinates in which the screen passes the mouse, lies in the
    // hit rectangle (hitWidth x hitHeight centred on the origin) placed by the world matrix.
    bool hitTest(Number x, Number y);

    // The input entry points. The screen calls a top-level entity's with parentAdjust (0, 0)
    // and they call the children's. Only presses and releases carry the mouse button.
    // True when this entity itself took the press.
    bool _onMouseDown(Number x, Number y, int mouseButton, int timestamp, Vector2 parentAdjust);
    // True when the release hit this entity and it processes input.
    bool _onMouseUp(Number x, Number y, int mouseButton, int timestamp);
    void _onMouseMove(Number x, Number y, int timestamp);
    void _onMouseWheelUp(Number x, Number y, int timestamp);
    void _onMouseWheelDown(Number x, Number y, int timestamp);
    // Key input reaches every hook of the subtree, enabled, focused or not; no event.
    void _onKeyDown(KeyCode key, char16_t charCode);
    void _onKeyUp(KeyCode key, char16_t charCode);

    // --- Fields (the ones the drawing reads every frame are at the end of the class) ---

    bool blockMouseInput = false;    // a hit stops presses and wheel turns for earlier siblings
    ZIndex zindex;                   // drawing order among a screen's top-level entities
    bool processInputEvents = false; // hit-tests presses, releases and moves, dispatches events
    bool focusable = false;          // focusNextChild may choose it; nothing in the engine sets it
    bool isDragged = false;
    Vector2 dragOffset;     // mouse position minus entity position while dragging
    bool mouseOver = false; // the mouse was over the entity at the last move
    Number hitWidth = 1;    // hit rectangle, centred on the origin
    Number hitHeight = 1;
    std::optional<Rectangle> dragLimits;
    int lastClickTime = 0; // ms time stamp of the last processed press that hit

private:
    // Set only by focusChild, which keeps the link both ways (see focusOwner).
    ScreenEntity* focusedChild = nullptr; // borrowed; cleared if that entity is destroyed

    // Runs route(child) for each screen-entity child the walk (over `children`, opened as the
    // routing began) finds from now, from the first to the last, stopping when this entity is
    // destroyed on the way.
    template <typename Route> void routeForwards(ChildWalk& walk, Route route);
    // The same from the last to the first, stopping after a hit blocking child.
    template <typename Route> void routeBackwards(ChildWalk& walk, Number x, Number y, Route route);
    void routeWheel(bool up, Number x, Number y, int timestamp);
    void routeKey(bool down, KeyCode key, char16_t charCode);
    // False when the entity has a screen-entity mask that (x, y) misses.
    bool passesMask(Number x, Number y);
    // A new event at `point` with the time stamp (and the button, when given).
    void dispatchInput(int code, Vector2 point, int timestamp, int mouseButton = 0);

    ScreenEntity* focusOwner = nullptr; // borrowed: the entity whose focusedChild this is

    friend class Screen;
    // Notes that `screen` lists this entity (once).
    void listedOn(Screen* screen);
    WatchedList<Screen> screens; // watched: the screens that list this entity, or did once

public:
    // Read by the screen's drawing for every entity every frame: last, so that they share
    // a cache line with the first fields of the kinds built on this one (a mesh's mesh and
    // texture), rather than each taking one of their own.
    bool hasFocus = false; // holds the focus among its siblings
    bool snapToPixels = false;
    int positionMode = POSITION_MODE_TOP_LEFT;
    Number width = 1; // size used by top-left positioning
    Number height = 1;
};

// Whether `point` lies inside the polygon, by the sum of the signed angles its vertices (x and
// y only) subtend at the point. A null polygon or one without vertices contains nothing.
bool isPointInsidePolygon2D(Polygon* polygon, const Vector2& point);

} // namespace Zivuvuri
