#include "screens/ZvEntity.h"

#include "render/ZvRenderer.h"

#include "Support/MathSupport.h"
#include "Support/RecordingRenderer.h"
#include "Support/Reusable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::Entity;
using Zivuvuri::EntityProp;
using Zivuvuri::Matrix4;
using Zivuvuri::Quaternion;
using Zivuvuri::Renderer;
using Zivuvuri::String;
using Zivuvuri::Vector3;
using zvtest::RecordingRenderer;
using zvtest::Reusable;
using zvtest::vecNear;

namespace {

using Log = std::vector<std::string>;

// An entity that writes its own Render, Update and child-adjustment calls into the
// renderer's log, so their place among the renderer calls shows.
class LoggedEntity : public Entity {
public:
    explicit LoggedEntity(std::string name, Log* updates = nullptr)
        : name(std::move(name)), updates(updates) {}

    void Render() override {
        auto* r = static_cast<RecordingRenderer*>(renderer);
        r->log.push_back("Render " + name + " mode " + std::to_string(r->getRenderMode()));
        if (onRender) onRender();
    }
    void Update() override {
        if (updates) updates->push_back(name);
        if (onUpdate) onUpdate();
    }
    void adjustMatrixForChildren() override {
        static_cast<RecordingRenderer*>(renderer)->log.push_back("adjust " + name);
        if (onAdjust) onAdjust();
    }

    std::string name;
    Log* updates;
    std::function<void()> onRender;
    std::function<void()> onUpdate;
    std::function<void()> onAdjust;
};

// What a default entity's pass looks like, with its Render line in the middle.
Log defaultPass(const std::string& name, const Log& inner = {}) {
    Log l = {"pushMatrix",
             "multModelviewMatrix",
             "setVertexColor(1,1,1,1)",
             "enableDepthWrite(1)",
             "enableDepthTest(1)",
             "enableAlphaTest(0)",
             "setVertexColor(1,1,1,1)",
             "setBlendingMode(0)",
             "enableBackfaceCulling(1)",
             "Render " + name + " mode 0",
             "adjust " + name};
    l.insert(l.end(), inner.begin(), inner.end());
    l.push_back("popMatrix");
    return l;
}

// Called from the hook of the entity in `memory`: deletes it and makes a newcomer there, "n",
// with `child` as its child. Only its arguments are read once the entity is gone (the hook
// went with it).
void rebornWithChild(Reusable<LoggedEntity>& memory, Log* updates, Renderer* r, Entity& child) {
    memory.destroy();
    LoggedEntity* n = memory.make("n", updates);
    n->setRenderer(r);
    n->addChild(&child);
}

} // namespace

// --- Render pass ---

TEST(EntityRender, DefaultEntityPassInOrder) {
    RecordingRenderer r;
    LoggedEntity parent("p"), child("c");
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.transformAndRender();
    EXPECT_EQ(r.log, defaultPass("p", defaultPass("c")));
    EXPECT_TRUE(r.matrixStack.empty());
}

TEST(EntityRender, NoRendererOrDisabledDrawsNothingBelow) {
    RecordingRenderer r;
    LoggedEntity parent("p"), child("c");
    parent.addChild(&child); // no renderer yet: the child gets null too
    child.setRenderer(&r);
    parent.transformAndRender();
    EXPECT_TRUE(r.log.empty());

    parent.setRenderer(&r);
    parent.enabled = false;
    parent.transformAndRender();
    EXPECT_TRUE(r.log.empty());
}

TEST(EntityRender, VisibilityAndChildren) {
    struct Case {
        bool visible;
        bool visibilityAffectsChildren;
        Log expected;
    };
    Log hiddenHead = {"pushMatrix",
                      "multModelviewMatrix",
                      "setVertexColor(1,1,1,1)",
                      "enableDepthWrite(1)",
                      "enableDepthTest(1)",
                      "enableAlphaTest(0)",
                      "setVertexColor(1,1,1,1)",
                      "setBlendingMode(0)",
                      "enableBackfaceCulling(1)"};
    Log hidden = hiddenHead;
    hidden.push_back("popMatrix");
    Log hiddenWithChild = hiddenHead;
    hiddenWithChild.push_back("adjust p");
    for (const std::string& l : defaultPass("c")) hiddenWithChild.push_back(l);
    hiddenWithChild.push_back("popMatrix");

    const Case cases[] = {
        {false, true, hidden},
        {false, false, hiddenWithChild},
        {true, false, defaultPass("p", defaultPass("c"))},
    };
    for (const Case& c : cases) {
        RecordingRenderer r;
        LoggedEntity parent("p"), child("c");
        parent.setRenderer(&r);
        parent.addChild(&child);
        parent.visible = c.visible;
        parent.visibilityAffectsChildren = c.visibilityAffectsChildren;
        parent.transformAndRender();
        EXPECT_EQ(r.log, c.expected) << c.visible << " " << c.visibilityAffectsChildren;
    }
}

