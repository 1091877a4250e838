// The light, mesh, primitive, label and line rows through the real interpreter (headless: a
// renderer that records mesh draws and makes CPU-only textures, the DejaVu fonts): the entity
// rows on each of these classes (and on bones and skeletons) at the object's own address, delete rows of a base running
// the most derived destructor, the virtual Render rows running the object's override, the
// optional arguments and their defaults, fields by value and by address, value arguments
// copied, and the scene's light list. Checks of one object are Lua tables of cases, each
// reported by its label. The group runs under ASan and LeakSanitizer, so a row that leaks or
// frees twice is reported.
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"
#include "scenes/ZvSkeleton.h"
#include "screens/ZvEntity.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/MeshRecordingRenderer.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::asBase;

namespace {

// The hub's renderer records draws; "sans" is DejaVu Sans; `hub` and `fonts` are set in Lua,
// and failing() is defined.
class SceneObjectRows : public zvtest::HubRowFixture<zvtest::MeshRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
        ASSERT_EQ(run(zvtest::caseChecker), "");
        renderer.log.clear();
    }

    // The labels of the failing cases of the Lua table `cases`.
    std::string failures(const std::string& cases) { return zvtest::failingCases(lua, cases); }
    long count(const std::string& line) const {
        return std::count(renderer.log.begin(), renderer.log.end(), line);
    }
    static MaterialManager* materials() {
        return CoreServices::getInstance()->getMaterialManager();
    }
    static bool managed(Texture* t) {
        const auto list = materials()->getTextures();
        return std::find(list.begin(), list.end(), t) != list.end();
    }
    // A box mesh file of six faces, as the mesh writer stores it.
    std::string boxFile() {
        Mesh box(Mesh::MESH_QUADS);
        box.createBox(2, 2, 2);
        EXPECT_TRUE(box.saveToFile(String(dir.file("box.mesh"))));
        return dir.file("box.mesh");
    }
    // A 1 x 1 RGBA PNG named `name` on the disk.
    std::string png(const std::string& name) {
        zvtest::PngFixture fixture;
        fixture.width = fixture.height = 1;
        fixture.rows = {10, 20, 30, 255};
        dir.write(name, zvtest::writePng(fixture));
        return dir.file(name);
    }

    zvtest::TempDir dir;
    zvtest::LogCapture logged; // the mesh reader's and the materials' lines
};

// Subclasses whose Render notes its call, to tell the override from the base.
class NotedLight : public SceneLight {
public:
    NotedLight(std::vector<std::string>* log, Scene* scene)
        : SceneLight(AREA_LIGHT, scene, 1, 1, 1, 1), log(log) {}
    void Render() override { log->push_back("noted light"); }
    std::vector<std::string>* log;
};
class NotedLine : public SceneLine {
public:
    explicit NotedLine(std::vector<std::string>* log) : SceneLine(nullptr, nullptr), log(log) {}
    void Render() override { log->push_back("noted line"); }
    std::vector<std::string>* log;
};
class NotedPrimitive : public ScenePrimitive {
public:
    explicit NotedPrimitive(std::vector<std::string>* log) : ScenePrimitive(TYPE_BOX), log(log) {}
    void Render() override { log->push_back("noted primitive"); }
    std::vector<std::string>* log;
};

} // namespace

