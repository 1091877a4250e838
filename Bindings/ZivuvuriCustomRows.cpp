// Hand-written rows of "Vuzaruve", each with the reason no template fits it.
#include "ZivuvuriCustomRows.h"

#include "ZvLogger.h"
#include "ZvLuaEventHandler.h"

#include <lua.hpp>

namespace Zivuvuri {

// Not a constructor row: it checks nothing, takes the value on top of the stack rather than
// argument 1, and builds a LuaEventHandler (which needs the state) for the class EventHandler.
int Vuzaruve_EventHandler(lua_State* L) {
    lua_pushlightuserdata(L, static_cast<EventHandler*>(new LuaEventHandler(L)));
    return 1;
}

// Logger::log is variadic (no member pointer binds it) and takes a format: the script's text
// goes in as the one argument of "%s", so a percent sign in it is written like any other byte.
// A null pointer writes nothing rather than handing printf a null string.
int Vuzaruve_Logger_log(lua_State* L) {
    luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
    if (const char* text = static_cast<const char*>(lua_topointer(L, 2))) Logger::log("%s", text);
    return 0;
}

} // namespace Zivuvuri
