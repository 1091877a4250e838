// OpenGLRenderer::applyMaterial and clearShader on Mesa under Xvfb: the fixed-function pass
// binds its diffuse texture, a module's pass goes to the module that made the shader (here a
// test module that lights with fixed-function light 0 from the renderer's lights), and every
// broken material falls back to plain drawing without a crash.
#include "foundation/ZvModule.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvGLTexture.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"

#include "Support/GLRendererFixture.h"
#include "Support/StubShaderModule.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zivuvuri::Color;
using Zivuvuri::FixedShader;
using Zivuvuri::FixedShaderBinding;
using Zivuvuri::Material;
using Zivuvuri::Mesh;
using Zivuvuri::OpenGLTexture;
using Zivuvuri::Renderer;
using Zivuvuri::Shader;
using Zivuvuri::ShaderBinding;
using Zivuvuri::Texture;
using Zivuvuri::Vector3;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, white{255, 255, 255};

// Its type is MODULE_SHADER, so the renderer has to find a module to draw it. The tests keep these
// shaders on the stack and pass them to addShader without adoptShader, unlike the heap-allocated
// FixedShader in fixedMaterial.
class ModuleShader : public Shader {
public:
    ModuleShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
};

// Lights with fixed-function light 0, shining from the direction of the first area light's
// position (a directional light, so the whole wall gets one colour; the camera is the
// identity, so world and eye space agree), and optionally binds a texture of its own on
// unit 0, as a GLSL module binds its samplers.
class LightingModule : public zvtest::StubShaderModule {
public:
    LightingModule() : StubShaderModule("test") {}
    bool applyShaderMaterial(Renderer* r, Material* material, ShaderBinding* binding,
                             unsigned int pass) override {
        // The arguments are recorded as they arrive, so a test can check that the renderer passed
        // them on unchanged.
        applied++;
        lastRenderer = r;
        lastMaterial = material;
        lastBinding = binding;
        lastPass = pass;
        const GLfloat none[4] = {0, 0, 0, 1};
        // OpenGL's default scene ambient is 0.2, not zero. With it left on, a wall lit from behind
        // could come out grey rather than black.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        if (!r->areaLights.empty()) {
            const Vector3& p = r->areaLights[0].position;
            // The fourth component, 0, makes this a direction. Against the wall's normal (0, 0,
            // 1), a light at (0, 0, 1) gives a dot product of 1 and full diffuse; one at (0, 0,
            // -1) gives -1, which OpenGL clamps to 0.
            const GLfloat position[4] = {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), 0};
            const GLfloat colour[4] = {1, 1, 1, 1};
            glLightfv(GL_LIGHT0, GL_POSITION, position);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
            glLightfv(GL_LIGHT0, GL_AMBIENT, none);
            glLightfv(GL_LIGHT0, GL_SPECULAR, none);
            glEnable(GL_LIGHT0);
            glEnable(GL_LIGHTING);
        }
        // This binds straight through OpenGL and not through setTexture, so the renderer is not
        // told that unit 0 has changed.
        if (ownTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, ownTexture);
        }
        return true;
    }

    int applied = 0;
    Renderer* lastRenderer = nullptr;
    Material* lastMaterial = nullptr;
    ShaderBinding* lastBinding = nullptr;
    // Starts at a pass number that no test uses, so reading 0 later proves that a call came in.
    unsigned int lastPass = 99;
    GLuint ownTexture = 0;
};

class GLRendererMaterial : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
        redTexture = solidTexture(255, 0, 0);
        greenTexture = solidTexture(0, 255, 0);
        start3D();
    }
    void TearDown() override {
        // LightingModule turns light 0 on; it is turned off here before the base fixture is torn
        // down.
        glDisable(GL_LIGHT0);
        GLRendererFixture::TearDown();
    }
    // Runs once in SetUp and again for each table case, so every case starts from the same state.
    // White vertices leave a texture's colour unchanged and make an untextured wall white, which
    // is how the tests recognise plain drawing. With culling off, the winding of the quad does not
    // matter.
    void start3D() {
        renderer->BeginRender();
        renderer->setPerspectiveMode();
        renderer->enableBackfaceCulling(false);
        renderer->setVertexColor(1, 1, 1, 1);
    }
    // A textured quad facing the camera at z = -5 that covers the window; its normal
    // faces the camera.
    void drawWall() {
        // The edges lie 20 units out at a distance of 5, a slope of 4, so the wall fills any view
        // up to about 150 degrees wide and the centre pixel always hits it.
        std::unique_ptr<Mesh> wall(zvtest::quadMesh(-20, -20, 20, 20, -5));
        for (Zivuvuri::Vertex* v : wall->polygons[0]->vertices) v->setNormal(0, 0, 1);
        // The normals have to be pushed before the draw, since the lit cases depend on them.
        renderer->pushDataArrayForMesh(wall.get(), Zivuvuri::RenderDataArray::NORMAL_DATA_ARRAY);
        drawMesh(wall.get(), true);
    }
    // A material with one fixed-function pass whose diffuse texture is `texture`.
    std::unique_ptr<Material> fixedMaterial(Texture* texture) {
        auto material = std::make_unique<Material>("fixed");
        auto* shader = new FixedShader();
        material->adoptShader(shader);
        ShaderBinding* binding = shader->createBinding();
        // With a null texture the binding has no "diffuse" entry, which is the broken pass that
        // the fallback test needs.
        if (texture) binding->addTexture("diffuse", texture);
        material->addShader(shader, binding);
        return material;
    }

    std::unique_ptr<Texture> redTexture, greenTexture;
};