TEST(EntityRender, VisibilityIsReadAgainAfterRender) {
    RecordingRenderer r;
    LoggedEntity parent("p"), child("c");
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.onRender = [&] { parent.visible = false; };
    parent.transformAndRender();
    Log expected = defaultPass("p");
    expected.erase(expected.end() - 2); // no "adjust p", no child
    EXPECT_EQ(r.log, expected);
}

TEST(EntityRender, WireframeModeIsPerEntityAndRestored) {
    RecordingRenderer r;
    r.setRenderMode(7);
    LoggedEntity parent("p"), child("c");
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.renderWireframe = true;
    parent.transformAndRender();
    const Log want = {"Render p mode 1", "Render c mode 0"};
    Log renders;
    for (const std::string& l : r.log)
        if (l.rfind("Render", 0) == 0) renders.push_back(l);
    EXPECT_EQ(renders, want);
    EXPECT_EQ(r.getRenderMode(), 7);
}

TEST(EntityRender, FlagsSetAndRestoreStateInOrder) {
    struct Case {
        const char* what;
        void (*setup)(Entity&);
        Log expected;
    };
    const Case cases[] = {
        {"depth only, no depth writes, alpha test, additive, no culling, red",
         [](Entity& e) {
             e.depthOnly = true;
             e.depthWrite = false;
             e.depthTest = false;
             e.alphaTest = true;
             e.blendingMode = Renderer::BLENDING_ADDITIVE;
             e.backfaceCulled = false;
             e.setColor(1, 0, 0, 0.5);
         },
         {"drawToColorBuffer(0)", "pushMatrix", "multModelviewMatrix", "setVertexColor(1,0,0,0.5)",
          "enableDepthWrite(0)", "enableDepthTest(0)", "enableAlphaTest(1)",
          "setVertexColor(1,0,0,0.5)", "setBlendingMode(1)", "enableBackfaceCulling(0)",
          "Render e mode 0", "adjust e", "popMatrix", "enableDepthWrite(1)",
          "drawToColorBuffer(1)"}},
        {"billboard with roll",
         [](Entity& e) {
             e.billboardMode = true;
             e.billboardRoll = true;
         },
         {"pushMatrix", "multModelviewMatrix", "setVertexColor(1,1,1,1)", "setModelviewMatrix",
          "multModelviewMatrix", "enableDepthWrite(1)", "enableDepthTest(1)", "enableAlphaTest(0)",
          "setVertexColor(1,1,1,1)", "setBlendingMode(0)", "enableBackfaceCulling(1)",
          "Render e mode 0", "adjust e", "popMatrix"}},
    };
    for (const Case& c : cases) {
        RecordingRenderer r;
        LoggedEntity e("e");
        e.setRenderer(&r);
        c.setup(e);
        e.transformAndRender();
        EXPECT_EQ(r.log, c.expected) << c.what;
    }
}

TEST(EntityRender, MaskDrawsFirstUnderTheParentAndRestoresDepth) {
    RecordingRenderer r;
    LoggedEntity e("e"), mask("m");
    e.setRenderer(&r);
    mask.setRenderer(&r);
    e.setMask(&mask);
    e.transformAndRender();

    Log expected = {"clearBuffer(0,1)"};
    // The mask: depth-only and depth-writing, drawn while briefly enabled.
    for (const char* l :
         {"drawToColorBuffer(0)", "pushMatrix", "multModelviewMatrix", "setVertexColor(1,1,1,1)",
          "enableDepthWrite(1)", "enableDepthTest(1)", "enableAlphaTest(0)",
          "setVertexColor(1,1,1,1)", "setBlendingMode(0)", "enableBackfaceCulling(1)",
          "Render m mode 0", "adjust m", "popMatrix", "drawToColorBuffer(1)"})
        expected.push_back(l);
    for (const char* l :
         {"setDepthFunction(0)", "pushMatrix", "multModelviewMatrix", "setVertexColor(1,1,1,1)",
          "enableDepthWrite(0)", "enableDepthTest(1)", "enableAlphaTest(0)",
          "setVertexColor(1,1,1,1)", "setBlendingMode(0)", "enableBackfaceCulling(1)",
          "Render e mode 0", "adjust e", "popMatrix", "clearBuffer(0,1)", "setDepthFunction(1)"})
        expected.push_back(l);
    EXPECT_EQ(r.log, expected);
    EXPECT_FALSE(mask.enabled); // back to skipped by normal drawing
}

