// Links between objects a script deletes in any order, through the rows alone: the entities a
// scene line follows, the bone a track drives (a script's own, or a skeleton's that goes with
// its skeleton), a bone's parent and child bones, the bone a vertex is bound to, a skeleton
// that is also its mesh's child, and the scenes and render textures a script's scene manager
// lists. Whatever goes is followed at once by a new object of its kind, which the group's ASan
// options (no quarantine) usually put at the very address of the old one: a link that kept a
// freed pointer then reaches the newcomer, and one that reads freed memory is reported.
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvSkeleton.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/SkeletonFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// One deletion order: `script` builds a link, deletes what it borrows and makes `reborn`, an
// object of class `rebornClass`, at once; `act` is what the engine then does through the link;
// `check` that neither the newcomer nor anything else was reached through it; `cleanup`
// deletes what is left but the newcomer, which the row deletes last (so a link that freed it
// shows there too).
struct Row {
    const char* label;
    std::string script;
    const char* rebornClass;
    const char* act;
    std::function<void()> check;
    const char* cleanup;
};

// Lua globals: `hub`; `s`, a scene of the hub's manager, made for each row and deleted after
// it; `skeletonFile`, a root bone "hip" at (1, 2, 3) with a child "knee"; at(m), a matrix's
// translation as "x,y,z", and taken(m), the same of a copy a row handed out, freed; moveTo(x,
// y, z), a new translation matrix.
class LinkLifetimeRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        zvtest::BoneRecord hip, knee;
        hip.name = "hip";
        hip.pos[0] = 1, hip.pos[1] = 2, hip.pos[2] = 3;
        knee.name = "knee";
        knee.hasParent = 1;
        knee.pos[1] = 1.5f;
        dir.write("body.skel", zvtest::skeletonBytes({hip, knee}));
        ASSERT_EQ(run("skeletonFile = '" + dir.file("body.skel") + "'"), "");
        ASSERT_EQ(run(zvtest::matrixHelpers), "");
    }

    // Whether a deleted entity leaves the children of its parent (the entity tree's own
    // mending, which some rows need besides the link they test).
    bool deletedChildLeavesItsParent() {
        EXPECT_EQ(run("probe = V.Entity(); gone = V.Entity(); V.Entity_addChild(probe, gone); "
                      "V.delete_Entity(gone)"),
                  "");
        const bool leaves = eval("V.Entity_getNumChildren(probe)") == "0";
        if (!leaves) {
            EXPECT_EQ(run("V.Entity_removeChild(probe, gone)"), "");
        }
        EXPECT_EQ(run("V.delete_Entity(probe)"), "");
        return leaves;
    }

    void runRow(const Row& row) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(run("s = V.Scene()"), "");
        ASSERT_EQ(run(row.script), "");
        ASSERT_NE(lua.pointer("reborn"), nullptr);
        const std::string kind = row.rebornClass;
        // Entities and scenes say whether a link freed them; every newcomer here is one of
        // them, or a render texture nothing could free.
        std::shared_ptr<const bool> alive;
        if (kind == "Scene") alive = held<Scene>("reborn")->getAliveFlag();
        else if (kind != "SceneRenderTexture") alive = held<Entity>("reborn")->getAliveFlag();
        renderer.log.clear();
        ASSERT_EQ(run(row.act), "");
        row.check();
        if (alive) {
            EXPECT_TRUE(*alive);
        }
        EXPECT_EQ(run(row.cleanup), "");
        EXPECT_EQ(run("V.delete_" + kind + "(reborn); V.delete_Scene(s)"), "");
    }

    long framebufferBinds() const {
        return std::count_if(renderer.log.begin(), renderer.log.end(), [](const std::string& l) {
            return l.rfind("bindFrameBufferTexture", 0) == 0;
        });
    }

    zvtest::TempDir dir;
    zvtest::LogCapture logged; // the scenes' and the empty meshes' lines
};

