// Textures and cubemaps deleted (as a script's delete_ rows delete them) while a material
// binding, a light or the renderer itself still names them, on Mesa under Xvfb through the
// OpenGL renderer and the GLSL module, read back from the frame. Each deletion is followed at
// once by a new texture of another colour, which the group's ASan options (no quarantine)
// make where the old one was: what still named the old one must draw as with none, never the
// newcomer's pixels.
#include "foundation/ZvResourceManager.h"
#include "render/ZvCubemap.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvGLSLShaderModule.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvSceneMesh.h"

#include "Support/GLRendererFixture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::RGB;

namespace {

const RGB black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, white{255, 255, 255};

// Texture coordinates through, vertices through the fixed-function matrices.
const char* kVert =
    "#version 120\nvoid main() { gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "gl_Position = ftransform(); }\n";
// Each paints what one sampler holds: the texture bound as "diffuse", the +x face of the
// cubemap bound as "env", the first spot light's shadow map.
const char* kDiffuseFrag =
    "#version 120\nuniform sampler2D diffuse;\nvoid main() {\n"
    "gl_FragColor = vec4(texture2D(diffuse, gl_TexCoord[0].st).rgb, 1.0); }\n";
const char* kEnvFrag =
    "#version 120\nuniform samplerCube env;\nvoid main() {\n"
    "gl_FragColor = vec4(textureCube(env, vec3(1.0, 0.0, 0.0)).rgb, 1.0); }\n";
// Paints the three numbers of `tint`, black unless the draw's binding gives them.
const char* kTintFrag =
    "#version 120\nuniform vec3 tint;\nvoid main() { gl_FragColor = vec4(tint, 1.0); }\n";
const char* kShadowFrag =
    "#version 120\nuniform sampler2D shadowMap0;\nvoid main() {\n"
    "gl_FragColor = vec4(texture2D(shadowMap0, vec2(0.5)).rgb, 1.0); }\n";

class ResourceLifetimeGL : public zvtest::GLRendererFixture {
protected:
    void SetUp() override {
        GLRendererFixture::SetUp();
        if (HasFatalFailure()) return;
        {
            CapturedFd err(2);
            module = std::make_unique<GLSLShaderModule>();
        }
        ASSERT_TRUE(module->isSupported());
        CoreServices::getInstance()->installModule(module.get());
        rm = CoreServices::getInstance()->getResourceManager();
        mm = CoreServices::getInstance()->getMaterialManager();
        {
            CapturedFd err(2);
            rm->addArchive(dir.path());
        }
        renderer->setTextureFilteringMode(Renderer::TEX_FILTERING_NEAREST);
        renderer->setOrthoMode(0, 0);
        quad.reset(zvtest::quadMesh(0, 0, W, H));
    }

    // A material of one GLSL pass named `name`, over kVert and the fragment program given,
    // registered with the hub's resource manager as a folder load registers it.
    Material* glslMaterial(const std::string& name, const char* fragment, int spotLights = 0,
                           const std::string& params = "") {
        CapturedFd out(1), err(2);
        program("lit.vert", kVert);
        program(name + ".frag", fragment);
        Shader* shader = mm->createShaderFromXMLNode(
            xml("<shader type='glsl' name='" + name + "' numSpotLights='" +
                std::to_string(spotLights) + "'><vp source='lit.vert'/><fp source='" + name +
                ".frag'>" + params + "</fp></shader>"));
        if (!shader) return nullptr;
        shader->setResourceName(name);
        rm->addResource(shader);
        Material* m = mm->materialFromXMLNode(
            xml("<material name='" + name + "'><shader name='" + name + "'/></material>"));
        m->setResourceName(name);
        rm->addResource(m);
        return m;
    }

    // The quad over the whole window with pass 0 of the material and the draw's binding.
    RGB drawnWith(Material* material, ShaderBinding* local = nullptr) {
        renderer->clearScreen();
        renderer->setVertexColor(1, 1, 1, 1);
        renderer->applyMaterial(material, local, 0);
        drawMesh(quad.get(), true);
        renderer->clearShader();
        return screenPixel(W / 2, H / 2);
    }

    std::unique_ptr<Cubemap> cubemapOf(int r, int g, int b) {
        std::unique_ptr<Texture> face = solidTexture(r, g, b);
        Texture* f = face.get();
        // The faces are read as it is made, never kept.
        return std::unique_ptr<Cubemap>(renderer->createCubemap(f, f, f, f, f, f));
    }

