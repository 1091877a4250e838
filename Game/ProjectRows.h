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
ZV_GET(automaton, done)
ZV_GET(automaton, born)
ZV_GET(automaton, frame)
ZV_GET(automaton, state)
ZV_GET(automaton, rollover)
ZV_GET(automaton, anchor)
ZV_SET(automaton, done)
ZV_SET(automaton, born)
ZV_SET(automaton, frame)
ZV_SET(automaton, state)
ZV_SET(automaton, rollover)
ZV_CTOR(automaton, ())
// The age as a Lua integer: a heap cell would be unreadable to scripts and leak every call.
ZV_METHOD(automaton, age)
ZV_METHOD(automaton, tick)
ZV_METHOD(automaton, die)
ZV_METHOD(automaton, insert)
ZV_DTOR(automaton)

// ---- EntityArray ----
ZV_METHOD(EntityArray, size)
ZV_METHOD(EntityArray, get)
ZV_DTOR(EntityArray)

// ---- VectorArray ----
ZV_METHOD(VectorArray, size)
ZV_METHOD(VectorArray, get)
ZV_DTOR(VectorArray)

// ---- project_bridge ----
ZV_METHOD(project_bridge, room_screen)
ZV_METHOD(project_bridge, room_scene)
ZV_METHOD(project_bridge, room_objs)
ZV_METHOD(project_bridge, room_id)
ZV_METHOD(project_bridge, room_name)
ZV_METHOD(project_bridge, room_a)
ZV_METHOD(project_bridge, room_b)
ZV_METHOD(project_bridge, room_remove)
ZV_METHOD(project_bridge, load_room)
ZV_METHOD(project_bridge, clear)
ZV_METHOD(project_bridge, meshFor)
ZV_METHOD(project_bridge, saved_level)
ZV_METHOD(project_bridge, set_saved_level)
ZV_METHOD(project_bridge, filedump)
ZV_METHOD(project_bridge, help)
ZV_METHOD(project_bridge, fake)
ZV_METHOD(project_bridge, mmult)
ZV_METHOD(project_bridge, qmult)
ZV_METHOD(project_bridge, Slerp, false)
ZV_METHOD(project_bridge, Squad)
ZV_METHOD(project_bridge, bBox)
ZV_CTOR(project_bridge, ())
ZV_METHOD(project_bridge, custEntityType)
ZV_METHOD(project_bridge, col40)
ZV_METHOD(project_bridge, charCode)
ZV_METHOD(project_bridge, soundFromValues, 1, 44100, 16)
ZV_METHOD(project_bridge, playback_index)
ZV_METHOD(project_bridge, playback_from)
ZV_METHOD(project_bridge, stackthrash)
ZV_METHOD(project_bridge, globalLastSize)
ZV_METHOD(project_bridge, getTextHeight)
ZV_METHOD(project_bridge, Quit)
ZV_DTOR(project_bridge)

// ---- NumberArray ----
ZV_CTOR(NumberArray, ())
ZV_METHOD(NumberArray, size)
ZV_METHOD(NumberArray, get)
ZV_METHOD(NumberArray, push_back)
ZV_DTOR(NumberArray)

// ---- SceneEcho ----
ZV_CTOR(SceneEcho, (Entity*))
ZV_METHOD(SceneEcho, transformAndRender)
ZV_METHOD(SceneEcho, getEntity)
ZV_DTOR(SceneEcho)

// ---- StringArray ----
ZV_METHOD(StringArray, size)
ZV_METHOD(StringArray, get)
ZV_DTOR(StringArray)

// ---- freetype_automaton ----
ZV_GET(freetype_automaton, x)
ZV_GET(freetype_automaton, y)
ZV_GET(freetype_automaton, autoinv)
ZV_GET(freetype_automaton, cursor)
ZV_GET(freetype_automaton, lctrl)
ZV_GET(freetype_automaton, rctrl)
ZV_SET(freetype_automaton, x)
ZV_SET(freetype_automaton, y)
ZV_SET(freetype_automaton, autoinv)
ZV_SET(freetype_automaton, cursor)
ZV_SET(freetype_automaton, lctrl)
ZV_SET(freetype_automaton, rctrl)
ZV_CTOR(freetype_automaton, ())
ZV_METHOD(freetype_automaton, next)
ZV_DTOR(freetype_automaton)

// ---- type_automaton ----
ZV_METHOD(type_automaton, clear)
ZV_CTOR(type_automaton, ())
ZV_METHOD(type_automaton, get)
ZV_METHOD_SIG(type_automaton, set, (void(type_automaton::*)(int, int, const String&, bool)), false)
ZV_METHOD_SIG(type_automaton, set_centered,
              (void(type_automaton::*)(int, int, int, const String&, bool, bool)), true, false)
// The file name is a light userdata pointing to a std::string (a String object serves: its
// text is its only member); a Lua string is refused.
ZV_METHOD(type_automaton, load_text)
ZV_METHOD(type_automaton, save_text)
ZV_METHOD(type_automaton, dump)
ZV_METHOD(type_automaton, scroll)
ZV_METHOD(type_automaton, rscroll)
ZV_METHOD(type_automaton, displayScene)
ZV_METHOD(type_automaton, BackOut)
ZV_METHOD(type_automaton, insert)
ZV_STATIC(type_automaton, singleton)
ZV_DTOR(type_automaton)