// Every class here hands its Entity part (and its SceneEntity part, and for the mesh kinds its
// SceneMesh part) out at the object's own address, so the rows of those classes serve it.
TEST_F(SceneObjectRows,
       EntityRowsServeEveryLightMeshPrimitiveLabelLineBoneAndSkeletonAtItsOwnAddress) {
    struct Kind {
        const char* make;
        Entity* (*entity)(void*);
        SceneEntity* (*sceneEntity)(void*);
        SceneMesh* (*sceneMesh)(void*); // null for the kinds that are no scene mesh
        const char* remove;             // its delete_ row
    } kinds[] = {
        {"V.SceneLight(1, s, 1)", asBase<Entity, SceneLight>, asBase<SceneEntity, SceneLight>,
         nullptr, "delete_SceneLight"},
        {"V.SceneMesh(file)", asBase<Entity, SceneMesh>, asBase<SceneEntity, SceneMesh>,
         asBase<SceneMesh, SceneMesh>, "delete_SceneMesh"},
        {"V.ScenePrimitive(0)", asBase<Entity, ScenePrimitive>, asBase<SceneEntity, ScenePrimitive>,
         asBase<SceneMesh, ScenePrimitive>, "delete_ScenePrimitive"},
        {"V.SceneLabel('sans', 'Hi', 12, 0.1, 0)", asBase<Entity, SceneLabel>,
         asBase<SceneEntity, SceneLabel>, asBase<SceneMesh, SceneLabel>, "delete_SceneLabel"},
        {"V.SceneLine(a, b)", asBase<Entity, SceneLine>, asBase<SceneEntity, SceneLine>, nullptr,
         "delete_SceneLine"},
        {"V.Bone('b')", asBase<Entity, Bone>, asBase<SceneEntity, Bone>, nullptr, "delete_Bone"},
        {"V.Skeleton('none.skel')", asBase<Entity, Skeleton>, asBase<SceneEntity, Skeleton>,
         nullptr, "delete_Skeleton"},
    };
    ASSERT_EQ(
        run("s = V.Scene(); a = V.SceneEntity(); b = V.SceneEntity(); file = '" + boxFile() + "'"),
        "");
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.make);
        ASSERT_EQ(run(std::string("e = ") + k.make), "");
        void* e = lua.pointer("e");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(static_cast<void*>(k.entity(e)), e);
        EXPECT_EQ(static_cast<void*>(k.sceneEntity(e)), e);
        ASSERT_EQ(run("V.Entity_setPosition(e, 1, 2, 3); p = V.Entity_getPosition(e)"), "");
        EXPECT_EQ(eval("V.Vector3_get_x(p) .. V.Vector3_get_y(p) .. V.Vector3_get_z(p)"), "123");
        EXPECT_EQ(k.entity(e)->getPosition().y, 2);
        ASSERT_EQ(run("V.delete_Vector3(p); V.Entity_setColor(e, 0.5, 0.25, 1, 1)"), "");
        EXPECT_EQ(k.entity(e)->color.g, 0.25);
        ASSERT_EQ(run("V.SceneEntity_set_castShadows(e, false); V.Scene_addEntity(s, e)"), "");
        EXPECT_FALSE(k.sceneEntity(e)->castShadows);
        EXPECT_EQ(eval("V.Scene_getEntity(s, 0) == e"), "true");
        ASSERT_EQ(run("V.Scene_removeEntity(s, e)"), "");
        if (k.sceneMesh) {
            EXPECT_EQ(static_cast<void*>(k.sceneMesh(e)), e);
            lua.setPointer("m", k.sceneMesh(e)->getMesh());
            EXPECT_EQ(eval("V.SceneMesh_getMesh(e) == m"), "true");
            lua.setPointer("index", &k.sceneMesh(e)->lightmapIndex);
            EXPECT_EQ(eval("rawequal(V.SceneMesh_get_lightmapIndex(e), index)"), "true");
        }
        zvtest::CapturedFd out(1); // a light's farewell line
        ASSERT_EQ(run(std::string("V.") + k.remove + "(e)"), "");
    }
    EXPECT_EQ(run("V.delete_SceneEntity(a); V.delete_SceneEntity(b); V.delete_Scene(s)"), "");
}