    std::unique_ptr<Mesh> quad;
    std::unique_ptr<GLSLShaderModule> module;
    ResourceManager* rm = nullptr;
    MaterialManager* mm = nullptr;

private:
    void program(const std::string& name, const char* source) {
        if (rm->getResource(Resource::RESOURCE_PROGRAM, name)) return;
        dir.write(name, source);
        Resource* made = module->createProgramFromFile(name.substr(name.rfind('.') + 1), name);
        ASSERT_NE(made, nullptr);
        made->setResourceName(name);
        made->setResourcePath(name);
        rm->addResource(made);
    }
    TiXmlElement* xml(const std::string& text) {
        docs.push_back(std::make_unique<TiXmlDocument>());
        docs.back()->Parse(text.c_str());
        return docs.back()->RootElement();
    }

    zvtest::TempDir dir;
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
};

// A mesh given a texture and then a material keeps that texture as its binding's "diffuse";
// its texture replaced and the old one deleted, the binding has none left to draw.
TEST_F(ResourceLifetimeGL, ASceneMeshsBindingDrawsNoneOnceItsDiffuseTextureIsDeleted) {
    Material* m = glslMaterial("diffuse", kDiffuseFrag);
    ASSERT_NE(m, nullptr);
    std::unique_ptr<Texture> first = solidTexture(255, 0, 0);
    std::unique_ptr<Texture> replacement = solidTexture(0, 0, 255);
    SceneMesh mesh(zvtest::quadMesh(0, 0, W, H));
    mesh.setRenderer(renderer.get());
    mesh.setTexture(first.get());
    mesh.setMaterial(m);
    renderer->clearScreen();
    mesh.Render();
    EXPECT_EQ(screenPixel(W / 2, H / 2), red);

    mesh.setTexture(replacement.get());
    first.reset();
    std::unique_ptr<Texture> newcomer = solidTexture(0, 255, 0);
    renderer->clearScreen();
    mesh.Render();
    EXPECT_EQ(screenPixel(W / 2, H / 2), black);
}

// The renderer binds a fixed-function pass's diffuse texture itself.
TEST_F(ResourceLifetimeGL, AFixedFunctionPassWhoseTextureIsDeletedDrawsUntextured) {
    std::unique_ptr<Texture> diffuse = solidTexture(255, 0, 0);
    Material material("fixed");
    auto* shader = new FixedShader();
    material.adoptShader(shader);
    ShaderBinding* binding = shader->createBinding();
    binding->addTexture("diffuse", diffuse.get());
    material.addShader(shader, binding);
    EXPECT_EQ(drawnWith(&material), red);

    diffuse.reset();
    std::unique_ptr<Texture> newcomer = solidTexture(0, 255, 0);
    EXPECT_EQ(drawnWith(&material), white);
    CapturedFd err(2); // the material's deletion line
}

TEST_F(ResourceLifetimeGL, AMaterialsCubemapDeletedIsBoundAsNone) {
    Material* m = glslMaterial("env", kEnvFrag);
    ASSERT_NE(m, nullptr);
    std::unique_ptr<Cubemap> sky = cubemapOf(255, 0, 0);
    m->getShaderBinding(0)->addCubemap("env", sky.get());
    EXPECT_EQ(drawnWith(m), red);

    sky.reset();
    std::unique_ptr<Cubemap> newcomer = cubemapOf(0, 255, 0);
    EXPECT_EQ(drawnWith(m), black);
}

// A script's value handed to a draw's binding by address (a Vector3 it made, deleted before
// the binding): the program's own value is sent from then on, never the freed bytes nor the
// newcomer's born in them.
TEST_F(ResourceLifetimeGL, ALocalValueDeletedBeforeItsBindingIsNoLongerSent) {
    Material* m = glslMaterial("tint", kTintFrag, 0,
                               "<params><param name='tint' type='Number3' default='0 0 0'/>"
                               "</params>");
    ASSERT_NE(m, nullptr);
    std::unique_ptr<ShaderBinding> local(m->getShader(0)->createBinding());
    auto* value = new Vector3(1, 1, 1);
    local->addLocalParam("tint", value);
    EXPECT_EQ(drawnWith(m, local.get()), white);

    delete value;
    std::unique_ptr<Vector3> newcomer(new Vector3(0, 1, 0));
    CapturedFd err(2); // the line saying the parameter holds no value now
    EXPECT_EQ(drawnWith(m, local.get()), black);
    EXPECT_EQ(local->getLocalParamByName("tint")->type, LocalShaderParam::PARAM_NONE);
}

// The lights a frame recorded keep their shadow maps until the next clearLights.
TEST_F(ResourceLifetimeGL, ALightsShadowMapDeletedIsBoundAsNone) {
    Material* m = glslMaterial("shadowed", kShadowFrag, 1);
    ASSERT_NE(m, nullptr);
    std::unique_ptr<Texture> map = solidTexture(255, 0, 0);
    renderer->clearLights();
    renderer->addLight(0, Vector3(0, 0, 5), Vector3(0, 0, -1), Renderer::SPOT_LIGHT, Color(),
                       Color(), 1, 0, 0, 1, 40, 0.5, true, nullptr, map.get());
    EXPECT_EQ(drawnWith(m), red);

    map.reset();
    std::unique_ptr<Texture> newcomer = solidTexture(0, 255, 0);
    EXPECT_EQ(drawnWith(m), black);
}

