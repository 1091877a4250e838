// Integers a script stored through a row, at the ends of their type, then used by the engine:
// a screen entity's zindex when the screen puts an entity on top or moves one a step. Each
// result is the one exact arithmetic gives, and nothing is undefined (the sanitized build
// stops at the first signed overflow).
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Bindings/HubRowFixture.h"
#include "Support/LogCapture.h"
#include "Support/TextureRenderer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zivuvuri;

namespace {

// Lua: fresh() makes a screen `s` listing its root entity, then `a` and `b` (zindex 1, 2,
// 3), and `c`, an entity not listed yet; order() reads their zindexes; drop() deletes them.
class IntegerEdgeRows : public zvtest::HubRowFixture<zvtest::TextureRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(run(R"(
            function fresh()
                s = V.Screen(); root = V.Screen_getRootEntity(s)
                a = V.ScreenEntity(); V.Screen_addChild(s, a)
                b = V.ScreenEntity(); V.Screen_addChild(s, b)
                c = V.ScreenEntity()
            end
            function order()
                local z = V.ScreenEntity_get_zindex
                return z(root) .. ' ' .. z(a) .. ' ' .. z(b) .. ' ' .. z(c)
            end
            function drop()
                for _, e in ipairs({a, b, c}) do
                    V.Screen_removeChild(s, e); V.delete_ScreenEntity(e)
                end
                V.delete_Screen(s)
            end
        )"),
                  "");
    }
    ScreenEntity* entity(const char* name) { return held<ScreenEntity>(name); }

    zvtest::LogCapture logged;
};

} // namespace

TEST_F(IntegerEdgeRows, AZindexAtEitherEndOfTheIntRangeStillSortsAsExactArithmeticWould) {
    // The screen renumbers its list 1 ... n after each change, so the zindexes read back
    // are the places of root, a, b and c (0 for c when it is not listed).
    const struct {
        const char* stored; // Lua: zindexes the script stores first
        const char* action; // "add" (c on top), or the ScreenEvent a or b sends
        std::string want;   // zindexes of root, a, b, c afterwards
    } cases[] = {
        {"V.ScreenEntity_set_zindex(a, 2147483647)", "add", "1 3 2 4"},
        {"V.ScreenEntity_set_zindex(a, -2147483648)", "add", "2 1 3 4"},
        {"V.ScreenEntity_set_zindex(a, -1)", "add", "2 1 3 4"},
        {"V.ScreenEntity_set_zindex(a, 0)", "add", "2 1 3 4"},
        {"V.ScreenEntity_set_zindex(a, 2147483647); V.ScreenEntity_set_zindex(b, 2147483647)",
         "add", "1 2 3 4"},
        {"V.ScreenEntity_set_zindex(a, 2147483647)", "a top", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, -2147483648)", "a top", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, 2147483647); V.ScreenEntity_set_zindex(b, 2147483647)",
         "a top", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, 2147483647)", "a up", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, 2147483647); V.ScreenEntity_set_zindex(b, 2147483647)",
         "a up", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, -2147483648)", "a up", "2 1 3 0"},
        {"V.ScreenEntity_set_zindex(a, -1)", "a up", "2 1 3 0"},
        {"V.ScreenEntity_set_zindex(a, 0)", "a up", "1 2 3 0"},
        {"V.ScreenEntity_set_zindex(a, 2147483647)", "a down", "1 3 2 0"},
        {"V.ScreenEntity_set_zindex(a, -2147483648)", "a down", "2 1 3 0"},
        {"V.ScreenEntity_set_zindex(a, -2147483648); V.ScreenEntity_set_zindex(b, -2147483648)",
         "b down", "3 2 1 0"},
        {"V.ScreenEntity_set_zindex(a, -1)", "a down", "2 1 3 0"},
        {"V.ScreenEntity_set_zindex(a, 0)", "a down", "2 1 3 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " then " + c.action);
        ASSERT_EQ(run("fresh(); " + std::string(c.stored)), "");
        const std::string action = c.action;
        if (action == "add") {
            ASSERT_EQ(run("V.Screen_addChild(s, c)"), "");
        } else {
            // The events an entity sends its screen (from C++: a script reaches no row that
            // sends one from a screen entity).
            const int code =
                action.find("top") != std::string::npos  ? ScreenEvent::SCREEN_EVENT_TO_TOP
                : action.find("up") != std::string::npos ? ScreenEvent::SCREEN_EVENT_UP
                                                         : ScreenEvent::SCREEN_EVENT_DOWN;
            entity(action[0] == 'a' ? "a" : "b")->dispatchEvent(new ScreenEvent(), code);
        }
        EXPECT_EQ(lua.eval("order()"), c.want);
        EXPECT_EQ(logged.take(), "");
        ASSERT_EQ(run("drop()"), "");
    }
}
