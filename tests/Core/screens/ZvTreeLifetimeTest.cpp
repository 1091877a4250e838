// The borrows of a screen that no row reaches, each object gone and a new one built where it
// was: the entity holding the screen's focus (no row makes an entity focusable), built in
// memory the test owns so it is reborn at the very same address, and the filter material
// (materials found by name belong to the hub's resource manager, so it goes with the hub).
#include "foundation/ZvResourceManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Support/LogCapture.h"
#include "Support/Reusable.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Zivuvuri;
using zvtest::Reusable;

namespace {

// Focusable and asking for the focus from the start; counts the focus it gains.
class Focusable : public ScreenEntity {
public:
    Focusable() {
        focusable = true;
        hasFocus = true;
    }
    void onGainFocus() override { ++gains; }
    int gains = 0;
};

class PlainShader : public Shader {
public:
    PlainShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
};

// A hub of the test's own over a recording renderer that outlives it.
class TreeLifetimes : public ::testing::Test {
protected:
    void SetUp() override { newHub(); }
    void TearDown() override {
        zvtest::CapturedFd out(1); // the managers' farewells
        delete CoreServices::getInstance();
    }
    // The hub goes (with whatever its managers own) and a new one takes its place.
    void newHub() {
        {
            zvtest::CapturedFd out(1);
            delete CoreServices::getInstance();
        }
        CoreServices::getInstance()->setRenderer(&renderer);
    }

    zvtest::LogCapture logged; // the hub's and the resource manager's lines
    zvtest::SceneRecordingRenderer renderer;
};

// The entity holding the focus deleted while the screen lists it: the screen holds no focus,
// and the entity born where it was gains the focus it asks for.
TEST_F(TreeLifetimes, AnEntityDeletedWhileHoldingTheScreensFocusLeavesItToTheNext) {
    Screen screen;
    Reusable<Focusable> memory;
    screen.addChild(memory.make());
    screen.Render();
    ASSERT_NE(screen.focusEntity, nullptr);
    memory.destroy();
    EXPECT_EQ(screen.focusEntity, nullptr);

    Focusable* next = memory.make();
    screen.addChild(next);
    screen.Render();
    EXPECT_EQ(next->gains, 1);
    EXPECT_EQ(screen.focusEntity, next);
    EXPECT_EQ(screen.children.size(), 2u);
    screen.removeChild(next);
    memory.destroy();
}

// The filter's material goes (with the hub that owned it) and a material is made at once: the
// screen has no filter from then on and draws itself as it is, reading neither.
TEST_F(TreeLifetimes, AScreenWhoseFilterMaterialWentDrawsUnfiltered) {
    PlainShader shader;
    auto* dusk = new Material("dusk");
    dusk->setResourceName("dusk");
    dusk->addShader(&shader, shader.createBinding());
    CoreServices::getInstance()->getResourceManager()->addResource(dusk);
    auto* screen = new Screen();
    screen->setScreenShader("dusk");
    ASSERT_TRUE(screen->hasFilterShader());

    newHub();
    auto* reborn = new Material("other");
    reborn->addShader(&shader, shader.createBinding());
    EXPECT_FALSE(screen->hasFilterShader());
    EXPECT_EQ(screen->getScreenShaderMaterial(), nullptr);
    renderer.log.clear();
    screen->drawFilter();
    EXPECT_TRUE(renderer.log.empty());
    screen->Render();
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "applyMaterial(0)"), 0);
    delete screen;
    delete reborn;
}

} // namespace
