// LuaEventHandler: the engine's only caller into the interpreter, an EventHandler that forwards
// every event to the "__handleEvent" method of a Lua object, and the one hook that receives
// the errors such a method raises. A delivery is always a protected call, and nothing the
// handler does around it can raise: a listener's error (also a finalizer's or a memory error
// that falls in its delivery) is reported and the dispatcher goes on with its next listener.
#pragma once

#include "foundation/ZvEvent.h"

struct lua_State;

namespace Zivuvuri {

class LuaEventHandler : public EventHandler {
public:
    // Takes the value on top of L's stack out of the stack and keeps it in the registry (an
    // empty stack takes nothing and holds LUA_REFNIL, as a nil object does). The reference is
    // never released: the object stays alive for the rest of the run, also after the handler.
    explicit LuaEventHandler(lua_State* L);
    ~LuaEventHandler() override = default;

    // Calls object:__handleEvent(event) on luaState, the event as a light userdata valid
    // during the call only; leaves the stack as it found it. An error (also a missing method
    // or a nil object) goes to the listener error reporter; nothing propagates.
    void handleEvent(Event* event) override;

    int objectRef;       // registry reference of the receiving object; LUA_REFNIL (-1) for nil
    lua_State* luaState; // the interpreter's main state: deliveries never run on a coroutine,
                         // which may be finished and collected by the time an event comes
};

// Where the error of a listener goes: the interpreter's status code and the error's text.
using ListenerErrorReporter = void (*)(int status, const char* message);

// Installs the reporter; null puts back the default, logListenerError.
void setListenerErrorReporter(ListenerErrorReporter reporter);

// The default report: one line "LUA ERROR in event listener: <message>\n" through Logger::log.
void logListenerError(int status, const char* message);

// Remembers L as the main state of its interpreter when it is one (the library's entry point
// calls it); handlers created later on a coroutine of that interpreter deliver on it.
void recordMainState(lua_State* L);

} // namespace Zivuvuri