TEST(EntityRender, MatrixAppliedAndIgnoreParentMatrix) {
    RecordingRenderer r;
    Entity parent, child;
    parent.setRenderer(&r);
    parent.addChild(&child);
    parent.setPosition(5, 0, 0);
    parent.setScale(2, 2, 2);
    child.setPosition(10, 0, 0);
    parent.updateEntityMatrix();

    child.transformAndRender();
    EXPECT_TRUE(vecNear(r.getCurrentModelMatrix().getPosition(), Vector3(10, 0, 0), 1e-12));

    child.ignoreParentMatrix = true;
    r.modelview.identity();
    child.transformAndRender();
    // Only the inverse of the parent's world matrix: the child's own matrix is not applied.
    Matrix4 m = r.getCurrentModelMatrix() * parent.getConcatenatedMatrix();
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], Matrix4().m[i], 1e-12) << i;
}

TEST(EntityRender, ChildrenMayLeaveDuringThePass) {
    RecordingRenderer r;
    LoggedEntity parent("p"), a("a"), b("b");
    parent.setRenderer(&r);
    parent.addChild(&a);
    parent.addChild(&b);
    a.onRender = [&] { parent.removeChild(&b); };
    parent.transformAndRender();
    for (const std::string& l : r.log) EXPECT_NE(l, "Render b mode 0");
}

// An entity deleted during its own pass, by its Render, its matrix adjustment for its
// children, its mask's, a child's or (its updates) its Update: nothing of it is read again,
// the renderer's matrix stack is as it was, and the depth test, depth writes and colour writes
// the pass changed are set back. Drawn on its own, and as a child its parent's walk gave.
TEST(EntityRender, APassThatDeletesItsEntityLeavesTheRendererAsItFoundIt) {
    struct Case {
        const char* what;
        bool masked;
        bool throughUpdates;
        // Which entity's hook deletes the entity: 'e' itself, 'a' its adjustment for its
        // children, 'm' its mask, 'c' its child.
        char deleter;
    };
    const Case cases[] = {
        {"its own Render", false, false, 'e'},   {"its own Render, masked", true, false, 'e'},
        {"its mask's Render", true, false, 'm'}, {"a child's Render", true, false, 'c'},
        {"its adjustment", false, false, 'a'},   {"its own Update", false, true, 'e'},
        {"a child's Update", false, true, 'c'},
    };
    for (const Case& c : cases)
        for (const bool underParent : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (underParent ? ", under a parent" : ""));
            RecordingRenderer r;
            auto* e = new LoggedEntity("e");
            LoggedEntity mask("m"), child("c"), parent("p");
            e->setRenderer(&r);
            mask.setRenderer(&r);
            parent.setRenderer(&r);
            if (underParent) parent.addChild(e);
            e->addChild(&child);
            e->depthOnly = true;
            e->depthWrite = false;
            if (c.masked) e->setMask(&mask);
            LoggedEntity* deleter = c.deleter == 'e' ? e : c.deleter == 'm' ? &mask : &child;
            // Nothing of the hook is read after the delete: it may be the deleted entity's.
            const auto deleteIt = [&] {
                LoggedEntity* victim = e;
                e = nullptr;
                delete victim;
            };
            if (c.throughUpdates) deleter->onUpdate = deleteIt;
            else if (c.deleter == 'a') e->onAdjust = deleteIt;
            else deleter->onRender = deleteIt;

            Entity* pass = underParent ? &parent : e;
            if (c.throughUpdates) pass->doUpdates();
            else pass->transformAndRender();
            ASSERT_EQ(e, nullptr);
            EXPECT_TRUE(r.matrixStack.empty());
            if (c.throughUpdates) continue;
            ASSERT_FALSE(r.log.empty());
            EXPECT_EQ(r.log.back(), underParent ? "popMatrix" : "drawToColorBuffer(1)");
            const auto lastColourWrite =
                std::find_if(r.log.rbegin(), r.log.rend(),
                             [](const auto& l) { return l.rfind("drawToColorBuffer(", 0) == 0; });
            ASSERT_NE(lastColourWrite, r.log.rend());
            EXPECT_EQ(*lastColourWrite, "drawToColorBuffer(1)");
            const auto lastDepthWrite =
                std::find_if(r.log.rbegin(), r.log.rend(),
                             [](const auto& l) { return l.rfind("enableDepthWrite(", 0) == 0; });
            ASSERT_NE(lastDepthWrite, r.log.rend());
            EXPECT_EQ(*lastDepthWrite, "enableDepthWrite(1)");
            if (c.masked) {
                EXPECT_NE(std::find(r.log.rbegin(), r.log.rend(), "setDepthFunction(1)"),
                          r.log.rend());
                EXPECT_FALSE(mask.enabled);
            }
        }
}