// A delete row of a base class runs the object's own destructor: the label releases its
// texture, the light writes its line once.
TEST_F(SceneObjectRows, DeleteRowsOfABaseRunTheMostDerivedDestructor) {
    ASSERT_EQ(
        run("label = V.SceneLabel('sans', 'Hi', 12, 0.1, 0); t = V.SceneMesh_getTexture(label)"),
        "");
    auto* texture = static_cast<Texture*>(lua.pointer("t"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(managed(texture));
    ASSERT_EQ(run("V.delete_SceneMesh(label)"), "");
    EXPECT_FALSE(managed(texture));

    ASSERT_EQ(run("s = V.Scene(); light = V.SceneLight(0, s, 1); p = V.ScenePrimitive(2)"), "");
    zvtest::CapturedFd out(1);
    ASSERT_EQ(run("V.delete_SceneEntity(light); V.delete_Entity(p); V.delete_Scene(s)"), "");
    EXPECT_EQ(out.text(), "Destroying scene light...\n");
    // Null is ignored by every delete row here; nil is no object.
    EXPECT_EQ(
        run("V.delete_SceneLight(null); V.delete_SceneMesh(null); V.delete_ScenePrimitive(null); "
            "V.delete_SceneLabel(null); V.delete_SceneLine(null)"),
        "");
    EXPECT_TRUE(argumentError(run("V.delete_SceneLabel(nil)"), 1));
}

// The Render rows go through the object's virtual table: a subclass's override runs, and a
// base's row on a derived object runs the derived class's member.
TEST_F(SceneObjectRows, RenderRowsRunTheObjectsOverride) {
    std::vector<std::string> noted;
    Scene scene;
    NotedLight light(&noted, &scene);
    NotedLine line(&noted);
    NotedPrimitive primitive(&noted);
    lua.setPointer("light", static_cast<SceneLight*>(&light));
    lua.setPointer("line", static_cast<SceneLine*>(&line));
    lua.setPointer("prim", static_cast<SceneMesh*>(&primitive));
    struct Case {
        const char* call;
        const char* noted; // what the override noted; null when the engine's member ran
    } cases[] = {
        {"V.SceneLight_Render(light)", "noted light"},
        {"V.SceneLine_Render(line)", "noted line"},
        {"V.SceneMesh_Render(prim)", "noted primitive"},
        {"V.Entity_Render(prim)", "noted primitive"},
    };
    for (const Case& c : cases) {
        noted.clear();
        ASSERT_EQ(run(c.call), "") << c.call;
        EXPECT_EQ(noted, std::vector<std::string>{c.noted}) << c.call;
    }
    // The engine's own: a light draws nothing, a primitive's mesh row draws its box.
    ASSERT_EQ(run("s = V.Scene(); l = V.SceneLight(0, s, 1); box = V.ScenePrimitive(0); "
                  "V.Scene_addEntity(s, box)"),
              "");
    renderer.draws.clear();
    ASSERT_EQ(run("V.SceneLight_Render(l); V.SceneMesh_Render(box)"), "");
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].positions.size(), 6u * 4 * 3); // six quads
    zvtest::CapturedFd out(1);
    EXPECT_EQ(
        run("V.Scene_removeEntity(s, box); V.delete_ScenePrimitive(box); V.delete_SceneLight(l); "
            "V.delete_Scene(s)"),
        "");
}

