// The echo entity without the entity it echoes, through the "Project" rows: one a script
// deleted (and a new entity made at once, which may take its memory) and one never given.
#include "sceneecho.h"

#include "Game/ProjectSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The echo is in a scene, and so has the hub's renderer; `reborn`, a plain scene entity made
// at once after the one echoed was deleted, is born at its address, and its child `box` is
// drawn only by the scene's own pass. The echo draws nothing else and takes no child, and the
// newcomer keeps its place.
TEST(EchoLifetime, AnEchoWithoutItsEntityDrawsNothingOfAnother) {
    const struct {
        const char* label;
        const char* script; // makes `echo`, and `e`, the address the newcomer is to take
    } cases[] = {
        {"its entity deleted",
         "e = V.SceneEntity() echo = Project.SceneEcho(e) V.delete_SceneEntity(e)"},
        {"given none", "echo = Project.SceneEcho(none) e = none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        zvtest::ProjectChunks p;
        p.setPointer("none", nullptr);
        ASSERT_EQ(p.run("V = Vuzaruve s = V.Scene()"), "");
        ASSERT_EQ(p.run(c.script + std::string(" reborn = V.SceneEntity()")), "");
        if (p.eval("e == none") == "false") {
            ASSERT_EQ(p.eval("reborn == e"), "true")
                << "the newcomer was born elsewhere: the case shows nothing";
        }
        ASSERT_EQ(p.run("box = V.ScenePrimitive(0, 1, 1, 1) parent = V.SceneEntity() "
                        "V.Entity_addChild(reborn, box) V.Entity_addChild(parent, reborn) "
                        "V.Scene_addEntity(s, parent) V.Scene_addEntity(s, echo)"),
                  "");
        const size_t before = p.renderer.draws.size();
        ASSERT_EQ(p.run("Project.SceneEcho_transformAndRender(echo)"), "");
        EXPECT_EQ(p.renderer.draws.size(), before);
        EXPECT_EQ(p.eval("Project.SceneEcho_getEntity(echo) == nil"), "true");
        EXPECT_EQ(p.eval("V.Entity_getNumChildren(echo)"), "0");
        EXPECT_EQ(p.eval("V.Entity_getParentEntity(reborn) == parent"), "true");
        EXPECT_EQ(p.run("V.Scene_removeEntity(s, echo) V.Scene_removeEntity(s, parent) "
                        "V.Entity_removeChild(parent, reborn) V.Entity_removeChild(reborn, box) "
                        "Project.delete_SceneEcho(echo) V.delete_ScenePrimitive(box) "
                        "V.delete_SceneEntity(reborn) V.delete_SceneEntity(parent) "
                        "V.delete_Scene(s)"),
                  "");
    }
}

} // namespace