// A child whose Render takes it out of its parent's list finishes its pass: its children are
// drawn that frame and the renderer set back (the walk by position then passes over the
// sibling that moves into its place, as it does for any child taken out at or before the one
// drawn). One whose Render deletes it ends its pass there, and nothing of it is read again:
// not even as the newcomer born at its address with a child of its own.
TEST(EntityRender, AChildTakenOutDuringItsOwnRenderStillDrawsItsChildren) {
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleted" : "taken out");
        RecordingRenderer r;
        LoggedEntity root("root"), a1("a1"), b("b"), n1("n1");
        Reusable<LoggedEntity> memory;
        LoggedEntity* a = memory.make("a");
        root.addChild(a);
        a->addChild(&a1);
        root.addChild(&b);
        root.setRenderer(&r);
        if (deletes) a->onRender = [&] { rebornWithChild(memory, nullptr, &r, n1); };
        else a->onRender = [&] { root.removeChild(a); };
        root.transformAndRender();
        Log drawn;
        for (const std::string& l : r.log)
            if (l.rfind("Render ", 0) == 0 || l.rfind("adjust ", 0) == 0) drawn.push_back(l);
        Log expected = {"Render root mode 0", "adjust root", "Render a mode 0"};
        if (!deletes)
            expected.insert(expected.end(), {"adjust a", "Render a1 mode 0", "adjust a1"});
        EXPECT_EQ(drawn, expected);
        EXPECT_TRUE(r.matrixStack.empty());
        memory.destroy();
    }
}

// --- Tree ---

TEST(EntityTree, AddChildGivesRendererParentAndOrder) {
    RecordingRenderer r;
    Entity parent, child, grandchild;
    child.addChild(&grandchild);
    parent.setRenderer(&r);
    parent.addChild(&child);
    EXPECT_EQ(child.renderer, &r);
    EXPECT_EQ(grandchild.renderer, &r);
    EXPECT_EQ(child.getParentEntity(), &parent);

    parent.addEntity(&child); // listed twice: no duplicate test
    EXPECT_EQ(parent.getNumChildren(), 2u);
    EXPECT_EQ(parent.getChildAtIndex(1), &child);
    EXPECT_EQ(parent.getChildAtIndex(2), nullptr);

    parent.removeChild(&grandchild); // not listed: nothing changes
    EXPECT_EQ(parent.getNumChildren(), 2u);
    parent.removeChild(&child);
    EXPECT_EQ(parent.getNumChildren(), 0u);
    EXPECT_EQ(child.getParentEntity(), &parent); // the parent link stays

    Entity orphanParent;
    orphanParent.addChild(&child); // a null renderer is passed on too
    EXPECT_EQ(child.renderer, nullptr);
    EXPECT_EQ(grandchild.renderer, nullptr);
}

TEST(EntityTree, DoUpdatesIsPreOrderOverEverything) {
    Log updates;
    LoggedEntity root("root", &updates), a("a", &updates), a1("a1", &updates), b("b", &updates);
    root.addChild(&a);
    a.addChild(&a1);
    root.addChild(&b);
    a.enabled = false;
    root.doUpdates();
    EXPECT_EQ(updates, (Log{"root", "a", "a1", "b"}));
}

// A child whose Update takes it out of its parent's list finishes its turn: its children are
// updated. One whose Update deletes it ends its turn there, and the newcomer born at its address
// is not taken for it: its child is not updated in that pass.
TEST(EntityTree, AChildTakenOutDuringItsOwnUpdateStillUpdatesItsChildren) {
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleted" : "taken out");
        Log updates;
        LoggedEntity root("root", &updates), a1("a1", &updates), b("b", &updates);
        LoggedEntity n1("n1", &updates);
        Reusable<LoggedEntity> memory;
        LoggedEntity* a = memory.make("a", &updates);
        root.addChild(a);
        a->addChild(&a1);
        root.addChild(&b);
        if (deletes) a->onUpdate = [&] { rebornWithChild(memory, &updates, nullptr, n1); };
        else a->onUpdate = [&] { root.removeChild(a); };
        root.doUpdates();
        EXPECT_EQ(updates, deletes ? (Log{"root", "a", "b"}) : (Log{"root", "a", "a1", "b"}));
        memory.destroy();
    }
}

// A link made from an Update reads the lists the new parent's pass would reach (the loop
// check): the walk under way over one of them still updates every child it listed when it
// began, once, however that read tidied the list.
TEST(EntityTree, AnUpdateThatLinksLeavesTheWalkUnderWayWhole) {
    Log updates;
    LoggedEntity parent("p", &updates), a("a", &updates), gone("gone", &updates);
    LoggedEntity b("b", &updates), c("c", &updates);
    for (Entity* e : {static_cast<Entity*>(&a), static_cast<Entity*>(&gone),
                      static_cast<Entity*>(&b), static_cast<Entity*>(&c)})
        parent.addChild(e);
    parent.removeChild(&gone); // a hole between a and b
    Entity holder;
    b.onUpdate = [&] { holder.addChild(&parent); };
    parent.doUpdates();
    EXPECT_EQ(updates, (Log{"p", "a", "b", "c"}));
    EXPECT_EQ(holder.getNumChildren(), 1u);
}

