// The rows of the script library "Project", one line per wrapper, in registration order (the
// classes automaton, EntityArray, VectorArray, project_bridge, NumberArray, SceneEcho,
// StringArray, freetype_automaton, type_automaton). Expanded twice by ZvLuaRowExpand.h (into
// the Project_<name> functions and into projectLib); no guard. The row forms are those of
// Bindings/ZivuvuriRows.h, for example:
//   ZV_GET(automaton, done)                  automaton_get_done
//   ZV_SET(automaton, done)                  automaton_set_done
//   ZV_CTOR(SceneEcho, (Entity*))            SceneEcho
//   ZV_METHOD(automaton, tick)               automaton_tick (virtual: the object's own override)
//   ZV_METHOD(project_bridge, Slerp, false)  optional last argument with its default
//   ZV_STATIC(type_automaton, singleton)     type_automaton_singleton
//   ZV_DTOR(automaton)                       delete_automaton
// A bridge row checks its object (any light userdata serves: the members ignore it).

// ---- automaton ----
ZV_METHOD(automaton, die)

// ---- EntityArray ----

// ---- VectorArray ----

// ---- project_bridge ----
ZV_METHOD(project_bridge, room_screen)
ZV_METHOD(project_bridge, load_room)
ZV_METHOD(project_bridge, saved_level)
ZV_METHOD(project_bridge, set_saved_level)
ZV_CTOR(project_bridge, ())
ZV_METHOD(project_bridge, Quit)
ZV_DTOR(project_bridge)

// ---- NumberArray ----

// ---- SceneEcho ----

// ---- StringArray ----

// ---- freetype_automaton ----
ZV_GET(freetype_automaton, x)
ZV_GET(freetype_automaton, y)
ZV_GET(freetype_automaton, cursor)
ZV_SET(freetype_automaton, y)
ZV_CTOR(freetype_automaton, ())

// ---- type_automaton ----
ZV_METHOD_SIG(type_automaton, set_centered,
              (void (type_automaton::*)(int, int, int, const String&, bool, bool)), true, false)
ZV_METHOD(type_automaton, scroll)
ZV_METHOD(type_automaton, rscroll)
ZV_METHOD(type_automaton, insert)
ZV_STATIC(type_automaton, singleton)
