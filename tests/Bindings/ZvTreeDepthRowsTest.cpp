// How deep a script's entity trees go, through the rows alone: a chain of passes as long as
// Entity::MaxTreeDepth allows is drawn, updated and routed (every input code through the
// core's input, a listener at the bottom calling rows on top of the walks), and a link that
// would make a chain longer is refused with its line and changes nothing, however the chain
// is linked: top down, bottom up, two halves joined, through a mask, through an echo. Chains
// of tens of thousands linked one way or the other come to chains at the bound and
// refusals, in a time in line with their length. Headless: a recording renderer over the
// services hub.
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreenEntity.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LogCapture.h"
#include "Support/SceneRecordingRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Zivuvuri;

namespace {

const int Max = Entity::MaxTreeDepth;

std::string childLine(int entities) {
    return "Entity: refused a child that would make a chain of " + std::to_string(entities) +
           " entities, " + std::to_string(Max) + " at most\n";
}

class TreeDepthRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        lua.setPointer("core", static_cast<Core*>(&core));
        ASSERT_EQ(run(R"(
            input = V.Core_getInput(core)
            -- Centred, so that every entity of a chain is hit at the same point.
            function wide(e) V.ScreenEntity_setWidth(e, 100); V.ScreenEntity_setHeight(e, 100)
                V.ScreenEntity_setPositionMode(e, 1)
                V.ScreenEntity_set_processInputEvents(e, true); return e end
            -- Every entity made, deleted by clear().
            made = {}
            function make(scene)
                local e = scene and V.SceneEntity() or wide(V.ScreenEntity())
                made[#made + 1] = e
                return e
            end
            function clear()
                for _, e in ipairs(made) do V.delete_Entity(e) end
                made = {}
            end
            -- A chain of n under top, each entity a child of the one before; returns the last.
            function chainDown(top, n, scene)
                local last = top
                for i = 2, n do local e = make(scene); V.Entity_addChild(last, e); last = e end
                return last
            end
            -- A chain of n ending at bottom, each entity made the parent of the one before;
            -- returns the first.
            function chainUp(bottom, n, scene)
                local first = bottom
                for i = 2, n do local e = make(scene); V.Entity_addChild(e, first); first = e end
                return first
            end
        )"),
                  "");
    }

    zvtest::LogCapture lines;
};

// A chain at the bound, on a screen: every frame draws and updates it to the bottom, and
// every input code reaches the bottom, whose listener calls rows there; the next link down is
// refused with its line. The sanitized build's stack is what the bound is measured against.
TEST_F(TreeDepthRows, AChainAtTheBoundIsDrawnUpdatedAndRoutedToTheBottom) {
    const char* probe = std::getenv("ZV_TREE_DEPTH_PROBE"); // for measuring the stack only
    const int depth = probe ? std::atoi(probe) : Max;
    ASSERT_EQ(run("s = V.Screen(); top = make(false); V.Screen_addChild(s, top); "
                  "bottom = chainDown(top, " +
                  std::to_string(depth) + ", false)"),
              "");
    EXPECT_EQ(lines.take(), "");
    // A screen entity's dispatcher is its second base: the handle of it a script would hold
    // (as Event_getDispatcher gives it) is not the entity's own.
    lua.setPointer("bottomd", static_cast<EventDispatcher*>(held<ScreenEntity>("bottom")));
    ASSERT_EQ(run(R"(
        heard = {}
        h = V.EventHandler({__handleEvent = function(_, ev)
            local code = V.Event_getEventCode(ev)
            heard[code] = (heard[code] or 0) + 1
            -- Rows on top of the walk: the colour and matrix walks up the whole chain.
            V.delete_Color(V.Entity_getCombinedColor(bottom))
            V.delete_Matrix4(V.Entity_getConcatenatedMatrix(bottom))
            V.Entity_setPosition(bottom, 0, 0, 0)
        end})
        for _, code in ipairs({0, 1, 2, 7, 8}) do
            V.EventDispatcher_addEventListener(bottomd, h, code)
        end
        V.CoreServices_Update(hub, 16)
        V.CoreInput_setMousePosition(input, 10, 10, 1)
        V.CoreInput_setMouseButtonState(input, 0, true, 2)
        V.CoreInput_setMouseButtonState(input, 0, false, 3)
        V.CoreInput_mouseWheelUp(input, 4)
        V.CoreInput_mouseWheelDown(input, 5)
        V.CoreServices_Update(hub, 16)
    )"),
              "");
    // Keys go down every child list, with no event to hear: the walk reaching the bottom is
    // what is asked.
    core.getInput()->setKeyState(KEY_a, u'a', true, 6);
    core.getInput()->setKeyState(KEY_a, u'a', false, 7);
    // Press, release, move and both wheel turns reached the bottom.
    for (int code : {0, 1, 2, 7, 8}) EXPECT_EQ(eval("heard[" + std::to_string(code) + "]"), "1");
    if (!probe) {
        EXPECT_EQ(lines.take(), "");
        ASSERT_EQ(run("V.Entity_addChild(bottom, make(false))"), "");
        EXPECT_EQ(lines.take(), childLine(Max + 1));
        EXPECT_EQ(eval("V.Entity_getNumChildren(bottom)"), "0");
    }
    EXPECT_EQ(run("V.delete_Screen(s); clear(); V.delete_EventHandler(h)"), "");
}

