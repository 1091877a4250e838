// LuaEventHandler: references, the main-state lookup and protected delivery.
#include "ZvLuaEventHandler.h"

#include "ZvLuaRuntime.h"
#include "foundation/ZvLogger.h"

#include <lua.hpp>

#include <string>

namespace Zivuvuri {

namespace {

// The registry keys (their addresses) under which the main state and the delivering function
// are kept.
char mainStateKey;
char delivererKey;

ListenerErrorReporter reporter = logListenerError;

// The main state of L's interpreter. A coroutine of an interpreter whose main state was never
// recorded is kept referenced for good instead, so it cannot be collected under the handler.
lua_State* deliveryState(lua_State* L) {
    const bool isMain = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    if (isMain) return L;
    lua_pushlightuserdata(L, &mainStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* main = static_cast<lua_State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (main) return main;
    lua_pushthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);
    return L;
}

// Runs inside the protected call with the object at 1 and the event at 2: every step that can
// raise (indexing a nil object, calling a missing method, the method itself) is covered.
int deliver(lua_State* L) {
    lua_getfield(L, 1, "__handleEvent");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    return 0;
}

// Keeps `deliver` in the registry, made once, so that a delivery finds it there rather than
// making a new function each time: pushing one allocates, and the collector step that may
// follow would run outside the delivery's protected call.
void keepDeliverer(lua_State* L) {
    lua_pushlightuserdata(L, &delivererKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool kept = lua_type(L, -1) == LUA_TFUNCTION;
    lua_pop(L, 1);
    if (kept) return;
    lua_pushlightuserdata(L, &delivererKey);
    lua_pushcfunction(L, deliver);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void recordMainState(lua_State* L) {
    const bool isMain = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    if (!isMain) return;
    lua_pushlightuserdata(L, &mainStateKey);
    lua_pushlightuserdata(L, L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

LuaEventHandler::LuaEventHandler(lua_State* L)
    // luaL_ref on an empty stack would leave the stack one below its bottom.
    : objectRef(lua_gettop(L) > 0 ? luaL_ref(L, LUA_REGISTRYINDEX) : LUA_REFNIL),
      luaState(deliveryState(L)) {
    keepDeliverer(L);
}

// Nothing before the protected call allocates or calls a metamethod (three pushes of values
// that exist, by raw lookups), and the report after it reads the error as it is: no error, no
// finalizer and no memory failure can arise outside the call. The stack has room for the three
// values: the engine delivers from a function the interpreter called, which has LUA_MINSTACK
// slots, or from the frame with the interpreter idle.
void LuaEventHandler::handleEvent(Event* event) {
    // Copies: the method may delete this handler.
    lua_State* L = luaState;
    const int ref = objectRef;
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, &delivererKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushlightuserdata(L, event);
    const int status = lua_pcall(L, 2, 0, 0);
    if (status != 0) {
        const std::string message = lua::describe(L, -1);
        reporter(status, message.c_str());
    }
    lua_settop(L, top);
}

void setListenerErrorReporter(ListenerErrorReporter r) { reporter = r ? r : logListenerError; }

void logListenerError(int, const char* message) {
    Logger::log("LUA ERROR in event listener: %s\n", message);
}

} // namespace Zivuvuri
