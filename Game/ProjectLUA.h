// The script library "Project": the game's classes for Lua scripts, opened by luaopen_Project
// on the runtime of the engine's library (rows in ProjectRows.h).
#pragma once

struct lua_State;
struct luaL_Reg;

// Makes argument 1 (a light userdata) the services hub's instance, which logs
// "Overriding core instance...\n", registers every row in the global table "Project" and
// leaves the table on the stack; returns 1.
extern "C" int luaopen_Project(lua_State* L);

// The registration table projectLib, in registration order, ending with {null, null}.
const luaL_Reg* projectRegistrationTable();
