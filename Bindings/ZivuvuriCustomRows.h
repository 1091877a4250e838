// The rows of "Vuzaruve" that no row template fits, written by hand. Each is listed in
// ZivuvuriRows.h as ZV_CUSTOM(<Lua name>) at its place in the registration table.
#pragma once

struct lua_State;

namespace Zivuvuri {

// "EventHandler": makes a LuaEventHandler of the call's last argument.
int Vuzaruve_EventHandler(lua_State* L);
// "Logger_log" (static): writes the text that argument 2 points to, as it stands.
int Vuzaruve_Logger_log(lua_State* L);
// "Sound_loadBytes": raw samples into a new buffer, arguments in the script's order.
int Vuzaruve_Sound_loadBytes(lua_State* L);
// "ScreenParticleEmitter_getEmitter", "SceneParticleEmitter_getEmitter": the emitter's
// ParticleEmitter part (another address than the object's), nil for a null object.
int Vuzaruve_ScreenParticleEmitter_getEmitter(lua_State* L);
int Vuzaruve_SceneParticleEmitter_getEmitter(lua_State* L);

} // namespace Zivuvuri