TEST_F(LinkLifetimeRows, ALinkWhoseObjectWentNeverReachesTheNewcomer) {
    // The line's points: its fixed start and end once a followed entity is gone.
    const auto linePoints = [this] {
        Polygon* segment = held<SceneLine>("line")->getMesh()->getPolygon(0);
        const Vertex* from = segment->getVertex(0);
        const Vertex* to = segment->getVertex(1);
        return std::vector<Number>{from->x, from->y, from->z, to->x, to->y, to->z};
    };
    // A bone's matrix as it was made, element for element.
    const auto asMade = [](const Bone* bone, const Matrix4& made) {
        EXPECT_EQ(std::vector<Number>(bone->boneMatrix.m, bone->boneMatrix.m + 16),
                  std::vector<Number>(made.m, made.m + 16))
            << bone->getName().c_str();
    };
    // A scene line following a and b, with fixed points of its own; one of them deleted.
    const std::string sceneLine =
        "a = V.SceneEntity(); b = V.SceneEntity(); V.Entity_setPosition(b, 0, 4, 0); "
        "line = V.SceneLine(a, b); V.Scene_addEntity(s, line); "
        "p = V.Vector3(1, 1, 1); V.SceneLine_setStart(line, p); V.delete_Vector3(p); "
        "p = V.Vector3(2, 2, 2); V.SceneLine_setEnd(line, p); V.delete_Vector3(p); ";
    const std::string bornAway =
        "reborn = V.SceneEntity(); V.Entity_setPosition(reborn, 9, 9, 9); "
        "V.Scene_addEntity(s, reborn)";
    const char* twoFrames = "V.CoreServices_Update(hub, 16); V.CoreServices_Update(hub, 16)";
    // The track's rotation, half a turn about z.
    const std::string turning =
        "q = V.BoneTrack_get_boneQuat(track); V.Quaternion_set_w(q, 0); "
        "V.Quaternion_set_z(q, 1); ";
    const Row rows[] = {
        {"a scene line's first entity deleted", sceneLine + "V.delete_SceneEntity(a); " + bornAway,
         "SceneEntity", twoFrames,
         [&] {
             EXPECT_EQ(linePoints(), (std::vector<Number>{1, 1, 1, 2, 2, 2}));
         },
         "V.Scene_removeEntity(s, line); V.Scene_removeEntity(s, reborn); "
         "V.delete_SceneLine(line); V.delete_SceneEntity(b)"},
        {"a scene line's second entity deleted", sceneLine + "V.delete_SceneEntity(b); " + bornAway,
         "SceneEntity", twoFrames,
         [&] {
             EXPECT_EQ(linePoints(), (std::vector<Number>{1, 1, 1, 2, 2, 2}));
         },
         "V.Scene_removeEntity(s, line); V.Scene_removeEntity(s, reborn); "
         "V.delete_SceneLine(line); V.delete_SceneEntity(a)"},
        {"a bone track's own bone deleted",
         "bone = V.Bone('b'); track = V.BoneTrack(bone, 1); " + turning +
             "V.delete_Bone(bone); reborn = V.Bone('r'); m = moveTo(4, 5, 6); "
             "V.Bone_setBaseMatrix(reborn, m); V.delete_Matrix4(m)",
         "Bone", "V.BoneTrack_Update(track)", [&] { asMade(held<Bone>("reborn"), Matrix4()); },
         "V.delete_BoneTrack(track)"},
        {"a playing animation's bone, deleted with its skeleton",
         "sk = V.Skeleton(skeletonFile); anim = V.SkeletonAnimation('a', 1); "
         "track = V.BoneTrack(V.Skeleton_getBone(sk, 0), 1); "
         "V.SkeletonAnimation_addBoneTrack(anim, track); " +
             turning +
             "V.SkeletonAnimation_Play(anim, false); "
             "V.delete_Skeleton(sk); reborn = V.Skeleton(skeletonFile)",
         "Skeleton", "V.CoreServices_Update(hub, 16); V.SkeletonAnimation_Update(anim)",
         [&] {
             const auto* reborn = held<Skeleton>("reborn");
             for (int i = 0; i < reborn->getNumBones(); i++)
                 asMade(reborn->getBone(i), reborn->getBone(i)->getBaseMatrix());
         },
         "V.delete_SkeletonAnimation(anim)"},
        {"a bone's parent bone deleted",
         "parent = V.Bone('p'); child = V.Bone('c'); V.Bone_setParentBone(child, parent); "
         "V.delete_Bone(parent); reborn = V.Bone('r'); m = moveTo(7, 0, 0); "
         "V.Bone_setBoneMatrix(reborn, m); V.Bone_setBaseMatrix(reborn, m); V.delete_Matrix4(m)",
         "Bone", "",
         [&] {
             EXPECT_EQ(eval("V.Bone_getParentBone(child) == nil"), "true");
             EXPECT_EQ(eval("taken(V.Bone_getFinalMatrix(child))"), "0,0,0");
             EXPECT_EQ(eval("taken(V.Bone_getFullBaseMatrix(child))"), "0,0,0");
         },
         "V.delete_Bone(child)"},
        {"a bone's child bone deleted",
         "parent = V.Bone('p'); child = V.Bone('c'); V.Bone_addChildBone(parent, child); "
         "V.delete_Bone(child); reborn = V.Bone('r')",
         "Bone", "",
         [&] {
             EXPECT_EQ(eval("V.Bone_getNumChildBones(parent)"), "0");
             EXPECT_EQ(eval("V.Bone_getChildBone(parent, 0) == nil"), "true");
         },
         "V.delete_Bone(parent)"},
        // The vertex was bound to the first skeleton's bone; its mesh then left the scene mesh,
        // and came back once the scene mesh had a skeleton that never bound it. Its bone went
        // with the first skeleton: the vertex goes to the origin, as one without a usable
        // assignment does.
        {"a vertex's bone, deleted with a skeleton its mesh was no longer under",
         "m = V.Mesh(1); poly = V.Polygon(); v = V.Polygon_addVertex(poly, 0, 0, 0); "
         "V.Vertex_addBoneAssignment(v, 0, 1); V.Mesh_addPolygon(m, poly); "
         "sm = V.SceneMesh('none'); old = V.SceneMesh_getMesh(sm); V.SceneMesh_setMesh(sm, m); "
         "V.delete_Mesh(old); sk = V.Skeleton(skeletonFile); V.SceneMesh_setSkeleton(sm, sk); "
         "other = V.Mesh(1); V.SceneMesh_setMesh(sm, other); "
         "V.delete_Skeleton(sk); reborn = V.Skeleton(skeletonFile); "
         "V.SceneMesh_setSkeleton(sm, reborn); V.SceneMesh_setMesh(sm, m)",
         "Skeleton", "V.SceneMesh_renderMeshLocally(sm)",
         [&] {
             const auto* v = static_cast<Vertex*>(lua.pointer("v"));
             EXPECT_EQ(std::vector<Number>({v->x, v->y, v->z}), std::vector<Number>({0, 0, 0}));
             EXPECT_EQ(v->boneAssignments[0]->bone.get(), nullptr);
         },
         "V.delete_SceneMesh(sm); V.delete_Mesh(other)"},
        // The shadow camera a light makes later draws the light's scene: none once it went.
        {"a light's scene deleted, then its shadows enabled",
         "o = V.Scene(); l = V.SceneLight(1, o, 1, 1, 1, 1); V.delete_Scene(o); "
         "reborn = V.Scene()",
         "Scene", "V.SceneLight_enableShadows(l, true, 32)",
         [&] {
             const Camera* shadow = held<SceneLight>("l")->getShadowCamera();
             ASSERT_NE(shadow, nullptr);
             EXPECT_EQ(shadow->getParentScene(), nullptr);
         },
         "V.delete_SceneLight(l)"},
        {"a script's scene manager's scene deleted, then the manager's pass",
         "sm = V.SceneManager(); o = V.Scene(); V.SceneManager_addScene(sm, o); "
         "V.delete_Scene(o); reborn = V.Scene()",
         "Scene", "V.SceneManager_Update(sm)",
         [&] { EXPECT_TRUE(held<SceneManager>("sm")->getScenes().empty()); },
         "V.delete_SceneManager(sm)"},
        {"a script's scene manager's scene deleted, then the manager",
         "sm = V.SceneManager(); o = V.Scene(); V.SceneManager_addScene(sm, o); "
         "V.delete_Scene(o); reborn = V.Scene()",
         "Scene", "V.delete_SceneManager(sm)", [] {}, ""},
        {"a script's scene manager's render texture deleted",
         "sm = V.SceneManager(); cam = V.Scene_getDefaultCamera(s); "
         "rt = V.SceneRenderTexture(s, cam, 8, 8); V.SceneManager_registerRenderTexture(sm, rt); "
         "V.delete_SceneRenderTexture(rt); reborn = V.SceneRenderTexture(s, cam, 8, 8)",
         "SceneRenderTexture", "V.SceneManager_UpdateVirtual(sm)",
         [&] {
             EXPECT_TRUE(held<SceneManager>("sm")->getRenderTextures().empty());
             EXPECT_EQ(framebufferBinds(), 0);
         },
         "V.delete_SceneManager(sm)"},
    };
    for (const Row& row : rows) runRow(row);
}

