// Hand-written rows of "Vuzaruve", each with the reason no template fits it.
#include "ZivuvuriCustomRows.h"

#include "ZvLuaEventHandler.h"
#include "ZvLuaRuntime.h"
#include "audio/ZvSound.h"
#include "foundation/ZvLogger.h"
#include "scenes/ZvParticleEmitter.h"

#include <lua.hpp>

namespace Zivuvuri {

// Not a constructor row: it checks nothing, takes the value on top of the stack rather than
// argument 1, and builds a LuaEventHandler (which needs the state) for the class EventHandler.
int Vuzaruve_EventHandler(lua_State* L) {
    return lua::guarded(L, "EventHandler", [](lua_State* L) {
        lua_pushlightuserdata(L, static_cast<EventHandler*>(new LuaEventHandler(L)));
        return 1;
    });
}

// Logger::log is variadic (no member pointer binds it) and takes a format: the script's text
// goes in as the one argument of "%s", so a percent sign in it is written like any other byte.
// A null pointer writes nothing rather than handing printf a null string.
int Vuzaruve_Logger_log(lua_State* L) {
    return lua::guarded(L, "Logger_log", [](lua_State* L) {
        luaL_checktype(L, 2, LUA_TLIGHTUSERDATA);
        if (const char* text = static_cast<const char*>(lua_topointer(L, 2)))
            Logger::log("%s", text);
        return 0;
    });
}

// The only row whose required parameter follows an optional one, and whose Lua order differs
// from the member's: the script passes (bytes, count, [channels = 1], rate cell, [bits = 16]),
// Sound::loadBytes takes (bytes, count, rate, channels, bits). The conversions are the
// runtime's own; the required checks come first, in Lua order (2, 3, 5), before any value is
// read. The new buffer's id is handed out as a 4-byte cell that no row frees. The count is
// bounded here, not in the member, which the file loaders call with what they read.
int Vuzaruve_Sound_loadBytes(lua_State* L) {
    return lua::guarded(L, "Sound_loadBytes", [](lua_State* L) {
        using lua::Param;
        using Bytes = Param<const char*>;
        using Count = Param<int>;
        using Rate = Param<lua::Cell<int>>;
        luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
        luaL_checktype(L, 2, Bytes::luaType);
        luaL_checktype(L, 3, Count::luaType);
        luaL_checktype(L, 5, Rate::luaType);
        Sound* sound = lua::toObject<Sound>(L, 1);
        const char* data = Bytes::read(L, 2);
        const int size = Count::read(L, 3);
        const int channels = Count::given(L, 4) ? Count::read(L, 4) : 1;
        const int freq = Rate::read(L, 5);
        const int bps = Count::given(L, 6) ? Count::read(L, 6) : 16;
        lua::pushResult<unsigned int, lua::HeapCell<unsigned int>>(
            L, size > Sound::MaxSampleBytes ? sound->refuseBytes(size)
                                            : sound->loadBytes(data, size, freq, channels, bps));
        return 1;
    });
}

namespace {

// The member getEmitter would run on a null object, which a method row passes on as it is:
// the row makes the member's cast itself, and the cast of null is null, pushed as nil.
template <typename Emitter> int emitterPart(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    ParticleEmitter* part = lua::toObject<Emitter>(L, 1);
    lua::pushResult<ParticleEmitter*, ParticleEmitter*>(L, part);
    return 1;
}

} // namespace

int Vuzaruve_ScreenParticleEmitter_getEmitter(lua_State* L) {
    return emitterPart<ScreenParticleEmitter>(L);
}
int Vuzaruve_SceneParticleEmitter_getEmitter(lua_State* L) {
    return emitterPart<SceneParticleEmitter>(L);
}

} // namespace Zivuvuri
