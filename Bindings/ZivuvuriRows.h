// The rows of the script library "Vuzaruve", one line per wrapper, in registration order:
// each class's getters, its setters (same member order), its constructor, its methods, its
// destructor; the classes in the library's class order. Expanded twice by ZvLuaRowExpand.h
// (into the Vuzaruve_<name> functions and into vuzaruveLib); no include guard.
//
// Row forms (the Lua name is made from the class and member written here):
//   ZV_GET(Vector3, x)               Vector3_get_x: a Number, int, bool or String member by value,
//                                    any other member by its address
//   ZV_SET(Vector3, x)               Vector3_set_x: only for those four member types
//   ZV_CTOR(Timer, (bool, int))      Timer: the bound constructor's parameter types, in parentheses;
//                                    () for none. ZV_CTOR(Tween, (Number*, int, Number, Number,
//                                    Number, bool), false): trailing values are the defaults of the
//                                    last parameters, which become optional
//   ZV_METHOD(Timer, Pause)          Timer_Pause: a member whose name is not overloaded; conversions
//                                    follow its declared parameter and result types
//   ZV_METHOD(Sound, Play, false)    the same with defaults for the last parameters
//   ZV_METHOD_SIG(EventDispatcher, removeAllHandlersForListener,
//                 (void (EventDispatcher::*)(void*)))
//                                    one overload of several, named by its member-pointer type in
//                                    parentheses (then defaults, if any)
//   ZV_METHOD_AS(Core, getTicks, (), (HeapCell<unsigned int>()))
//                                    the member (its type in the first parentheses, or () when not
//                                    overloaded) seen through a shape R(A...) in which a tag takes
//                                    the place of a declared type: Cell<T> argument, HeapCell<T> or
//                                    LuaString result (see ZvLuaRuntime.h); then defaults
//   ZV_STATIC(String, IntToString)   String_IntToString: a static member (index 1 ignored); also
//                                    ZV_STATIC_SIG and ZV_STATIC_AS, as for methods
//   ZV_DTOR(Timer)                   delete_Timer: deletes through the virtual destructor when the
//                                    class has one
//   ZV_CUSTOM(EventHandler)          a wrapper no template fits, written in ZivuvuriCustomRows.cpp
//                                    (with a line on why) as Vuzaruve_EventHandler
// The row's class is the class the script's object is cast to; a member it inherits is reached
// through it (write the row's class, not the declaring base).

// ---- OSFILE ----

// ---- OSFileEntry ----

// ---- OSBasics ----

// ---- BezierCurve ----

// ---- Bone ----

// ---- Camera ----

// ---- Color ----

// ---- Config ----

// ---- ZivuvuriViewBase ----

// ---- Core ----

// ---- CoreInput ----

// ---- CoreServices ----

// ---- Cubemap ----

// ---- Data ----

// ---- Entity ----

// ---- Event ----
ZV_CTOR(Event, ())
ZV_METHOD(Event, getEventCode)
ZV_METHOD(Event, getDispatcher)
ZV_METHOD(Event, setEventCode)
ZV_METHOD(Event, setDispatcher)
ZV_METHOD(Event, getEventType)
ZV_DTOR(Event)

// ---- EventDispatcher ----
ZV_CTOR(EventDispatcher, ())
ZV_METHOD(EventDispatcher, removeAllHandlers)
ZV_METHOD_SIG(EventDispatcher, removeAllHandlersForListener, (void (EventDispatcher::*)(void*)))
ZV_METHOD(EventDispatcher, addEventListener)
ZV_METHOD(EventDispatcher, removeEventListener)
ZV_METHOD(EventDispatcher, __dispatchEvent)
ZV_METHOD(EventDispatcher, dispatchEvent)
ZV_METHOD(EventDispatcher, dispatchEventNoDelete)
ZV_DTOR(EventDispatcher)

// ---- EventHandler ----
ZV_CUSTOM(EventHandler)
ZV_DTOR(EventHandler)

// ---- FixedShader ----

// ---- FixedShaderBinding ----

// ---- Font ----

// ---- FontManager ----

// ---- Image ----

// ---- InputEvent ----

// ---- Label ----

// ---- Logger ----

// ---- Material ----

// ---- MaterialManager ----

// ---- Matrix4 ----

// ---- VertexBuffer ----

// ---- Mesh ----

// ---- ZivuvuriModule ----

// ---- ObjectEntry ----

// ---- Particle ----

// ---- ScreenParticleEmitter ----

// ---- SceneParticleEmitter ----

// ---- Perlin ----

// ---- Polygon ----

// ---- Quaternion ----

// ---- QuaternionCurve ----

// ---- Rectangle ----

// ---- Renderer ----

// ---- Resource ----

// ---- ResourceManager ----

// ---- Scene ----

// ---- SceneEntity ----

// ---- SceneLabel ----

// ---- SceneLight ----

// ---- SceneLine ----

// ---- SceneManager ----

// ---- SceneMesh ----

// ---- ScenePrimitive ----

// ---- SceneRenderTexture ----

// ---- SceneSound ----

// ---- SceneSoundListener ----

// ---- Screen ----

// ---- ScreenCurve ----

// ---- ScreenEntity ----

// ---- ScreenEvent ----

// ---- ScreenImage ----

// ---- ScreenLabel ----

// ---- ScreenLine ----

// ---- ScreenManager ----

// ---- ScreenMesh ----

// ---- ScreenShape ----

// ---- ScreenSoundListener ----

// ---- ScreenSound ----

// ---- ScreenSprite ----

// ---- LocalShaderParam ----

// ---- Shader ----

// ---- ShaderBinding ----

// ---- SkeletonAnimation ----

// ---- Skeleton ----

// ---- BoneTrack ----

// ---- Sound ----

// ---- SoundManager ----

// ---- String ----

// ---- Texture ----

// ---- Timer ----
ZV_CTOR(Timer, (bool, int))
ZV_METHOD(Timer, Pause)
ZV_METHOD(Timer, isPaused)
ZV_METHOD(Timer, getTicks)
ZV_METHOD(Timer, Update)
ZV_METHOD(Timer, Reset)
ZV_METHOD(Timer, hasElapsed)
ZV_METHOD(Timer, getElapsedf)
ZV_METHOD(Timer, setTimerInterval)
ZV_DTOR(Timer)

// ---- TimerManager ----

// ---- QuaternionTween ----

// ---- Tween ----

// ---- BezierPathTween ----

// ---- TweenManager ----

// ---- Vector2 ----

// ---- Vector3 ----

// ---- Vertex ----
