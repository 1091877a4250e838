// ScreenEntity: 2D placement, hit testing, focus, dragging and the routing of input through
// the subtree. The routings differ from one another on purpose (see each one); they are kept
// exactly as they are because screens and scripts are laid out against them.
#include "screens/ZvScreenEntity.h"

#include "foundation/ZvWatched.h"
#include "input/ZvInputEvent.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvVertex.h"
#include "screens/ZvScreen.h"

#include <cmath>

namespace Zivuvuri {

ScreenEntity::ScreenEntity() {
    depthWrite = false;
    depthTest = false;
    backfaceCulled = false;
}

ScreenEntity::~ScreenEntity() {
    // The focus link is kept both ways, so neither side is ever left pointing at freed memory.
    if (focusOwner && focusOwner->focusedChild == this) focusOwner->focusedChild = nullptr;
    if (focusedChild && focusedChild->focusOwner == this) focusedChild->focusOwner = nullptr;
    for (Screen* screen : screens.live()) screen->forgetEntity(this);
}

void ScreenEntity::listedOn(Screen* screen) { screens.insert(screen); }

// --- Placement ---

Matrix4 ScreenEntity::buildPositionMatrix() {
    Vector3 t;
    if (positionMode == POSITION_MODE_TOP_LEFT) {
        t.set(std::floor(width * 0.5) * scale.x + position.x,
              std::floor(height * 0.5) * scale.y + position.y, position.z);
    } else if (positionMode == POSITION_MODE_CENTRE) {
        t = position;
    }
    if (snapToPixels) {
        t.set(std::floor(t.x + 0.5), std::floor(t.y + 0.5), std::floor(t.z + 0.5));
    }
    Matrix4 m;
    m.setPosition(t.x, t.y, t.z);
    return m;
}

// This shift is not part of the children's world matrices, on which hitTest rests: the press
// and release routings make up for it, the move and wheel routings do not.
void ScreenEntity::adjustMatrixForChildren() {
    if (positionMode == POSITION_MODE_TOP_LEFT && renderer)
        renderer->translate2D(-std::floor(width * 0.5), -std::floor(height * 0.5));
}

void ScreenEntity::setPosition(Number x, Number y) {
    position.x = x;
    position.y = y;
    matrixDirty = true;
}

void ScreenEntity::setScale(Number x, Number y) {
    scale.x = x;
    scale.y = y;
    matrixDirty = true;
}

// The top-left translation depends on the size, so the matrix is marked for a rebuild.
void ScreenEntity::setWidth(Number w) {
    width = hitWidth = w;
    matrixDirty = true;
}

void ScreenEntity::setHeight(Number h) {
    height = hitHeight = h;
    matrixDirty = true;
}

void ScreenEntity::setPositionMode(int mode) {
    positionMode = mode;
    matrixDirty = true;
}

void ScreenEntity::startDrag(Number offsetX, Number offsetY) {
    isDragged = true;
    dragOffset.set(offsetX, offsetY);
}

// --- Focus ---

void ScreenEntity::focusChild(ScreenEntity* child) {
    if (!child) return;
    const Watched<ScreenEntity> alive(this);
    if (ScreenEntity* old = focusedChild) {
        // The old focus's hook may delete this entity, itself or the child taking the focus.
        const Watched<ScreenEntity> oldAlive(old), childAlive(child);
        old->onLoseFocus();
        if (alive.lost()) return;
        if (!oldAlive.lost()) {
            old->hasFocus = false;
            if (old->focusOwner == this) old->focusOwner = nullptr;
        }
        focusedChild = nullptr;
        if (childAlive.lost()) return;
    }
    // An entity is the focused child of one entity at a time; a previous holder lets go.
    if (child->focusOwner && child->focusOwner != this) child->focusOwner->focusedChild = nullptr;
    focusedChild = child;
    child->focusOwner = this;
    child->hasFocus = true;
    child->onGainFocus();
}

void ScreenEntity::focusNextChild() {
    size_t n = children.size();
    size_t start = 0;
    if (focusedChild) {
        for (size_t i = 0; i < n; ++i)
            if (children[i] == static_cast<Entity*>(focusedChild)) start = i;
    }
    for (size_t k = 0; k < n; ++k) {
        auto* c = dynamic_cast<ScreenEntity*>(children[(start + k) % n]);
        if (c && c->focusable && c != focusedChild) {
            focusChild(c);
            return;
        }
    }
}

// --- Hit testing ---

namespace {

// The angle-sum test over n vertices, vertexAt(i) giving the i-th (x and y only).
template <typename VertexAt>
bool containsByAngles(size_t n, VertexAt vertexAt, const Vector2& point) {
    if (n == 0) return false;
    Number sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 v1 = vertexAt(i), v2 = vertexAt((i + 1) % n);
        Number d =
            std::atan2(v2.y - point.y, v2.x - point.x) - std::atan2(v1.y - point.y, v1.x - point.x);
        // Both atan2 results lie in [-pi, pi], so each loop runs at most once.
        while (d > 3.14159265) d -= 6.2831853;
        while (d < -3.14159265) d += 6.2831853;
        sum += d;
    }
    return std::fabs(sum) >= 3.14159265;
}

} // namespace

