// Entity: tree operations, the transform and its cached matrix, combined values over the
// ancestors, masks, and the render pass through Renderer.
#include "screens/ZvEntity.h"

#include "foundation/ZvChainFold.h"
#include "foundation/ZvLogger.h"
#include "render/ZvRenderer.h"

#include <algorithm>
#include <cmath>

namespace Zivuvuri {

namespace {

constexpr Number kRadiansPerDegree = 0.0174532925;
constexpr Number kDegreesPerRadian = 57.2957795;

// Whether the matrix is the identity but for its translation (elements 12 to 14), bit for bit:
// a zero of the other sign goes to the full product, which gives the same matrix.
bool isTranslation(const Matrix4& p) { return Matrix4::unturned(p.m) && p.m[15] == 1; }

// Brings a negative angle into [0, 360) and strips the sign of a zero.
Number positiveDegrees(Number deg) { return deg < 0 ? std::fabs(deg + 360) : std::fabs(deg); }

// The cosine and sine of a half angle. A zero one (a screen entity only ever rolls, and most
// entities never turn at all) is answered without the library: its cosine is 1 and its sine
// the zero itself, sign and all, as the library gives them; every moving entity rebuilds its
// rotation every frame.
void cosSin(Number half, Number& c, Number& s) {
    if (half == 0) {
        c = 1;
        s = half;
        return;
    }
    c = std::cos(half);
    s = std::sin(half);
}

} // namespace

Entity::Entity() = default;

// Nothing that lists or names this entity may reach it afterwards: a script deletes entities
// in whatever order it likes, and the next frame walks every list.
Entity::~Entity() {
    // A walk under way that gave this entity learns that it was deleted, not taken out: the
    // pass it is in the turn of reads nothing more of it.
    WalkLink::deleting(this);
    for (Entity* holder : holders.live()) holder->forgetEntity(this);
    // Every child listed is alive: a child that goes leaves the list first.
    for (size_t s = 0; s < children.slotCount(); ++s) {
        Entity* child = children.slot(s);
        if (child && child->parentEntity == this) child->parentEntity = nullptr;
    }
    // The parent link never dangles: the parent would have cleared it as it went.
    if (parentEntity) parentEntity->namedAsParent--;
    staleChains();
    alive.clear();
}

std::shared_ptr<const bool> Entity::getAliveFlag() const { return alive.share(); }

// --- Tree ---

void Entity::addChild(Entity* child) {
    if (!child) return;
    if (wouldLoopAsChild(child)) {
        Logger::log("Entity: refused a child that would lead back to its parent\n");
        return;
    }
    // The chains through the new link: this entity drawing the child, and the child drawing
    // the mask it is given.
    const int above = mayBeDrawn() ? levelOf(this) : 0;
    int longest = chainThrough(above, child);
    if (Entity* mask = hasMask ? maskEntity : nullptr) {
        const int childAbove = std::max(above + 1, child->mayBeDrawn() ? levelOf(child) : 0);
        longest = std::max(longest, chainThrough(childAbove, mask));
    }
    if (longest > MaxTreeDepth) {
        Logger::log("Entity: refused a child that would make a chain of %d entities, %d at most\n",
                    longest, MaxTreeDepth);
        return;
    }
    attachChecked(child, above);
}

void Entity::attachChecked(Entity* child, int aboveThis) {
    const bool drewNone = !drawsOthers();
    const bool childWasDrawn = child->mayBeDrawn();
    const bool childKnown = child->levelAt == levelEpoch;
    if (hasMask && maskEntity) {
        // A mask given on the way changes the child's chains below, and its own mask's: rare
        // enough to reckon them all again.
        linkChild(this, child);
        return;
    }
    const int childHeight = child->drawsOthers() ? heightOf(child) : 0;
    const bool thisKnown = heightAt == heightEpoch;
    attach(this, child);
    // Levels: a child drawing others takes them down with it; a leaf only itself.
    if (child->drawsOthers()) {
        ++levelEpoch;
    } else if (!childWasDrawn || childKnown) {
        child->keptLevel = std::max(childWasDrawn ? child->keptLevel : 0, aboveThis + 1);
        child->levelAt = levelEpoch;
    }
    // Heights: an entity some other draws takes those above it up with it; one no other draws
    // only itself.
    if (mayBeDrawn()) {
        ++heightEpoch;
    } else if (drewNone || thisKnown) {
        keptHeight = std::max(drewNone ? 0 : keptHeight, childHeight + 1);
        heightAt = heightEpoch;
    }
}

void Entity::linkChild(Entity* parent, Entity* child) {
    attach(parent, child);
    staleChains();
}

void Entity::attach(Entity* parent, Entity* child) {
    child->setRenderer(parent->renderer);
    child->setParentLink(parent);
    parent->children.push_back(child);
    child->addHolder(parent);
    if (Entity* mask = parent->hasMask ? parent->maskEntity : nullptr) {
        // The mask is prepared again each time, so a mask someone re-enabled by hand is
        // disabled again: drawing it stays the masked entity's business.
        prepareMask(mask);
        child->maskEntity = mask;
        child->hasMask = true;
        mask->addHolder(child);
    }
}

void Entity::removeChild(Entity* child) {
    if (children.removeAll(child) > 0) staleChains();
    // Out of the list, the child still names this entity: it must hear when this one goes.
    if (child && child->parentEntity == this) addHolder(child);
}

void Entity::setParentEntity(Entity* entity) {
    if (entity && parentsReach(entity, this)) {
        Logger::log("Entity: refused a parent whose parents lead back to it\n");
        return;
    }
    setParentLink(entity);
    if (entity) entity->addHolder(this);
}

void Entity::setParentLink(Entity* parent) {
    if (parentEntity) parentEntity->namedAsParent--;
    parentEntity = parent;
    if (parent) parent->namedAsParent++;
}

void Entity::addHolder(Entity* holder) { holders.insert(holder); }

// `gone` is being destroyed: what it counts no longer matters.
void Entity::forgetEntity(const Entity* gone) {
    children.removeAll(gone);
    if (parentEntity == gone) parentEntity = nullptr;
    if (maskEntity == gone) {
        maskEntity = nullptr;
        hasMask = false;
    }
}

Entity* Entity::getChildAtIndex(unsigned int i) const {
    return i < children.size() ? children[i] : nullptr;
}

void Entity::setRenderer(Renderer* r) {
    renderer = r;
    for (size_t s = 0; s < children.slotCount(); ++s)
        if (Entity* child = children.slot(s)) child->setRenderer(r);
}

// By position, the length read again before each child: a child's pass may add, remove or
// delete children (an echo takes its entity away and gives it back as the last child), or
// delete this entity, which ends the walk without touching it again.
void Entity::renderChildren() {
    ChildWalk walk(children, ChildWalk::ByPosition);
    drawChildren(walk);
}

bool Entity::drawChildren(ChildWalk& walk) {
    while (Entity* child = walk.next()) child->transformAndRender();
    return !walk.listGone();
}

void Entity::doUpdates() {
    // Update may delete this entity: a walk over its children, opened first, learns it as
    // their list goes.
    const ChildWalk guard(children);
    Update();
    if (!guard.listGone()) updateChildren();
}

// The children as Update left them. A child's subtree may delete this entity, which the walk
// learns as its list goes.
void Entity::updateChildren() {
    ChildWalk walk(children);
    while (Entity* child = walk.next()) child->updateVisited(walk);
}

// --- Transform ---

void Entity::setPosition(Number x, Number y, Number z) {
    position.set(x, y, z);
    matrixDirty = true;
}

void Entity::setPositionX(Number x) {
    position.x = x;
    matrixDirty = true;
}

void Entity::setPositionY(Number y) {
    position.y = y;
    matrixDirty = true;
}

void Entity::setPositionZ(Number z) {
    position.z = z;
    matrixDirty = true;
}

void Entity::Translate(Number x, Number y, Number z) {
    position = position + Vector3(x, y, z);
    matrixDirty = true;
}

void Entity::setScale(Number x, Number y, Number z) {
    scale.set(x, y, z);
    matrixDirty = true;
}

void Entity::setScaleX(Number x) {
    scale.x = x;
    matrixDirty = true;
}

void Entity::setScaleY(Number y) {
    scale.y = y;
    matrixDirty = true;
}

void Entity::setScaleZ(Number z) {
    scale.z = z;
    matrixDirty = true;
}

void Entity::Scale(Number x, Number y, Number z) {
    scale.set(scale.x * x, scale.y * y, scale.z * z);
    matrixDirty = true;
}

void Entity::setPitch(Number degrees) {
    pitch = degrees;
    rebuildRotation();
    matrixDirty = true;
}

void Entity::setYaw(Number degrees) {
    yaw = degrees;
    rebuildRotation();
    matrixDirty = true;
}

void Entity::setRoll(Number degrees) {
    roll = degrees;
    rebuildRotation();
    matrixDirty = true;
}

void Entity::Pitch(Number degrees) { setPitch(pitch + degrees); }
void Entity::Yaw(Number degrees) { setYaw(yaw + degrees); }
void Entity::Roll(Number degrees) { setRoll(roll + degrees); }

// The product yaw x roll x pitch of the three axis rotations (Hamilton order), written out.
void Entity::rebuildRotation() {
    Number cp, sp, cy, sy, cr, sr;
    cosSin(pitch * kRadiansPerDegree * 0.5, cp, sp);
    cosSin(yaw * kRadiansPerDegree * 0.5, cy, sy);
    cosSin(roll * kRadiansPerDegree * 0.5, cr, sr);
    rotationQuat.w = cy * cr * cp - sy * sr * sp;
    rotationQuat.x = sy * sr * cp + cy * cr * sp;
    rotationQuat.y = sy * cr * cp + cy * sr * sp;
    rotationQuat.z = cy * sr * cp - sy * cr * sp;
}

void Entity::setRotationQuat(Number w, Number x, Number y, Number z) {
    rotationQuat.set(w, x, y, z);
    matrixDirty = true;
}

Matrix4 Entity::buildPositionMatrix() {
    Matrix4 p;
    p.setPosition(position.x, position.y, position.z);
    return p;
}

void Entity::rebuildTransformMatrix() {
    const Matrix4 p = buildPositionMatrix();
    const bool unturned = billboardMode || (rotationQuat.w == 1 && rotationQuat.x == 0 &&
                                            rotationQuat.y == 0 && rotationQuat.z == 0);
    // All six finite, or a sum that overflowed (then the products below give what the
    // written-out elements would): a zero times the sum is zero only then.
    const Number sum = (scale.x + scale.y + scale.z) + (p.m[12] + p.m[13] + p.m[14]);
    if (unturned && sum * 0 == 0 && isTranslation(p)) {
        // Most entities are never turned (every sprite of a screen): the products below are
        // then the scale on the diagonal over the position. Written out, as the products give
        // each element (one product plus zeros, summed from +0, so a -0 comes out +0), straight
        // into the matrix, since every moving entity rebuilds its matrix every frame.
        transformMatrix.identity();
        Number* m = transformMatrix.m;
        m[0] = scale.x + 0.0;
        m[5] = scale.y + 0.0;
        m[10] = scale.z + 0.0;
        m[12] = p.m[12] + 0.0;
        m[13] = p.m[13] + 0.0;
        m[14] = p.m[14] + 0.0;
        matrixDirty = false;
        return;
    }
    Matrix4 r;
    if (!billboardMode) r = rotationQuat.createMatrix();
    Matrix4 s;
    s.setScale(scale);
    transformMatrix = s * r * p;
    matrixDirty = false;
}

// No callback runs here: the slots are read as they are.
void Entity::updateEntityMatrix() {
    if (matrixDirty) rebuildTransformMatrix();
    for (size_t s = 0; s < children.slotCount(); ++s)
        if (Entity* child = children.slot(s)) child->updateEntityMatrix();
}

// The row-vector matrix of rebuildRotation's quaternion is pitch, then roll, then yaw:
//   row 0 = ( cr·cy,            sr,     -cr·sy          )
//   row 1 = ( sp·sy - cp·sr·cy, cp·cr,  cp·sr·sy + sp·cy )
//   row 2 = ( cp·sy + sp·sr·cy, -sp·cr, cp·cy - sp·sr·sy )
// so the angles are read back in that convention. Matrix4::getEulerAngles decomposes the
// opposite order with the other signs, which turned yaw and roll the wrong way (a matrix
// rolled 30 degrees came back rolled -30). The rows are normalised first so a scaled matrix
// gives the same angles; the reported ranges stay those of getEulerAngles.
void Entity::setTransformByMatrix(const Matrix4& m) {
    position.set(m.m[12], m.m[13], m.m[14]);

    Number n[3][3];
    for (int row = 0; row < 3; ++row) {
        Number len = std::sqrt(m.m[4 * row] * m.m[4 * row] + m.m[4 * row + 1] * m.m[4 * row + 1] +
                               m.m[4 * row + 2] * m.m[4 * row + 2]);
        for (int col = 0; col < 3; ++col)
            n[row][col] = len > 0 ? m.m[4 * row + col] / len : (row == col ? 1.0 : 0.0);
    }

    Number cosRoll = std::sqrt(n[0][0] * n[0][0] + n[0][2] * n[0][2]);
    Number r = std::atan2(n[0][1], cosRoll);
    Number p, y;
    if (cosRoll > 1e-9) {
        y = std::atan2(-n[0][2], n[0][0]);
        p = std::atan2(-n[2][1], n[1][1]);
    } else {
        // Rolled a quarter turn: pitch and yaw turn about one axis; all of it goes to pitch.
        y = 0;
        p = std::atan2(n[1][2], n[2][2]);
    }

    Number pDeg = p * kDegreesPerRadian;
    pitch = pDeg > 0 ? pDeg - 360 : pDeg;
    yaw = positiveDegrees(y * kDegreesPerRadian);
    roll = positiveDegrees(r * kDegreesPerRadian);
    rebuildRotation();
    matrixDirty = true;
}

// The values reckoned up the parents fold the chain from its top (ZvChainFold.h): a chain
// of parent links may be longer than the call stack is deep.
namespace {

const Entity* parentOf(const Entity* e) { return e->getParentEntity(); }

// own(e) plus the same summed up e's parents, as own(e) + parent's sum.
template <class Own> auto sumUpParents(const Entity* from, Own own) {
    return foldUpChain(from, parentOf, own,
                       [&](const Entity* e, const auto& above) { return own(e) + above; });
}

} // namespace

Matrix4 Entity::getConcatenatedMatrix() const {
    return foldUpChain(
        this, parentOf, [](const Entity* e) { return e->transformMatrix; },
        [](const Entity* e, const Matrix4& above) { return e->transformMatrix * above; });
}

Matrix4 Entity::getConcatenatedRollMatrix() const {
    const auto own = [](const Entity* e) {
        Quaternion q;
        q.createFromAxisAngle(0, 0, 1, e->roll);
        return q.createMatrix();
    };
    return foldUpChain(this, parentOf, own,
                       [&](const Entity* e, const Matrix4& above) { return own(e) * above; });
}

Vector3 Entity::worldPosition() const {
    return parentEntity ? parentEntity->getConcatenatedMatrix() * position : position;
}

Matrix4 Entity::getLookAtMatrix(const Vector3& target, const Vector3& up) {
    rebuildTransformMatrix();
    Vector3 f = worldPosition() - target;
    f.Normalize();
    Vector3 r = f.crossProduct(up);
    r.Normalize();
    r = r * -1.0;
    Vector3 u = f.crossProduct(r);

    Matrix4 m;
    m.m[0] = r.x;
    m.m[1] = r.y;
    m.m[2] = r.z;
    m.m[4] = u.x;
    m.m[5] = u.y;
    m.m[6] = u.z;
    m.m[8] = f.x;
    m.m[9] = f.y;
    m.m[10] = f.z;
    return m;
}

void Entity::lookAt(const Vector3& target, const Vector3& up) {
    rotationQuat.createFromMatrix(getLookAtMatrix(target, up));
    matrixDirty = true;
}

void Entity::lookAtEntity(Entity* entity, const Vector3& up) {
    if (!entity) return;
    lookAt(entity->worldPosition(), up);
}

// --- Combined values ---

Vector3 Entity::getCombinedPosition() const {
    return sumUpParents(this, [](const Entity* e) { return e->position; });
}

Vector3 Entity::getCompoundScale() const {
    return foldUpChain(
        this, parentOf, [](const Entity* e) { return e->scale; },
        [](const Entity* e, const Vector3& s) {
            return Vector3(e->scale.x * s.x, e->scale.y * s.y, e->scale.z * s.z);
        });
}

Number Entity::getCombinedPitch() const {
    return sumUpParents(this, [](const Entity* e) { return e->pitch; });
}

Number Entity::getCombinedYaw() const {
    return sumUpParents(this, [](const Entity* e) { return e->yaw; });
}

Number Entity::getCombinedRoll() const {
    return sumUpParents(this, [](const Entity* e) { return e->roll; });
}

// The chain ends below a parent that does not pass its colour on.
Color Entity::combinedColorFromAbove() const {
    return foldUpChain(
        this,
        [](const Entity* e) {
            const Entity* p = e->parentEntity;
            return p && p->colorAffectsChildren ? p : nullptr;
        },
        [](const Entity* e) { return e->color; },
        [](const Entity* e, const Color& p) {
            const Color& c = e->color;
            return Color(c.r * p.r, c.g * p.g, c.b * p.b, c.a * p.a);
        });
}

// --- Bounds, masks, properties ---

// Slot by slot, as the pass that asks for it every frame walks the lists.
Number Entity::getBBoxRadius() const {
    Number radius = bBoxRadius;
    for (size_t s = 0; s < children.slotCount(); ++s) {
        const Entity* child = children.slot(s);
        if (!child) continue;
        Number c = child->getCompoundBBoxRadius();
        if (c > radius) radius = c;
    }
    return radius;
}

// Each child's value is measured from its own parent's origin: the positions along a path
// are deliberately not added up.
Number Entity::getCompoundBBoxRadius() const {
    Number radius = bBoxRadius + position.length();
    for (size_t s = 0; s < children.slotCount(); ++s) {
        const Entity* child = children.slot(s);
        if (!child) continue;
        Number c = child->getCompoundBBoxRadius();
        if (c > radius) radius = c;
    }
    return radius;
}

void Entity::prepareMask(Entity* mask) {
    mask->depthWrite = true;
    mask->depthOnly = true;
    mask->setPositionZ(-1);
    mask->isMask = true;
    mask->enabled = false;
}

void Entity::setMask(Entity* mask) {
    if (!mask) return;
    if (passReaches(mask, this)) {
        Logger::log("Entity: refused a mask that would lead back to it\n");
        return;
    }
    const int longest = chainThrough(mayBeDrawn() ? levelOf(this) : 0, mask);
    if (longest > MaxTreeDepth) {
        Logger::log("Entity: refused a mask that would make a chain of %d entities, %d at most\n",
                    longest, MaxTreeDepth);
        return;
    }
    prepareMask(mask);
    maskEntity = mask;
    hasMask = true;
    mask->addHolder(this);
    staleChains();
}

// Children attached before setMask have no mask entity; they are passed over rather than
// followed to a mask that is not there, but their own children are still visited.
void Entity::clearMask() {
    if (maskEntity) {
        maskEntity->depthWrite = false;
        maskEntity->depthOnly = false;
        maskEntity->setPositionZ(0);
        maskEntity->enabled = true;
    }
    maskEntity = nullptr;
    hasMask = false;
    staleChains();
    for (size_t i = 0; i < children.size(); ++i) children[i]->clearMask();
}

bool Entity::noteDrawnEntity(Entity* drawn) {
    if (!drawn) return true;
    const int longest = chainThrough(mayBeDrawn() ? levelOf(this) : 0, drawn);
    if (longest > MaxTreeDepth) {
        Logger::log("Entity: refused to draw an entity in a chain of %d entities, %d at most\n",
                    longest, MaxTreeDepth);
        return false;
    }
    drawn->addHolder(this);
    drawn->drawnElsewhere = true;
    staleChains();
    return true;
}

String Entity::getEntityProp(const String& name) const {
    for (const EntityProp& prop : entityProps) {
        if (prop.propName == name) return prop.propValue;
    }
    return String("null");
}

// --- Loops ---

bool Entity::wouldLoopAsChild(const Entity* child) const {
    if (passReaches(child, this) || parentsReach(this, child)) return true;
    return hasMask && maskEntity && passReaches(maskEntity, child);
}

// Each entity is marked with the number of the search that reached it, so that one reached
// twice (a child listed by two parents) is followed once, without a set to fill: a search
// runs often, as every link is made. One count for every kind of search, since they mark the
// same entities; trees are linked on one thread.
std::uint64_t Entity::loopSearches = 0;

template <typename Next>
bool Entity::searchFrom(const Entity* start, const Entity* target, Next next) {
    const std::uint64_t search = ++loopSearches;
    std::vector<const Entity*> stack{start};
    start->loopSearch = search;
    auto visit = [&](const Entity* e) {
        if (!e || e->loopSearch == search) return;
        e->loopSearch = search;
        stack.push_back(e);
    };
    while (!stack.empty()) {
        const Entity* e = stack.back();
        stack.pop_back();
        if (e == target) return true;
        next(e, visit);
    }
    return false;
}

bool Entity::passReaches(const Entity* from, const Entity* to) {
    if (from == to) return true;
    // Most links are made to a child without children of its own, or under an entity no
    // other draws.
    if (!from->drawsOthers() || !to->mayBeDrawn()) return false;
    return searchFrom(from, to, [](const Entity* e, auto visit) {
        for (size_t s = 0; s < e->children.slotCount(); ++s) visit(e->children.slot(s));
        visit(e->maskEntity);
        visit(e->drawnBesideChildren());
    });
}

bool Entity::parentsReach(const Entity* from, const Entity* to) {
    // The way up meets only `from`, the parents named by a parent link and the kinds that
    // draw an entity beside their children: an entity none names as parent, and no such kind,
    // is above no other.
    if (from != to && to->namedAsParent == 0 && !to->drawnBesideChildren()) return false;
    // Plain parent links, one way up, until an entity some pass draws besides its children
    // makes the way fork: then also to the holders that draw it so.
    for (const Entity* e = from; e; e = e->parentEntity) {
        if (e == to) return true;
        if (!e->drawnElsewhere) continue;
        return searchFrom(e, to, [](const Entity* n, auto visit) {
            visit(n->parentEntity);
            if (!n->drawnElsewhere) return;
            n->holders.forEachLive([&](const Entity* holder) {
                if (holder->drawnBesideChildren() == n) visit(holder);
            });
        });
    }
    return false;
}

// --- The depth bound ---

std::uint64_t Entity::levelEpoch = 1;
std::uint64_t Entity::heightEpoch = 1;

bool Entity::drawsOthers() const {
    return !children.empty() || (hasMask && maskEntity) || drawnBesideChildren();
}

bool Entity::draws(const Entity* drawer, const Entity* drawn) {
    if (drawer->hasMask && drawer->maskEntity == drawn) return true;
    if (drawer->drawnBesideChildren() == drawn) return true;
    const SlotListing& l = drawn->childListing;
    if (l.count == 0) return false;
    if (!l.several) return l.list == &drawer->children;
    for (size_t s = 0; s < drawer->children.slotCount(); ++s)
        if (drawer->children.slot(s) == drawn) return true;
    return false;
}

namespace {

// The longest chain from `from` one way (next(e, f) calls f on each entity one link on),
// post-order with a stack of its own, each entity reckoned once for the epoch and kept in
// its `value` and `at`.
template <typename Next, typename Value, typename At>
int longestChain(const Entity* from, std::uint64_t epoch, Next next, Value value, At at) {
    if (at(from) == epoch) return value(from);
    std::vector<std::pair<const Entity*, bool>> stack{{from, false}};
    while (!stack.empty()) {
        const Entity* e = stack.back().first;
        if (at(e) == epoch) {
            stack.pop_back();
            continue;
        }
        if (!stack.back().second) {
            stack.back().second = true;
            next(e, [&](const Entity* n) {
                if (at(n) != epoch) stack.push_back({n, false});
            });
            continue;
        }
        stack.pop_back();
        int longest = 0;
        next(e, [&](const Entity* n) { longest = std::max(longest, value(n) + 1); });
        value(e) = longest;
        at(e) = epoch;
    }
    return value(from);
}

} // namespace

int Entity::levelOf(const Entity* e) {
    return longestChain(
        e, levelEpoch,
        [](const Entity* n, auto f) {
            if (!n->mayBeDrawn()) return;
            n->holders.forEachLive([&](const Entity* h) {
                if (draws(h, n)) f(h);
            });
        },
        [](const Entity* n) -> int& { return n->keptLevel; },
        [](const Entity* n) -> std::uint64_t& { return n->levelAt; });
}

int Entity::heightOf(const Entity* e) {
    return longestChain(
        e, heightEpoch,
        [](const Entity* n, auto f) {
            for (size_t s = 0; s < n->children.slotCount(); ++s)
                if (const Entity* child = n->children.slot(s)) f(child);
            if (n->hasMask && n->maskEntity) f(n->maskEntity);
            if (const Entity* beside = n->drawnBesideChildren()) f(beside);
        },
        [](const Entity* n) -> int& { return n->keptHeight; },
        [](const Entity* n) -> std::uint64_t& { return n->heightAt; });
}

int Entity::chainThrough(int above, const Entity* drawn) {
    return above + 2 + (drawn->drawsOthers() ? heightOf(drawn) : 0);
}

// --- Render pass ---

void Entity::applyRenderFlags(Renderer* r) {
    if (hasMask) {
        r->enableDepthWrite(false);
        r->enableDepthTest(true);
    } else {
        r->enableDepthWrite(depthWrite);
        r->enableDepthTest(depthTest);
    }
    r->enableAlphaTest(alphaTest);
    const Color combined = getCombinedColor();
    r->setVertexColor(combined.r, combined.g, combined.b, combined.a);
    r->setBlendingMode(blendingMode);
    r->enableBackfaceCulling(backfaceCulled);
}

// Depth test, alpha test, blending, culling and the vertex colour are not restored
// afterwards: every entity sets its own before drawing. A masked entity whose depthWrite is
// set leaves depth writes off after its pass; that is how the mask keeps working for the
// entities drawn after it.
void Entity::transformAndRender() {
    if (!renderer || !enabled) return;
    // The mask's pass, this entity's own or a child's may delete this entity (taken out of its
    // list, it finishes its pass). The walk that has just given it says so; given by none (a
    // mask, an echo, a caller's own draw, or taken out before), it opens one over its children
    // first, which learns of its deletion as their list goes (a walk by position not yet begun
    // reads them as they stand when it begins).
    if (const WalkLink* givenBy = WalkLink::giving(this)) return drawPass(givenBy, nullptr);
    ChildWalk own(children, ChildWalk::ByPosition);
    drawPass(nullptr, &own);
}

void Entity::prefetchDrawData(int stage) const {
    if (stage == 0) prefetchFrameFields();
}

void Entity::drawPass(const WalkLink* givenBy, ChildWalk* own) {
    Renderer* r = renderer;
    const auto gone = [givenBy, own] {
        return givenBy ? givenBy->givenDeleted() : own->listGone();
    };
    const bool colourOff = depthOnly, masked = hasMask;
    bool depthWritesOff = false; // set with the flags, once this entity's own state is applied
    // Once a pass deleted this entity nothing more of it is read: what this call set on the
    // renderer is set back from what was noted before, in the order the pass's end sets it.
    const auto leave = [&](const int* pushedMode) {
        if (pushedMode) {
            r->setRenderMode(*pushedMode);
            r->popMatrix();
        }
        if (masked) r->clearBuffer(false, true);
        if (depthWritesOff) r->enableDepthWrite(true);
        if (masked) r->setDepthFunction(Renderer::DEPTH_FUNCTION_LEQUAL);
        if (colourOff) r->drawToColorBuffer(true);
    };

    if (colourOff) r->drawToColorBuffer(false);

    if (masked) {
        r->clearBuffer(false, true);
        if (Entity* mask = maskEntity) {
            // Drawn before this entity's matrix is pushed: under the parent's transform.
            const Watched<Entity> maskLive(mask);
            mask->enabled = true;
            mask->transformAndRender();
            // Disabled again as it was, whoever went meanwhile.
            if (Entity* still = maskLive.get()) still->enabled = false;
            if (gone()) return leave(nullptr);
        }
        r->setDepthFunction(Renderer::DEPTH_FUNCTION_GREATER);
    }

    r->pushMatrix();

    // With ignoreParentMatrix only the inverse of the parent's world matrix is applied, not
    // the entity's own matrix: the 3D line relies on drawing in world coordinates this way.
    if (ignoreParentMatrix && parentEntity) {
        const Matrix4 m = parentEntity->getConcatenatedMatrix().inverse();
        r->multModelviewMatrix(m);
        r->setCurrentModelMatrix(m);
    } else {
        r->multModelviewMatrix(transformMatrix);
        r->setCurrentModelMatrix(transformMatrix);
    }

    r->setVertexColor(color.r, color.g, color.b, color.a);

    if (billboardMode) {
        r->billboardMatrixWithScale(getCompoundScale());
        if (billboardRoll) r->multModelviewMatrix(getConcatenatedRollMatrix());
    }

    applyRenderFlags(r);
    depthWritesOff = !depthWrite;

    const int previousMode = r->getRenderMode();
    r->setRenderMode(renderWireframe ? Renderer::RENDER_MODE_WIREFRAME
                                     : Renderer::RENDER_MODE_NORMAL);

    if (visible) Render();
    if (gone()) return leave(&previousMode);

    // `visible` is read again: Render may have changed it.
    if (visible || !visibilityAffectsChildren) {
        adjustMatrixForChildren();
        if (gone()) return leave(&previousMode);
        if (!children.empty()) {
            if (own) {
                if (!drawChildren(*own)) return leave(&previousMode);
            } else {
                ChildWalk walk(children, ChildWalk::ByPosition);
                if (!drawChildren(walk)) return leave(&previousMode);
            }
        }
    }

    r->setRenderMode(previousMode);
    r->popMatrix();

    if (hasMask) r->clearBuffer(false, true);
    if (!depthWrite) r->enableDepthWrite(true);
    if (hasMask) r->setDepthFunction(Renderer::DEPTH_FUNCTION_LEQUAL);
    if (depthOnly) r->drawToColorBuffer(true);
}

} // namespace Zivuvuri
