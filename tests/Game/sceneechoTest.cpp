// The echo entity without the entity it echoes, through the "Project" rows: one a script
// deleted (and a new entity made at once, which may take its memory) and one never given; and
// links that would make an echo draw itself, refused.
#include "sceneecho.h"

#include "Game/ProjectSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace {

// Links that would make the echo's pass draw the echo again (x echoed by `echo`, both scene
// entities in the scene `s`): each is refused with its line, the links stay as they were and
// the next frames draw. Without the refusal the first frame overflows the stack, in the pass
// or in the colour walk up the parents the echo's pass makes.
TEST(EchoLoops, ALinkThatWouldMakeAnEchoDrawItselfIsRefused) {
    const char* const childLine = "Entity: refused a child that would lead back to its parent\n";
    const struct {
        const char* label;
        const char* script; // the links before; x, d and echo are made already
        const char* loop;   // the call refused
        const char* line;
    } cases[] = {
        {"the echo made a child of what it echoes", "", "V.Entity_addChild(x, echo)", childLine},
        {"the echo made a child of a descendant of what it echoes", "V.Entity_addChild(x, d)",
         "V.Entity_addChild(d, echo)", childLine},
        // d is in no list of x's, yet the echo's pass would make x's parent the echo, whose
        // parent d names x as its own.
        {"the echo made a child of one that names what it echoes as parent",
         "V.Entity_setParentEntity(d, x) V.Scene_addEntity(s, d)", "V.Entity_addChild(d, echo)",
         childLine},
        {"what the echo echoes named as the echo's parent", "V.Scene_addEntity(s, echo)",
         "V.Entity_setParentEntity(echo, x)",
         "Entity: refused a parent whose parents lead back to it\n"},
        // e2 in x echoes d, and the echo, which echoes x, would be in d: each draws the other.
        {"two echoes, each under what the other echoes",
         "V.Scene_addEntity(s, d) e2 = Project.SceneEcho(d) V.Entity_addChild(x, e2)",
         "V.Entity_addChild(d, echo)", childLine},
        {"an echo of the echo made a child of what the echo echoes", "e2 = Project.SceneEcho(echo)",
         "V.Entity_addChild(x, e2)", childLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        zvtest::LogCapture lines;
        zvtest::ProjectChunks p;
        p.setPointer("hub", Zivuvuri::CoreServices::getInstance());
        ASSERT_EQ(p.run("V = Vuzaruve s = V.Scene() x = V.ScenePrimitive(0, 1, 1, 1) "
                        "d = V.ScenePrimitive(0, 1, 1, 1) echo = Project.SceneEcho(x) e2 = nil "
                        "V.Scene_addEntity(s, x)"),
                  "");
        ASSERT_EQ(p.run(c.script), "");
        // Who names whom as parent, and lists whom.
        auto links = [&] {
            std::map<const Zivuvuri::Entity*, std::string> names{{nullptr, "-"}};
            for (const char* n : {"x", "d", "echo", "e2"})
                if (Zivuvuri::Entity* e = p.pointer<Zivuvuri::Entity>(n)) names[e] = n;
            std::ostringstream out;
            for (const char* n : {"x", "d", "echo", "e2"}) {
                const Zivuvuri::Entity* e = p.pointer<Zivuvuri::Entity>(n);
                if (!e) continue;
                out << n << " < " << names[e->getParentEntity()] << " >";
                for (const Zivuvuri::Entity* child : e->children) out << ' ' << names[child];
                out << "; ";
            }
            return out.str();
        };
        const std::string before = links();
        lines.take();
        ASSERT_EQ(p.run(c.loop), "");
        EXPECT_EQ(lines.take(), c.line);
        EXPECT_EQ(links(), before);
        for (int i = 0; i < 2; ++i) {
            const size_t drawn = p.renderer.draws.size();
            ASSERT_EQ(p.run("V.CoreServices_Update(hub, 16)"), "");
            EXPECT_GT(p.renderer.draws.size(), drawn);
        }
        EXPECT_EQ(links(), before);
        EXPECT_EQ(lines.take(), "");
        EXPECT_EQ(p.run("V.delete_Scene(s) Project.delete_SceneEcho(echo) "
                        "if e2 then Project.delete_SceneEcho(e2) end "
                        "V.delete_ScenePrimitive(x) V.delete_ScenePrimitive(d)"),
                  "");
    }
}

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
        {"given none", "echo = Project.SceneEcho(null) e = null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        zvtest::ProjectChunks p;
        p.setPointer("null", nullptr);
        ASSERT_EQ(p.run("V = Vuzaruve s = V.Scene()"), "");
        // The allocator hands out the block freed last first: another of the same size freed
        // after `e` goes first, and is kept aside until the newcomer takes e's.
        ASSERT_EQ(
            p.run(c.script + std::string(" spare = {} reborn = V.SceneEntity() "
                                         "while e ~= null and reborn ~= e and #spare < 8 do "
                                         "spare[#spare + 1] = reborn reborn = V.SceneEntity() "
                                         "end")),
            "");
        if (p.eval("e == null") == "false") {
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
        EXPECT_EQ(
            p.run("V.Scene_removeEntity(s, echo) V.Scene_removeEntity(s, parent) "
                  "V.Entity_removeChild(parent, reborn) V.Entity_removeChild(reborn, box) "
                  "Project.delete_SceneEcho(echo) V.delete_ScenePrimitive(box) "
                  "V.delete_SceneEntity(reborn) V.delete_SceneEntity(parent) "
                  "V.delete_Scene(s) for _, x in ipairs(spare) do V.delete_SceneEntity(x) end"),
            "");
    }
}

} // namespace