// --- Transform ---

TEST(EntityTransform, SettersOnlyMarkTheMatrixDirty) {
    Entity e;
    e.updateEntityMatrix();
    e.setPosition(1, 2, 3);
    EXPECT_TRUE(e.matrixDirty);
    EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(0, 0, 0), 0));
    e.updateEntityMatrix();
    EXPECT_FALSE(e.matrixDirty);
    EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(1, 2, 3), 0));

    e.Translate(Vector3(1, 1, 1));
    e.Scale(2, 3, 4);
    e.setScaleX(e.getScale().x * 5);
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(2, 3, 4), 0));
    EXPECT_TRUE(vecNear(e.getScale(), Vector3(10, 3, 4), 0));
}

// Each setter of the transform marks the matrix for the next update, also right after one
// left it clean: the update then gives the matrix a fresh entity rebuilds from the same calls.
TEST(EntityTransform, EverySetterMarksACleanMatrixDirty) {
    Matrix4 rolled = zvtest::turnZ(30);
    rolled.setPosition(4, 5, 6);
    const struct {
        const char* what;
        std::function<void(Entity&)> set;
    } setters[] = {
        {"setPosition", [](Entity& e) { e.setPosition(1, 2, 3); }},
        {"setPosition of a vector", [](Entity& e) { e.setPosition(Vector3(1, 2, 3)); }},
        {"setPositionX", [](Entity& e) { e.setPositionX(4); }},
        {"setPositionY", [](Entity& e) { e.setPositionY(5); }},
        {"setPositionZ", [](Entity& e) { e.setPositionZ(6); }},
        {"Translate", [](Entity& e) { e.Translate(1, -1, 2); }},
        {"Translate by a vector", [](Entity& e) { e.Translate(Vector3(1, -1, 2)); }},
        {"setScale", [](Entity& e) { e.setScale(2, 3, 4); }},
        {"setScale of a vector", [](Entity& e) { e.setScale(Vector3(2, 3, 4)); }},
        {"setScaleX", [](Entity& e) { e.setScaleX(2); }},
        {"setScaleY", [](Entity& e) { e.setScaleY(3); }},
        {"setScaleZ", [](Entity& e) { e.setScaleZ(4); }},
        {"Scale", [](Entity& e) { e.Scale(2, 0.5, 3); }},
        {"setPitch", [](Entity& e) { e.setPitch(30); }},
        {"setYaw", [](Entity& e) { e.setYaw(30); }},
        {"setRoll", [](Entity& e) { e.setRoll(30); }},
        {"Pitch", [](Entity& e) { e.Pitch(10); }},
        {"Yaw", [](Entity& e) { e.Yaw(10); }},
        {"Roll", [](Entity& e) { e.Roll(10); }},
        {"setRotationQuat", [](Entity& e) { e.setRotationQuat(0, 0, 0, 1); }},
        {"setTransformByMatrix", [&](Entity& e) { e.setTransformByMatrix(rolled); }},
        {"lookAt", [](Entity& e) { e.lookAt(Vector3(1, 2, -3), Vector3(0, 1, 0)); }},
    };
    for (const auto& setter : setters) {
        Entity e, fresh;
        e.updateEntityMatrix();
        ASSERT_FALSE(e.matrixDirty);
        const Matrix4 before = e.getTransformMatrix();
        setter.set(e);
        e.updateEntityMatrix();
        setter.set(fresh);
        fresh.rebuildTransformMatrix();
        bool changed = false;
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(zvtest::bitsOf(e.getTransformMatrix().m[i]),
                      zvtest::bitsOf(fresh.getTransformMatrix().m[i]))
                << setter.what << " element " << i;
            changed |= fresh.getTransformMatrix().m[i] != before.m[i];
        }
        EXPECT_TRUE(changed) << setter.what << " leaves the matrix as it was";
    }
}

TEST(EntityTransform, RollTurnsXOntoY) {
    Entity e;
    e.setRoll(90);
    e.rebuildTransformMatrix();
    // The engine's degree constant is 0.0174532925, so "0" is off by about 2e-9.
    EXPECT_NEAR(e.getTransformMatrix().m[0], 0, 1e-8);
    EXPECT_NEAR(e.getTransformMatrix().m[1], 1, 1e-8);
}

