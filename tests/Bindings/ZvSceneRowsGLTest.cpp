// A frame built and drawn by rows alone, under Xvfb through the OpenGL renderer and read back
// with its own capture: a screen of a shape and a label over a scene of a box lit by a scene
// light, drawn by the services hub's update; the light taken away, and the label and the box
// moved by the Entity rows; and a script's own resource manager of GLSL programs and shaders
// deleted while the hub's module lives on. The fixture only registers what a game's content
// would supply: the DejaVu font as "sans" and a GLSL material "lit" that shades by light 0.
#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "screens/ZvFontManager.h"

#include "Support/FilterMaterials.h"
#include "Support/FontSupport.h"
#include "Support/GLRendererFixture.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::boundsOf;
using zvtest::RGB;

namespace {

// Lambert shading by light 0 alone, unattenuated: white where the surface faces the light,
// black without a light.
const char* facingVertex =
    "#version 120\nvarying vec3 n;\nvarying vec3 p;\nvoid main() {\n"
    "  n = gl_NormalMatrix * gl_Normal;\n  p = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
    "  gl_Position = ftransform();\n}\n";
const char* facingFragment =
    "#version 120\nvarying vec3 n;\nvarying vec3 p;\nvoid main() {\n"
    "  vec3 l = normalize(gl_LightSource[0].position.xyz - p);\n"
    "  gl_FragColor = vec4(gl_LightSource[0].diffuse.rgb * max(dot(normalize(n), l), 0.0), "
    "1.0);\n}\n";

const RGB red{255, 0, 0}, clear{0, 0, 102};

class SceneDrawingRows : public zvtest::GLRendererFixtureOf<128, 96> {
protected:
    void SetUp() override {
        GLRendererFixtureOf::SetUp();
        if (HasFatalFailure()) return;
        CoreServices::getInstance()->getFontManager()->registerFont("sans", zvtest::SansPath);
        materials = std::make_unique<zvtest::FilterMaterials>();
        ASSERT_NE(
            materials->addWithVertex("lit", facingVertex, facingFragment, "", "numAreaLights='1'"),
            nullptr);
        lua.setPointer("r", static_cast<Renderer*>(renderer.get()));
        lua.setPointer("hub", CoreServices::getInstance());
        ASSERT_EQ(lua.run("V = Vuzaruve; V.Renderer_setTextureFilteringMode(r, 0)"), "");
    }
    void TearDown() override {
        materials.reset();
        GLRendererFixtureOf::TearDown();
    }

    // The image a script captured into the global `name`, taken over by the test.
    std::unique_ptr<Image> captured(const std::string& name) {
        return std::unique_ptr<Image>(static_cast<Image*>(lua.pointer(name)));
    }

    zvtest::LogCapture logged; // the materials' and the scene's lines
    std::unique_ptr<zvtest::FilterMaterials> materials;
    zvtest::LuaState lua;
};

bool greenInk(RGB c) { return c.g > 128 && c.r < 64 && c.b < 64; }
// The white light on the box: grey, brightest where the face looks at the light (the box's
// normals are smoothed, so the face darkens towards its edges).
bool lit(RGB c) { return c.r > 100 && c.r == c.g && c.g == c.b; }

} // namespace

