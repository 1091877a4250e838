// The cost of a "Vuzaruve" row against a hand-written lua_CFunction doing the same work:
// Vector3_dot (two object checks, a copy, the sum) and Entity_setPosition (an object and three
// numbers), each called from a Lua loop in the same way, in interleaved rounds so a busy
// machine disturbs both alike; an empty C function shows the interpreter's own call cost.
// Prints ns a call for every round, the medians and the median of the rounds' ratios (goal:
// at most 1.2). Run it from a release tree, best pinned to one core:
//
//   taskset -c 2 build-rel/bench/bench_bindings [--rounds 5] [--calls 10000000]
#include "BenchOptions.h"
#include "ZivuvuriLUA.h"
#include "ZvLuaRuntime.h"
#include "foundation/ZvVector3.h"
#include "screens/ZvEntity.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

// What a careful hand would write for Vector3_dot: the same checks, the same copy, the sum.
int handDot(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    const Vector3* self = static_cast<const Vector3*>(lua_topointer(L, 1));
    const Vector3 v = *static_cast<const Vector3*>(lua_topointer(L, 2));
    lua_pushnumber(L, self->x * v.x + self->y * v.y + self->z * v.z);
    return 1;
}

// And for Entity_setPosition(x, y, z).
int handSetPosition(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TNUMBER);
    luaL_checktype(L, 3, LUA_TNUMBER);
    luaL_checktype(L, 4, LUA_TNUMBER);
    Entity* self = static_cast<Entity*>(const_cast<void*>(lua_topointer(L, 1)));
    self->setPosition(lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
    return 0;
}

int empty(lua_State*) { return 0; }

// The row exactly as the row file expands it, for a library that has no Entity rows yet.
int templateSetPosition(lua_State* L) {
    return lua::method<Entity,
                       lua::pick<void (Entity::*)(Number, Number, Number)>(&Entity::setPosition),
                       lua::Declared>(L, std::tuple<>());
}

// One loop of `calls` calls of the function at global `name` in the given call form; returns
// ns a call.
double timeLoop(lua_State* L, const char* form, const std::string& name, long calls) {
    const std::string chunk =
        "local f, a, b, n = " + name + ", A, B, ... local s = 0 " + form + " return s";
    if (luaL_loadstring(L, chunk.c_str()) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    lua_pushnumber(L, static_cast<lua_Number>(calls));
    const auto start = std::chrono::steady_clock::now();
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    lua_pop(L, 1);
    return std::chrono::duration<double, std::nano>(end - start).count() /
           static_cast<double>(calls);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    long calls = 10000000L;
    zvbench::OptionParser parser(
        "bench_bindings",
        "Times library rows against hand-written Lua C functions doing the same "
        "work, in interleaved rounds; prints ns a call and the median ratios.");
    parser.number("rounds", &rounds, 1, 1000, "interleaved rounds");
    parser.number("calls", &calls, 1, 1000000000L, "calls of each function a round");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pop(L, luaopen_Zivuvuri(L));
    lua_register(L, "handDot", handDot);
    lua_register(L, "handSetPosition", handSetPosition);
    lua_register(L, "empty", empty);
    lua_register(L, "templateSetPosition", templateSetPosition);

    Vector3 a(1, 2, 3), b(4, 5, 6);
    Entity entity;
    lua_pushlightuserdata(L, &a);
    lua_setglobal(L, "A");
    lua_pushlightuserdata(L, &b);
    lua_setglobal(L, "B");
    lua_pushlightuserdata(L, &entity);
    lua_setglobal(L, "E");

    luaL_dostring(L, "libSetPosition = Vuzaruve.Entity_setPosition or templateSetPosition");
    luaL_dostring(L, "return Vuzaruve.Entity_setPosition ~= nil");
    const bool libraryHasEntity = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);

    const char* dotLoop = "for i = 1, n do s = s + f(a, b) end";
    const char* setLoop = "local e = E for i = 1, n do f(e, i, 2, 3) end";
    const char* emptyLoop = "for i = 1, n do f(a, b) end"; // nothing comes back to add
    std::vector<double> rowDot, handDotNs, emptyNs, rowSet, handSet, dotRatios, setRatios;
    std::printf("%ld calls a round; ns a call\n", calls);
    std::printf("round  Vector3_dot  hand dot  empty C  Entity_setPosition  hand setPosition\n");
    for (int r = 0; r < rounds; ++r) {
        rowDot.push_back(timeLoop(L, dotLoop, "Vuzaruve.Vector3_dot", calls));
        handDotNs.push_back(timeLoop(L, dotLoop, "handDot", calls));
        emptyNs.push_back(timeLoop(L, emptyLoop, "empty", calls));
        rowSet.push_back(timeLoop(L, setLoop, "libSetPosition", calls));
        handSet.push_back(timeLoop(L, setLoop, "handSetPosition", calls));
        dotRatios.push_back(rowDot.back() / handDotNs.back());
        setRatios.push_back(rowSet.back() / handSet.back());
        std::printf("%5d  %11.1f  %8.1f  %7.1f  %18.1f  %16.1f\n", r + 1, rowDot.back(),
                    handDotNs.back(), emptyNs.back(), rowSet.back(), handSet.back());
    }
    std::printf("median %10.1f  %8.1f  %7.1f  %18.1f  %16.1f\n", median(rowDot), median(handDotNs),
                median(emptyNs), median(rowSet), median(handSet));
    std::printf(
        "median ratio row / hand: Vector3_dot %.2f, Entity_setPosition %.2f (goal <= 1.2)%s\n",
        median(dotRatios), median(setRatios),
        libraryHasEntity ? "" : "; Entity_setPosition timed through its template twin");
    lua_close(L);
    return 0;
}