// Most entities turn about one axis or none: the rotation of zero angles, of either sign,
// is the one the library's sines and cosines give, bit for bit.
TEST(EntityTransform, ZeroAnglesTurnAsTheLibraryGivesThem) {
    const double k = 0.0174532925 * 0.5;
    const struct {
        double pitch, yaw, roll;
    } cases[] = {{0, 0, 0},          {-0.0, 0, 0},         {0, -0.0, 30},
                 {-0.0, -0.0, -0.0}, {0, 0, -45},          {15, -0.0, 0},
                 {-0.0, 20, -0.0},   {1e-320, -1e-320, 0}, {10, 20, 30}};
    for (const auto& c : cases) {
        Entity e;
        e.setPitch(c.pitch);
        e.setYaw(c.yaw);
        e.setRoll(c.roll);
        const double cp = std::cos(c.pitch * k), sp = std::sin(c.pitch * k);
        const double cy = std::cos(c.yaw * k), sy = std::sin(c.yaw * k);
        const double cr = std::cos(c.roll * k), sr = std::sin(c.roll * k);
        const double want[4] = {cy * cr * cp - sy * sr * sp, sy * sr * cp + cy * cr * sp,
                                sy * cr * cp + cy * sr * sp, cy * sr * cp - sy * cr * sp};
        const Quaternion q = e.getRotationQuat();
        const double got[4] = {q.w, q.x, q.y, q.z};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(zvtest::bitsOf(got[i]), zvtest::bitsOf(want[i]))
                << c.pitch << " " << c.yaw << " " << c.roll << " component " << i;
    }
}

TEST(EntityTransform, WorldMatrixScalesTheChildsPosition) {
    Entity parent, child;
    parent.addChild(&child);
    parent.setPosition(5, 0, 0);
    parent.setScale(2, 2, 2);
    child.setPosition(10, 0, 0);
    parent.updateEntityMatrix();
    EXPECT_TRUE(vecNear(child.getConcatenatedMatrix().getPosition(), Vector3(25, 0, 0), 1e-12));
    // The combined getters neither rotate nor scale.
    EXPECT_TRUE(vecNear(child.getCombinedPosition(), Vector3(15, 0, 0), 0));
    EXPECT_TRUE(vecNear(child.getCompoundScale(), Vector3(2, 2, 2), 0));
}

TEST(EntityTransform, AnglesReplaceASetQuaternion) {
    Entity e;
    e.setRotationQuat(0, 1, 0, 0);
    EXPECT_TRUE(zvtest::quatNear(e.getRotationQuat(), Quaternion(0, 1, 0, 0), 0));
    e.setYaw(0);
    EXPECT_TRUE(zvtest::quatNear(e.getRotationQuat(), Quaternion(), 0));

    e.setPitch(10);
    e.Pitch(20);
    e.Yaw(15);
    e.Roll(-5);
    EXPECT_EQ(e.getPitch(), 30);
    EXPECT_EQ(e.getYaw(), 15);
    EXPECT_EQ(e.getRoll(), -5);
}

TEST(EntityTransform, SetTransformByMatrixOfTheIdentity) {
    Entity e;
    e.setPosition(4, 5, 6);
    e.setRoll(30);
    e.setTransformByMatrix(Matrix4());
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(0, 0, 0), 0));
    EXPECT_EQ(e.getPitch(), 0);
    EXPECT_EQ(e.getYaw(), 0);
    EXPECT_EQ(e.getRoll(), 0);
    EXPECT_TRUE(e.matrixDirty);
}

// Taking the transform from a matrix must turn the entity the way the matrix does, whatever
// the angles and scale; the angles land in the usual ranges.
TEST(EntityTransform, SetTransformByMatrixKeepsTheRotation) {
    const double angles[][3] = {{0, 0, 30},   {0, 30, 0},   {30, 0, 0},
                                {20, 40, 60}, {-70, 10, 5}, {45, 170, -30},
                                {10, 20, 90}, {0, 0, -90},  {120, -60, 200}};
    for (const auto& a : angles) {
        Entity src;
        src.setPitch(a[0]);
        src.setYaw(a[1]);
        src.setRoll(a[2]);
        src.setPosition(1, -2, 3);
        src.setScale(2, 0.5, 3);
        src.rebuildTransformMatrix();

        Entity dst;
        dst.setScale(2, 0.5, 3);
        dst.setTransformByMatrix(src.getTransformMatrix());
        dst.rebuildTransformMatrix();
        for (int i = 0; i < 16; i++)
            EXPECT_NEAR(dst.getTransformMatrix().m[i], src.getTransformMatrix().m[i], 1e-6)
                << a[0] << " " << a[1] << " " << a[2] << " element " << i;
        EXPECT_LE(dst.getPitch(), 0);
        EXPECT_GT(dst.getPitch(), -360);
        EXPECT_GE(dst.getYaw(), 0);
        EXPECT_LE(dst.getYaw(), 360);
        EXPECT_GE(dst.getRoll(), 0);
        EXPECT_LE(dst.getRoll(), 360);
    }
}

// A position matrix other than a plain translation, as a derived kind could build it.
class AdjustedEntity : public Entity {
public:
    explicit AdjustedEntity(void (*adjust)(Matrix4&)) : adjust(adjust) {}
    Matrix4 buildPositionMatrix() override {
        Matrix4 p = Entity::buildPositionMatrix();
        adjust(p);
        return p;
    }

private:
    void (*adjust)(Matrix4&);
};

