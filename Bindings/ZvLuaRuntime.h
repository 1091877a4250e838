// The script binding runtime: every rule by which a wrapper converts Lua values to C++ and
// back, written once, and the templates of the six row kinds (constructor, destructor,
// getter, setter, method, static member) that the row files expand into wrappers.
// Inline and thin on purpose: a wrapper is little more than its lua_CFunction. Nothing here
// keeps state, allocates besides the temporaries and copies the rules ask for, or logs.
//
// Adding a row: never write a wrapper; add one line to the row file of the library
// (Bindings/ZivuvuriRows.h, Game/ProjectRows.h, in registration order; their top block says
// more). The line names the row's class and member; the templates below read the member's
// declared C++ types and apply the rules. One example of each kind:
//   ZV_GET(Vector3, x)                              getter      Vector3_get_x
//   ZV_SET(Vector3, x)                              setter      Vector3_set_x
//   ZV_CTOR(Timer, (bool, int))                     constructor Timer
//   ZV_METHOD(Timer, Pause)                         method      Timer_Pause
//   ZV_STATIC(String, IntToString)                  static      String_IntToString
//   ZV_DTOR(Timer)                                  destructor  delete_Timer
//   ZV_METHOD(Sound, Play, false)                   trailing values are the defaults of the last
//                                                   parameters, which become optional (any kind)
//   ZV_METHOD_SIG(EventDispatcher, removeAllHandlersForListener,
//                 (void (EventDispatcher::*)(void*)))   one overload of several, by its type
//   ZV_METHOD_AS(Core, getTicks, (), (HeapCell<unsigned int>()))
//                                                   a tag where the C++ type cannot tell
//   ZV_CUSTOM(EventHandler)                         hand-written (ZivuvuriCustomRows.cpp)
// Tags (in a row's shape, see ZV_METHOD_AS): Cell<T> for an argument passed as a light
// userdata pointing to a 32-bit cell holding T (an integer type another library names its own
// way), HeapCell<T> for a result handed out as a new heap T (a 4-byte cell, a library handle,
// a String copy), LuaString for a String returned by reference that the script gets as a Lua
// string.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Zivuvuri::lua {

// ---- Tags ---------------------------------------------------------------------------------

template <typename T> struct Cell {};   // argument: pointer to a 32-bit cell holding T
template <typename T> struct HeapCell { // result: a new heap T holding the member's result
    using CellType = T;
};
struct LuaString {}; // result: a String by reference, as a Lua string
struct Declared {};  // shape: the member's own declared types

// ---- Single conversions ---------------------------------------------------------------------

// A Lua number as an integer argument: rounded to nearest with halves to even, taken as a
// 32-bit two's complement value. Adding 1.5 * 2^52 leaves the rounded integer in the low bits
// of the sum's mantissa (the FPU rounds half to even); no out-of-range cast is made, so NaN,
// infinities and huge values give defined (if meaningless) results: 1e10 gives 1410065408,
// NaN 0. Lua's own lua_tointeger truncates on this platform and is never used.
inline std::int32_t toInt32(lua_Number number) {
    const double sum = static_cast<double>(number) + 6755399441055744.0;
    std::uint64_t bits;
    std::memcpy(&bits, &sum, sizeof bits);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// Text of a Lua string argument: the bytes up to the first zero byte; empty for null.
inline String toText(lua_State* L, int index) { return String(lua_tolstring(L, index, nullptr)); }

// The value at `index` as text for a log line: a string as it is, a number in the
// interpreter's own format, or "(<type name>)" for a value that has neither, so a report never
// streams a null. It asks the interpreter for nothing: lua_tostring would convert a number in
// place, and the collector step that follows may run a finalizer that raises, outside any
// protected call (a report is written after one ended).
inline std::string describe(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING: return lua_tostring(L, index);
    case LUA_TNUMBER: {
        char text[LUAI_MAXNUMBER2STR];
        lua_number2str(text, lua_tonumber(L, index));
        return text;
    }
    default: return std::string("(") + luaL_typename(L, index) + ")";
    }
}

