// Links a script makes that would close a loop in an entity tree, through the rows alone: each
// is refused with its one line, the tree stays as it was, and the next frames and mouse moves
// run (a loop there overflows the stack: the drawing, colour and routing walks follow these
// links without end). Headless: a recording renderer over the services hub.
#include "input/ZvInputEvent.h"
#include "render/ZvCoreServices.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenManager.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LogCapture.h"
#include "Support/SceneRecordingRenderer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <sstream>
#include <string>
#include <tuple>

using namespace Zivuvuri;

namespace {

const char* const ChildLine = "Entity: refused a child that would lead back to its parent\n";
const char* const ParentLine = "Entity: refused a parent whose parents lead back to it\n";
const char* const MaskLine = "Entity: refused a mask that would lead back to it\n";

struct LoopCase {
    const char* name;  // the test's name
    const char* setup; // links made before; a, b and c are made already, a is drawn
    const char* loop;  // the call refused
    const char* line;  // what it logs
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

// a, b and c are screen entities (scene entities with `scene`), a on the screen `s` (in the
// scene `sc`), each 100 wide around the origin, so a move at (10, 10) reaches every one routed,
// and each with the renderer.
const LoopCase loopCases[] = {
    {"ChildOfItself", "", "V.Entity_addChild(a, a)", ChildLine},
    {"EachTheOthersChild", "V.Entity_addChild(a, b)", "V.Entity_addChild(b, a)", ChildLine},
    {"AncestorUnderDescendant", "V.Entity_addChild(a, b); V.Entity_addChild(b, c)",
     "V.Entity_addChild(c, a)", ChildLine},
    {"AncestorUnderDescendantByAddEntity", "V.Entity_addChild(a, b); V.Entity_addChild(b, c)",
     "V.Entity_addEntity(c, a)", ChildLine},
    // c names b as its parent, yet a lists it: the list is what the drawing follows.
    {"UnderAChildListedByTwoParents",
     "V.Entity_addChild(a, c); V.Entity_addChild(b, c); V.Entity_addChild(a, b)",
     "V.Entity_addChild(c, a)", ChildLine},
    {"UnderAChildThatNamesNoParent", "V.Entity_addChild(a, b); V.Entity_setParentEntity(b, null)",
     "V.Entity_addChild(b, a)", ChildLine},
    // The lists make no loop; the parent links would: b's colour asks a's, which asks b's.
    {"ChildOfOneItNamesAsParent", "V.Entity_addChild(a, c); V.Entity_setParentEntity(c, b)",
     "V.Entity_addChild(c, b)", ChildLine},
    // removeChild keeps the child's link to its parent: c still names b.
    {"ChildThatStillNamesItsParent",
     "V.Entity_addChild(a, b); V.Entity_addChild(b, c); V.Entity_removeChild(b, c)",
     "V.Entity_addChild(c, b)", ChildLine},
    {"ParentOfItself", "", "V.Entity_setParentEntity(a, a)", ParentLine},
    {"ParentOfItsParent", "V.Entity_addChild(a, b); V.Entity_addChild(b, c)",
     "V.Entity_setParentEntity(a, c)", ParentLine},
    // A mask is drawn by the masked entity's pass, enabled for that time; the script enables
    // it again here, as it may, so that its own pass runs too.
    {"MaskOfItself", "", "V.Entity_setMask(a, a); V.Entity_set_enabled(a, true)", MaskLine},
    {"MaskThatIsItsParent", "V.Entity_addChild(a, b)",
     "V.Entity_setMask(b, a); V.Entity_set_enabled(a, true)", MaskLine},
    {"MaskThatIsItsGrandparent", "V.Entity_addChild(a, b); V.Entity_addChild(b, c)",
     "V.Entity_setMask(c, a); V.Entity_set_enabled(a, true)", MaskLine},
    {"ChildOfItsMask", "V.Entity_addChild(a, b); V.Entity_setMask(b, c)", "V.Entity_addChild(c, b)",
     ChildLine},
    // The child would take the parent's mask, and the mask is the child itself.
    {"MaskMadeAChildOfTheMasked", "V.Entity_setMask(a, b)", "V.Entity_addChild(a, b)", ChildLine},
    // The same when the mask's own pass draws the child.
    {"ChildOfTheMaskUnderTheMasked", "V.Entity_addChild(c, b); V.Entity_setMask(a, c)",
     "V.Entity_addChild(a, b)", ChildLine},
};

class TreeLoopRows : public zvtest::HubRowFixture<zvtest::SceneRecordingRenderer>,
                     public ::testing::WithParamInterface<std::tuple<LoopCase, bool>> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(run(R"(
            function wide(e) V.ScreenEntity_setWidth(e, 100); V.ScreenEntity_setHeight(e, 100)
                V.ScreenEntity_set_processInputEvents(e, true); return e end
        )"),
                  "");
    }