// The light's edge cases: defaults of the constructor's attenuation and of the colour's alpha
// and the shadow map's size; the stored spot cone; colours by channel; fields by address.
TEST_F(SceneObjectRows, LightRowsTakeTheirDefaultsAndStoreWhatTheirGettersReturn) {
    ASSERT_EQ(run(R"(
        s = V.Scene()
        plain = V.SceneLight(1, s, 2)                     -- only the required three
        some = V.SceneLight(0, s, 3, 0.5, nil, '0.25')    -- nil left out, a numeric string read
        wrong = V.SceneLight(0, s, 3, true, {}, 'x')      -- other types: the defaults
        diffuse = V.SceneLight_get_lightColor(plain); V.Color_set_a(diffuse, 0.3)
        V.SceneLight_setDiffuseLightColor(plain, 0.1, 0.2, 0.4)
        specular = V.SceneLight_get_specularLightColor(plain)
        V.SceneLight_setSpecularLightColor(plain, 0.5, 0.6, 0.7, 0.8)
        V.Color_set_a(V.SceneLight_get_specularLightColor(some), 0.5)
        V.SceneLight_setLightColor(some, 0.1, 0.2, 0.3)           -- alpha 1
        V.SceneLight_setLightColor(wrong, 0.1, 0.2, 0.3, '0.25')
        V.SceneLight_setSpotlightProperties(plain, 40, 0.1)
        V.SceneLight_setSpotlightProperties(some, 60, 0)
        V.SceneLight_setAttenuation(wrong, 2, 3, 4)
        V.SceneLight_setIntensity(some, 0.5)
        V.SceneLight_setLightImportance(plain, 2.5); V.SceneLight_setLightImportance(some, 3.5)
        V.SceneLight_enableDebugDraw(plain, true)
    )"),
              "");
    const std::string cases = R"({
        {'plain constant', function() return V.SceneLight_getConstantAttenuation(plain) end, 1},
        {'plain linear', function() return V.SceneLight_getLinearAttenuation(plain) end, 1},
        {'plain quadratic', function() return V.SceneLight_getQuadraticAttenuation(plain) end, 1},
        {'some constant', function() return V.SceneLight_getConstantAttenuation(some) end, 0.5},
        {'some linear', function() return V.SceneLight_getLinearAttenuation(some) end, 1},
        {'some quadratic', function() return V.SceneLight_getQuadraticAttenuation(some) end, 0.25},
        {'wrong kept 1 until set', function() return V.SceneLight_getConstantAttenuation(wrong) end, 2},
        {'set linear', function() return V.SceneLight_getLinearAttenuation(wrong) end, 3},
        {'set quadratic', function() return V.SceneLight_getQuadraticAttenuation(wrong) end, 4},
        {'intensity', function() return V.SceneLight_getIntensity(plain) end, 2},
        {'set intensity', function() return V.SceneLight_getIntensity(some) end, 0.5},
        {'type', function() return V.SceneLight_getType(plain) end, 1},
        {'light type', function() return V.SceneLight_getLightType(plain) end, 1},
        {'area type', function() return V.SceneLight_getType(some) end, 0},
        {'area light type', function() return V.SceneLight_getLightType(some) end, 0},
        {'cutoff', function() return V.SceneLight_getSpotlightCutoff(plain) end, 40},
        {'cone bound', function() return V.SceneLight_getSpotlightExponent(plain) end,
         math.cos(40 * 0.0174532925) - 0.002},
        {'cone bound near', function() return math.abs(V.SceneLight_getSpotlightExponent(plain) - 0.7640444) < 1e-7 end, true},
        {'cutoff 60', function() return V.SceneLight_getSpotlightCutoff(some) end, 60},
        {'cone bound 60', function() return V.SceneLight_getSpotlightExponent(some) end, math.cos(60 * 0.0174532925)},
        {'diffuse r', function() return V.Color_get_r(diffuse) end, 0.1},
        {'diffuse g', function() return V.Color_get_g(diffuse) end, 0.2},
        {'diffuse b', function() return V.Color_get_b(diffuse) end, 0.4},
        {'diffuse alpha stays', function() return V.Color_get_a(diffuse) end, 0.3},
        {'specular r', function() return V.Color_get_r(specular) end, 0.5},
        {'specular g', function() return V.Color_get_g(specular) end, 0.6},
        {'specular b', function() return V.Color_get_b(specular) end, 0.7},
        {'specular a', function() return V.Color_get_a(specular) end, 0.8},
        {'light colour alpha 1', function() return V.Color_get_a(V.SceneLight_get_specularLightColor(some)) end, 1},
        {'light colour blue', function() return V.Color_get_b(V.SceneLight_get_specularLightColor(some)) end, 0.3},
        {'light colour diffuse', function() return V.Color_get_g(V.SceneLight_get_lightColor(some)) end, 0.2},
        {'light colour alpha given', function() return V.Color_get_a(V.SceneLight_get_specularLightColor(wrong)) end, 0.25},
        {'same address', function() return rawequal(diffuse, V.SceneLight_get_lightColor(plain)) end, true},
        {'importance 2.5', function() return V.SceneLight_getLightImportance(plain) end, 2},
        {'importance 3.5', function() return V.SceneLight_getLightImportance(some) end, 4},
        {'no shadows', function() return V.SceneLight_areShadowsEnabled(plain) end, false},
        {'no map', function() return V.SceneLight_getZBufferTexture(plain) end, nil},
    })";
    EXPECT_EQ(failures(cases), "");
    auto* plain = held<SceneLight>("plain");
    EXPECT_EQ(lua.pointer("diffuse"), &plain->lightColor);
    EXPECT_EQ(lua.pointer("specular"), &plain->specularLightColor);

    // Each view matrix row call hands out a new copy of the member.
    ASSERT_EQ(run("m1 = V.SceneLight_getLightViewMatrix(plain); m2 = "
                  "V.SceneLight_getLightViewMatrix(plain)"),
              "");
    EXPECT_NE(lua.pointer("m1"), lua.pointer("m2"));
    EXPECT_NE(lua.pointer("m1"), &plain->getLightViewMatrix());
    EXPECT_EQ(held<Matrix4>("m1")->m[5], 1);
    ASSERT_EQ(run("V.delete_Matrix4(m1); V.delete_Matrix4(m2)"), "");

    // Required arguments are checked; a wrong optional one is not.
    EXPECT_TRUE(argumentError(run("V.SceneLight(0, s)"), 3));
    EXPECT_TRUE(argumentError(run("V.SceneLight('0', s, 1)"), 1));
    EXPECT_TRUE(argumentError(run("V.SceneLight(0, 5, 1)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLight_setLightColor(plain, 1, 1)"), 4));
    EXPECT_TRUE(argumentError(run("V.SceneLight_setSpecularLightColor(plain, 1, 1, 1)"), 5));
    EXPECT_TRUE(argumentError(run("V.SceneLight_enableShadows(plain)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLight_enableDebugDraw(plain, 1)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLight_getIntensity(3)"), 1));
    zvtest::CapturedFd out(1);
    EXPECT_EQ(
        run("V.delete_SceneLight(plain); V.delete_SceneLight(some); V.delete_SceneLight(wrong); "
            "V.delete_Scene(s)"),
        "");
}