bool isPointInsidePolygon2D(Polygon* polygon, const Vector2& point) {
    if (!polygon) return false;
    const std::vector<Vertex*>& v = polygon->vertices;
    return containsByAngles(
        v.size(), [&](size_t i) { return Vector2(v[i]->x, v[i]->y); }, point);
}

// Runs for every entity a mouse move or press reaches, so the corners stay on the stack
// rather than becoming a Polygon of heap vertices each time.
bool ScreenEntity::hitTest(Number x, Number y) {
    Matrix4 m = getConcatenatedMatrix();
    Number hw = hitWidth / 2, hh = hitHeight / 2;
    const Vector3 corners[4] = {Vector3(-hw, -hh, 0), Vector3(hw, -hh, 0), Vector3(hw, hh, 0),
                                Vector3(-hw, hh, 0)};
    Vector2 placed[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = m * corners[i];
        placed[i].set(p.x, p.y);
    }
    return containsByAngles(
        4, [&](size_t i) { return placed[i]; }, Vector2(x, y));
}

// --- Routing ---

// The mask of a screen entity is meant to be a screen entity; any other kind of mask (a
// script can set one) is not hit-tested at all rather than being taken for one.
bool ScreenEntity::passesMask(Number x, Number y) {
    if (!hasMask) return true;
    auto* mask = dynamic_cast<ScreenEntity*>(maskEntity);
    return !mask || mask->hitTest(x, y);
}

void ScreenEntity::dispatchInput(int code, Vector2 point, int timestamp, int mouseButton) {
    auto* event = new InputEvent(point, timestamp);
    event->mouseButton = mouseButton;
    dispatchEvent(event, code);
}

// A routing opens its walk over the children before it runs this entity's own hooks and
// events, which may delete the entity: the walk then says its list is gone, and the routing
// stops there without touching the entity again. It visits the children listed once the
// entity's own part is done (the walk restarted then), by the rule of every walk: a child
// added during the routing is not visited, one that left is passed over.

// First to last.
template <typename Route> void ScreenEntity::routeForwards(ChildWalk& walk, Route route) {
    walk.restart();
    while (Entity* e = walk.next()) {
        if (auto* child = dynamic_cast<ScreenEntity*>(e)) route(child);
    }
}

