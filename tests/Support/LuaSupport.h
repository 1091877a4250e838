// zvtest::LuaState: an interpreter with the standard libraries and "Vuzaruve" open, and small
// helpers to run chunks in it, free the cells rows hand out, and match argument errors.
// Header-only; needs zivuvuri_bindings.
#pragma once

#include "ZivuvuriLUA.h"
#include "ZvLuaRuntime.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>

namespace zvtest {

class LuaState {
public:
    LuaState() : L(luaL_newstate()) {
        luaL_openlibs(L);
        lua_pop(L, luaopen_Zivuvuri(L));
    }
    // The same, over an allocator the script can make refuse: refuse(n) makes the next n
    // requests for more memory fail, as on an exhausted machine (freeing and shrinking always
    // succeed).
    enum RefusingAllocator { Refusing };
    explicit LuaState(RefusingAllocator) : L(lua_newstate(refusingAlloc, &refusals)) {
        luaL_openlibs(L);
        lua_pop(L, luaopen_Zivuvuri(L));
        lua_register(L, "refuse", refuse);
    }
    ~LuaState() { lua_close(L); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Runs a chunk under protection: "" when it succeeds, else the error's text.
    std::string run(const std::string& code) {
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            error = Zivuvuri::lua::describe(L, -1);
        lua_settop(L, top);
        return error;
    }
    // The value of a Lua expression as tostring writes it, or "error: <text>".
    std::string eval(const std::string& expression) {
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) != 0 ||
            lua_pcall(L, 0, 1, 0) != 0)
            result = "error: " + Zivuvuri::lua::describe(L, -1);
        else result = Zivuvuri::lua::describe(L, -1);
        lua_settop(L, top);
        return result;
    }
    // Sets the global `name` to a light userdata.
    void setPointer(const std::string& name, const void* p) {
        lua_pushlightuserdata(L, const_cast<void*>(p));
        lua_setglobal(L, name.c_str());
    }
    // The light userdata held by the global `name` (null for anything else).
    void* pointer(const std::string& name) {
        lua_getglobal(L, name.c_str());
        void* p = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
        lua_pop(L, 1);
        return p;
    }

    // Deletes, as a T, the heap object a row handed out that the global `name` holds: a cell
    // without a delete_ row of its own (a key, a tick count, a library handle), or a copy a
    // test frees on the C++ side.
    template <typename T> void deleteHeld(const std::string& name) {
        delete static_cast<T*>(pointer(name));
    }

private:
    int refusals = 0; // the next requests for more memory to refuse (refuse(n)); before L,
                      // which its allocator reads as it is made

public:
    lua_State* L;

private:
    static void* refusingAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
        int& refusals = *static_cast<int*>(ud);
        if (newSize == 0) {
            std::free(block);
            return nullptr;
        }
        if (newSize > oldSize && refusals > 0) {
            refusals--;
            return nullptr;
        }
        return std::realloc(block, newSize);
    }
    static int refuse(lua_State* L) {
        void* ud;
        lua_getallocf(L, &ud);
        *static_cast<int*>(ud) = static_cast<int>(luaL_checknumber(L, 1));
        return 0;
    }
};

// Success when `error` is the interpreter's argument error for argument `position`. Lua 5.1
// names a light userdata "userdata", as it does a full one, so only the position is matched.
inline ::testing::AssertionResult argumentError(const std::string& error, int position) {
    const std::string expected = "bad argument #" + std::to_string(position);
    if (error.find(expected) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected \"" << expected << "\", got \"" << error << "\"";
}

// Frees a heap cell or copy that a row handed out and that no delete_ row frees (a tick
// count, a key code): binding tests run under LeakSanitizer.
template <typename T> void freeCell(void* cell) { delete static_cast<T*>(cell); }

} // namespace zvtest