// Shadows: a 256 x 256 map unless another size is given as a number; the depth pass into it.
TEST_F(SceneObjectRows, ShadowRowsMakeTheMapAndRunTheDepthPass) {
    ASSERT_EQ(run(R"(
        s = V.Scene()
        a = V.SceneLight(1, s, 1); b = V.SceneLight(1, s, 1); c = V.SceneLight(1, s, 1)
        V.SceneLight_enableShadows(a, true)
        V.SceneLight_enableShadows(b, true, 64.5)
        V.SceneLight_enableShadows(c, true, 'x')
        V.SceneLight_setShadowMapFOV(a, 75)
    )"),
              "");
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"createRenderTextures(256,256,0)",
                                                      "createRenderTextures(64,64,0)",
                                                      "createRenderTextures(256,256,0)"}));
    EXPECT_EQ(failures(R"({
        {'on', function() return V.SceneLight_areShadowsEnabled(a) end, true},
        {'width', function() return V.Texture_getWidth(V.SceneLight_getZBufferTexture(a)) end, 256},
        {'height', function() return V.Texture_getHeight(V.SceneLight_getZBufferTexture(a)) end, 256},
        {'given', function() return V.Texture_getWidth(V.SceneLight_getZBufferTexture(b)) end, 64},
        {'not a number', function() return V.Texture_getWidth(V.SceneLight_getZBufferTexture(c)) end, 256},
    })"),
              "");
    EXPECT_EQ(held<SceneLight>("a")->getShadowMapFOV(), 75);

    renderer.log.clear();
    ASSERT_EQ(run("V.SceneLight_renderDepthMap(a, s)"), "");
    EXPECT_EQ(count("viewport(256,256)"), 1);
    EXPECT_EQ(count("bindFrameBufferTexture t1"), 1);
    ASSERT_EQ(run("V.SceneLight_enableShadows(a, false)"), "");
    EXPECT_EQ(eval("V.SceneLight_areShadowsEnabled(a)"), "false");
    zvtest::CapturedFd out(1);
    EXPECT_EQ(run("V.delete_SceneLight(a); V.delete_SceneLight(b); V.delete_SceneLight(c); "
                  "V.delete_Scene(s)"),
              "");
}

// The scene's light list: a light added is listed, placed and handed to the renderer with the
// frame; removed, it leaves both lists; nothing is deleted either way.
TEST_F(SceneObjectRows, SceneLightListRows) {
    ASSERT_EQ(run(R"(
        s = V.Scene(); l = V.SceneLight(0, s, 0.75); here = V.Vector3(0, 0, 0)
        V.Scene_addLight(s, null)
        V.Scene_addLight(s, l)
    )"),
              "");
    EXPECT_EQ(failures(R"({
        {'lights', function() return V.Scene_getNumLights(s) end, 1},
        {'the light', function() return V.Scene_getLight(s, 0) == l end, true},
        {'entities', function() return V.Scene_getNumEntities(s) end, 1},
        {'an entity', function() return V.Scene_getEntity(s, 0) == l end, true},
        {'nearest', function() return V.Scene_getNearestLight(s, here) == l end, true},
        {'past the list', function() return V.Scene_getLight(s, 1) end, nil},
    })"),
              "");
    ASSERT_EQ(run("V.Scene_Render(s)"), "");
    ASSERT_EQ(renderer.lights.size(), 1u);
    EXPECT_EQ(renderer.lights[0].intensity, 0.75);
    ASSERT_EQ(run("V.Scene_removeLight(s, l)"), "");
    EXPECT_EQ(failures(R"({
        {'no lights', function() return V.Scene_getNumLights(s) end, 0},
        {'no entities', function() return V.Scene_getNumEntities(s) end, 0},
        {'no nearest', function() return V.Scene_getNearestLight(s, here) end, nil},
        {'still a light', function() return V.SceneLight_getIntensity(l) end, 0.75},
    })"),
              "");
    EXPECT_TRUE(argumentError(run("V.Scene_addLight(s, 1)"), 2));
    EXPECT_TRUE(argumentError(run("V.Scene_removeLight(s)"), 2));
    zvtest::CapturedFd out(1);
    EXPECT_EQ(run("V.delete_SceneLight(l); V.delete_Vector3(here); V.delete_Scene(s)"), "");
}

