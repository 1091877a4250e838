// The scene manager: registration, the window pass over enabled scenes that are not virtual,
// the render-to-texture pass with its viewport changes, render textures' own textures, and the
// scenes it deletes with the hub. Headless: scenes record their Update and Render calls into
// the renderer's log.
#include "scenes/ZvSceneManager.h"

#include "render/ZvCoreServices.h"
#include "render/ZvMaterial.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvScene.h"

#include "Support/Reusable.h"
#include "Support/SceneLogging.h"
#include "Support/SceneRecordingRenderer.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;

namespace {

using SceneRenderer = zvtest::SceneRecordingRenderer;

int scenesDeleted = 0;

using zvtest::LoggedScene;

// A shader whose bindings hold nothing, for one-pass filter materials.
struct PlainShader : Shader {
    PlainShader() : Shader(MODULE_SHADER) {}
    ShaderBinding* createBinding() override { return new ShaderBinding(this); }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreServices::getInstance()->setRenderer(&renderer);
        manager = CoreServices::getInstance()->getSceneManager();
    }
    // Deletes quietly ("Cleaning scene", "Removing scene").
    template <typename T> static void quietDelete(T* object) {
        CapturedFd err(2);
        delete object;
    }

    SceneRenderer renderer; // outlives the hub, which the test core deletes
    zvtest::TestCore core;
    SceneManager* manager = nullptr;
};

TEST_F(SceneManagerTest, ScenesRegisterForTheirLifeUnlessVirtual) {
    LoggedScene* a = new LoggedScene(&renderer, "a");
    LoggedScene* v = new LoggedScene(&renderer, "v", true);
    EXPECT_EQ(manager->getScenes(), std::vector<Scene*>{a});
    EXPECT_EQ(a->getActiveCamera(), a->getDefaultCamera());
    EXPECT_EQ(a->getDefaultCamera()->getParentScene(), a);

    // Every occurrence leaves; the line is written even for a scene that is not listed.
    manager->addScene(a);
    {
        CapturedFd err(2);
        manager->removeScene(a);
        manager->removeScene(v);
        EXPECT_EQ(err.text(), "Removing scene\nRemoving scene\n");
    }
    EXPECT_TRUE(manager->getScenes().empty());
    manager->addScene(a);
    {
        CapturedFd err(2);
        delete a;
        EXPECT_EQ(err.text(), "Cleaning scene...\nRemoving scene\n");
    }
    EXPECT_TRUE(manager->getScenes().empty());
    quietDelete(v);
}

TEST_F(SceneManagerTest, WindowPassDrawsEnabledRealScenesInCreationOrder) {
    LoggedScene a(&renderer, "a");
    LoggedScene off(&renderer, "off");
    LoggedScene v(&renderer, "v", true);
    LoggedScene b(&renderer, "b");
    off.setEnabled(false);
    manager->addScene(&v); // listed, but virtual: never drawn by this pass
    // A scene made during the pass is visited in it.
    std::unique_ptr<LoggedScene> late;
    b.onUpdate = [&] {
        if (!late) late = std::make_unique<LoggedScene>(&renderer, "late");
    };
    renderer.log.clear();
    manager->Update();
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update a", "render a null", "loadIdentity",
                                        "update b", "render b null", "loadIdentity", "update late",
                                        "render late null"}));
    CapturedFd err(2);
    late.reset();
    manager->removeScene(&v);
}

// A scene's Update may change the pass's list: a scene it takes out of the manager is still
// drawn that frame (and, by position, the one after it waits for the next pass), one it deletes
// ahead of its turn is passed over, and one that deletes the manager (here a manager of the
// script's own) ends the pass there. A scene deleted leaves every manager that listed it, and
// a newcomer born at its address is not taken for it.
TEST_F(SceneManagerTest, AScenesUpdateMayTakeOutOrDeleteScenesOrTheManager) {
    CapturedFd err(2);
    auto* own = new SceneManager();
    std::vector<LoggedScene*> s;
    int deleted = 0;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        s.push_back(new LoggedScene(&renderer, name, false, &deleted));
        own->addScene(s.back());
    }
    s[0]->onUpdate = [&] { own->removeScene(s[0]); };
    s[2]->onUpdate = [&] { delete s[3]; };
    s[4]->onUpdate = [&] {
        own->removeScene(s[4]);
        delete own; // deletes b and c, the scenes it still lists
    };
    renderer.log.clear();
    own->Update();
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update a", "render a null", "loadIdentity",
                                        "update c", "render c null", "loadIdentity", "update e"}));
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(manager->getScenes(), (std::vector<Scene*>{s[0], s[4]}));
    delete s[0];
    delete s[4];

    SceneManager second;
    zvtest::Reusable<LoggedScene> memory;
    second.addScene(memory.make(&renderer, "old"));
    memory.destroy();
    Scene* newcomer = memory.make(&renderer, "new");
    EXPECT_TRUE(second.getScenes().empty());
    EXPECT_EQ(manager->getScenes(), std::vector<Scene*>{newcomer});
    renderer.log.clear();
    second.Update();
    EXPECT_TRUE(renderer.log.empty());
    memory.destroy();
}

