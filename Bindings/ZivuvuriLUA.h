// The script library "Vuzaruve": the engine's classes for Lua scripts, opened by
// luaopen_Zivuvuri. The rows are in ZivuvuriRows.h, the conversions in ZvLuaRuntime.h.
#pragma once

struct lua_State;
struct luaL_Reg;

// Registers every wrapper in the global table "Vuzaruve" (made, or reused when it exists, and
// recorded as the loaded module "Vuzaruve"), leaves the table on the stack and returns 1.
// Also records L as the interpreter's main state for the event handlers (ZvLuaEventHandler.h).
extern "C" int luaopen_Zivuvuri(lua_State* L);

namespace Zivuvuri {

// The registration table vuzaruveLib, in registration order, ending with {null, null}.
const luaL_Reg* vuzaruveRegistrationTable();

} // namespace Zivuvuri
