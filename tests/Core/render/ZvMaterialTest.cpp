// Materials, shader bindings and their parameters, the fixed-function binding, and module
// installation through the services hub. Headless.
#include "render/ZvMaterial.h"

#include "foundation/ZvModule.h"
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"

#include "Support/NullRenderer.h"
#include "Support/StubShaderModule.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

using namespace Zivuvuri;
using zvtest::CapturedFd;

namespace {

// The material is heap allocated so that its destructor runs at a chosen moment, while stderr is
// being captured.
TEST(Material, DefaultsAndDestructionLog) {
    Material* m = new Material("stone");
    EXPECT_EQ(m->getResourceType(), Resource::RESOURCE_MATERIAL);
    EXPECT_EQ(m->getName(), String("stone"));
    EXPECT_EQ(m->specularValue, 75);
    EXPECT_EQ(m->specularStrength, 1);
    // The four components are checked as one sum, so 4 fits a colour of all ones, but a change
    // that moves value between components would go unnoticed.
    EXPECT_EQ(m->specularColor.r + m->specularColor.g + m->specularColor.b + m->specularColor.a, 4);
    EXPECT_EQ(m->diffuseColor.r + m->diffuseColor.g + m->diffuseColor.b + m->diffuseColor.a, 4);
    EXPECT_FALSE(m->fp16RenderTargets);
    EXPECT_EQ(m->getNumShaders(), 0u);
    EXPECT_EQ(m->getNumShaderRenderTargets(), 0u);

    // The capture of descriptor 2 has to start before the delete, because the destructor writes
    // its line straight away.
    CapturedFd err(2);
    delete m;
    EXPECT_EQ(err.text(), "deleting material (stone)\n");
}

TEST(Material, IndexesPastTheCountGiveNull) {
    Material m("m");
    // A material whose passes all failed is still asked for pass 0 by whatever draws it.
    EXPECT_EQ(m.getShader(0), nullptr);
    EXPECT_EQ(m.getShaderBinding(0), nullptr);
    EXPECT_EQ(m.getShaderRenderTarget(0), nullptr);

    // The test never deletes the shader, the binding or the render target; after these calls they
    // are left to the material.
    FixedShader* shader = new FixedShader();
    m.adoptShader(shader);
    m.addShader(shader, shader->createBinding());
    m.addShaderRenderTarget(new ShaderRenderTarget());
    EXPECT_EQ(m.getShader(0), shader);
    EXPECT_NE(m.getShaderBinding(0), nullptr);
    EXPECT_NE(m.getShaderRenderTarget(0), nullptr);
    // With one entry of each kind the count is 1, so index 1 is the first one past the end and
    // must give null instead of reading beyond the list.
    EXPECT_EQ(m.getShader(1), nullptr);
    EXPECT_EQ(m.getShaderBinding(1), nullptr);
    EXPECT_EQ(m.getShaderRenderTarget(1), nullptr);
}

TEST(ShaderBinding, RenderTargetBindingsSortByModeAndPrint) {
    FixedShader shader;
    ShaderBinding binding(&shader);
    // The lambda leaves texture and width unset, which lets the last two checks of this test see
    // their defaults.
    auto make = [](const char* id, const char* name, int mode) {
        RenderTargetBinding* b = new RenderTargetBinding();
        b->id = id;
        b->name = name;
        b->mode = mode;
        return b;
    };
    // Each add prints as it happens, so stdout must be captured before the first one.
    CapturedFd out(1);
    binding.addRenderTargetBinding(make("a", "colorIn", RenderTargetBinding::MODE_IN));
    binding.addRenderTargetBinding(make("b", "", RenderTargetBinding::MODE_OUT));
    // Mode 5 is neither of the named constants used above, yet the binding is expected in the out
    // list and printed as out.
    binding.addRenderTargetBinding(make("c", "", 5));
    // A null binding is dropped without printing, so the total stays at 3: one in and two out.
    binding.addRenderTargetBinding(nullptr);
    EXPECT_EQ(out.text(),
              "Adding in target binding [a] [colorIn]\n"
              "Adding out target binding [b]\n"
              "Adding out target binding [c]\n");
    EXPECT_EQ(binding.getNumRenderTargetBindings(), 3u);
    ASSERT_EQ(binding.getNumInTargetBindings(), 1u);
    EXPECT_EQ(binding.getInTargetBinding(0)->id, String("a"));
    ASSERT_EQ(binding.getNumOutTargetBindings(), 2u);
    // The out list has its own indexes: c was added third overall but sits at 1 here, after b.
    EXPECT_EQ(binding.getOutTargetBinding(1)->id, String("c"));
    EXPECT_EQ(binding.getOutTargetBinding(2), nullptr);
    EXPECT_EQ(binding.getRenderTargetBinding(3), nullptr);
    EXPECT_EQ(binding.getOutTargetBinding(0)->texture.get(), nullptr);
    EXPECT_EQ(binding.getOutTargetBinding(0)->width, 0);
}

TEST(ShaderBinding, LocalParametersKeepTheirKind) {
    FixedShader shader;
    ShaderBinding binding(&shader);
    Number external = 3;
    binding.addLocalParamNumber("x", 2);
    binding.addLocalParamVector3("v", Vector3(1, 2, 3));
    binding.addLocalParam("exposure", &external);
    // A repeated name is appended, not merged, which makes the count 4; the lookup by name still
    // finds the entry holding 2.
    binding.addLocalParamNumber("x", 9);

    ASSERT_EQ(binding.getNumLocalParams(), 4u);
    EXPECT_EQ(binding.getLocalParam(4), nullptr);
    LocalShaderParam* x = binding.getLocalParamByName("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x, binding.getLocalParam(0)); // the first of that name
    // Names are matched with case, so "X" does not find "x".
    EXPECT_EQ(binding.getLocalParamByName("X"), nullptr);
    EXPECT_EQ(x->type, LocalShaderParam::PARAM_NUMBER);
    x->setNumber(5);
    EXPECT_EQ(*static_cast<Number*>(x->data), 5);

    LocalShaderParam* v = binding.getLocalParamByName("v");
    EXPECT_EQ(v->type, LocalShaderParam::PARAM_NUMBER3);
    v->setVector3(Vector3(4, 5, 6));
    EXPECT_EQ(static_cast<Vector3*>(v->data)->z, 6);
    // A single number is accepted by a vector parameter and touches one component: (4, 5, 6)
    // becomes (7, 5, 6).
    v->setNumber(7); // writes the vector's x
    EXPECT_EQ(static_cast<Vector3*>(v->data)->x, 7);
    EXPECT_EQ(static_cast<Vector3*>(v->data)->y, 5);

    // A caller's pointer stays the caller's and is written through.
    LocalShaderParam* e = binding.getLocalParamByName("exposure");
    EXPECT_EQ(e->data, &external);
    // addLocalParam is given only an address, so the kind stays unknown, and setNumber must still
    // work on it.
    EXPECT_EQ(e->type, LocalShaderParam::PARAM_UNKNOWN);
    e->setNumber(0.5);
    EXPECT_EQ(external, 0.5);

    // A vector written into one Number would run past it: refused.
    CapturedFd err(2);
    x->setVector3(Vector3(1, 1, 1));
    EXPECT_EQ(err.text(), "Error: local parameter x holds a single Number, not a Vector3\n");
    // The refused write leaves the 5 set earlier in place.
    EXPECT_EQ(*static_cast<Number*>(x->data), 5);
}

TEST(ShaderBinding, BaseAndFixedBindingOperations) {
    FixedShader shader;
    EXPECT_EQ(shader.getType(), Shader::FIXED_SHADER);
    EXPECT_EQ(shader.getResourceType(), Resource::RESOURCE_SHADER);
    ShaderBinding* made = shader.createBinding();
    // createBinding returns the base type, so the cast both proves the concrete class and gives
    // access to the texture and cubemap lists.
    FixedShaderBinding* fixed = dynamic_cast<FixedShaderBinding*>(made);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->fixedShader.get(), &shader);
    EXPECT_EQ(fixed->getDiffuseTexture(), nullptr);

    auto live = std::make_shared<std::vector<zvtest::FakeTexture*>>();
    zvtest::FakeTexture first(live, 1, 1, nullptr, false, false, 1);
    zvtest::FakeTexture second(live, 1, 1, nullptr, false, false, 1);
    Texture* a = &first;
    Texture* b = &second;
    fixed->addTexture("ignored", a);
    fixed->addTexture("diffuse", b);
    fixed->clearTexture("ignored"); // the fixed binding keeps no names
    fixed->addParam("Number", "k", "1");
    // The diffuse texture is the first one added, whatever its name: a went in as "ignored" and
    // still wins over b, added as "diffuse". Clearing by name removed nothing, so both remain.
    EXPECT_EQ(fixed->getDiffuseTexture(), a);
    EXPECT_EQ(fixed->textures.size(), 2u);
    // addParam on the fixed binding creates no local parameter.
    EXPECT_EQ(fixed->getNumLocalParams(), 0u);
    fixed->addCubemap("env", nullptr);
    // A null cubemap is still stored and counted, so code walking this list has to expect null
    // entries.
    EXPECT_EQ(fixed->cubemaps.size(), 1u);
    // This binding was never handed to a material, so the test deletes it, while the shader and
    // textures it refers to are still alive.
    delete made;

    shader.setName("plain");
    EXPECT_EQ(shader.getName(), String("plain"));
    // Setting the name leaves the resource name empty; the two are separate fields.
    EXPECT_EQ(shader.getResourceName(), String(""));
}

TEST(CoreServices, InstallModuleReachesEveryList) {
    // Locals are destroyed in reverse order, so declaring the renderer first keeps it alive until
    // the core is gone.
    zvtest::NullRenderer renderer;
    zvtest::TestCore core;
    CoreServices* services = CoreServices::getInstance();
    // The renderer is set before any install so that installModule has one to pass the module on
    // to.
    services->setRenderer(&renderer);
    zvtest::StubShaderModule module("counting");
    services->installModule(&module);
    // Installing null adds no entry, so both lists still hold exactly one module, the same object
    // and not a copy.
    services->installModule(nullptr);
    ASSERT_EQ(services->getMaterialManager()->shaderModules.size(), 1u);
    EXPECT_EQ(services->getMaterialManager()->shaderModules[0], &module);
    ASSERT_EQ(renderer.shaderModules.size(), 1u);
    EXPECT_EQ(renderer.shaderModules[0], &module);

    // A module of another type is only listed.
    zvtest::StubShaderModule other("counting");
    // The type is changed before the install because that call decides where the module goes; both
    // counts then stay at 1.
    other.type = 1;
    services->installModule(&other);
    EXPECT_EQ(services->getMaterialManager()->shaderModules.size(), 1u);
    EXPECT_EQ(renderer.shaderModules.size(), 1u);
}

} // namespace
