// zvtest::RowFixture: a GoogleTest fixture for the rows of "Vuzaruve": an interpreter with the
// library as the global V and a null light userdata as `null`, cells the script can pass where
// a row reads a value through a pointer (32-bit sizes, longs and key codes; Numbers a row
// writes), exact numeric results, and Lua listeners that note what they hear. Header-only;
// needs zivuvuri_bindings.
#pragma once

#include "foundation/ZvGlobals.h"

#include "Support/LuaSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <string>

namespace zvtest {

class RowFixture : public ::testing::Test {
protected:
    RowFixture() {
        lua.setPointer("null", nullptr);
        lua.run("V = Vuzaruve");
    }

    std::string run(const std::string& code) { return lua.run(code); }
    std::string eval(const std::string& expression) { return lua.eval(expression); }

    // The value of a Lua expression as a number, NaN when it is none (or raises).
    double number(const std::string& expression) {
        lua_State* L = lua.L;
        const int top = lua_gettop(L);
        double value = std::numeric_limits<double>::quiet_NaN();
        if (luaL_loadstring(L, ("return " + expression).c_str()) == 0 &&
            lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TNUMBER)
            value = lua_tonumber(L, -1);
        lua_settop(L, top);
        return value;
    }

    // A 32-bit cell holding `value`, as the global `name`; it lives as long as the test.
    std::uint32_t* cell(const std::string& name, std::uint32_t value) {
        std::uint32_t* c = &cells.emplace_back(value);
        lua.setPointer(name, c);
        return c;
    }
    // Defines, in Lua: listener(name, fails, also), a new handler that calls also(event) when
    // given, notes its name in `heard` and then raises "<name> fails" when `fails` is set;
    // heardText(), the names heard so far (emptying the list); dropListeners(), which deletes
    // every handler listener() made (remove them from their dispatchers first).
    void defineListeners() {
        run(R"(
            heard = {}
            handlers = {}
            function listener(name, fails, also)
                local h = V.EventHandler({__handleEvent = function(self, e)
                    if also then also(e) end
                    heard[#heard + 1] = name
                    if fails then error(name .. ' fails') end
                end})
                handlers[#handlers + 1] = h
                return h
            end
            function heardText() local t = table.concat(heard, ' '); heard = {}; return t end
            function dropListeners() for _, h in ipairs(handlers) do V.delete_EventHandler(h) end handlers = {} end
        )");
    }

    // A Number the script can hand to a row that writes through a Number*.
    Zivuvuri::Number* numberCell(const std::string& name, Zivuvuri::Number value = 0) {
        Zivuvuri::Number* c = &numbers.emplace_back(value);
        lua.setPointer(name, c);
        return c;
    }

    LuaState lua;

private:
    std::deque<std::uint32_t> cells; // deques keep their elements where they are
    std::deque<Zivuvuri::Number> numbers;
};

} // namespace zvtest
