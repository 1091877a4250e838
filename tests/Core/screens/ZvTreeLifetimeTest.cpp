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
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Zivuvuri;
using zvtest::Reusable;

namespace {

// Focusable and asking for the focus from the start; counts the focus it gains and loses.
class Focusable : public ScreenEntity {
public:
    Focusable() {
        focusable = true;
        hasFocus = true;
    }
    void onGainFocus() override { ++gains; }
    void onLoseFocus() override {
        ++losses;
        if (onLose) onLose();
    }
    int gains = 0;
    int losses = 0;
    std::function<void()> onLose;
};

using Log = std::vector<std::string>;

// Notes its updates and draws; runs a hook in its Update.
class Noting : public ScreenEntity {
public:
    Noting(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void Update() override {
        log->push_back(name + " update");
        if (onUpdate) onUpdate();
    }
    void Render() override { log->push_back(name + " draw"); }
    std::string name;
    Log* log;
    std::function<void()> onUpdate;
};

class PlainShader : public Shader {
public:
    PlainShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
};

// Called from the Update of the entity in `memory`: deletes it and makes a newcomer there, "n",
// with `child` as its child. Only its arguments are read once the entity is gone (the hook
// went with it).
void rebornWithChild(Reusable<Noting>& memory, Log* log, Entity& child, Noting** newcomer) {
    memory.destroy();
    *newcomer = memory.make("n", log);
    (*newcomer)->addChild(&child);
}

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

// A top-level entity whose Update takes it off the screen finishes its turn: its child is
// updated, and it is placed and drawn with its child that frame. One whose Update deletes it
// ends its turn there: the newcomer born at its address, with a child of its own, is neither
// placed nor drawn in that pass, nor its child updated.
TEST_F(TreeLifetimes, AnEntityTakenOffTheScreenInItsOwnUpdateFinishesItsTurn) {
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleted" : "taken out");
        Log log;
        Screen screen;
        Noting a1("a1", &log), n1("n1", &log);
        Reusable<Noting> memory;
        Noting* a = memory.make("a", &log);
        a->addChild(&a1);
        screen.addChild(a);
        a->setPosition(5, 0);
        Noting* newcomer = nullptr;
        if (deletes) a->onUpdate = [&] { rebornWithChild(memory, &log, n1, &newcomer); };
        else a->onUpdate = [&] { screen.removeChild(a); };
        screen.Render();
        EXPECT_EQ(
            log, deletes ? (Log{"a update"}) : (Log{"a update", "a1 update", "a draw", "a1 draw"}));
        // Placed, or (the newcomer) not.
        EXPECT_EQ((deletes ? newcomer : a)->matrixDirty, deletes);
        memory.destroy();
    }
}

// The entity taking the focus is deleted by the old focus's onLoseFocus, and a newcomer made
// at once at its address: nothing is called on either, and nobody holds the focus, on the
// screen and in an entity's child focus. The newcomer then takes the focus as any would.
TEST_F(TreeLifetimes, AnEntityDeletedAsTheFocusPassesToItGainsNothing) {
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "the screen's focus" : "a child's focus");
        Screen screen;
        ScreenEntity parent;
        Focusable holder;
        Reusable<Focusable> memory;
        Focusable* taker = memory.make();
        Focusable* newcomer = nullptr;
        holder.onLose = [&] {
            if (newcomer) return;
            memory.destroy();
            newcomer = memory.make();
        };
        if (onScreen) {
            screen.addChild(&holder);
            screen.Render();
            ASSERT_EQ(screen.focusEntity, &holder);
            screen.addChild(taker);
            screen.Render();
            EXPECT_EQ(screen.focusEntity, nullptr);
        } else {
            parent.focusChild(&holder);
            parent.focusChild(taker);
            EXPECT_EQ(parent.getFocusedChild(), nullptr);
        }
        ASSERT_NE(newcomer, nullptr);
        EXPECT_EQ(newcomer->gains, 0);
        EXPECT_FALSE(holder.hasFocus);

        if (onScreen) {
            screen.addChild(newcomer);
            screen.Render();
            EXPECT_EQ(screen.focusEntity, newcomer);
        } else {
            parent.focusChild(newcomer);
            EXPECT_EQ(parent.getFocusedChild(), newcomer);
        }
        EXPECT_EQ(newcomer->gains, 1);
        EXPECT_EQ(holder.losses, 1);
        memory.destroy();
    }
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
