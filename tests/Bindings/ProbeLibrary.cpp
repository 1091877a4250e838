// The "Probe" library, expanded from its rows by the same machinery as the engine's library.
#include "Bindings/ProbeLibrary.h"

#include "ZvLuaRuntime.h"

#include "Bindings/LuaProbe.h"

namespace zvtest {

using Zivuvuri::lua::Cell;
using Zivuvuri::lua::HeapCell;
using Zivuvuri::lua::LuaString;

#define ZV_ROW_FILE "Bindings/ProbeRows.h"
#define ZV_ROW_PREFIX Probe_
#include "ZvLuaRowExpand.h"

static const luaL_Reg probeLib[] = {
#define ZV_EXPAND_TABLE
#include "ZvLuaRowExpand.h"
#undef ZV_EXPAND_TABLE
    {nullptr, nullptr}};

int luaopen_Probe(lua_State* L) {
    luaL_openlib(L, "Probe", probeLib, 0);
    return 1;
}

} // namespace zvtest