// Binding a second target remembers the first, to go back to it. The first deleted (its
// colour and depth textures) and another made at once where it was, whether it went while
// remembered or while still bound: the way back is the window, not the newcomer.
TEST_F(ResourceLifetimeGL, ADeletedRenderTargetIsNotTheWayBack) {
    for (bool whileBound : {false, true}) {
        SCOPED_TRACE(whileBound ? "deleted while bound" : "deleted while remembered");
        Texture *colour = nullptr, *depth = nullptr, *second = nullptr, *secondDepth = nullptr;
        renderer->createRenderTextures(&colour, &depth, 16, 16, false);
        renderer->createRenderTextures(&second, &secondDepth, 16, 16, false);
        renderer->bindFrameBufferTexture(colour);
        if (!whileBound) renderer->bindFrameBufferTexture(second);
        delete colour;
        delete depth;
        Texture *newcomer = nullptr, *newcomerDepth = nullptr;
        renderer->createRenderTextures(&newcomer, &newcomerDepth, 16, 16, false);
        if (whileBound) renderer->bindFrameBufferTexture(second);
        renderer->unbindFramebuffers();

        renderer->clearScreen();
        renderer->setVertexColor(1, 0, 0, 1);
        drawMesh(quad.get());
        EXPECT_EQ(screenPixel(W / 2, H / 2), red);
        for (Texture* t : {second, secondDepth, newcomer, newcomerDepth})
            renderer->destroyTexture(t);
    }
}

// The renderer skips binding the texture it bound last: one deleted and another made in its
// memory (and, as drivers reuse them, under its GL name) is bound, not taken for the old one.
TEST_F(ResourceLifetimeGL, ATextureMadeWhereADeletedOneWasIsBound) {
    std::unique_ptr<Texture> first = solidTexture(255, 0, 0);
    renderer->setVertexColor(1, 1, 1, 1);
    renderer->setTexture(first.get());
    drawMesh(quad.get(), true);
    EXPECT_EQ(screenPixel(W / 2, H / 2), red);

    first.reset();
    std::unique_ptr<Texture> newcomer = solidTexture(0, 255, 0);
    renderer->setTexture(newcomer.get());
    drawMesh(quad.get(), true);
    EXPECT_EQ(screenPixel(W / 2, H / 2), green);
    renderer->setTexture(nullptr);
}

// Arrays are pushed for the next draw and read only when it is made: a mesh deleted in
// between (as a script may, between its push and draw rows) takes its arrays out of that
// draw, so the draw reads neither the freed floats nor a newcomer's born in their place.
TEST_F(ResourceLifetimeGL, ArraysOfAMeshDeletedBeforeTheDrawAreNotDrawn) {
    const auto pushedAndDeleted = [&](std::initializer_list<int> types) {
        Mesh* gone = zvtest::quadMesh(0, 0, W, H);
        for (Vertex* v : gone->getPolygon(0)->vertices) v->vertexColor = Color(1.0, 0.0, 0.0, 1.0);
        for (int type : types) renderer->pushDataArrayForMesh(gone, type);
        delete gone;
    };
    renderer->clearScreen();
    renderer->setVertexColor(1, 1, 1, 1);
    {
        SCOPED_TRACE("positions and colours pushed, the mesh deleted, then the draw at once");
        pushedAndDeleted({RenderDataArray::VERTEX_DATA_ARRAY, RenderDataArray::COLOR_DATA_ARRAY});
        renderer->drawArrays(Mesh::MESH_QUADS); // read the freed arrays
        EXPECT_EQ(screenPixel(W / 2, H / 2), black) << "a draw of arrays no longer pushed";
    }
    {
        SCOPED_TRACE("colours pushed, the mesh deleted, then another mesh's positions drawn");
        pushedAndDeleted({RenderDataArray::COLOR_DATA_ARRAY});
        // Green colours, made at once where the red ones were.
        std::unique_ptr<Mesh> newcomer(zvtest::quadMesh(0, 0, W, H));
        for (Vertex* v : newcomer->getPolygon(0)->vertices)
            v->vertexColor = Color(0.0, 1.0, 0.0, 1.0);
        std::unique_ptr<RenderDataArray> coloursThere(renderer->createRenderDataArrayForMesh(
            newcomer.get(), RenderDataArray::COLOR_DATA_ARRAY));
        drawMesh(quad.get());
        EXPECT_EQ(screenPixel(W / 2, H / 2), white) << "coloured by the deleted mesh's array";
    }
}

} // namespace