// An entity's matrix is the full product scale x rotation x position bit for bit, zeros'
// signs, infinities, NaN and sums that overflow included. The scale and the position are
// written straight into the matrix for an unturned entity (the short way: finite values, or
// a sum that overflows) and for one in billboard mode; a turn, a position matrix that does
// more than move, or a non-finite value takes the full product.
TEST(EntityTransform, MatrixIsTheFullProductBitForBit) {
    const double inf = INFINITY, nan = NAN, huge = 1e308;
    const double values[] = {0.0, -0.0, 2.5, -3, huge, inf, -inf, nan};
    const struct {
        const char* what;
        void (*adjust)(Matrix4&);
    } positions[] = {
        {"a translation", [](Matrix4&) {}},
        {"zeros of the other sign",
         [](Matrix4& p) {
             for (int i : {1, 4, 9, 3}) p.m[i] = -0.0;
         }},
        {"projective (element 11)", [](Matrix4& p) { p.m[11] = 0.5; }},
        {"last element 2", [](Matrix4& p) { p.m[15] = 2; }},
    };
    const struct {
        const char* what;
        void (*turn)(Entity&);
    } turns[] = {
        {"unturned", [](Entity&) {}},
        {"unturned by zeros of the other sign",
         [](Entity& e) { e.setRotationQuat(1, -0.0, -0.0, -0.0); }},
        {"rolled", [](Entity& e) { e.setRoll(30); }},
        {"w of 1 and an x (not of unit length)",
         [](Entity& e) { e.setRotationQuat(1, 0.5, 0, 0); }},
        {"w of 1 and a y (not of unit length)", [](Entity& e) { e.setRotationQuat(1, 0, 0.5, 0); }},
        {"w of 1 and a z (not of unit length)", [](Entity& e) { e.setRotationQuat(1, 0, 0, 0.5); }},
        {"w of -1", [](Entity& e) { e.setRotationQuat(-1, 0, 0, 0); }},
        {"w infinite", [](Entity& e) { e.setRotationQuat(INFINITY, 0, 0, 0); }},
        {"w NaN", [](Entity& e) { e.setRotationQuat(NAN, 0, 0, 0); }},
        {"rolled in billboard mode",
         [](Entity& e) {
             e.setRoll(30);
             e.billboardMode = true;
         }},
    };
    for (const auto& position : positions)
        for (const auto& turn : turns) {
            AdjustedEntity e(position.adjust);
            turn.turn(e);
            // a and b in each pair of neighbouring places of the six (the scale's three, then
            // the position's), the others finite.
            for (int at = 0; at < 6; at++)
                for (double a : values)
                    for (double b : values) {
                        double v[6] = {1, -0.5, 3, 0.25, huge, -2};
                        v[at] = a;
                        v[(at + 1) % 6] = b;
                        e.setScale(v[0], v[1], v[2]);
                        e.setPosition(v[3], v[4], v[5]);
                        e.rebuildTransformMatrix();
                        Matrix4 s, r;
                        s.setScale(e.getScale());
                        if (!e.billboardMode) r = e.getRotationQuat().createMatrix();
                        const Matrix4 expected = s * r * e.buildPositionMatrix();
                        for (int i = 0; i < 16; i++)
                            ASSERT_EQ(zvtest::bitsOf(e.getTransformMatrix().m[i]),
                                      zvtest::bitsOf(expected.m[i]))
                                << a << ", " << b << " at " << at << " element " << i << ", "
                                << turn.what << ", " << position.what;
                    }
        }
}

TEST(EntityTransform, PureMatrixIsReplacedByTheNextRebuild) {
    Entity e;
    Matrix4 m;
    m.setPosition(7, 8, 9);
    e.setTransformByMatrixPure(m);
    EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(7, 8, 9), 0));
    EXPECT_TRUE(vecNear(e.getPosition(), Vector3(0, 0, 0), 0));
    e.updateEntityMatrix(); // still dirty from construction
    EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(0, 0, 0), 0));
}

// A rebuild leaves the matrix clean, the short way (unturned) or the full product (rolled):
// a matrix set as it is after it stays through updates until a setter marks it dirty.
TEST(EntityTransform, ARebuiltMatrixIsRebuiltAgainOnlyOnceMarked) {
    for (bool rolled : {false, true}) {
        Entity e;
        e.setPosition(1, 2, 3);
        if (rolled) e.setRoll(30);
        e.rebuildTransformMatrix();
        e.setTransformByMatrixPure(zvtest::translation(7, 8, 9));
        e.updateEntityMatrix();
        EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(7, 8, 9), 0)) << rolled;
        e.setPositionX(4);
        e.updateEntityMatrix();
        EXPECT_TRUE(vecNear(e.getTransformMatrix().getPosition(), Vector3(4, 2, 3), 0)) << rolled;
    }
}