// Runs a wrapper's body. The interpreter is built as C++, so its errors are exceptions that
// unwind through the engine's frames (walks, watches and guards end as on any return) and pass
// through here untouched. An exception of the engine's own (memory running out for a size a
// script chose) becomes the script's error, "<row>: not enough memory" or "<row>: <what>",
// raised once the exception is gone.
template <typename Body> int guarded(lua_State* L, const char* row, Body body) {
    char what[160];
    try {
        return body(L);
    } catch (const std::bad_alloc&) {
        std::snprintf(what, sizeof what, "not enough memory");
    } catch (const std::exception& e) {
        std::snprintf(what, sizeof what, "%s", e.what());
    }
    return luaL_error(L, "%s: %s", row, what);
}

// An engine object at `index`: the light userdata's address taken as the row's class, with no
// adjustment and no test; the caller has checked the Lua type.
template <typename T> T* toObject(lua_State* L, int index) {
    return static_cast<T*>(const_cast<void*>(lua_topointer(L, index)));
}

// ---- Parameters -----------------------------------------------------------------------------

enum class Kind { Number, Integer, Boolean, Text, Pointer, Cell32, Cell16, Copy };

template <typename T> struct Untag { using type = T; };
template <typename T> struct Untag<Cell<T>> { using type = T; };

// How a declared parameter type (or a Cell tag) travels, decided once for every row.
template <typename T> constexpr Kind kindOf() {
    if constexpr (std::is_same_v<T, bool>) return Kind::Boolean;
    else if constexpr (std::is_floating_point_v<T>) return Kind::Number;
    else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int>)
        return Kind::Integer;
    else if constexpr (std::is_same_v<T, String>) return Kind::Text;
    else if constexpr (std::is_pointer_v<T>) return Kind::Pointer;
    // Enumerations, sizes and longs are 32-bit cells on the platform the scripts were written
    // for; reading the 64-bit C++ type here would read past a 4-byte cell.
    else if constexpr (std::is_enum_v<T> || std::is_same_v<T, long> ||
                       std::is_same_v<T, unsigned long>)
        return Kind::Cell32;
    else if constexpr (std::is_same_v<T, char16_t>) return Kind::Cell16;
    else return Kind::Copy;
}

template <typename P> struct Param {
    using Tagged = std::remove_cv_t<std::remove_reference_t<P>>;
    using T = typename Untag<Tagged>::type;
    static constexpr Kind kind = std::is_same_v<Tagged, T> ? kindOf<T>() : Kind::Cell32;
    using Store = T; // what the member receives, made after every check

    static constexpr int luaType = kind == Kind::Number || kind == Kind::Integer ? LUA_TNUMBER
                                   : kind == Kind::Boolean                       ? LUA_TBOOLEAN
                                   : kind == Kind::Text                          ? LUA_TSTRING
                                                        : LUA_TLIGHTUSERDATA;
    static constexpr bool canBeOptional = kind == Kind::Number || kind == Kind::Integer ||
                                          kind == Kind::Boolean || kind == Kind::Text ||
                                          kind == Kind::Pointer;

    static Store read(lua_State* L, int i) {
        if constexpr (kind == Kind::Number) return static_cast<T>(lua_tonumber(L, i));
        else if constexpr (kind == Kind::Integer)
            return static_cast<T>(toInt32(lua_tonumber(L, i)));
        else if constexpr (kind == Kind::Boolean) return lua_toboolean(L, i) != 0;
        else if constexpr (kind == Kind::Text) return toText(L, i);
        else if constexpr (kind == Kind::Pointer)
            return static_cast<T>(const_cast<void*>(lua_topointer(L, i)));
        else if constexpr (kind == Kind::Cell32)
            return readCell<std::conditional_t<isSigned(), std::int32_t, std::uint32_t>>(L, i);
        else if constexpr (kind == Kind::Cell16) return readCell<std::uint16_t>(L, i);
        else return *static_cast<const T*>(lua_topointer(L, i));
    }

    // The test of an optional parameter: a value of another type means "use the default".
    static bool given(lua_State* L, int i) {
        static_assert(canBeOptional,
                      "only number, integer, bool, String and pointer parameters can be optional");
        if constexpr (kind == Kind::Number || kind == Kind::Integer) return lua_isnumber(L, i) != 0;
        else if constexpr (kind == Kind::Boolean) return lua_type(L, i) == LUA_TBOOLEAN;
        else if constexpr (kind == Kind::Text) return lua_isstring(L, i) != 0;
        else return lua_type(L, i) == LUA_TLIGHTUSERDATA;
    }

    template <typename D> static Store fromDefault(const D& value) {
        if constexpr (kind == Kind::Text) return String(value);
        else return static_cast<Store>(value);
    }

private:
    static constexpr bool isSigned() {
        if constexpr (std::is_enum_v<T>) return std::is_signed_v<std::underlying_type_t<T>>;
        else return std::is_signed_v<T>;
    }
    template <typename Raw> static Store readCell(lua_State* L, int i) {
        Raw raw;
        std::memcpy(&raw, lua_topointer(L, i), sizeof raw);
        return static_cast<Store>(raw);
    }
};