TEST_F(SceneDrawingRows, AScreenOverALitSceneDrawnAndMovedByAScript) {
    ASSERT_EQ(lua.run(R"(
        V.Renderer_setClearColor(r, 0, 0, 0.4)
        s = V.Scene()
        V.Entity_setPosition(V.Scene_getDefaultCamera(s), 0, 0, 6)
        box = V.ScenePrimitive(0, 1.5, 1.5, 1.5); V.SceneMesh_setMaterialByName(box, 'lit')
        V.Scene_addEntity(s, box)
        light = V.SceneLight(0, s, 1, 1, 0, 0); V.Entity_setPosition(light, 0, 0, 4)
        V.Scene_addLight(s, light)
        screen = V.Screen()
        sh = V.ScreenShape(1, 20, 10); V.Entity_setColor(sh, 1, 0, 0, 1)
        V.ScreenEntity_setPosition(sh, 15, 10); V.Screen_addChild(screen, sh)
        lab = V.ScreenLabel('W', 16); V.Entity_setColor(lab, 0, 1, 0, 1)
        V.ScreenEntity_setPosition(lab, 100, 4); V.Screen_addChild(screen, lab)
        function frame()
            V.Renderer_BeginRender(r); V.CoreServices_Update(hub, 0)
            return V.Renderer_renderScreenToImage(r)
        end
        before = frame()
        V.Entity_setPosition(lab, 106, 14, 0); V.Entity_setPosition(box, 1, 0, 0)
        moved = frame()
        V.Scene_removeLight(s, light)
        dark = frame()
    )"),
              "");
    auto before = captured("before"), moved = captured("moved"), dark = captured("dark");
    ASSERT_TRUE(before && moved && dark);

    // The shape in its colour, the clear colour around everything.
    EXPECT_EQ(zvtest::imagePixel(*before, 15, 10), red);
    EXPECT_EQ((boundsOf(*before, [](RGB c) { return c == red; })),
              (std::array<int, 4>{5, 5, 24, 14}));
    EXPECT_EQ(zvtest::imagePixel(*before, 2, 90), clear);
    // The box's front face, lit white by the light in front of it, in the middle of the view:
    // a square of some 33 pixels (1.5 units 5.25 units away, 45 degrees over 96 pixels).
    EXPECT_EQ(zvtest::imagePixel(*before, 64, 48), (RGB{255, 255, 255}));
    const auto face = boundsOf(*before, lit);
    ASSERT_NE(face[0], INT_MAX) << "no lit pixels";
    EXPECT_NEAR(face[2] - face[0], 33, 3);
    EXPECT_NEAR(face[3] - face[1], 33, 3);
    EXPECT_NEAR((face[0] + face[2]) / 2.0, 64, 1.5);
    // The label's ink in its colour, right of everything else.
    const auto ink = boundsOf(*before, greenInk);
    ASSERT_NE(ink[0], INT_MAX) << "no ink";
    EXPECT_GE(ink[0], 100);

    // Moved: the ink by exactly the step; the box by one unit, some 22 pixels at the face's
    // depth (its lit edges shift a little less or more, as the angle to the light changes and
    // a side comes into view).
    EXPECT_EQ(boundsOf(*moved, greenInk),
              (std::array<int, 4>{ink[0] + 6, ink[1] + 10, ink[2] + 6, ink[3] + 10}));
    const auto movedFace = boundsOf(*moved, lit);
    EXPECT_NEAR(movedFace[0] - face[0], 19, 5);
    EXPECT_NEAR(movedFace[2] - face[2], 19, 5);
    EXPECT_TRUE(lit(zvtest::imagePixel(*moved, 86, 48)));
    EXPECT_EQ(movedFace[1], face[1]);
    EXPECT_EQ(zvtest::imagePixel(*moved, 15, 10), red);

    // Without its light the box is still drawn, now black against the clear colour.
    EXPECT_EQ(boundsOf(*dark, lit)[0], INT_MAX);
    EXPECT_EQ(zvtest::imagePixel(*dark, (movedFace[0] + movedFace[2]) / 2, 48), (RGB{0, 0, 0}));

    zvtest::CapturedFd out(1); // the light's farewell line
    EXPECT_EQ(lua.run(R"(
        V.Screen_removeChild(screen, sh); V.Screen_removeChild(screen, lab)
        V.delete_ScreenShape(sh); V.delete_ScreenLabel(lab); V.delete_Screen(screen)
        V.Scene_removeEntity(s, box); V.delete_ScenePrimitive(box); V.delete_SceneLight(light)
        V.delete_Scene(s)
    )"),
              "");
    EXPECT_EQ(out.text(), "Destroying scene light...\n");
}

// A script's own resource manager, given the hub's GLSL module, loads a fragment program and a
// shader over the hub's programs, and is deleted: the module forgets both at once, so reloading
// every program (as a lost context asks) reads none of them, and a shader made afterwards,
// likely where the old one was, is the module's only newcomer.
TEST_F(SceneDrawingRows, AScriptsResourceManagerTakesItsProgramsAndShadersOutOfTheModule) {
    zvtest::TempDir dir;
    dir.write("own.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    dir.write("own.mat",
              "<material_file><shaders><shader type='glsl' name='own'><vp source='lit.vert'/>"
              "<fp source='lit.frag'/></shader></shaders></material_file>\n");
    // The module the fixture installed, the last one the hub's managers were given.
    auto* module = static_cast<GLSLShaderModule*>(
        CoreServices::getInstance()->getMaterialManager()->shaderModules.back());
    const size_t programs = module->programs.size(), shaders = module->shaders.size();
    lua.setPointer("module", module);
    ASSERT_EQ(lua.run("mm = V.CoreServices_getMaterialManager(hub); rm = V.ResourceManager(); "
                      "V.ResourceManager_addShaderModule(rm, module); "
                      "V.ResourceManager_addDirResource(rm, '" +
                      dir.path() + "')"),
              "");
    ASSERT_EQ(module->programs.size(), programs + 1);
    ASSERT_EQ(module->shaders.size(), shaders + 1);

    ASSERT_EQ(lua.run("V.delete_ResourceManager(rm); V.MaterialManager_reloadPrograms(mm)"), "");
    EXPECT_EQ(module->programs.size(), programs);
    EXPECT_EQ(module->shaders.size(), shaders);
    ASSERT_EQ(lua.run("again = V.ResourceManager(); V.ResourceManager_addDirResource(again, '" +
                      dir.path() + "')"),
              "");
    ASSERT_EQ(module->shaders.size(), shaders + 1);
    EXPECT_EQ(module->shaders[shaders]->getName(), String("own"));
    EXPECT_EQ(lua.run("V.delete_ResourceManager(again)"), "");
    EXPECT_EQ(module->shaders.size(), shaders);
}