TEST(EntityTransform, LookAt) {
    Entity e;
    Matrix4 m = e.getLookAtMatrix(Vector3(0, 0, -1), Vector3(0, 1, 0));
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], Matrix4().m[i], 1e-12) << i;
    e.setRoll(40);
    e.lookAt(Vector3(0, 0, -1), Vector3(0, 1, 0));
    EXPECT_TRUE(zvtest::quatNear(e.getRotationQuat(), Quaternion(), 1e-9));
    EXPECT_EQ(e.getRoll(), 40); // the angles stay

    // Looking along +x from the origin of a moved parent: the forward row points back at
    // the entity from the target.
    Entity parent, child, target;
    parent.addChild(&child);
    parent.setPosition(10, 0, 0);
    parent.updateEntityMatrix();
    target.setPosition(20, 0, 0);
    child.lookAtEntity(&target, Vector3(0, 1, 0));
    Matrix4 r = child.getRotationQuat().createMatrix();
    EXPECT_TRUE(vecNear(Vector3(r.m[8], r.m[9], r.m[10]), Vector3(-1, 0, 0), 1e-6));
}

TEST(EntityTransform, ConcatenatedRoll) {
    Entity parent, child;
    parent.addChild(&child);
    parent.setRoll(30);
    child.setRoll(60);
    Matrix4 m = child.getConcatenatedRollMatrix();
    EXPECT_NEAR(m.m[0], 0, 1e-7);
    EXPECT_NEAR(m.m[1], 1, 1e-7);
}

// --- Colour, bounds, masks, properties ---

TEST(EntityColor, CombinedColorStopsAtAParentThatDoesNotPassItOn) {
    Entity grand, parent, child;
    grand.addChild(&parent);
    parent.addChild(&child);
    grand.setColor(0.5, 0.5, 0.5, 0.5);
    parent.setColor(1, 0.5, 1, 1);
    child.setColorInt(255, 255, 0, 255);

    Color c = child.getCombinedColor();
    EXPECT_DOUBLE_EQ(c.r, 0.5);
    EXPECT_DOUBLE_EQ(c.g, 0.25);
    EXPECT_DOUBLE_EQ(c.b, 0);
    EXPECT_DOUBLE_EQ(c.a, 0.5);

    parent.colorAffectsChildren = false;
    c = child.getCombinedColor();
    EXPECT_DOUBLE_EQ(c.r, 1);
    EXPECT_DOUBLE_EQ(c.g, 1);
    EXPECT_DOUBLE_EQ(c.a, 1);
}

TEST(EntityBounds, Radii) {
    Entity leaf;
    leaf.setPosition(3, 4, 0);
    leaf.setBBoxRadius(1);
    EXPECT_DOUBLE_EQ(leaf.getCompoundBBoxRadius(), 6);

    Entity root;
    root.setBBoxRadius(2);
    root.setPosition(100, 0, 0); // its own position counts only in its compound radius
    EXPECT_DOUBLE_EQ(root.getBBoxRadius(), 2);
    root.addChild(&leaf);
    EXPECT_DOUBLE_EQ(root.getBBoxRadius(), 6);
    EXPECT_DOUBLE_EQ(root.getCompoundBBoxRadius(), 102);
}

TEST(EntityMask, SetAddAndClear) {
    Entity e, before, after, mask;
    e.addChild(&before);
    e.setMask(&mask);
    EXPECT_TRUE(mask.isMask);
    EXPECT_FALSE(mask.enabled);
    EXPECT_TRUE(mask.depthOnly);
    EXPECT_EQ(mask.getPosition().z, -1);
    EXPECT_FALSE(before.hasMask); // attached earlier: not given the mask

    mask.enabled = true;
    e.addChild(&after);
    EXPECT_FALSE(mask.enabled); // prepared again
    EXPECT_TRUE(after.hasMask);
    EXPECT_EQ(after.maskEntity, &mask);

    // `before` has no mask entity: it is passed over.
    e.clearMask();
    EXPECT_FALSE(e.hasMask);
    EXPECT_FALSE(after.hasMask);
    EXPECT_EQ(after.maskEntity, nullptr);
    EXPECT_TRUE(mask.enabled);
    EXPECT_FALSE(mask.depthOnly);
    EXPECT_FALSE(mask.depthWrite);
    EXPECT_EQ(mask.getPosition().z, 0);
    EXPECT_TRUE(mask.isMask);
}

TEST(EntityProps, FirstMatchOrNull) {
    Entity e;
    e.entityProps.push_back(EntityProp{"kind", "door"});
    e.entityProps.push_back(EntityProp{"kind", "window"});
    EXPECT_EQ(e.getEntityProp("kind"), String("door"));
    EXPECT_EQ(e.getEntityProp("Kind"), String("null"));
    EXPECT_EQ(e.getEntityProp(""), String("null"));
}