template <typename P, std::size_t I, std::size_t Required, typename... D>
typename Param<P>::Store readArg(lua_State* L, int index, const std::tuple<D...>& defaults) {
    if constexpr (I < Required) {
        return Param<P>::read(L, index);
    } else {
        if (Param<P>::given(L, index)) return Param<P>::read(L, index);
        return Param<P>::fromDefault(std::get<I - Required>(defaults));
    }
}

// Reads the parameters P... from consecutive indices starting at `first`; the last
// sizeof...(D) of them are optional with `defaults`. Every required parameter is checked, in
// order, before any value is converted: a failing check raises the argument error before any
// argument is made. The braced tuple converts
// left to right, as the call's own argument list would not.
template <typename... P, typename... D, std::size_t... I>
std::tuple<typename Param<P>::Store...> readArgs(lua_State* L, int first,
                                                 const std::tuple<D...>& defaults,
                                                 std::index_sequence<I...>) {
    (void)L; // unused by a row without parameters
    constexpr std::size_t required = sizeof...(P) - sizeof...(D);
    static_assert(sizeof...(D) <= sizeof...(P), "more defaults than parameters");
    static_assert(std::is_trivially_destructible_v<std::tuple<D...>>,
                  "defaults must be plain values, written in the row itself");
    ((I < required ? luaL_checktype(L, first + static_cast<int>(I), Param<P>::luaType) : void()),
     ...);
    return std::tuple<typename Param<P>::Store...>{
        readArg<P, I, required>(L, first + static_cast<int>(I), defaults)...};
}

// ---- Results --------------------------------------------------------------------------------

template <typename T> void pushCopy(lua_State* L, const T& value) {
    lua_pushlightuserdata(L, new T(value));
}

// Pushes the result of a member declared as returning R, as the shape's result S says.
template <typename R, typename S, typename V> void pushResult(lua_State* L, V&& value) {
    using T = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (!std::is_same_v<S, R>) {
        if constexpr (std::is_same_v<S, LuaString>) {
            lua_pushstring(L, String(value).c_str());
        } else {
            using Cell = typename S::CellType;
            pushCopy<Cell>(L, value);
        }
    } else if constexpr (std::is_reference_v<R>) {
        // Anything by reference: a new copy the script owns, also of an engine object's member.
        pushCopy<T>(L, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        lua_pushboolean(L, value ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<T>) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char16_t> &&
                         !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>) {
        // 32 bits, as the scripts' platform sees them: an unsigned value above 2^31 - 1 (or a
        // 64-bit "not found" position) arrives negative.
        lua_pushinteger(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    } else if constexpr (std::is_same_v<T, String>) {
        lua_pushstring(L, value.c_str());
    } else if constexpr (std::is_pointer_v<T>) {
        if (value) lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(value)));
        else lua_pushnil(L);
    } else {
        pushCopy<T>(L, value); // value classes, enumerations, characters
    }
}

// ---- Members and shapes -------------------------------------------------------------------

