// Entity, the node of every drawable tree (2D and 3D), and EntityProp, one of its free-form
// name/value properties. An entity holds a local transform with a cached matrix, a colour,
// render flags, borrowed children, parent, mask and renderer; it never deletes any of them,
// and as it goes every entity that lists or names it forgets it. It draws only through
// Renderer (no graphics-library call here).
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvPrefetch.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvSlotList.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zivuvuri {

class Entity;
class Renderer;

// Where an entity stands in the child lists that list it.
struct ChildListing {
    static SlotListing& of(const Entity* entity);
    static void beforeMove(const void*) {}
};
using ChildList = SlotList<Entity, ChildListing>;
using ChildWalk = ChildList::Walk;

// Loaders of derived kinds append these; Entity only reads them.
class EntityProp {
public:
    String propName;
    String propValue;
};

class Entity {
public:
    // Defaults as in the field list below; no parent, no renderer, matrix dirty.
    Entity();
    // Deletes none of its children, parent, mask or user data, but leaves no link to itself
    // behind: it goes from the child list of every entity that lists it (each occurrence),
    // and the entities that name it as their parent or mask have none from then on. Clears
    // the alive flag, once one was handed out.
    virtual ~Entity();
    // Whoever borrows bytes of a deleted entity of whatever kind (a tween its
    // colour) lets go of them first (ZvBorrowedBytes.h); the size is the most derived object's.
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // True until the entity is destroyed, for whoever keeps an entity it does not own and
    // may outlive it (a scene its active camera, an emitter the bodies a scene may delete).
    // Made on the first request: most entities are never asked.
    std::shared_ptr<const bool> getAliveFlag() const;

    // Draws the entity itself; empty here.
    virtual void Render() {}
    // Starts loading, without waiting, a stage of what the render pass reads of this entity,
    // for a pass that asks for each stage of the entities ahead of the one it draws
    // (prefetchAheadOf): stage 0 the entity's own fields, stage 1 the blocks they point to
    // (a mesh), reading only what stage 0 asked for. Here stage 0, the first group of
    // fields; the kinds that draw from blocks of their own add theirs.
    virtual void prefetchDrawData(int stage) const;
    // Starts loading, without waiting, the first group of fields below (the ones every
    // frame reads), reading nothing: also for a loop over entities not drawn in a pass.
    void prefetchFrameFields() const {
        const char* start = reinterpret_cast<const char*>(this);
        prefetchBlock(start, reinterpret_cast<const char*>(&transformMatrix + 1) - start);
    }
    // Per-frame logic of derived kinds; empty here.
    virtual void Update() {}
    // The render pass: sets the renderer state from the flags, applies the local matrix,
    // calls Render, then draws the children, and restores what it changed (matrix stack,
    // render mode, depth writes, depth function, colour output). Draws nothing, and touches
    // no renderer state, without a renderer or while disabled. A pass run meanwhile (its
    // mask's, its Render, a child's) that takes this entity out of a list leaves the rest of
    // this one as it was (its children are drawn); one that deletes it ends it there, nothing
    // of it read again.
    virtual void transformAndRender();
    // The translation part of the local matrix: the identity with `position` in 12, 13, 14.
    virtual Matrix4 buildPositionMatrix();
    // Called by the render pass after Render and before the children; nothing here.
    virtual void adjustMatrixForChildren() {}

    // --- Tree ---

    // The most entities a chain of passes may hold, each pass running inside the one before
    // (a child's inside its parent's, a mask's inside its entity's, an echoed entity's inside
    // its echo's): each takes a few frames of the call stack, and every walk of the tree
    // (drawing, updates, matrices, bounds, routing) goes down it that way. A link that would
    // make a chain longer is refused with a line, and nothing changes. Far above what any
    // interface or scene nests; measured against the stack in the sanitized build, a listener
    // calling rows at the deepest level on top.
    static constexpr int MaxTreeDepth = 1000;

    // Gives the child (and its subtree) this entity's renderer, even a null one, makes this
    // its parent and appends it. An active mask is passed on to the child. No duplicate test:
    // a child added twice is listed twice. Null is ignored. A child that would close a loop
    // (wouldLoopAsChild), or make a chain of passes longer than MaxTreeDepth, is refused with
    // a line, and nothing changes.
    void addChild(Entity* child);
    void addEntity(Entity* child) { addChild(child); }
    // Removes every occurrence; the child's parent link is left as it was (it reads as null
    // once this entity goes), nothing deleted.
    void removeChild(Entity* child);
    // Sets the parent link only; no child list is touched. It reads as null once `entity` goes.
    // A parent among whose parents this entity is (itself included) is refused with a line,
    // and the link kept.
    void setParentEntity(Entity* entity);
    Entity* getParentEntity() const { return parentEntity; }
    unsigned int getNumChildren() const { return static_cast<unsigned int>(children.size()); }
    // Null when i is not below the number of children.
    Entity* getChildAtIndex(unsigned int i) const;
    // Sets the renderer (borrowed) of this entity and every descendant, depth first.
    void setRenderer(Renderer* renderer);
    // transformAndRender of each child in order, the list's length read again before each.
    void renderChildren();
    // Update on this entity, then the same on each child still listed when its turn comes
    // (updateVisited): pre-order over the whole subtree, enabled or not. An Update that
    // deletes its own entity ends the pass there.
    void doUpdates();
    // doUpdates for the entity a walk over its list has just given, which says whether a
    // callback deleted it: an Update that takes its own entity out of that list finishes the
    // turn all the same (its children are updated), one that deletes it ends the pass there.
    // Learning that from the walk costs a leaf no walk of its own. False once the entity was
    // deleted.
    bool updateVisited(const WalkLink& visiting) {
        Update();
        if (visiting.givenDeleted()) return false;
        if (!children.empty()) updateChildren();
        return !visiting.givenDeleted();
    }

    // --- Transform: every setter only marks the matrix dirty ---

    void setPosition(Number x, Number y, Number z);
    void setPosition(const Vector3& v) { setPosition(v.x, v.y, v.z); }
    void setPositionX(Number x);
    void setPositionY(Number y);
    void setPositionZ(Number z);
    Vector3 getPosition() const { return position; }
    void Translate(Number x, Number y, Number z);
    void Translate(const Vector3& v) { Translate(v.x, v.y, v.z); }

    void setScale(Number x, Number y, Number z);
    void setScale(const Vector3& v) { setScale(v.x, v.y, v.z); }
    void setScaleX(Number x);
    void setScaleY(Number y);
    void setScaleZ(Number z);
    // Multiplies the scale component-wise.
    void Scale(Number x, Number y, Number z);
    Vector3 getScale() const { return scale; }

    // Angles in degrees. Each setter and adder rebuilds the quaternion from all three.
    void setPitch(Number degrees);
    void setYaw(Number degrees);
    void setRoll(Number degrees);
    void Pitch(Number degrees);
    void Yaw(Number degrees);
    void Roll(Number degrees);
    Number getPitch() const { return pitch; }
    Number getYaw() const { return yaw; }
    Number getRoll() const { return roll; }
    // rotationQuat from pitch, yaw and roll.
    void rebuildRotation();
    // Note the order: w first. The angles stay as they were, so the next angle operation
    // replaces this quaternion.
    void setRotationQuat(Number w, Number x, Number y, Number z);
    Quaternion getRotationQuat() const { return rotationQuat; }

    void dirtyMatrix(bool flag) { matrixDirty = flag; }
    // transformMatrix = scale x rotation x buildPositionMatrix() (no rotation in billboard
    // mode); clears matrixDirty.
    void rebuildTransformMatrix();
    // Rebuilds the matrix when dirty, then the same for every child.
    void updateEntityMatrix();
    // The stored local matrix; never rebuilt here.
    const Matrix4& getTransformMatrix() const { return transformMatrix; }
    // Copies the matrix into transformMatrix and nothing else (a later rebuild replaces it).
    void setTransformByMatrixPure(const Matrix4& matrix) { transformMatrix = matrix; }
    // Position from elements 12, 13, 14 and the angles from the rotation part, so that the
    // rebuilt local matrix turns the way the given one does (scale is not taken). Pitch comes
    // out in (-360, 0], yaw and roll in [0, 360).
    void setTransformByMatrix(const Matrix4& matrix);
    // The world matrix: this local matrix x the parent's, up to the root. Stored matrices are
    // used as they are (a dirty one is not rebuilt).
    Matrix4 getConcatenatedMatrix() const;
    // The roll of this entity and of its ancestors, as one rotation matrix.
    Matrix4 getConcatenatedRollMatrix() const;
    // Rebuilds the local matrix first, then a rotation-only matrix whose rows are the right,
    // up and forward directions that face from `target` towards the entity.
    Matrix4 getLookAtMatrix(const Vector3& target, const Vector3& up);
    // Sets the quaternion (not the angles) from getLookAtMatrix.
    void lookAt(const Vector3& target, const Vector3& up);
    // lookAt the other entity's world position. `entity` must not be null.
    void lookAtEntity(Entity* entity, const Vector3& up);

    // --- Combined values over the ancestors (positions are neither rotated nor scaled) ---

    Vector3 getCombinedPosition() const;
    Vector3 getCompoundScale() const;
    Number getCombinedPitch() const;
    Number getCombinedYaw() const;
    Number getCombinedRoll() const;
    // color times the parent's combined colour when the parent has colorAffectsChildren.
    // Asked for by every entity drawn, most of which take no colour from above: that answer
    // is read here, where the draw can inline it.
    Color getCombinedColor() const {
        if (!parentEntity || !parentEntity->colorAffectsChildren) return color;
        return combinedColorFromAbove();
    }

    // --- Colour, bounds, masks and the rest ---

    void setColor(Number r, Number g, Number b, Number a) { color.setColor(r, g, b, a); }
    void setColor(Color c) { color = c; }
    // Each channel 0-255, divided by 255.
    void setColorInt(int r, int g, int b, int a) { color.setColorRGBA(r, g, b, a); }

    void setBBoxRadius(Number radius) { bBoxRadius = radius; }
    // The largest of bBoxRadius and the children's compound radii.
    Number getBBoxRadius() const;
    // bBoxRadius + |position| (single precision), or a larger child's compound radius.
    Number getCompoundBBoxRadius() const;
    void recalculateBBox() {}
    Vector3 getChildCenter() const { return childCenter; }

    // Prepares `mask` (borrowed) as this entity's depth mask: it becomes a disabled,
    // depth-only, depth-writing entity at z = -1 that normal drawing skips. Children already
    // attached do not get the mask; children added later do. Once `mask` goes, the entities
    // that had it have no mask. Null is ignored. A mask whose pass would draw this entity
    // (itself, or one above it), or would make a chain of passes longer than MaxTreeDepth, is
    // refused with a line, and neither entity changes.
    void setMask(Entity* mask);
    // Undoes setMask for this entity and every descendant that has a mask entity; entities
    // of the subtree without one are passed over.
    void clearMask();

    void setBlendingMode(int mode) { blendingMode = mode; }
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }

    // The value of the first property named `name` (byte for byte), or "null".
    String getEntityProp(const String& name) const;

    // --- Loops ---
    // Every walk of a tree (drawing, updates, matrices, input, colours) follows the links
    // these checks follow, and none of them could end on a loop; so no link that would close
    // one is made.

    // The entity a kind draws in its own pass besides its children and mask (an echo's), or
    // null. The pass makes itself that entity's parent for the time, so the checks follow
    // this link down, and back up from the entity drawn (noteDrawnEntity).
    virtual Entity* drawnBesideChildren() const { return nullptr; }
    // Whether making this entity `child`'s parent would close a loop: a pass from the child
    // that reaches this entity, this entity's parents that reach the child, or a mask of this
    // one (which the child would take) whose pass reaches the child.
    bool wouldLoopAsChild(const Entity* child) const;

    // --- Fields ---
    // Scripts read them by name, so their order is free. It is chosen for the render pass,
    // which reads the first group of every entity every frame: kept together right after the
    // object's start they fill five cache lines, where spread among the others they took
    // eight, and a screen of ten thousand sprites misses the cache on every one of them. The
    // angles are among them for whoever turns many entities a frame (a particle emitter its
    // bodies): a turn reads them beside the rotation it rebuilds; and so is the radius, which
    // a scene's culling reads of every entity.

    bool enabled = true; // false: neither this entity nor its subtree is drawn
    bool visible = true; // false: Render is skipped
    bool depthWrite = true;
    bool depthTest = true;
    bool alphaTest = false;
    bool backfaceCulled = true;
    bool renderWireframe = false; // render mode 1 for this entity's own pass
    bool billboardMode = false;   // no rotation in the local matrix; faces the viewer
    bool billboardRoll = false;   // with billboardMode: the concatenated roll after it
    bool colorAffectsChildren = true;
    bool visibilityAffectsChildren = true;
    bool depthOnly = false;          // colour output off while the subtree draws
    bool ignoreParentMatrix = false; // draw under the inverse of the parent's world matrix
    bool hasMask = false;
    bool matrixDirty = true;
    int blendingMode = 0;           // a Renderer::BlendingMode
    Renderer* renderer = nullptr;   // borrowed; without one nothing is drawn
    Entity* parentEntity = nullptr; // borrowed; null at a root
    Color color;                    // opaque white
    ChildList children;             // listed; drawing and routing order
    Vector3 position;
    Vector3 scale{1, 1, 1};
    Quaternion rotationQuat;
    Number pitch = 0; // degrees about x
    Number yaw = 0;   // degrees about y
    Number roll = 0;  // degrees about z
    Number bBoxRadius = 0;
    Matrix4 transformMatrix; // the cached local matrix

    String custEntityType; // free-form type name, filled by loaders
    std::vector<EntityProp> entityProps;
    Vector3 bBox;                 // kept for derived kinds and scripts; not read here
    bool isMask = false;          // serves as another entity's depth mask
    void* userData = nullptr;     // owned by whoever set it
    Vector3 childCenter;          // nothing in the engine changes it
    Entity* maskEntity = nullptr; // borrowed; the depth mask while hasMask

protected:
    // For a kind whose drawnBesideChildren is `drawn`: lists this entity among the ones that
    // hold `drawn` (null is ignored), where the walk up from `drawn` looks for it.
    // False, with a line, when drawing `drawn` would make a chain of passes longer than
    // MaxTreeDepth: the kind then draws nothing beside its children.
    bool noteDrawnEntity(Entity* drawn);
    // addChild without the loop and depth checks, for a pass that moves an entity under itself
    // and back (its links were checked as they were made). Neither may be null.
    static void linkChild(Entity* parent, Entity* child);

    // Sets on `r` (not null) the state the render pass sets from the flags just before
    // Render: depth writes and test (a masked entity draws only where its mask is), alpha
    // test, the combined colour, blending and culling. A derived kind that draws something of
    // its own first calls it to set the state back before drawing itself.
    void applyRenderFlags(Renderer* r);

private:
    // The position placed by the parent's world matrix (the position itself at a root); the
    // entity's own matrix is not applied.
    Vector3 worldPosition() const;
    // What setMask does to the mask entity itself.
    static void prepareMask(Entity* mask);
    // Notes that `holder` lists this entity or names it as parent or mask (once).
    void addHolder(Entity* holder);
    // Every link of this entity to `gone`, which is being destroyed, dropped: its occurrences
    // in the child list, and the parent or mask it was.
    void forgetEntity(const Entity* gone);
    // transformAndRender once its renderer and enabled flag allow it. Whether a pass deleted
    // this entity is asked of `givenBy`, the walk that gave it, or else of `own`, a walk over
    // its children opened first.
    void drawPass(const WalkLink* givenBy, ChildWalk* own);
    // The children's passes along a walk of the child list by position; false when one of
    // them deleted this entity.
    bool drawChildren(ChildWalk& walk);
    // updateVisited on each child listed now, for an entity alive.
    void updateChildren();
    // getCombinedColor for an entity whose parent passes its colour down.
    Color combinedColorFromAbove() const;
    // Whether a pass from `from` reaches `to` (`from` itself included): down the child lists,
    // the mask links and drawnBesideChildren.
    static bool passReaches(const Entity* from, const Entity* to);
    // Whether `to` is `from` or above it: up the parent links and to the kinds that draw an
    // entity on the way in their own pass.
    static bool parentsReach(const Entity* from, const Entity* to);
    // Depth first from `start` until `target`, each entity once: next(e, visit) calls visit
    // for each entity one link on from e (null is passed over). The stack is a vector, since
    // a tree may be deeper than the call stack allows.
    template <typename Next>
    static bool searchFrom(const Entity* start, const Entity* target, Next next);
    static std::uint64_t loopSearches; // searches made so far

    // --- The depth bound ---
    // An entity draws another when it lists it as a child, has it as its mask or draws it
    // beside its children; the chains of passes follow those links. Each entity keeps the
    // length of the longest chain above it (its level) and below it (its height) while no link
    // changes them: a link that can lengthen other entities' chains, and every link taken
    // away, marks every kept level or height stale at once (a new epoch), and they are
    // reckoned again when asked for. So a tree linked top down or bottom up, one entity at a
    // time, costs the same for each link.
    bool drawsOthers() const;
    // Listed in a child list, a mask (or once one) or drawn beside another's children: false
    // means no entity draws it.
    bool mayBeDrawn() const { return childListing.count > 0 || isMask || drawnElsewhere; }
    // Whether `drawer` draws `drawn`.
    static bool draws(const Entity* drawer, const Entity* drawn);
    // The entities on the longest chain of passes above `e` and below it, walked with a stack
    // of their own and kept for the epoch.
    static int levelOf(const Entity* e);
    static int heightOf(const Entity* e);
    // The entities a chain through `drawer` drawing `drawn` would hold, `above` of them above
    // `drawer`.
    static int chainThrough(int above, const Entity* drawn);
    static void staleChains() {
        ++levelEpoch;
        ++heightEpoch;
    }
    // addChild's link, its loop and depth checks passed (`aboveThis` entities above this one):
    // the kept levels and heights follow.
    void attachChecked(Entity* child, int aboveThis);
    // The link itself: renderer, parent link, listing, holders, the mask passed on.
    static void attach(Entity* parent, Entity* child);
    // The parent link set, the count of those naming each as parent kept.
    void setParentLink(Entity* parent);
    static std::uint64_t levelEpoch, heightEpoch;
    mutable std::uint64_t levelAt = 0, heightAt = 0; // the epochs they were kept in
    mutable int keptLevel = 0, keptHeight = 0;
    int namedAsParent = 0; // the entities whose parent link is this one

    AliveFlag alive; // made at the first getAliveFlag
    // Borrowed: the entities that list this one among their children, name it as their
    // parent or mask, or draw it in their own pass (or did so once), each told as this one
    // goes. Children of its own that name it as their parent are not kept here: the child
    // list reaches them.
    WatchedList<Entity> holders;
    // Some holder draws it in its own pass (noteDrawnEntity), or did: the walk up looks for it
    // among the holders only then.
    bool drawnElsewhere = false;
    mutable std::uint64_t loopSearch = 0; // the number of the last loop search that reached it
    friend struct ChildListing;
    mutable SlotListing childListing; // where the child lists that list it have it
};

inline SlotListing& ChildListing::of(const Entity* entity) { return entity->childListing; }

} // namespace Zivuvuri
