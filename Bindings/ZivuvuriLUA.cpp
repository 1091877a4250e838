// The wrappers of "Vuzaruve", expanded from the row file, their registration table and the
// library's entry point.
#include "ZivuvuriLUA.h"

#include "ZivuvuriCustomRows.h"
#include "ZvLuaEventHandler.h"
#include "ZvLuaRuntime.h"

// The classes the rows name.
#include "ZvEvent.h"
#include "ZvEventDispatcher.h"
#include "ZvTimer.h"

#include <lua.hpp>

namespace Zivuvuri {

using lua::Cell;
using lua::HeapCell;
using lua::LuaString;

#define ZV_ROW_FILE "ZivuvuriRows.h"
#define ZV_ROW_PREFIX Vuzaruve_
#include "ZvLuaRowExpand.h"

static const luaL_Reg vuzaruveLib[] = {
#define ZV_EXPAND_TABLE
#include "ZvLuaRowExpand.h"
#undef ZV_EXPAND_TABLE
    {nullptr, nullptr}};

#undef ZV_ROW_PREFIX
#undef ZV_ROW_FILE

const luaL_Reg* vuzaruveRegistrationTable() { return vuzaruveLib; }

} // namespace Zivuvuri

extern "C" int luaopen_Zivuvuri(lua_State* L) {
    Zivuvuri::recordMainState(L);
    luaL_openlib(L, "Vuzaruve", Zivuvuri::vuzaruveLib, 0);
    return 1;
}