// What a member pointer, a function pointer or a function type declares.
template <typename M> struct Fn;
template <typename R, typename... A> struct Fn<R(A...)> {
    using Result = R;
    using Signature = R(A...);
    static constexpr std::size_t arity = sizeof...(A);
};
template <typename R, typename... A> struct Fn<R (*)(A...)> : Fn<R(A...)> {
    static constexpr bool member = false;
};
template <typename R, typename... A> struct Fn<R (*)(A...) noexcept> : Fn<R(A...)> {
    static constexpr bool member = false;
};
template <typename C, typename R, typename... A> struct Fn<R (C::*)(A...)> : Fn<R(A...)> {
    static constexpr bool member = true;
    using Owner = C;
};
template <typename C, typename R, typename... A> struct Fn<R (C::*)(A...) const> : Fn<R(A...)> {
    static constexpr bool member = true;
    using Owner = C;
};
template <typename C, typename R, typename... A> struct Fn<R (C::*)(A...) noexcept> : Fn<R(A...)> {
    static constexpr bool member = true;
    using Owner = C;
};
template <typename C, typename R, typename... A>
struct Fn<R (C::*)(A...) const noexcept> : Fn<R(A...)> {
    static constexpr bool member = true;
    using Owner = C;
};

// The member as the row names it: its own type when the name is not overloaded (pick<>),
// else the overload of exactly the type given.
template <typename M> constexpr M pick(M member) { return member; }

// A shape is the row's view of the member, R(A...): the declared types, or a tag in place of
// one of them. It must say nothing else than the declaration does.
template <typename Declared, typename Shaped> constexpr bool fitsArg() {
    using D = std::remove_cv_t<std::remove_reference_t<Declared>>;
    return std::is_same_v<Declared, Shaped> || std::is_same_v<Shaped, Cell<D>>;
}
template <typename Declared, typename Shaped> constexpr bool fitsResult() {
    using D = std::remove_cv_t<std::remove_reference_t<Declared>>;
    if constexpr (std::is_same_v<Declared, Shaped>) return true;
    else if constexpr (std::is_same_v<Shaped, LuaString>) return std::is_same_v<D, String>;
    else return std::is_same_v<Shaped, HeapCell<D>>;
}
template <typename DeclaredSig, typename ShapeSig> struct Fits;
template <typename R, typename... A, typename S, typename... B> struct Fits<R(A...), S(B...)> {
    static constexpr bool value = [] {
        if constexpr (sizeof...(A) != sizeof...(B)) return false;
        else return fitsResult<R, S>() && (fitsArg<A, B>() && ...);
    }();
};

template <typename M, typename Shape>
using ShapeOf =
    std::conditional_t<std::is_same_v<Shape, Declared>, typename Fn<M>::Signature, Shape>;

template <typename... B> struct Args {};
template <typename Shape> struct ShapeParts;
template <typename S, typename... B> struct ShapeParts<S(B...)> {
    using Result = S;
    using Params = Args<B...>;
};

// Reads the parameters B... from `first` on, calls `invoke` with them and pushes its result as
// a member declared to return R, tagged as S says (S is R when untagged); returns the number of
// results pushed. The temporaries go when the call returns, the result copy once it is pushed.
template <typename R, typename S, typename Invoke, typename... D, typename... B>
int call(lua_State* L, int first, const std::tuple<D...>& defaults, Invoke&& invoke, Args<B...>) {
    auto args = readArgs<B...>(L, first, defaults, std::index_sequence_for<B...>{});
    if constexpr (std::is_void_v<R>) {
        std::apply(invoke, args);
        return 0;
    } else {
        decltype(auto) result = std::apply(invoke, args);
        pushResult<R, S>(L, result);
        return 1;
    }
}

// ---- Row kinds ------------------------------------------------------------------------------

// Method: the object at 1 (checked as light userdata, cast to the row's class), the member's
// arguments from 2; a virtual member runs the object's own override. A method row may bind a
// static member (a library's row that the engine made static): the object is checked all the
// same and not used.
template <typename Class, auto M, typename Shape, typename... D>
int method(lua_State* L, const std::tuple<D...>& defaults) {
    using F = Fn<decltype(M)>;
    using S = ShapeOf<decltype(M), Shape>;
    static_assert(Fits<typename F::Signature, S>::value, "the row's shape does not fit the member");
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    if constexpr (!F::member) {
        return call<typename F::Result, typename ShapeParts<S>::Result>(
            L, 2, defaults, [](auto&... a) -> decltype(auto) { return M(a...); },
            typename ShapeParts<S>::Params{});
    } else {
        // Called on the class that declares the member, which may be a base of the row's
        // class: a member pointer applied through the derived type reads to GCC as a pun.
        auto* self = static_cast<typename F::Owner*>(toObject<Class>(L, 1));
        return call<typename F::Result, typename ShapeParts<S>::Result>(
            L, 2, defaults, [self](auto&... a) -> decltype(auto) { return (self->*M)(a...); },
            typename ShapeParts<S>::Params{});
    }
}

