// Textures, materials, shaders, fonts and meshes a script deletes while something else still
// borrows them, through the rows alone: one case for each kind of borrow, each deletion
// followed at once by a new object of the same kind, which the group's ASan options (no
// quarantine) put where the old one was. A borrower that kept the freed address would draw,
// list or read the newcomer; each must behave as it does with none.
#include "foundation/ZvModule.h"
#include "render/ZvCoreServices.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticle.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvScreenMesh.h"

#include "Bindings/HubRowFixture.h"
#include "Support/DrawRecorder.h"
#include "Support/FontSupport.h"
#include "Support/LogCapture.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"
#include "Support/WatchedSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// What one frame of the hub drew.
struct Frame {
    std::vector<Texture*> textures; // the texture of every draw (null: untextured)
    int materials = 0;              // applyMaterial calls
    int screenQuads = 0;            // a post-filter's passes

    bool allTextured() const {
        return !textures.empty() &&
               std::none_of(textures.begin(), textures.end(), [](Texture* t) { return !t; });
    }
    bool allUntextured() const {
        return !textures.empty() &&
               std::all_of(textures.begin(), textures.end(), [](Texture* t) { return !t; });
    }
};

// Lua globals: `hub`, `mm` (the hub's material manager), `folder` (holds "a.png", a 2 x 2
// texture once loaded), `sans` and `mono` (two font files), `up` and `zero` (vectors for the
// emitter constructors).
class ResourceLifetimeRows : public zvtest::HubRowFixture<zvtest::DrawRecorder> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        zvtest::PngFixture png;
        png.width = png.height = 2;
        png.rows.assign(16, 200);
        dir.write("a.png", zvtest::writePng(png));
        ASSERT_EQ(run("mm = V.CoreServices_getMaterialManager(hub); folder = '" + dir.path() +
                      "'; sans = '" + zvtest::SansPath + "'; mono = '" + zvtest::MonoPath +
                      "'; up = V.Vector3(0, 1, 0); zero = V.Vector3(0, 0, 0)"),
                  "");
    }
    void TearDown() override {
        EXPECT_EQ(run("V.delete_Vector3(up); V.delete_Vector3(zero)"), "");
        HubRowFixture::TearDown();
    }

    Frame frame() {
        renderer.draws.clear();
        renderer.log.clear();
        renderer.appliedBindings.clear();
        EXPECT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        Frame f;
        for (const auto& d : renderer.draws) f.textures.push_back(d.texture);
        for (const std::string& line : renderer.log) {
            if (line.rfind("applyMaterial", 0) == 0) f.materials++;
            if (line.rfind("drawScreenQuad", 0) == 0) f.screenQuads++;
        }
        return f;
    }

    zvtest::LogCapture logged; // lookups, folder loads, materials going
    zvtest::TempDir dir;
};

// What a frame shows of the borrow.
enum class Seen {
    Nothing,      // no frame is drawn for the case: its script reads the borrow itself
    Textured,     // every draw textured
    Untextured,   // every draw untextured
    Drawn,        // something drawn
    NothingDrawn, // no draw at all
    Material,     // drawn with a material
    NoMaterial    // drawn, without any material or post-filter pass
};

void expectSeen(Seen seen, const Frame& f) {
    switch (seen) {
    case Seen::Nothing: break;
    case Seen::Textured: EXPECT_TRUE(f.allTextured()); break;
    case Seen::Untextured: EXPECT_TRUE(f.allUntextured()); break;
    case Seen::Drawn: EXPECT_FALSE(f.textures.empty()); break;
    case Seen::NothingDrawn: EXPECT_TRUE(f.textures.empty()); break;
    case Seen::Material:
        EXPECT_FALSE(f.textures.empty());
        EXPECT_GT(f.materials, 0);
        break;
    case Seen::NoMaterial:
        EXPECT_FALSE(f.textures.empty());
        EXPECT_EQ(f.materials, 0);
        EXPECT_EQ(f.screenQuads, 0);
        break;
    }
}