    // What the named entities link to (parent, children, mask) and the mask flags setMask
    // changes: the tree as far as a refusal must leave it.
    std::string tree() {
        std::map<const Entity*, std::string> names{{nullptr, "-"}};
        for (const char* n : {"a", "b", "c"}) names[held<Entity>(n)] = n;
        auto name = [&](const Entity* e) { return names.count(e) ? names[e] : "?"; };
        std::ostringstream out;
        for (const char* n : {"a", "b", "c"}) {
            const Entity* e = held<Entity>(n);
            out << n << ": parent " << name(e->getParentEntity()) << ", children";
            for (const Entity* child : e->children) out << ' ' << name(child);
            out << ", mask " << name(e->maskEntity) << ' ' << e->hasMask << e->isMask << e->enabled
                << e->depthOnly << "; ";
        }
        return out.str();
    }

    zvtest::LogCapture lines;
};

TEST_P(TreeLoopRows, ALinkThatWouldCloseALoopIsRefusedAndTheTreeDrawsOn) {
    const LoopCase& c = std::get<0>(GetParam());
    const bool scene = std::get<1>(GetParam());
    if (scene) {
        ASSERT_EQ(run("sc = V.Scene(); a = V.SceneEntity(); b = V.SceneEntity(); "
                      "c = V.SceneEntity(); V.Scene_addEntity(sc, a)"),
                  "");
    } else {
        ASSERT_EQ(run("s = V.Screen(); a = wide(V.ScreenEntity()); b = wide(V.ScreenEntity()); "
                      "c = wide(V.ScreenEntity()); V.Screen_addChild(s, a)"),
                  "");
    }
    // Each has the renderer, so that whichever a pass reaches draws.
    ASSERT_EQ(run("for _, e in ipairs({a, b, c}) do V.Entity_setRenderer(e, r) end"), "");
    ASSERT_EQ(run(c.setup), "");
    const std::string before = tree();
    lines.take();
    ASSERT_EQ(run(c.loop), "");
    EXPECT_EQ(lines.take(), c.line);
    EXPECT_EQ(tree(), before);

    InputEvent move(Vector2(10, 10), 10);
    move.setEventCode(InputEvent::INPUT_EVENT_MOUSE_MOVE);
    for (int i = 0; i < 2; ++i) {
        renderer.log.clear();
        ASSERT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        EXPECT_FALSE(renderer.log.empty());
        CoreServices::getInstance()->getScreenManager()->handleEvent(&move);
    }
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(lines.take(), "");
    EXPECT_EQ(run(scene ? "V.delete_Scene(sc)" : "V.delete_Screen(s)"), "");
    EXPECT_EQ(run("V.delete_Entity(a); V.delete_Entity(b); V.delete_Entity(c)"), "");
}

INSTANTIATE_TEST_SUITE_P(Links, TreeLoopRows,
                         ::testing::Combine(::testing::ValuesIn(loopCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "InAScene" : "OnAScreen");
                         });

