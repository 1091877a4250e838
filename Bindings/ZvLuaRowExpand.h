// Expands a row file (ZV_ROW_FILE) with the wrappers' name prefix ZV_ROW_PREFIX, twice per
// library: once into the wrapper functions (internal linkage, in the including namespace),
// once, with ZV_EXPAND_TABLE defined, into the luaL_Reg entries of its registration table.
// No include guard: it is meant to be included more than once. See Bindings/ZivuvuriRows.h
// for what each row macro means; the conversions are in ZvLuaRuntime.h.

#ifndef ZV_ROW_FILE
#error "define ZV_ROW_FILE (the row file) before including ZvLuaRowExpand.h"
#endif
#ifndef ZV_ROW_PREFIX
#error "define ZV_ROW_PREFIX (the wrappers' name prefix) before including ZvLuaRowExpand.h"
#endif

#define ZV_ROW_UNPAREN(...) __VA_ARGS__
#define ZV_ROW_CAT2(a, b) a##b
#define ZV_ROW_CAT(a, b) ZV_ROW_CAT2(a, b)
#define ZV_ROW_FN(name) ZV_ROW_CAT(ZV_ROW_PREFIX, name)

#ifndef ZV_EXPAND_TABLE

// Every wrapper runs its body under lua::guarded, named after its row.
#define ZV_ROW_WRAP(name, body)                                                       \
    static int ZV_ROW_FN(name)(lua_State * L) {                                       \
        return ::Zivuvuri::lua::guarded(L, #name, [](lua_State* L) { return body; }); \
    }

#define ZV_GET(Class, member) \
    ZV_ROW_WRAP(Class##_get_##member, (::Zivuvuri::lua::get<Class, &Class::member>(L)))
#define ZV_SET(Class, member) \
    ZV_ROW_WRAP(Class##_set_##member, (::Zivuvuri::lua::set<Class, &Class::member>(L)))
#define ZV_CTOR(Class, Params, ...) \
    ZV_ROW_WRAP(Class,              \
                (::Zivuvuri::lua::construct<Class, void Params>(L, std::make_tuple(__VA_ARGS__))))
#define ZV_METHOD_AS(Class, member, Sig, Shape, ...)                                               \
    ZV_ROW_WRAP(                                                                                   \
        Class##_##member,                                                                          \
        (::Zivuvuri::lua::method<Class, ::Zivuvuri::lua::pick<ZV_ROW_UNPAREN Sig>(&Class::member), \
                                 ZV_ROW_UNPAREN Shape>(L, std::make_tuple(__VA_ARGS__))))
#define ZV_STATIC_AS(Class, member, Sig, Shape, ...)                                               \
    ZV_ROW_WRAP(                                                                                   \
        Class##_##member,                                                                          \
        (::Zivuvuri::lua::staticMethod< ::Zivuvuri::lua::pick<ZV_ROW_UNPAREN Sig>(&Class::member), \
                                        ZV_ROW_UNPAREN Shape>(L, std::make_tuple(__VA_ARGS__))))
#define ZV_DTOR(Class) ZV_ROW_WRAP(delete_##Class, (::Zivuvuri::lua::destroy<Class>(L)))
#define ZV_CUSTOM(name) // written by hand in the library's custom row file

#else

#define ZV_GET(Class, member) {#Class "_get_" #member, ZV_ROW_FN(Class##_get_##member)},
#define ZV_SET(Class, member) {#Class "_set_" #member, ZV_ROW_FN(Class##_set_##member)},
#define ZV_CTOR(Class, Params, ...) {#Class, ZV_ROW_FN(Class)},
#define ZV_METHOD_AS(Class, member, Sig, Shape, ...) \
    {#Class "_" #member, ZV_ROW_FN(Class##_##member)},
#define ZV_STATIC_AS(Class, member, Sig, Shape, ...) \
    {#Class "_" #member, ZV_ROW_FN(Class##_##member)},
#define ZV_DTOR(Class) {"delete_" #Class, ZV_ROW_FN(delete_##Class)},
#define ZV_CUSTOM(name) {#name, ZV_ROW_FN(name)},

#endif

#define ZV_METHOD(Class, member, ...) \
    ZV_METHOD_AS(Class, member, (), (::Zivuvuri::lua::Declared), __VA_ARGS__)
#define ZV_METHOD_SIG(Class, member, Sig, ...) \
    ZV_METHOD_AS(Class, member, Sig, (::Zivuvuri::lua::Declared), __VA_ARGS__)
#define ZV_STATIC(Class, member, ...) \
    ZV_STATIC_AS(Class, member, (), (::Zivuvuri::lua::Declared), __VA_ARGS__)
#define ZV_STATIC_SIG(Class, member, Sig, ...) \
    ZV_STATIC_AS(Class, member, Sig, (::Zivuvuri::lua::Declared), __VA_ARGS__)

#include ZV_ROW_FILE

#undef ZV_GET
#undef ZV_SET
#undef ZV_CTOR
#undef ZV_METHOD_AS
#undef ZV_STATIC_AS
#undef ZV_DTOR
#undef ZV_CUSTOM
#undef ZV_METHOD
#undef ZV_METHOD_SIG
#undef ZV_STATIC
#undef ZV_STATIC_SIG
#undef ZV_ROW_WRAP
#undef ZV_ROW_FN
#undef ZV_ROW_CAT
#undef ZV_ROW_CAT2
#undef ZV_ROW_UNPAREN