// Every way of linking a chain one entity too long is refused at that link, with its line,
// on a screen and in a scene; the chains stay as they were and the next frame draws them.
TEST_F(TreeDepthRows, TheLinkThatWouldMakeAChainTooLongIsRefused) {
    const std::string max = std::to_string(Max);
    const struct {
        const char* name;
        std::string script; // links a chain of Max; `a` and `b` are made already
        std::string refused;
        std::string line;
        std::string unchanged; // Lua, true while the refused link is not made
    } cases[] = {
        {"top down", "last = chainDown(a, " + max + ", scene)", "V.Entity_addChild(last, b)",
         childLine(Max + 1), "V.Entity_getParentEntity(b) == nil"},
        {"bottom up", "first = chainUp(a, " + max + ", scene)", "V.Entity_addChild(b, first)",
         childLine(Max + 1), "V.Entity_getNumChildren(b) == 0"},
        {"two halves joined",
         "last = chainDown(a, " + std::to_string(Max / 2) + ", scene); first = chainUp(b, " +
             std::to_string(Max - Max / 2 + 1) + ", scene)",
         "V.Entity_addChild(last, first)", childLine(Max + 1),
         "V.Entity_getNumChildren(last) == 0"},
        // The mask is drawn inside the pass of the entity it masks.
        {"through a mask", "last = chainDown(a, " + max + ", scene)", "V.Entity_setMask(last, b)",
         "Entity: refused a mask that would make a chain of " + std::to_string(Max + 1) +
             " entities, " + max + " at most\n",
         "not V.Entity_get_isMask(b)"},
        // A masked entity's new child would draw the mask inside its own pass.
        {"a child given a mask",
         "last = chainDown(a, " + std::to_string(Max - 1) +
             ", scene); m = make(scene); V.Entity_setMask(last, m)",
         "V.Entity_addChild(last, b)", childLine(Max + 1), "V.Entity_getNumChildren(last) == 0"},
    };
    for (const bool scene : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scene ? " in a scene" : " on a screen"));
            ASSERT_EQ(run(scene ? "scene = true" : "scene = false"), "");
            ASSERT_EQ(run(scene ? "sc = V.Scene(); a = make(true); b = make(true); "
                                  "V.Scene_addEntity(sc, a)"
                                : "s = V.Screen(); a = make(false); b = make(false); "
                                  "V.Screen_addChild(s, a)"),
                      "");
            ASSERT_EQ(run(c.script), "");
            EXPECT_EQ(lines.take(), "");
            ASSERT_EQ(run(c.refused), "");
            EXPECT_EQ(lines.take(), c.line);
            EXPECT_EQ(eval(c.unchanged), "true");
            renderer.log.clear();
            ASSERT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
            EXPECT_FALSE(renderer.log.empty());
            ASSERT_EQ(run(scene ? "V.delete_Scene(sc); clear()" : "V.delete_Screen(s); clear()"),
                      "");
            lines.take(); // the scene's farewell
        }
    }
}

// Chains far longer than the bound, linked as a script writes it (each new entity under the
// last, or over the first): each refusal leaves the new entity loose and the chain goes on
// from it, so the chains come in lengths of the bound, one refusal each. Each link costs the
// same however long the chain has grown (the loop and depth checks read what they keep), so
// 30,000 take a moment.
TEST_F(TreeDepthRows, LongChainsComeToChainsAtTheBoundAndRefusals) {
    for (const int n : {10000, 30000}) {
        SCOPED_TRACE(n);
        const std::string count = std::to_string(n);
        ASSERT_EQ(run("s = V.Screen(); a = make(false); V.Screen_addChild(s, a); "
                      "chainDown(a, " +
                      count + ", false)"),
                  "");
        const std::string down = lines.take();
        ASSERT_EQ(run("b = make(false); V.Screen_addChild(s, b); chainUp(b, " + count + ", false)"),
                  "");
        const std::string up = lines.take();
        // One refusal for each chain closed at the bound.
        const auto refusals = [](const std::string& text) {
            size_t count = 0;
            for (size_t at = text.find("refused"); at != std::string::npos;
                 at = text.find("refused", at + 1))
                count++;
            return count;
        };
        EXPECT_EQ(refusals(down), static_cast<size_t>((n - 1) / Max));
        EXPECT_EQ(refusals(up), static_cast<size_t>((n - 1) / Max));
        renderer.log.clear();
        ASSERT_EQ(run("V.CoreServices_Update(hub, 16); V.CoreInput_setMousePosition(input, 10, "
                      "10, 1); V.delete_Screen(s); clear()"),
                  "");
        EXPECT_FALSE(renderer.log.empty());
    }
}

} // namespace

namespace {

// Parent links alone (Entity_setParentEntity) are no chain of passes, and any number of them
// may be made: the values reckoned up the parents walk them without a frame each.
TEST_F(TreeDepthRows, AChainOfParentLinksOfAnyLengthIsReadUpToItsTop) {
    ASSERT_EQ(run(R"(
        last = V.Entity()
        parents = {last}
        V.Entity_setPosition(last, 1, 0, 0)
        for i = 2, 100000 do
            local e = V.Entity()
            V.Entity_setPosition(e, 1, 0, 0)
            V.Entity_setParentEntity(e, last)
            last = e
            parents[#parents + 1] = e
        end
        p = V.Entity_getCombinedPosition(last)
        x = V.Vector3_get_x(p)
        V.delete_Vector3(p)
        V.delete_Color(V.Entity_getCombinedColor(last))
        V.delete_Matrix4(V.Entity_getConcatenatedMatrix(last))
        V.delete_Vector3(V.Entity_getCompoundScale(last))
        for _, e in ipairs(parents) do V.delete_Entity(e) end
    )"),
              "");
    EXPECT_EQ(eval("x"), "100000");
    EXPECT_EQ(lines.take(), "");
}

} // namespace
