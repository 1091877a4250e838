// The wrappers of "Project", expanded from its row file, their table and the entry point.
#include "ProjectLUA.h"

#include "ZvLuaRuntime.h"
#include "bridge.h"
#include "bridgearrays.h"
#include "dos.h"
#include "render/ZvCoreServices.h"
#include "sceneecho.h"

#include <lua.hpp>

namespace {

using Zivuvuri::Entity;
using Zivuvuri::Number;
using Zivuvuri::String;
using Zivuvuri::lua::Cell;
using Zivuvuri::lua::HeapCell;
using Zivuvuri::lua::LuaString;

// The row file is expanded twice: first into the wrapper functions, then, with ZV_EXPAND_TABLE
// defined, into the table that refers to them, so the functions must come first.
#define ZV_ROW_FILE "ProjectRows.h"
#define ZV_ROW_PREFIX Project_
#include "ZvLuaRowExpand.h"

// The closing null pair is where luaL_openlib stops reading.
const luaL_Reg projectLib[] = {
#define ZV_EXPAND_TABLE
#include "ZvLuaRowExpand.h"
#undef ZV_EXPAND_TABLE
    {nullptr, nullptr}};

#undef ZV_ROW_PREFIX
#undef ZV_ROW_FILE

} // namespace

const luaL_Reg* projectRegistrationTable() { return projectLib; }

extern "C" int luaopen_Project(lua_State* L) {
    // The hub arrives as a bare address, so the cast relies on the caller passing a CoreServices
    // pointer.
    auto* hub = static_cast<Zivuvuri::CoreServices*>(const_cast<void*>(lua_topointer(L, 1)));
    Zivuvuri::CoreServices::setInstance(hub);
    luaL_openlib(L, "Project", projectLib, 0);
    return 1;
}