// A scene `scene` holding a box `shown`, and a material `m` of one fixed-function pass whose
// shader is `shader`.
const char* const kLitBox =
    "scene = V.Scene(); shader = V.FixedShader(); m = V.Material('m'); "
    "V.Material_addShader(m, shader, V.FixedShader_createBinding(shader)); "
    "shown = V.ScenePrimitive(0, 1, 1, 1); V.Scene_addEntity(scene, shown); ";
const char* const kLitBoxGone =
    "V.Scene_removeEntity(scene, shown); V.delete_ScenePrimitive(shown); "
    "V.delete_Scene(scene); ";
// A script's resource manager `rm` that has loaded the folder, so "a.png" is its texture.
const char* const kLoaded =
    "rm = V.ResourceManager(); V.ResourceManager_addDirResource(rm, folder); ";

TEST_F(ResourceLifetimeRows, ABorrowerOfWhatAScriptDeletesBehavesAsWithNone) {
    const struct Case {
        const char* borrow;
        std::string made;    // Lua: the borrower and what it borrows
        Seen before;         // a frame while both live
        std::string gone;    // Lua: the deletion, then `reborn`, a new object of that kind
        Seen after;          // the next frame
        const char* holds;   // Lua: true afterwards
        std::string cleanup; // Lua: deletes what is left
        // C++ checks where no row reaches: what the frames handed over (the camera's filter
        // bindings), what the emitters make once their body texture or mesh is gone.
        std::function<void(bool afterwards)> handed;
    } cases[] = {
        {"the material manager's list: a managed texture",
         "t = V.MaterialManager_createNewTexture(mm, 2, 2)", Seen::Nothing,
         "V.delete_Texture(t); reborn = V.MaterialManager_createNewTexture(mm, 2, 2); "
         "V.Texture_set_scrollSpeedX(reborn, 1); V.MaterialManager_Update(mm, 1000)",
         Seen::Nothing, "V.Texture_getScrollOffsetX(reborn) == 1",
         "V.MaterialManager_deleteTexture(mm, reborn)", nullptr},
        // The texture names the manager that lists it; the manager went first.
        {"a texture: the script's material manager that listed it",
         "mm2 = V.MaterialManager(); t = V.MaterialManager_createNewTexture(mm2, 2, 2)",
         Seen::Nothing,
         "V.delete_MaterialManager(mm2); V.delete_Texture(t); reborn = V.MaterialManager()",
         Seen::Nothing, "true", "V.delete_MaterialManager(reborn)", nullptr},
        {"an image: its texture, shared from a script's resource manager that is deleted",
         std::string(kLoaded) + "screen = V.Screen(); shown = V.ScreenImage('a.png'); "
                                "V.Screen_addChild(screen, shown)",
         Seen::Textured,
         "V.delete_ResourceManager(rm); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         Seen::Untextured, "V.ScreenMesh_getTexture(shown) == nil",
         "V.Screen_removeChild(screen, shown); V.delete_ScreenImage(shown); "
         "V.delete_Screen(screen); "
         "V.MaterialManager_deleteTexture(mm, reborn)",
         nullptr},
        {"a shape: a render texture's target it shows, the render texture deleted",
         "scene = V.Scene(); rt = V.SceneRenderTexture(scene, V.Scene_getDefaultCamera(scene), 4, "
         "4); "
         "screen = V.Screen(); shown = V.ScreenShape(1, 4, 4); "
         "V.ScreenMesh_setTexture(shown, V.SceneRenderTexture_getTargetTexture(rt)); "
         "V.Screen_addChild(screen, shown)",
         Seen::Textured,
         "V.delete_SceneRenderTexture(rt); "
         "reborn = V.SceneRenderTexture(scene, V.Scene_getDefaultCamera(scene), 4, 4)",
         Seen::Untextured, "V.ScreenMesh_getTexture(shown) == nil",
         "V.delete_SceneRenderTexture(reborn); V.Screen_removeChild(screen, shown); "
         "V.delete_ScreenShape(shown); V.delete_Screen(screen); V.delete_Scene(scene)",
         nullptr},
        {"a screen emitter's bodies: their texture, from a script's resource manager",
         std::string(kLoaded) +
             "screen = V.Screen(); "
             "e = V.ScreenParticleEmitter('a.png', screen, 0, 0, 2, 2, up, zero, zero, zero)",
         Seen::Textured,
         "V.delete_ResourceManager(rm); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         Seen::Untextured, "true",
         "V.delete_ScreenParticleEmitter(e); V.delete_Screen(screen); "
         "V.MaterialManager_deleteTexture(mm, reborn)",
         [this](bool afterwards) {
             if (!afterwards) return;
             ParticleEmitter* emitter = held<ScreenParticleEmitter>("e")->getEmitter();
             emitter->setParticleCount(3); // a body made as without a texture
             ASSERT_EQ(emitter->getNumParticles(), 3u);
             EXPECT_EQ(static_cast<ScreenMesh*>(emitter->getParticle(2)->liveBody())->getTexture(),
                       nullptr);
         }},
        {"a scene mesh: its texture, from a script's resource manager",
         std::string(kLoaded) +
             "scene = V.Scene(); shown = V.ScenePrimitive(0, 1, 1, 1); "
             "V.SceneMesh_loadTexture(shown, 'a.png'); V.Scene_addEntity(scene, shown)",
         Seen::Textured,
         "V.delete_ResourceManager(rm); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         Seen::Untextured, "V.SceneMesh_getTexture(shown) == nil",
         std::string(kLitBoxGone) + "V.MaterialManager_deleteTexture(mm, reborn)", nullptr},
        // A label without a font changes nothing but its text.
        {"a label: the script's own font",
         "f = V.Font(sans); l = V.Label(f, 'Hi', 16, 0); width = V.Image_getWidth(l)",
         Seen::Nothing,
         "V.delete_Font(f); reborn = V.Font(mono); V.Label_setText(l, 'Hello there')",
         Seen::Nothing, "V.Label_getFont(l) == nil and V.Image_getWidth(l) == width",
         "V.delete_Label(l); V.delete_Font(reborn)", nullptr},
        {"a scene mesh: its material", std::string(kLitBox) + "V.SceneMesh_setMaterial(shown, m)",
         Seen::Material,
         "V.delete_Material(m); reborn = V.Material('n'); "
         "V.Material_addShader(reborn, shader, V.FixedShader_createBinding(shader))",
         Seen::NoMaterial, "V.SceneMesh_getMaterial(shown) == nil",
         std::string(kLitBoxGone) + "V.delete_Material(reborn); V.delete_FixedShader(shader)",
         nullptr},
        // The pass keeps its place with no shader: the mesh draws as without a material.
        {"a material: its shader", std::string(kLitBox) + "V.SceneMesh_setMaterial(shown, m)",
         Seen::Material, "V.delete_FixedShader(shader); reborn = V.FixedShader()", Seen::NoMaterial,
         "V.Material_getShader(m, 0) == nil and V.Material_getNumShaders(m) == 1",
         std::string(kLitBoxGone) + "V.delete_Material(m); V.delete_FixedShader(reborn)", nullptr},
        // A filter whose material is gone is no filter: the scene is drawn plainly.
        {"a camera: its post-filter material",
         std::string(kLitBox) +
             "camera = V.Scene_getDefaultCamera(scene); V.Camera_createPostFilter(camera, m)",
         Seen::Material,
         "V.delete_Material(m); reborn = V.Material('n'); "
         "V.Material_addShader(reborn, shader, V.FixedShader_createBinding(shader))",
         Seen::NoMaterial,
         "not V.Camera_hasFilterShader(camera) and V.Camera_getScreenShaderMaterial(camera) == nil",
         std::string(kLitBoxGone) + "V.delete_Material(reborn); V.delete_FixedShader(shader)",
         nullptr},
        // The filter's passes are handed no map of the light's, nor the newcomer's.
        {"a camera's post-filter: a light's shadow map as its light-depth input, the light deleted",
         std::string(kLitBox) +
             "camera = V.Scene_getDefaultCamera(scene); V.Camera_createPostFilter(camera, m); "
             "light = V.SceneLight(1, scene, 1, 1, 0, 0); V.SceneLight_enableShadows(light, true, "
             "8); "
             "V.Camera_setLightDepthTexture(camera, V.SceneLight_getZBufferTexture(light))",
         Seen::Material,
         "V.delete_SceneLight(light); reborn = V.SceneLight(1, scene, 1, 1, 0, 0); "
         "V.SceneLight_enableShadows(reborn, true, 8)",
         Seen::Material, "true",
         std::string(kLitBoxGone) +
             "V.delete_SceneLight(reborn); V.delete_Material(m); V.delete_FixedShader(shader)",
         [this](bool afterwards) {
             Camera* camera = held<Camera>("camera");
             ASSERT_FALSE(camera->getFilterBindings().empty());
             const std::vector<Texture*> inputs = zvtest::pointersOf(
                 static_cast<FixedShaderBinding*>(camera->getFilterBindings()[0])->textures);
             Texture* map = held<SceneLight>(afterwards ? "reborn" : "light")->getZBufferTexture();
             EXPECT_EQ(std::count(inputs.begin(), inputs.end(), map), afterwards ? 0 : 1);
             EXPECT_EQ(std::count(inputs.begin(), inputs.end(), nullptr), afterwards ? 1 : 0);
         }},
        // The binding setMaterial made keeps its "diffuse" when the texture is replaced.
        {"a scene mesh's binding: its diffuse texture, replaced and then deleted",
         std::string(kLitBox) +
             "t = V.MaterialManager_createNewTexture(mm, 2, 2); V.SceneMesh_setTexture(shown, t); "
             "V.SceneMesh_setMaterial(shown, m)",
         Seen::Material,
         "other = V.MaterialManager_createNewTexture(mm, 2, 2); V.SceneMesh_setTexture(shown, "
         "other); "
         "V.delete_Texture(t); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         Seen::Material,
         "V.FixedShaderBinding_getDiffuseTexture(V.SceneMesh_getLocalShaderOptions(shown)) == nil",
         std::string(kLitBoxGone) + "V.delete_Material(m); V.delete_FixedShader(shader); "
                                    "V.MaterialManager_deleteTexture(mm, other); "
                                    "V.MaterialManager_deleteTexture(mm, reborn)",
         nullptr},
        // The text is all that is left to draw, and the label deletes no shadow again.
        {"a label: its drop shadow, reached as its child, taken out and deleted",
         "V.FontManager_registerFont(V.CoreServices_getFontManager(hub), 'sans', sans); "
         "screen = V.Screen(); shown = V.ScreenLabel('Hi', 16, 'sans', 0); "
         "tint = V.Color(); V.ScreenLabel_addDropShadow(shown, tint, 2, 1, 1); "
         "V.Screen_addChild(screen, shown); shadow = V.Entity_getChildAtIndex(shown, 0)",
         Seen::Textured,
         "V.Entity_removeChild(shown, shadow); V.delete_ScreenImage(shadow); "
         "reborn = V.ScreenImage('none.png')",
         Seen::Textured, "V.Entity_getNumChildren(shown) == 0",
         "V.Screen_removeChild(screen, shown); V.delete_ScreenLabel(shown); "
         "V.delete_Screen(screen); "
         "V.delete_ScreenImage(reborn); V.delete_Color(tint)",
         nullptr},
        // Bodies whose mesh is gone draw nothing.
        {"a scene emitter's bodies: the body mesh the script gave it",
         "scene = V.Scene(); body = V.Mesh(0); V.Mesh_createBox(body, 1, 1, 1); "
         "e = V.SceneParticleEmitter('none', scene, 1, 0, 2, 2, up, zero, zero, zero, body)",
         Seen::Drawn, "V.delete_Mesh(body); reborn = V.Mesh(0); V.Mesh_createBox(reborn, 2, 2, 2)",
         Seen::NothingDrawn, "true",
         "V.delete_SceneParticleEmitter(e); V.delete_Scene(scene); V.delete_Mesh(reborn)",
         [this](bool afterwards) {
             if (!afterwards) return;
             ParticleEmitter* emitter = held<SceneParticleEmitter>("e")->getEmitter();
             emitter->setParticleCount(3); // a mesh particle without a mesh: a quad
             ASSERT_EQ(emitter->getNumParticles(), 3u);
             EXPECT_EQ(static_cast<SceneMesh*>(emitter->getParticle(2)->liveBody())->getMesh(),
                       Particle::billboardMesh);
         }},
        // Nothing reads these two; each reads as none once its object went.
        {"a shader binding: the shader it belongs to",
         "shader = V.FixedShader(); b = V.FixedShader_createBinding(shader)", Seen::Nothing,
         "V.delete_FixedShader(shader); reborn = V.FixedShader()", Seen::Nothing, "true",
         "V.delete_FixedShaderBinding(b); V.delete_FixedShader(reborn)",
         [this](bool afterwards) {
             auto* binding = held<FixedShaderBinding>("b");
             EXPECT_EQ(binding->shader.get() == nullptr, afterwards);
             EXPECT_EQ(binding->fixedShader.get() == nullptr, afterwards);
         }},
        {"the hub's list of modules: a script's own module",
         "mod = V.ZivuvuriModule(); V.CoreServices_installModule(hub, mod)", Seen::Nothing,
         "V.delete_ZivuvuriModule(mod); reborn = V.ZivuvuriModule()", Seen::Nothing, "true",
         "V.delete_ZivuvuriModule(reborn)",
         [this](bool afterwards) {
             const std::vector<ZivuvuriModule*> listed = CoreServices::getInstance()->getModules();
             auto* listedOne = held<ZivuvuriModule>(afterwards ? "reborn" : "mod");
             EXPECT_EQ(std::count(listed.begin(), listed.end(), listedOne), afterwards ? 0 : 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.borrow);
        ASSERT_EQ(run(c.made), "");
        if (c.before != Seen::Nothing) expectSeen(c.before, frame());
        if (c.handed) c.handed(false);
        ASSERT_EQ(run(c.gone), "");
        if (c.after != Seen::Nothing) expectSeen(c.after, frame());
        if (c.handed) c.handed(true);
        EXPECT_EQ(eval(c.holds), "true");
        EXPECT_EQ(run(c.cleanup), "");
        logged.take();
    }
}

} // namespace

// A resource a resource manager lists and a script deletes leaves the list, whichever
// manager it is (a script's own, the hub's) and whichever row deletes it: a newcomer of its
// kind born at its address under its name is not found in its place, and the manager going
// (the script's here, the hub's as the test ends) deletes neither it nor the old one again.
TEST_F(ResourceLifetimeRows, AResourceAScriptDeletesLeavesTheResourceManagersListingIt) {
    const struct Kind {
        const char* kind;
        const char* made;   // Lua: `x`, listed by `rm` under the name `name`
        const char* gone;   // Lua: deletes `x`
        const char* reborn; // Lua: `reborn`, an object of x's class
        const char* cleanup;
    } kinds[] = {
        {"a texture the manager loaded, by delete_Texture",
         "V.ResourceManager_addDirResource(rm, folder); x = V.ResourceManager_getResource(rm, 0, "
         "name)",
         "V.delete_Texture(x)", "reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         "V.MaterialManager_deleteTexture(mm, reborn)"},
        {"a texture the manager loaded, by the material manager's deleteTexture",
         "V.ResourceManager_addDirResource(rm, folder); x = V.ResourceManager_getResource(rm, 0, "
         "name)",
         "V.MaterialManager_deleteTexture(mm, x)",
         "reborn = V.MaterialManager_createNewTexture(mm, 2, 2)",
         "V.MaterialManager_deleteTexture(mm, reborn)"},
        {"a material", "x = V.Material(name); V.ResourceManager_addResource(rm, x)",
         "V.delete_Material(x)", "reborn = V.Material(name)", "V.delete_Material(reborn)"},
        {"a shader", "x = V.FixedShader(); V.ResourceManager_addResource(rm, x)",
         "V.delete_Shader(x)", "reborn = V.FixedShader()", "V.delete_FixedShader(reborn)"},
        {"a program (any resource a script adds)",
         "x = V.Resource(3); V.ResourceManager_addResource(rm, x)", "V.delete_Resource(x)",
         "reborn = V.Resource(3)", "V.delete_Resource(reborn)"},
        {"a cubemap",
         "face = V.MaterialManager_createNewTexture(mm, 2, 2); x = V.Cubemap(face, face, face, "
         "face, face, face); V.ResourceManager_addResource(rm, x)",
         "V.delete_Cubemap(x)", "reborn = V.Cubemap(face, face, face, face, face, face)",
         "V.delete_Cubemap(reborn); V.MaterialManager_deleteTexture(mm, face)"},
    };
    const struct Type {
        const char* kind;
        int code;
    } types[] = {{"a texture", 0}, {"a texture", 0}, {"a material", 1},
                 {"a shader", 2},  {"a program", 3}, {"a cubemap", 6}};
    static_assert(sizeof(types) / sizeof(types[0]) == sizeof(kinds) / sizeof(kinds[0]));
    for (const bool hubs : {false, true}) {
        for (size_t k = 0; k < sizeof(kinds) / sizeof(kinds[0]); ++k) {
            const Kind& c = kinds[k];
            SCOPED_TRACE(std::string(c.kind) + (hubs ? ", the hub's manager" : ", a script's"));
            const std::string name = k < 2 ? "a.png" : "x" + std::to_string(k);
            const std::string lookup =
                "V.ResourceManager_getResource(rm, " + std::to_string(types[k].code) + ", name)";
            // The newcomer is nearly always born where the old one was; now and then, on a
            // loaded machine, the allocator hands that block out first to something else, and
            // the whole round is made again.
            bool bornThere = false;
            for (int round = 0; round < 8 && !bornThere; round++) {
                ASSERT_EQ(run(std::string(hubs ? "rm = V.CoreServices_getResourceManager(hub)"
                                               : "rm = V.ResourceManager()") +
                              "; name = '" + name + "'; " + c.made +
                              "; V.Resource_setResourceName(x, name)"),
                          "");
                ASSERT_EQ(eval(lookup + " == x"), "true");
                void* old = lua.pointer("x");
                ASSERT_EQ(run(std::string(c.gone) + "; " + c.reborn +
                              "; V.Resource_setResourceName(reborn, name)"),
                          "");
                bornThere = lua.pointer("reborn") == old;
                if (bornThere) {
                    EXPECT_EQ(eval(lookup + " == nil"), "true");
                }
                if (!hubs) {
                    ASSERT_EQ(run("V.delete_ResourceManager(rm)"), "");
                }
                if (!bornThere) {
                    ASSERT_EQ(run(c.cleanup), "");
                }
            }
            ASSERT_TRUE(bornThere) << "no newcomer was born at the address in eight rounds";
            EXPECT_EQ(held<Resource>("reborn")->getResourceName(), name);
            EXPECT_EQ(run(c.cleanup), "");
            logged.take();
        }
    }
}

// An image of a missing file hands the script the hub's shared fallback texture; a script
// that deletes it does not take the fallback from the images after it, nor from the lookups
// of names that are not registered: the hub's manager makes it again from its file.
TEST_F(ResourceLifetimeRows, TheHubsFallbackTextureAScriptDeletedIsMadeAgain) {
    zvtest::PngFixture png;
    png.width = png.height = 4;
    png.rows.assign(64, 90);
    zvtest::TempDir defaults;
    defaults.write("default.png", zvtest::writePng(png));
    ASSERT_EQ(run("rm = V.CoreServices_getResourceManager(hub); "
                  "V.ResourceManager_addDirResource(rm, '" +
                  defaults.path() +
                  "'); "
                  "first = V.ScreenImage('missing.png'); t = V.ScreenMesh_getTexture(first)"),
              "");
    ASSERT_EQ(eval("t ~= nil and t == V.ResourceManager_getResource(rm, 0, 'default.png')"),
              "true");
    void* old = lua.pointer("t");
    ASSERT_EQ(run("V.delete_Texture(t); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)"),
              "");
    ASSERT_EQ(lua.pointer("reborn"), old) << "the newcomer was not born at the address";
    ASSERT_EQ(run("again = V.ResourceManager_getResource(rm, 0, 'nothing.png'); "
                  "second = V.ScreenImage('missing.png')"),
              "");
    EXPECT_EQ(eval("again ~= nil and again ~= reborn and V.ScreenMesh_getTexture(second) == again "
                   "and V.ResourceManager_getResource(rm, 0, 'default.png') == again"),
              "true");
    if (auto* again = held<Texture>("again")) {
        EXPECT_EQ(again->getWidth(), 4);
        EXPECT_EQ(again->getResourceName(), "default.png");
    }
    EXPECT_EQ(eval("V.ScreenMesh_getTexture(first) == nil"), "true");
    EXPECT_EQ(run("V.delete_ScreenImage(first); V.delete_ScreenImage(second); "
                  "V.MaterialManager_deleteTexture(mm, reborn)"),
              "");
}

// A material file's render targets: the textures go with the material, and a filtered screen
// or camera whose material's target texture a script deleted (reaching it through the pass
// that reads it) draws on without it, never into a newcomer born where it was.
TEST_F(ResourceLifetimeRows, AFilterWhoseTargetTextureAScriptDeletedDrawsWithoutIt) {
    // Two passes over one 32 x 16 target: the first draws into it, the second reads it.
    auto material = [](const std::string& name) {
        return "<material name='" + name +
               "'><rendertargets><rendertarget id='mid' width='32' height='16'/></rendertargets>"
               "<shader type='fixed'><targettextures><targettexture mode='out' id='mid'/>"
               "</targettextures></shader><shader type='fixed'><targettextures>"
               "<targettexture mode='in' id='mid' name='midIn'/></targettextures></shader>"
               "</material>";
    };
    zvtest::TempDir files;
    files.write("post.mat", "<file><materials>" + material("screenpost") + material("camerapost") +
                                "</materials></file>");
    const size_t textures = renderer.liveTextures().size();
    ASSERT_EQ(run("rm = V.CoreServices_getResourceManager(hub); "
                  "V.ResourceManager_addDirResource(rm, '" +
                  files.path() + "')"),
              "");
    ASSERT_EQ(renderer.liveTextures().size(), textures + 4) << "a colour and a depth a target";
    const struct Case {
        const char* filtered;
        const char* made;    // Lua: the filter over something drawn, its material `m`
        const char* cleanup; // Lua: deletes what the case made, but `m`
    } cases[] = {
        {"a screen",
         "m = V.ResourceManager_getResource(rm, 1, 'screenpost'); screen = V.Screen(); "
         "shown = V.ScreenShape(1, 4, 4); V.Screen_addChild(screen, shown); "
         "V.Screen_setScreenShader(screen, 'screenpost')",
         "V.Screen_removeChild(screen, shown); V.delete_ScreenShape(shown); "
         "V.delete_Screen(screen)"},
        {"a camera",
         "m = V.ResourceManager_getResource(rm, 1, 'camerapost'); scene = V.Scene(); "
         "shown = V.ScenePrimitive(0, 1, 1, 1); V.Scene_addEntity(scene, shown); "
         "V.Camera_setPostFilter(V.Scene_getDefaultCamera(scene), 'camerapost')",
         kLitBoxGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filtered);
        ASSERT_EQ(run(std::string(c.made) +
                      "; t = V.FixedShaderBinding_getDiffuseTexture(V.Material_getShaderBinding(m, "
                      "1))"),
                  "");
        auto* target = held<Texture>("t");
        ASSERT_NE(target, nullptr);
        Frame before = frame();
        EXPECT_EQ(std::count(renderer.boundTargets.begin(), renderer.boundTargets.end(), target),
                  1);
        EXPECT_EQ(before.screenQuads, 2);
        renderer.boundTargets.clear();
        ASSERT_EQ(run("V.delete_Texture(t); reborn = V.MaterialManager_createNewTexture(mm, 2, 2)"),
                  "");
        ASSERT_EQ(held<Texture>("reborn"), target) << "the newcomer was not born at the address";
        Frame after = frame();
        EXPECT_EQ(std::count(renderer.boundTargets.begin(), renderer.boundTargets.end(), target),
                  0);
        EXPECT_EQ(after.screenQuads, 1); // the last pass, drawing on the window
        EXPECT_EQ(eval("V.FixedShaderBinding_getDiffuseTexture(V.Material_getShaderBinding(m, 1)) "
                       "== nil"),
                  "true");
        EXPECT_EQ(run(std::string(c.cleanup) +
                      " V.delete_Material(m); V.MaterialManager_deleteTexture(mm, reborn)"),
                  "");
        logged.take();
    }
    // Each material took its depth texture along, and the colour one the script left.
    EXPECT_EQ(renderer.liveTextures().size(), textures);
}