TEST_F(GLRendererMaterial, FixedFunctionPassDrawsWithItsDiffuseTexture) {
    zvtest::CapturedFd out(1), err(2); // the material's deletion line
    auto material = fixedMaterial(redTexture.get());
    renderer->applyMaterial(material.get(), nullptr, 0);
    drawWall();
    renderer->clearShader();
    EXPECT_EQ(screenPixel(W / 2, H / 2), red);
    EXPECT_EQ(renderer->currentMaterial.get(), nullptr); // only a module's pass is recorded

    // The pass reaches OpenGL's front material as single-precision values.
    material->diffuseColor = Color(0.5, 0.25, 1.0, 0.75);
    material->specularColor = Color(0.1, 0.2, 0.3, 1.0);
    material->specularStrength = 0.4;
    // OpenGL accepts a shininess from 0 to 128, so 20 should come back unchanged.
    material->specularValue = 20;
    // The ambient term comes from the renderer, not the material; it is read back below with an
    // alpha of 1.
    renderer->setAmbientColor(0.3, 0.2, 0.1);
    renderer->applyMaterial(material.get(), nullptr, 0);
    GLfloat diffuse[4], specular[4], ambient[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(std::vector<GLfloat>(diffuse, diffuse + 4),
              (std::vector<GLfloat>{0.5f, 0.25f, 1.0f, 0.75f}));
    // The strength of 0.4 shows up in the fourth component only. Red, green and blue stay at 0.1,
    // 0.2 and 0.3 and are not scaled by it.
    EXPECT_EQ(std::vector<GLfloat>(specular, specular + 4),
              (std::vector<GLfloat>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(std::vector<GLfloat>(ambient, ambient + 4),
              (std::vector<GLfloat>{0.3f, 0.2f, 0.1f, 1.0f}));
    EXPECT_FLOAT_EQ(shininess, 20.0f);
    renderer->clearShader();
}

TEST_F(GLRendererMaterial, BrokenMaterialsDrawPlainlyWithoutACrash) {
    zvtest::CapturedFd out(1), err(2);
    auto empty = std::make_unique<Material>("no passes");
    auto textured = fixedMaterial(redTexture.get());
    auto noTexture = fixedMaterial(nullptr);
    auto orphan = std::make_unique<Material>("no module made its shader");
    ModuleShader orphanShader;
    // No module is registered in this test, so the search for the shader's maker finds nothing.
    orphan->addShader(&orphanShader, orphanShader.createBinding());

    // Each row breaks one thing. fixedMaterial adds a single pass, so index 0 is the only valid
    // one and 3 is past the end.
    struct {
        const char* what;
        Material* material;
        unsigned pass;
        bool shaders;
    } cases[] = {
        {"null material", nullptr, 0, true},
        {"material without passes", empty.get(), 0, true},
        {"pass past the count", textured.get(), 3, true},
        {"shaders off", textured.get(), 0, false},
        {"fixed pass without a texture", noTexture.get(), 0, true},
        {"module shader with no module", orphan.get(), 0, true},
    };
    for (const auto& c : cases) {
        start3D();
        // A texture set before must not show: the fallback draws untextured.
        renderer->setTexture(greenTexture.get());
        renderer->enableShaders(c.shaders);
        renderer->applyMaterial(c.material, nullptr, c.pass);
        drawWall();
        renderer->clearShader();
        // Turned back on so that the "shaders off" row does not affect the rows after it.
        renderer->enableShaders(true);
        // The colour tells the failures apart: green would mean the earlier texture leaked
        // through, red that the material's own pass still ran.
        EXPECT_EQ(screenPixel(W / 2, H / 2), white) << c.what;
        EXPECT_EQ(renderer->currentShaderModule, nullptr) << c.what;
    }
}

TEST_F(GLRendererMaterial, ModuleLightsTheSceneItsShaderBelongsTo) {
    // The bystander is registered first and lists no shaders, so a renderer that simply took the
    // first module would fail here.
    LightingModule module, bystander;
    ModuleShader shader;
    module.shaders.push_back(&shader);
    renderer->addShaderModule(&bystander);
    renderer->addShaderModule(&module);
    zvtest::CapturedFd out(1), err(2);
    auto material = std::make_unique<Material>("lit");
    ShaderBinding* own = shader.createBinding();
    material->addShader(&shader, own);
    material->diffuseColor = Color(1.0, 0.0, 0.0, 1.0);
    // A second binding, separate from the material's own, to show that the one given to
    // applyMaterial is the one that reaches the module.
    ShaderBinding local(&shader);

    struct {
        const char* what;
        bool withMaterial;
        Vector3 light;
        RGB expected;
    } cases[] = {
        {"unlit", false, Vector3(0, 0, 1), white},
        {"lit from the camera", true, Vector3(0, 0, 1), red}, // diffuse red x white light
        {"lit from behind the wall", true, Vector3(0, 0, -1), black},
    };
    for (const auto& c : cases) {
        start3D();
        // The module reads areaLights[0], so lights from the previous case must go first.
        renderer->clearLights();
        renderer->addLight(0, c.light, Vector3(0, 0, -1), Renderer::AREA_LIGHT, Color(), Color(), 1,
                           0, 0, 1, 180, 0, false, nullptr, nullptr);
        // Must come after addLight, because the module reads the light's position while the
        // material is being applied.
        if (c.withMaterial) renderer->applyMaterial(material.get(), &local, 0);
        // Without a texture, the pixel shows the lighting alone.
        renderer->setTexture(nullptr);
        drawWall();
        // Checked before clearShader, which resets both fields to null.
        if (c.withMaterial) {
            EXPECT_EQ(renderer->currentShaderModule, &module);
            EXPECT_EQ(renderer->currentMaterial.get(), material.get());
        }
        renderer->clearShader();
        const RGB seen = screenPixel(W / 2, H / 2);
        // The tolerance of 2 per channel allows for rounding in the lighting.
        EXPECT_TRUE(seen.near(c.expected, 2)) << c.what << ": " << seen;
    }
    EXPECT_EQ(module.applied, 2);
    EXPECT_EQ(bystander.applied, 0);
    EXPECT_EQ(module.lastRenderer, renderer.get());
    EXPECT_EQ(module.lastMaterial, material.get());
    EXPECT_EQ(module.lastBinding, &local);
    EXPECT_EQ(module.lastPass, 0u);
    // clearShader runs in all three cases, but only the two that applied the material reach the
    // module.
    EXPECT_EQ(module.cleared, 2);
    EXPECT_EQ(renderer->currentShaderModule, nullptr);
    EXPECT_EQ(renderer->currentMaterial.get(), nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // The modules are locals of this test while the renderer belongs to the fixture, so its
    // pointers to them are dropped before they go out of scope.
    renderer->shaderModules.clear();
}

TEST_F(GLRendererMaterial, TextureBoundByAModuleDoesNotStandInForTheCachedOne) {
    LightingModule module;
    ModuleShader shader;
    module.shaders.push_back(&shader);
    module.ownTexture = static_cast<OpenGLTexture*>(greenTexture.get())->getTextureID();
    renderer->addShaderModule(&module);
    zvtest::CapturedFd out(1), err(2);
    auto material = std::make_unique<Material>("binds its own");
    material->addShader(&shader, shader.createBinding());

    renderer->setOrthoMode(0, 0);
    std::unique_ptr<Mesh> left(zvtest::quadMesh(0, 0, 16, 16));
    std::unique_ptr<Mesh> right(zvtest::quadMesh(32, 0, 48, 16));
    // Makes red the texture the renderer remembers, before the module binds green behind its back.
    renderer->setTexture(redTexture.get());
    drawMesh(left.get(), true);
    renderer->applyMaterial(material.get(), nullptr, 0);
    renderer->clearShader();
    // Asks for the same texture as before. If the renderer skipped the bind because red was
    // already its current texture, the right quad would be drawn green.
    renderer->setTexture(redTexture.get());
    drawMesh(right.get(), true);
    // The quads span 0 to 16 and 32 to 48, so (8, 8) and (40, 8) are their centres, well away from
    // the edges.
    EXPECT_EQ(screenPixel(8, 8), red);
    EXPECT_EQ(screenPixel(40, 8), red);
    renderer->shaderModules.clear();
}

} // namespace