// Last to first, stopping after a child that blocks: one with blockMouseInput, enabled and
// hit at the bare point (x, y), whatever adjustment the route itself hit-tested it with. A
// child that left during its own routing (taken out or deleted) blocks as it would have
// before it.
template <typename Route>
void ScreenEntity::routeBackwards(ChildWalk& walk, Number x, Number y, Route route) {
    walk.restart(ChildWalk::Backwards);
    while (Entity* e = walk.next()) {
        auto* child = dynamic_cast<ScreenEntity*>(e);
        if (!child) continue;
        const bool blockedBefore = child->blockMouseInput && child->enabled && child->hitTest(x, y);
        route(child);
        if (walk.listGone()) return;
        const bool blocks = walk.current()
                                ? child->blockMouseInput && child->enabled && child->hitTest(x, y)
                                : blockedBefore;
        if (blocks) break;
    }
}

// The press: the point is hit-tested with the adjustment the parents' top-left shifts add up
// to, the hook gets a point with that adjustment counted twice and the event one with it
// counted once, the double click carries the point as passed in, and a blocking child is
// tested at the bare point. Children are asked from the last (drawn on top) to the first.
bool ScreenEntity::_onMouseDown(Number x, Number y, int mouseButton, int timestamp,
                                Vector2 parentAdjust) {
    ChildWalk walk(children);
    const Vector2 a = parentAdjust;
    bool result = false;

    if (!passesMask(x + a.x, y + a.y)) return false;

    if (processInputEvents) {
        if (!enabled) return false;
        if (hitTest(x + a.x, y + a.y)) {
            Vector3 l = getConcatenatedMatrix().inverse() * Vector3(x + 2 * a.x, y + 2 * a.y, 0);
            if (positionMode == POSITION_MODE_TOP_LEFT) {
                l.x += hitWidth * 0.5;
                l.y += hitHeight * 0.5;
            }
            onMouseDown(l.x, l.y);
            if (walk.listGone()) return true;
            dispatchInput(InputEvent::INPUT_EVENT_MOUSE_DOWN, Vector2(l.x - a.x, l.y - a.y),
                          timestamp, mouseButton);
            if (walk.listGone()) return true;
            // Widened so that time stamps far apart cannot overflow the difference.
            if (static_cast<long long>(timestamp) - lastClickTime <= 399) {
                dispatchInput(InputEvent::INPUT_EVENT_DOUBLE_CLICK, Vector2(x, y), timestamp,
                              mouseButton);
                if (walk.listGone()) return true;
            }
            lastClickTime = timestamp;
            result = true;
        }
    }

    if (!enabled) return false;

    Vector2 childAdjust = a;
    if (positionMode == POSITION_MODE_TOP_LEFT)
        childAdjust = a + Vector2(width * 0.5, height * 0.5);
    routeBackwards(walk, x, y, [&](ScreenEntity* child) {
        child->_onMouseDown(x, y, mouseButton, timestamp, childAdjust);
    });
    return result;
}

// The release: no mask test; a processing entity reports a release outside it as well. The
// children get the point shifted by half this entity's size in top-left mode, first to last,
// and none blocks.
bool ScreenEntity::_onMouseUp(Number x, Number y, int mouseButton, int timestamp) {
    ChildWalk walk(children);
    bool result = false;

    if (processInputEvents) {
        if (!enabled) return false;
        Vector3 l = getConcatenatedMatrix().inverse() * Vector3(x, y, 0);
        if (positionMode == POSITION_MODE_TOP_LEFT) {
            l.x += hitWidth * 0.5;
            l.y += hitHeight * 0.5;
        }
        if (hitTest(x, y)) {
            onMouseUp(l.x, l.y);
            if (walk.listGone()) return true;
            dispatchInput(InputEvent::INPUT_EVENT_MOUSE_UP, Vector2(l.x, l.y), timestamp,
                          mouseButton);
            if (walk.listGone()) return true;
            result = true;
        } else {
            dispatchInput(InputEvent::INPUT_EVENT_MOUSE_UP_OUTSIDE, Vector2(l.x, l.y), timestamp,
                          mouseButton);
            if (walk.listGone()) return false;
        }
    }

    if (!enabled) return false;

    Vector2 s;
    if (positionMode == POSITION_MODE_TOP_LEFT) s.set(width * 0.5, height * 0.5);
    routeForwards(walk, [&](ScreenEntity* child) {
        child->_onMouseUp(x + s.x, y + s.y, mouseButton, timestamp);
    });
    return result;
}