// A scene mesh from a file, its fields by value and by address, its texture, material,
// skeleton and mesh rows, and the two ways it draws.
TEST_F(SceneObjectRows, SceneMeshRowsReachTheirMembers) {
    auto* shader = new zvtest::PlainShader();
    Material* material = new Material("shiny");
    material->addShader(shader, shader->createBinding());
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    material->setResourceName("shiny");
    resources->addResource(material); // the manager deletes the material, then the shader
    resources->addResource(shader);
    Skeleton skeleton;
    lua.setPointer("mat", material);
    lua.setPointer("skel", &skeleton);
    ASSERT_EQ(
        run("s = V.Scene(); m = V.SceneMesh('" + boxFile() + "'); other = V.SceneMesh('" +
            dir.file("missing.mesh") + "'); V.Scene_addEntity(s, m); one = '" + png("one.png") +
            "'; two = '" + png("two.png") + "'; three = '" + png("three.png") + "'"),
        "");
    EXPECT_NE(logged.take().find("missing.mesh"), std::string::npos);
    auto* mesh = held<SceneMesh>("m");

    EXPECT_EQ(failures(R"({
        {'faces', function() return V.Mesh_getPolygonCount(V.SceneMesh_getMesh(m)) end, 6},
        {'missing file: empty', function() return V.Mesh_getPolygonCount(V.SceneMesh_getMesh(other)) end, 0},
        {'no texture', function() return V.SceneMesh_getTexture(m) end, nil},
        {'no material', function() return V.SceneMesh_getMaterial(m) end, nil},
        {'no binding', function() return V.SceneMesh_getLocalShaderOptions(m) end, nil},
        {'no skeleton', function() return V.SceneMesh_getSkeleton(m) end, nil},
        {'lightmap index by address', function() return type(V.SceneMesh_get_lightmapIndex(m)) end, 'userdata'},
        {'normals off', function() return V.SceneMesh_get_showVertexNormals(m) end, false},
        {'owns none', function() return V.SceneMesh_get_ownsSkeleton(m) end, false},
        {'bool setter takes truth', function() V.SceneMesh_set_showVertexNormals(m, 0); return V.SceneMesh_get_showVertexNormals(m) end, true},
        {'nil is false', function() V.SceneMesh_set_showVertexNormals(m, nil); return V.SceneMesh_get_showVertexNormals(m) end, false},
        {'clamped by default', function() V.SceneMesh_loadTexture(m, one); return V.Texture_get_clamp(V.SceneMesh_getTexture(m)) end, true},
        {'not clamped', function() V.SceneMesh_loadTexture(m, two, false); return V.Texture_get_clamp(V.SceneMesh_getTexture(m)) end, false},
        {'1 is no boolean', function() V.SceneMesh_loadTexture(other, three, 1); return V.Texture_get_clamp(V.SceneMesh_getTexture(other)) end, true},
        {'set texture', function() local t = V.SceneMesh_getTexture(other); V.SceneMesh_setTexture(m, t); return V.SceneMesh_getTexture(m) == t end, true},
        {'unknown material name', function() V.SceneMesh_setMaterialByName(m, 'dull'); return V.SceneMesh_getMaterial(m) end, nil},
        {'material by name', function() V.SceneMesh_setMaterialByName(m, 'shiny'); return V.SceneMesh_getMaterial(m) == mat end, true},
        {'its binding', function() return type(V.SceneMesh_getLocalShaderOptions(m)) end, 'userdata'},
        {'no material again', function() V.SceneMesh_setMaterial(m, null); return V.SceneMesh_getLocalShaderOptions(m) end, nil},
        {'material', function() V.SceneMesh_setMaterial(other, mat); return V.SceneMesh_getMaterial(other) == mat end, true},
        {'borrowed skeleton', function() V.SceneMesh_setSkeleton(m, skel); return V.SceneMesh_getSkeleton(m) == skel end, true},
        {'not owned', function() return V.SceneMesh_get_ownsSkeleton(m) end, false},
    })"),
              "");
    lua.setPointer("index", &mesh->lightmapIndex);
    EXPECT_EQ(eval("rawequal(V.SceneMesh_get_lightmapIndex(m), index)"), "true");

    // A loaded skeleton is a child the mesh owns (freed with it: LeakSanitizer watches).
    ASSERT_EQ(run("V.SceneMesh_loadSkeleton(other, 'missing.skeleton')"), "");
    EXPECT_EQ(eval("V.SceneMesh_get_ownsSkeleton(other)"), "true");
    auto* other = held<SceneMesh>("other");
    ASSERT_NE(other->getSkeleton(), nullptr);
    EXPECT_EQ(other->getChildAtIndex(0), other->getSkeleton());

    // Drawn on the CPU, then from the vertex buffer the row has built.
    renderer.draws.clear();
    renderer.log.clear();
    ASSERT_EQ(run("V.SceneMesh_renderMeshLocally(m)"), "");
    EXPECT_EQ(renderer.draws.size(), 1u);
    ASSERT_EQ(run("V.SceneMesh_cacheToVertexBuffer(m, true); V.SceneMesh_Render(m)"), "");
    EXPECT_EQ(count("createVertexBufferForMesh"), 1);
    EXPECT_EQ(count("drawVertexBuffer(0)"), 1);
    EXPECT_EQ(renderer.draws.size(), 1u);
    ASSERT_EQ(run("V.SceneMesh_cacheToVertexBuffer(m, false); V.SceneMesh_Render(m)"), "");
    EXPECT_EQ(renderer.draws.size(), 2u);

    // A new mesh is the scene mesh's; the one it replaces is not deleted.
    ASSERT_EQ(run("old = V.SceneMesh_getMesh(m); fresh = V.Mesh(0); V.SceneMesh_setMesh(m, fresh)"),
              "");
    EXPECT_EQ(eval("V.SceneMesh_getMesh(m) == fresh"), "true");
    EXPECT_EQ(mesh->getMesh(), lua.pointer("fresh"));
    ASSERT_EQ(run("V.delete_Mesh(old)"), "");

    EXPECT_TRUE(argumentError(run("V.SceneMesh(5)"), 1));
    EXPECT_TRUE(argumentError(run("V.SceneMesh_loadTexture(m)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneMesh_setMaterialByName(m, nil)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneMesh_cacheToVertexBuffer(m, 'yes')"), 2));
    EXPECT_EQ(run("V.Scene_removeEntity(s, m); V.delete_SceneMesh(m); V.delete_SceneMesh(other); "
                  "V.delete_Scene(s)"),
              "");
}