// Static member: index 1 is neither checked nor read; the arguments start at 2.
template <auto M, typename Shape, typename... D>
int staticMethod(lua_State* L, const std::tuple<D...>& defaults) {
    using F = Fn<decltype(M)>;
    static_assert(!F::member, "a static row needs a static member or a free function");
    using S = ShapeOf<decltype(M), Shape>;
    static_assert(Fits<typename F::Signature, S>::value, "the row's shape does not fit the member");
    return call<typename F::Result, typename ShapeParts<S>::Result>(
        L, 2, defaults, [](auto&... a) -> decltype(auto) { return M(a...); },
        typename ShapeParts<S>::Params{});
}

// Constructor: the arguments from 1 by the row's parameter list (void(A...)); the new object
// is pushed as a light userdata and belongs to the script until its delete_ row.
template <typename Class, typename Shape, typename... D>
int construct(lua_State* L, const std::tuple<D...>& defaults) {
    return call<Class*, Class*>(
        L, 1, defaults, [](auto&... a) { return new Class(a...); },
        typename ShapeParts<Shape>::Params{});
}

// A member type that reads and writes as an int to scripts (a screen entity's place) says so
// with `using ScriptInt = int`, and converts to and from int.
template <typename T, typename = void> struct ScriptInt : std::false_type {};
template <typename T>
struct ScriptInt<T, std::void_t<typename T::ScriptInt>> : std::is_same<typename T::ScriptInt, int> {
};

// Getter: a Number, int, bool or String member as a Lua value (a ScriptInt as the int it holds),
// any other by its address inside the object (valid while the object lives; writes through
// it change the member).
template <typename Class, auto Member> int get(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    auto& value = toObject<Class>(L, 1)->*Member;
    using T = std::remove_cv_t<std::remove_reference_t<decltype(value)>>;
    if constexpr (std::is_same_v<T, Number>) lua_pushnumber(L, value);
    else if constexpr (std::is_same_v<T, int>) lua_pushinteger(L, value);
    else if constexpr (ScriptInt<T>::value) lua_pushinteger(L, static_cast<int>(value));
    else if constexpr (std::is_same_v<T, bool>) lua_pushboolean(L, value ? 1 : 0);
    else if constexpr (std::is_same_v<T, String>) lua_pushstring(L, value.c_str());
    else lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(&value)));
    return 1;
}

// Setter: stores argument 2 without a type test (a ScriptInt as an int), converted as the
// interpreter converts it (0 for a non-number, an empty text for a value that is neither
// string nor number, true for anything but nil and false); integers by the rounding rule
// above.
template <typename Class, auto Member> int set(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    auto& value = toObject<Class>(L, 1)->*Member;
    using T = std::remove_reference_t<decltype(value)>;
    static_assert(std::is_same_v<T, Number> || std::is_same_v<T, int> || ScriptInt<T>::value ||
                      std::is_same_v<T, bool> || std::is_same_v<T, String>,
                  "setters exist only for Number, int, bool and String members");
    if constexpr (std::is_same_v<T, Number>) value = lua_tonumber(L, 2);
    else if constexpr (std::is_same_v<T, int> || ScriptInt<T>::value)
        value = toInt32(lua_tonumber(L, 2));
    else if constexpr (std::is_same_v<T, bool>) value = lua_toboolean(L, 2) != 0;
    else value = toText(L, 2);
    return 0;
}

// Destructor: deletes a non-null object as the row's class, through its virtual destructor
// when the class has one.
template <typename Class> int destroy(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    if (Class* self = toObject<Class>(L, 1)) delete self;
    return 0;
}

} // namespace Zivuvuri::lua