// A virtual scene whose Update deletes the render texture it is drawn for, or its camera: that
// target draws nothing more, and nothing of what went is read.
TEST_F(SceneManagerTest, AVirtualScenesUpdateMayDeleteItsTargetOrItsCamera) {
    CapturedFd err(2);
    for (const bool target : {true, false}) {
        SCOPED_TRACE(target ? "the render texture" : "the camera");
        LoggedScene mirror(&renderer, "mirror", true);
        auto* camera = new Camera(&mirror);
        auto* texture = new SceneRenderTexture(&mirror, camera, 16, 16);
        mirror.onUpdate = [&] {
            if (target) delete texture;
            else delete camera;
            mirror.onUpdate = nullptr;
        };
        renderer.log.clear();
        manager->UpdateVirtual();
        std::vector<std::string> expected = {"viewport(16,16)", "loadIdentity", "update mirror"};
        if (target)
            for (const char* t : {"t1", "t2", "t3", "t4"})
                expected.push_back(std::string("destroyTexture ") + t);
        expected.push_back("viewport(640,480)");
        EXPECT_EQ(renderer.log, expected);
        if (target) delete camera;
        else delete texture;
    }
}

TEST_F(SceneManagerTest, RenderToTexturePassDrawsEachTargetAndRestoresTheViewport) {
    // Without targets: only the viewport back to the whole window.
    manager->UpdateVirtual();
    EXPECT_EQ(renderer.log, std::vector<std::string>{"viewport(640,480)"});

    LoggedScene mirror(&renderer, "mirror", true);
    LoggedScene world(&renderer, "world");
    Camera other(&world);
    SceneRenderTexture* small = new SceneRenderTexture(&mirror, mirror.getDefaultCamera(), 64, 32);
    SceneRenderTexture* big = new SceneRenderTexture(&mirror, &other, 256, 128);
    SceneRenderTexture* real = new SceneRenderTexture(&world, world.getDefaultCamera(), 16, 16);
    EXPECT_EQ(manager->getRenderTextures(), (std::vector<SceneRenderTexture*>{small, big, real}));
    renderer.log.clear();

    manager->UpdateVirtual();
    // The virtual scene is updated once per target; the real one only in the window pass.
    const std::vector<std::string> expected = {"viewport(64,32)",
                                               "loadIdentity",
                                               "update mirror",
                                               "bindFrameBufferTexture t1",
                                               "render mirror own",
                                               "unbindFramebuffers",
                                               "clearScreen",
                                               "loadIdentity",
                                               "viewport(256,128)",
                                               "loadIdentity",
                                               "update mirror",
                                               "bindFrameBufferTexture t5",
                                               "render mirror other",
                                               "unbindFramebuffers",
                                               "clearScreen",
                                               "loadIdentity",
                                               "viewport(16,16)",
                                               "loadIdentity",
                                               "bindFrameBufferTexture t9",
                                               "render world own",
                                               "unbindFramebuffers",
                                               "clearScreen",
                                               "loadIdentity",
                                               "viewport(640,480)"};
    EXPECT_EQ(renderer.log, expected);
    renderer.log.clear();
    manager->Update();
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update world", "render world null"}));

    delete big;
    renderer.log.clear();
    manager->UpdateVirtual();
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "update mirror"), 1);
    delete small;
    delete real;
    EXPECT_TRUE(manager->getRenderTextures().empty());
}

TEST_F(SceneManagerTest, RenderTextureOwnsFourTexturesAndATargetWithoutOneIsSkipped) {
    LoggedScene scene(&renderer, "s", true);
    renderer.log.clear();
    SceneRenderTexture* target = new SceneRenderTexture(&scene, scene.getDefaultCamera(), 32, 16);
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"createRenderTextures(32,16,0)",
                                                      "createRenderTextures(32,16,1)"}));
    ASSERT_NE(target->getTargetTexture(), nullptr);
    EXPECT_EQ(target->getTargetTexture()->getWidth(), 32);
    EXPECT_EQ(target->getTargetScene(), &scene);
    std::vector<Texture*> made = {target->getTargetTexture(), nullptr,
                                  target->getFilterColorBufferTexture(),
                                  target->getFilterZBufferTexture()};
    delete target;
    ASSERT_EQ(renderer.destroyed.size(), 4u);
    EXPECT_EQ(renderer.destroyed[0], made[0]);
    EXPECT_EQ(renderer.destroyed[2], made[2]);
    EXPECT_EQ(renderer.destroyed[3], made[3]);

    // Made with nothing to draw through: left out of the pass rather than crashing it.
    SceneRenderTexture nothing(nullptr, nullptr, 8, 8);
    renderer.log.clear();
    manager->UpdateVirtual();
    EXPECT_EQ(renderer.log, std::vector<std::string>{"viewport(640,480)"});
}