// ScenePrimitive with only a type builds from 1, 1, 1, 0, 0, for every kind; each value given
// as a number (or a string that reads as one) is used, any other stays its default.
TEST_F(SceneObjectRows, PrimitivesTakeTheFiveSizesInTheConstructorsOrder) {
    struct Case {
        const char* args;
        int type;
        Number v1, v2, v3, v4, v5;
    } cases[] = {
        {"0", 0, 1, 1, 1, 0, 0},
        {"1", 1, 1, 1, 1, 0, 0},
        {"2", 2, 1, 1, 1, 0, 0},
        {"3", 3, 1, 1, 1, 0, 0},
        {"4", 4, 1, 1, 1, 0, 0},
        {"5", 5, 1, 1, 1, 0, 0},
        {"6", 6, 1, 1, 1, 0, 0},
        {"0, 2", 0, 2, 1, 1, 0, 0},
        {"0, nil, '3'", 0, 1, 3, 1, 0, 0},
        {"0, true, 2, 3", 0, 1, 2, 3, 0, 0},
        {"6, 2, 0.5, 8, 6", 6, 2, 0.5, 8, 6, 0},
        {"2.5, 1.5, 8, {}, 3", 2, 1.5, 8, 1, 3, 0}, // the type rounds half to even
        {"2, 1, 6, 6, 0, 9", 2, 1, 6, 6, 0, 9},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("p = V.ScenePrimitive(") + c.args + ")"), "") << c.args;
        auto* byRow = held<ScenePrimitive>("p");
        ScenePrimitive direct(c.type, c.v1, c.v2, c.v3, c.v4, c.v5);
        EXPECT_EQ(byRow->getMesh()->getPolygonCount(), direct.getMesh()->getPolygonCount())
            << c.args;
        EXPECT_EQ(byRow->getMesh()->getMeshType(), direct.getMesh()->getMeshType()) << c.args;
        EXPECT_EQ(byRow->bBox.x, direct.bBox.x) << c.args;
        EXPECT_EQ(byRow->bBox.y, direct.bBox.y) << c.args;
        EXPECT_EQ(byRow->bBox.z, direct.bBox.z) << c.args;
        ASSERT_EQ(run("V.delete_ScenePrimitive(p)"), "");
    }
    ASSERT_EQ(run("p = V.ScenePrimitive(0, 2, 3, 4)"), "");
    EXPECT_EQ(held<ScenePrimitive>("p")->bBox.z, 4);
    EXPECT_EQ(run("V.delete_ScenePrimitive(p)"), "");
    EXPECT_TRUE(argumentError(run("V.ScenePrimitive()"), 1));
    EXPECT_TRUE(argumentError(run("V.ScenePrimitive('0')"), 1));
}