// The move: a drag follows the point as passed in, whatever the parents' transforms, and the
// hook always runs, even on a disabled entity. Children get the same point, first to last.
void ScreenEntity::_onMouseMove(Number x, Number y, int timestamp) {
    ChildWalk walk(children);

    if (isDragged) {
        Number px = x - dragOffset.x;
        Number py = y - dragOffset.y;
        if (dragLimits) {
            const Rectangle& r = *dragLimits;
            if (px < r.x) px = r.x;
            if (px > r.x + r.w) px = r.x + r.w;
            if (py < r.y) py = r.y;
            if (py > r.y + r.h) py = r.y + r.h;
        }
        position.x = px;
        position.y = py;
        matrixDirty = true;
    }

    onMouseMove(x, y);
    if (walk.listGone()) return;

    if (processInputEvents) {
        if (!enabled) return;
        if (hitTest(x, y)) {
            dispatchInput(InputEvent::INPUT_EVENT_MOUSE_MOVE, Vector2(x, y), timestamp);
            if (walk.listGone()) return;
            if (!mouseOver) {
                mouseOver = true;
                dispatchInput(InputEvent::INPUT_EVENT_MOUSE_OVER, Vector2(x, y), timestamp);
                if (walk.listGone()) return;
            }
        } else if (mouseOver) {
            mouseOver = false;
            dispatchInput(InputEvent::INPUT_EVENT_MOUSE_OUT, Vector2(x, y), timestamp);
            if (walk.listGone()) return;
        }
    }

    if (!enabled) return;

    routeForwards(walk, [&](ScreenEntity* child) { child->_onMouseMove(x, y, timestamp); });
}

void ScreenEntity::_onMouseWheelUp(Number x, Number y, int timestamp) {
    routeWheel(true, x, y, timestamp);
}

void ScreenEntity::_onMouseWheelDown(Number x, Number y, int timestamp) {
    routeWheel(false, x, y, timestamp);
}

// The wheel: processInputEvents is not consulted; the mask is tested and a hit entity takes
// the turn; children get the same point from the last to the first, and a hit blocking
// child stops the ones before it.
void ScreenEntity::routeWheel(bool up, Number x, Number y, int timestamp) {
    ChildWalk walk(children);

    if (!passesMask(x, y)) return;

    if (hitTest(x, y)) {
        if (!enabled) return;
        if (up) onMouseWheelUp(x, y);
        else onMouseWheelDown(x, y);
        if (walk.listGone()) return;
        dispatchInput(up ? InputEvent::INPUT_EVENT_WHEEL_UP : InputEvent::INPUT_EVENT_WHEEL_DOWN,
                      Vector2(x, y), timestamp);
        if (walk.listGone()) return;
    }

    if (!enabled) return;

    routeBackwards(walk, x, y,
                   [&](ScreenEntity* child) { child->routeWheel(up, x, y, timestamp); });
}

void ScreenEntity::_onKeyDown(KeyCode key, char16_t charCode) { routeKey(true, key, charCode); }

void ScreenEntity::_onKeyUp(KeyCode key, char16_t charCode) { routeKey(false, key, charCode); }

// Keys: no test of enabled, focus or processInputEvents, and no event; the hook, then every
// child, depth first.
void ScreenEntity::routeKey(bool down, KeyCode key, char16_t charCode) {
    ChildWalk walk(children);
    if (down) onKeyDown(key, charCode);
    else onKeyUp(key, charCode);
    if (walk.listGone()) return;
    routeForwards(walk, [&](ScreenEntity* child) { child->routeKey(down, key, charCode); });
}

} // namespace Zivuvuri