TEST_F(SceneManagerTest, ATargetOfNoAreaMakesNoTexturesAndDrawsNothing) {
    LoggedScene scene(&renderer, "s", true);
    struct Size {
        int width, height;
    };
    for (Size size : {Size{0, 8}, Size{8, 0}, Size{-4, -4}}) {
        renderer.log.clear();
        CapturedFd err(2);
        auto* target =
            new SceneRenderTexture(&scene, scene.getDefaultCamera(), size.width, size.height);
        EXPECT_EQ(err.text(), "SceneRenderTexture: no textures for a size of " +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) +
                                  "\n");
        EXPECT_TRUE(renderer.log.empty());
        EXPECT_EQ(target->getTargetTexture(), nullptr);
        manager->UpdateVirtual();
        EXPECT_EQ(renderer.log, std::vector<std::string>{"viewport(640,480)"});
        delete target;
        EXPECT_TRUE(renderer.destroyed.empty());
    }
}

TEST_F(SceneManagerTest, DeletedScenesAndCamerasLeaveTheRenderTexturesThatDrewThem) {
    LoggedScene world(&renderer, "world");
    auto* mirror = new LoggedScene(&renderer, "mirror", true);
    auto* extra = new Camera(&world);
    auto* elsewhere = new LoggedScene(&renderer, "elsewhere");
    // A filtered camera whose parent is another scene: the filter draws that scene.
    PlainShader shader;
    Material filter("filter");
    filter.addShader(&shader, new ShaderBinding(&shader));
    Camera view(elsewhere);
    view.createPostFilter(&filter);

    SceneRenderTexture ofMirror(mirror, mirror->getDefaultCamera(), 16, 16);
    SceneRenderTexture throughExtra(&world, extra, 16, 16);
    SceneRenderTexture throughView(&world, &view, 16, 16);
    {
        CapturedFd err(2);
        delete mirror; // and its default camera with it
        delete extra;
        delete elsewhere;
    }
    EXPECT_EQ(ofMirror.getTargetScene(), nullptr);
    EXPECT_EQ(ofMirror.getTargetCamera(), nullptr);
    EXPECT_EQ(throughExtra.getTargetScene(), &world);
    EXPECT_EQ(throughExtra.getTargetCamera(), nullptr);
    EXPECT_EQ(view.getParentScene(), nullptr);

    renderer.log.clear();
    manager->UpdateVirtual();
    // Only the filtered camera's target is visited, and its filter has no scene to draw.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"viewport(16,16)", "loadIdentity", "clearScreen",
                                        "loadIdentity", "viewport(640,480)"}));
}

TEST_F(SceneManagerTest, FilteredCamerasDrawThroughTheirFilterInBothPasses) {
    PlainShader shader;
    Material filter("filter");
    filter.addShader(&shader, new ShaderBinding(&shader));
    LoggedScene world(&renderer, "world");
    LoggedScene mirror(&renderer, "mirror", true);
    world.getDefaultCamera()->createPostFilter(&filter);
    renderer.name(world.getDefaultCamera()->getSceneColorTexture(), "sceneColour");
    // The mirror's target draws through the world's camera: the filter draws the world.
    SceneRenderTexture target(&mirror, world.getDefaultCamera(), 32, 32);
    renderer.name(target.getTargetTexture(), "target");
    renderer.name(target.getFilterColorBufferTexture(), "filterColour");

    renderer.log.clear();
    manager->UpdateVirtual();
    EXPECT_EQ(
        renderer.log,
        (std::vector<std::string>{
            "viewport(32,32)", "loadIdentity", "update mirror", "viewport(32,32)",
            "bindFrameBufferTexture filterColour", "render world own", "unbindFramebuffers",
            "applyMaterial(0)", "viewport(32,32)", "bindFrameBufferTexture target", "clearScreen",
            "loadIdentity", "drawScreenQuad(32,32)", "unbindFramebuffers", "clearShader",
            "loadIdentity", "clearScreen", "loadIdentity", "viewport(640,480)"}));

    renderer.log.clear();
    manager->Update();
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update world", "viewport(640,480)",
                                        "bindFrameBufferTexture sceneColour", "render world own",
                                        "unbindFramebuffers", "applyMaterial(0)",
                                        "viewport(640,480)", "clearScreen", "loadIdentity",
                                        "drawScreenQuad(640,480)", "clearShader", "loadIdentity"}));

    // Without the filter the scene draws itself again.
    world.getDefaultCamera()->removePostFilter();
    renderer.log.clear();
    manager->Update();
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"loadIdentity", "update world", "render world null"}));
}

TEST(SceneManager, TheHubTakesItsRemainingScenesDown) {
    SceneRenderer renderer;
    scenesDeleted = 0;
    {
        zvtest::TestCore core; // deletes the hub with it
        new LoggedScene(&renderer, "a", false, &scenesDeleted);
        LoggedScene* twice = new LoggedScene(&renderer, "b", false, &scenesDeleted);
        CoreServices::getInstance()->getSceneManager()->addScene(twice); // listed twice
        CapturedFd err(2);
        CapturedFd out(1);
    }
    EXPECT_EQ(scenesDeleted, 2);
}

} // namespace