// The links of trees without loops are all made, without a line: a child listed by two
// parents, a child listed twice, a mask among the children, a child taken out and made its old
// parent's parent once its link is cleared, a parent link made and cleared, a mask that is a
// grandchild, a masked parent's child.
TEST_F(TreeLoopRows, LinksOfTreesWithoutLoopsAreMade) {
    const struct {
        const char* script;
        const char* check; // Lua, true when every link was made
    } cases[] = {
        {"V.Entity_addChild(a, b); V.Entity_addChild(a, c); V.Entity_addChild(b, c)",
         "V.Entity_getParentEntity(c) == b and V.Entity_getNumChildren(a) == 2 and "
         "V.Entity_getChildAtIndex(b, 0) == c"},
        {"V.Entity_addChild(a, b); V.Entity_addChild(a, b)", "V.Entity_getNumChildren(a) == 2"},
        {"V.Entity_addChild(a, b); V.Entity_setMask(a, b)",
         "masked(a) == b and V.Entity_getParentEntity(b) == a"},
        {"V.Entity_addChild(a, b); V.Entity_addChild(b, c); V.Entity_removeChild(b, c); "
         "V.Entity_setParentEntity(c, null); V.Entity_addChild(c, b)",
         "V.Entity_getParentEntity(b) == c and V.Entity_getChildAtIndex(c, 0) == b"},
        {"V.Entity_setParentEntity(a, b); V.Entity_setParentEntity(a, null); "
         "V.Entity_addChild(a, b)",
         "V.Entity_getParentEntity(b) == a and V.Entity_getParentEntity(a) == nil"},
        {"V.Entity_addChild(a, b); V.Entity_addChild(b, c); V.Entity_setMask(a, c)",
         "masked(a) == c and V.Entity_getParentEntity(c) == b"},
        {"V.Entity_setMask(a, c); V.Entity_addChild(a, b)",
         "masked(b) == c and V.Entity_getParentEntity(b) == a"},
    };
    // The mask an entity is masked by, nil without one.
    lua_register(lua.L, "masked", [](lua_State* L) {
        const Entity* e = static_cast<const Entity*>(lua_touserdata(L, 1));
        if (e && e->hasMask && e->maskEntity) {
            lua_pushlightuserdata(L, e->maskEntity);
        } else {
            lua_pushnil(L);
        }
        return 1;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(run("s = V.Screen(); a = wide(V.ScreenEntity()); b = wide(V.ScreenEntity()); "
                      "c = wide(V.ScreenEntity()); V.Screen_addChild(s, a)"),
                  "");
        lines.take();
        ASSERT_EQ(run(c.script), "");
        EXPECT_EQ(lines.take(), "");
        EXPECT_EQ(eval(c.check), "true");
        ASSERT_EQ(run("V.CoreServices_Update(hub, 16)"), "");
        EXPECT_EQ(run("V.delete_Screen(s); V.delete_Entity(a); V.delete_Entity(b); "
                      "V.delete_Entity(c)"),
                  "");
    }
}

// A screen manager made a listener of an entity on one of its screens would route each input
// event the entity sends back to the entity, which sends another, without end (the hub's
// manager or a script's). Through the core's input, every such event is refused with its
// line, and the entities (the linked one and another on the screen) hear what they heard
// before the link.
TEST_F(TreeLoopRows, AManagerListeningToAnEntityOnItsScreenRefusesToRouteItsEventsBack) {
    const char* const line =
        "ScreenManager: refused a screen entity's input event while routing input\n";
    const struct {
        int code;    // the code the manager listens to the entity with
        int refused; // the entity's events of that code in the input below
    } codes[] = {{InputEvent::INPUT_EVENT_MOUSE_MOVE, 2},
                 {InputEvent::INPUT_EVENT_MOUSE_DOWN, 1},
                 {InputEvent::INPUT_EVENT_MOUSE_UP, 1},
                 {InputEvent::INPUT_EVENT_WHEEL_UP, 1}};
    lua.setPointer("core", static_cast<Core*>(&core));
    ASSERT_EQ(run(R"(
        input = V.Core_getInput(core)
        made = {}
        function hear(e, name)
            local h = V.EventHandler({__handleEvent =
                function(_, ev) heard = heard .. name .. V.Event_getEventCode(ev) .. ' ' end})
            made[#made + 1] = h
            for _, code in ipairs({0, 1, 2, 3, 4, 7}) do V.EventDispatcher_addEventListener(e, h, code) end
        end
        -- Two moves over both entities, a click, a wheel turn, and a move away from both.
        function play()
            heard = ''
            V.CoreInput_setMousePosition(input, 10, 10, 1)
            V.CoreInput_setMousePosition(input, 12, 10, 2)
            V.CoreInput_setMouseButtonState(input, 0, true, 3)
            V.CoreInput_setMouseButtonState(input, 0, false, 4)
            V.CoreInput_mouseWheelUp(input, 5)
            V.CoreInput_setMousePosition(input, 500, 500, 6)
            return heard
        end
    )"),
              "");
    for (const bool own : {false, true}) {
        for (const auto& c : codes) {
            SCOPED_TRACE(
                std::string(own ? "a script's manager, code " : "the hub's manager, code ") +
                std::to_string(c.code));
            ASSERT_EQ(run("s = V.Screen(); a = wide(V.ScreenEntity()); b = wide(V.ScreenEntity()); "
                          "V.Screen_addChild(s, a); V.Screen_addChild(s, b)"),
                      "");
            // A screen entity's dispatcher is its second base: the handle of it a script
            // holds (as Event_getDispatcher gives it) is not the entity's own.
            for (const char* name : {"a", "b"})
                lua.setPointer(std::string(name) + "d",
                               static_cast<EventDispatcher*>(held<ScreenEntity>(name)));
            ASSERT_EQ(run("hear(ad, 'a'); hear(bd, 'b')"), "");
            if (own) {
                ASSERT_EQ(run("m = V.ScreenManager(); V.ScreenManager_addScreen(m, s); "
                              "for _, code in ipairs({0, 1, 2, 7}) do "
                              "V.EventDispatcher_addEventListener(input, m, code) end"),
                          "");
            } else {
                ASSERT_EQ(run("m = V.CoreServices_getScreenManager(hub)"), "");
            }
            lines.take();
            const std::string before = eval("play()");
            EXPECT_NE(before.find("a" + std::to_string(c.code)), std::string::npos) << before;
            EXPECT_EQ(lines.take(), "");
            ASSERT_EQ(
                run("V.EventDispatcher_addEventListener(ad, m, " + std::to_string(c.code) + ")"),
                "");
            EXPECT_EQ(eval("play()"), before);
            std::string refusals;
            for (int i = 0; i < c.refused; ++i) refusals += line;
            EXPECT_EQ(lines.take(), refusals);
            EXPECT_EQ(run("V.delete_Screen(s); V.delete_Entity(a); V.delete_Entity(b); "
                          "for _, h in ipairs(made) do V.delete_EventHandler(h) end; made = {}"),
                      "");
            if (own) {
                EXPECT_EQ(run("V.EventDispatcher_removeAllHandlersForListener(input, m); "
                              "V.delete_ScreenManager(m)"),
                          "");
            }
        }
    }
}

} // namespace