// An echo under the same parent as the entity it echoes draws it once more a frame, wherever
// it stands among the parent's children: the entity leaves the parent for the echo's pass and
// comes back as its last child, and the parent's own pass draws it once in that frame too.
TEST(EchoDrawing, AnEchoBesideItsEntityDrawsItOnceMoreEveryFrame) {
    const struct {
        const char* label;
        const char* links;
    } cases[] = {
        {"the echo after its entity", "V.Entity_addChild(p, x) V.Entity_addChild(p, echo)"},
        {"the echo before its entity", "V.Entity_addChild(p, echo) V.Entity_addChild(p, x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        zvtest::ProjectChunks p;
        p.setPointer("hub", Zivuvuri::CoreServices::getInstance());
        ASSERT_EQ(p.run("V = Vuzaruve s = V.Scene() p = V.SceneEntity() "
                        "x = V.ScenePrimitive(0, 1, 1, 1) echo = Project.SceneEcho(x)"),
                  "");
        ASSERT_EQ(p.run(c.links), "");
        ASSERT_EQ(p.run("V.Scene_addEntity(s, p)"), "");
        for (int frame = 1; frame <= 3; ++frame) {
            const size_t before = p.renderer.draws.size();
            ASSERT_EQ(p.run("V.CoreServices_Update(hub, 16)"), "");
            EXPECT_EQ(p.renderer.draws.size() - before, 2u) << "frame " << frame;
        }
        EXPECT_EQ(p.run("V.delete_Scene(s) Project.delete_SceneEcho(echo) "
                        "V.delete_ScenePrimitive(x) V.delete_SceneEntity(p)"),
                  "");
    }
}

namespace {

// A scene entity that runs a hook as it is drawn, as a kind written in C++ may.
class Hooked : public Zivuvuri::SceneEntity {
public:
    void Render() override {
        if (onRender) onRender();
    }
    std::function<void()> onRender;
};

} // namespace

// The entity an echo draws deletes, as it is drawn, the echo, itself or its own parent: what
// is left is linked as it was before the echo's pass, and nothing deleted is read again.
TEST(EchoLifetime, APassThatDeletesWhatTheEchoMovedLeavesTheRestAsItWas) {
    enum Gone { Echo, Echoed, Parent };
    const struct {
        const char* label;
        Gone gone;
    } cases[] = {{"the echo", Echo}, {"the entity echoed", Echoed}, {"its parent", Parent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        zvtest::RecordingRenderer renderer;
        auto* parent = new Zivuvuri::SceneEntity();
        auto* echoed = new Hooked();
        auto* echo = new SceneEcho(echoed);
        parent->addChild(echoed);
        echo->setRenderer(&renderer);
        Zivuvuri::Entity* victim = c.gone == Echo ? echo : c.gone == Echoed ? echoed : parent;
        echoed->onRender = [victim] { delete victim; };
        echo->transformAndRender();
        EXPECT_TRUE(renderer.matrixStack.empty());
        switch (c.gone) {
        case Echo:
            ASSERT_EQ(parent->getNumChildren(), 1u);
            EXPECT_EQ(parent->getChildAtIndex(0), echoed);
            EXPECT_EQ(echoed->getParentEntity(), parent);
            delete echoed;
            delete parent;
            break;
        case Echoed:
            EXPECT_EQ(echo->getEntity(), nullptr);
            EXPECT_EQ(echo->getNumChildren(), 0u);
            EXPECT_EQ(parent->getNumChildren(), 0u);
            delete echo;
            delete parent;
            break;
        case Parent:
            EXPECT_EQ(echo->getNumChildren(), 0u);
            EXPECT_EQ(echoed->getParentEntity(), nullptr);
            echoed->onRender = nullptr;
            echo->transformAndRender();
            EXPECT_EQ(echoed->getParentEntity(), nullptr);
            delete echo;
            delete echoed;
            break;
        }
    }
}

// An echo draws its entity inside its own pass, one level below: an entity whose chain of
// passes is as long as a chain may be is not echoed, with the line, and the echo draws
// nothing of it; one a level shorter is.
TEST(EchoDepth, AnEchoThatWouldMakeAChainTooLongEchoesNothing) {
    const int max = Zivuvuri::Entity::MaxTreeDepth;
    for (const int chain : {max - 1, max}) {
        SCOPED_TRACE(chain);
        zvtest::ProjectChunks p;
        zvtest::LogCapture lines;
        ASSERT_EQ(p.run("V = Vuzaruve made = {} top = V.SceneEntity() last = top "
                        "for i = 2, " +
                        std::to_string(chain) +
                        " do local e = V.SceneEntity() V.Entity_addChild(last, e) last = e "
                        "made[#made + 1] = e end echo = Project.SceneEcho(top)"),
                  "");
        const bool refused = chain == max;
        EXPECT_EQ(lines.take(), refused ? "Entity: refused to draw an entity in a chain of " +
                                              std::to_string(max + 1) + " entities, " +
                                              std::to_string(max) + " at most\n"
                                        : "");
        EXPECT_EQ(p.eval("Project.SceneEcho_getEntity(echo) == nil"), refused ? "true" : "false");
        EXPECT_EQ(p.run("Project.delete_SceneEcho(echo) V.delete_SceneEntity(top) "
                        "for _, e in ipairs(made) do V.delete_SceneEntity(e) end"),
                  "");
    }
}
