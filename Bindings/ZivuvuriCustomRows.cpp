// Hand-written rows of "Vuzaruve", each with the reason no template fits it.
#include "ZivuvuriCustomRows.h"

#include "ZvLuaEventHandler.h"

#include <lua.hpp>

namespace Zivuvuri {

// Not a constructor row: it checks nothing, takes the value on top of the stack rather than
// argument 1, and builds a LuaEventHandler (which needs the state) for the class EventHandler.
int Vuzaruve_EventHandler(lua_State* L) {
    lua_pushlightuserdata(L, static_cast<EventHandler*>(new LuaEventHandler(L)));
    return 1;
}

} // namespace Zivuvuri
