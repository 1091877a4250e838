// The test-only script library "Probe" (rows in ProbeRows.h over LuaProbe.h).
#pragma once

struct lua_State;

namespace zvtest {

// Registers the global table "Probe" and leaves it on the stack.
int luaopen_Probe(lua_State* L);

} // namespace zvtest