// A label made by its row is the label its constructor makes; setText replaces its texture
// and releases the one before.
TEST_F(SceneObjectRows, LabelRowsMakeAndRetextTheLabel) {
    ASSERT_EQ(
        run("lab = V.SceneLabel('sans', 'Hi', 12.5, 0.5, 0); inner = V.SceneLabel_getLabel(lab); "
            "first = V.SceneMesh_getTexture(lab)"),
        "");
    auto* label = held<SceneLabel>("lab");
    EXPECT_EQ(lua.pointer("inner"), label->getLabel());
    EXPECT_EQ(label->getLabel()->getText(), String("Hi"));
    SceneLabel direct("sans", "Hi", 12, 0.5, Label::LABEL_AA_GREY); // 12.5 rounds to 12
    EXPECT_EQ(label->getLabel()->getWidth(), direct.getLabel()->getWidth());
    EXPECT_EQ(label->bBoxRadius, direct.bBoxRadius);
    auto* first = static_cast<Texture*>(lua.pointer("first"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(managed(first));
    const int firstWidth = first->getWidth();
    const size_t textures = materials()->getTextures().size();

    // The old texture leaves the manager as the new one comes; the new one may well be born
    // where the old one was, so only what it holds tells the two apart.
    ASSERT_EQ(run("V.SceneLabel_setText(lab, 'Hello there')"), "");
    EXPECT_EQ(label->getLabel()->getText(), String("Hello there"));
    EXPECT_EQ(materials()->getTextures().size(), textures);
    ASSERT_TRUE(managed(label->getTexture()));
    EXPECT_EQ(label->getTexture()->getWidth(), static_cast<int>(label->getLabel()->getWidth()));
    EXPECT_GT(label->getTexture()->getWidth(), firstWidth);
    EXPECT_GT(label->bBoxRadius, direct.bBoxRadius);
    // A zero byte ends the text.
    ASSERT_EQ(run("V.SceneLabel_setText(lab, 'Hi\\0dden')"), "");
    EXPECT_EQ(label->getLabel()->getText(), String("Hi"));

    EXPECT_TRUE(argumentError(run("V.SceneLabel('sans', 'Hi', 12, 0.5)"), 5));
    EXPECT_TRUE(argumentError(run("V.SceneLabel('sans', 7, 12, 0.5, 0)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLabel_setText(lab, 7)"), 2));
    EXPECT_EQ(run("V.delete_SceneLabel(lab)"), "");
}

// A line row made with two entities follows them; made with none, it draws between the points
// it was given, copied when given, so the script's vectors can change afterwards.
TEST_F(SceneObjectRows, LineRowsFollowEntitiesOrCopyTheirPoints) {
    ASSERT_EQ(run(R"(
        s = V.Scene()
        a = V.SceneEntity(); V.Entity_setPosition(a, 1, 2, 3)
        b = V.SceneEntity(); V.Entity_setPosition(b, -1, 0, 5)
        follow = V.SceneLine(a, b)
        fixed = V.SceneLine(null, null)
        p = V.Vector3(4, 5, 6); q = V.Vector3(7, 8, 9)
        V.SceneLine_setStart(fixed, p); V.SceneLine_setEnd(fixed, q)
        V.Vector3_set_x(p, 100); V.Vector3_set_x(q, 100)
        for _, e in ipairs({a, b, follow, fixed}) do V.Scene_addEntity(s, e) end
        V.Entity_updateEntityMatrix(a); V.Entity_updateEntityMatrix(b)
    )"),
              "");
    renderer.draws.clear();
    ASSERT_EQ(run("V.SceneLine_Render(follow); V.SceneLine_Render(fixed)"), "");
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].type, Mesh::MESH_LINES);
    EXPECT_EQ(renderer.draws[0].positions, (std::vector<float>{1, 2, 3, -1, 0, 5}));
    EXPECT_EQ(renderer.draws[1].positions, (std::vector<float>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(eval("V.Vector3_get_x(p)"), "100");

    EXPECT_TRUE(argumentError(run("V.SceneLine(a)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLine(a, 5)"), 2));
    EXPECT_TRUE(argumentError(run("V.SceneLine_setStart(fixed, {})"), 2));
    EXPECT_EQ(run(R"(
        for _, e in ipairs({a, b, follow, fixed}) do V.Scene_removeEntity(s, e) end
        V.delete_SceneLine(follow); V.delete_SceneLine(fixed)
        V.delete_SceneEntity(a); V.delete_SceneEntity(b)
        V.delete_Vector3(p); V.delete_Vector3(q); V.delete_Scene(s)
    )"),
              "");
}