// A script's manager handed nothing lists nothing, and both its passes run over the rest.
TEST_F(LinkLifetimeRows, ASceneManagerGivenNothingListsNothing) {
    ASSERT_EQ(run("s = V.Scene(); sm = V.SceneManager(); V.SceneManager_addScene(sm, null); "
                  "V.SceneManager_addScene(sm, s); V.SceneManager_registerRenderTexture(sm, null); "
                  "V.SceneManager_Update(sm); V.SceneManager_UpdateVirtual(sm)"),
              "");
    EXPECT_EQ(held<SceneManager>("sm")->getScenes(), std::vector<Scene*>{held<Scene>("s")});
    EXPECT_TRUE(held<SceneManager>("sm")->getRenderTextures().empty());
    EXPECT_EQ(
        run("V.SceneManager_removeScene(sm, s); V.delete_SceneManager(sm); V.delete_Scene(s)"), "");
}

// A skeleton bound to a mesh and made its child: deleted, it unbinds the mesh and leaves its
// children, so the next frame updates nothing freed. The second half is the entity tree's.
TEST_F(LinkLifetimeRows, ASkinnedMeshsSkeletonDeletedWhileItsChildLeavesBoth) {
    if (!deletedChildLeavesItsParent())
        GTEST_SKIP() << "needs a deleted entity to leave its parent's children";
    runRow({"the skeleton deleted",
            "sm = V.SceneMesh('none'); sk = V.Skeleton(skeletonFile); "
            "V.SceneMesh_setSkeleton(sm, sk); V.Entity_addChild(sm, sk); "
            "V.Scene_addEntity(s, sm); V.delete_Skeleton(sk); reborn = V.Skeleton(skeletonFile)",
            "Skeleton", "V.CoreServices_Update(hub, 16)",
            [&] {
                EXPECT_EQ(eval("V.Entity_getNumChildren(sm)"), "0");
                EXPECT_EQ(eval("V.SceneMesh_getSkeleton(sm) == nil"), "true");
            },
            "V.Scene_removeEntity(s, sm); V.delete_SceneMesh(sm)"});
}

} // namespace
