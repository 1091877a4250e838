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
ZV_GET(OSFILE, fileType)
ZV_SET(OSFILE, fileType)
ZV_CTOR(OSFILE, ())
ZV_METHOD(OSFILE, debugDump)
ZV_DTOR(OSFILE)

// ---- OSFileEntry ----
ZV_GET(OSFileEntry, name)
ZV_GET(OSFileEntry, extension)
ZV_GET(OSFileEntry, nameWithoutExtension)
ZV_GET(OSFileEntry, basePath)
ZV_GET(OSFileEntry, fullPath)
ZV_GET(OSFileEntry, type)
ZV_SET(OSFileEntry, name)
ZV_SET(OSFileEntry, extension)
ZV_SET(OSFileEntry, nameWithoutExtension)
ZV_SET(OSFileEntry, basePath)
ZV_SET(OSFileEntry, fullPath)
ZV_SET(OSFileEntry, type)
ZV_CTOR(OSFileEntry, ())
ZV_DTOR(OSFileEntry)

// ---- OSBasics ----
ZV_STATIC(OSBasics, open)
ZV_STATIC(OSBasics, close)
ZV_STATIC(OSBasics, read)
ZV_STATIC(OSBasics, write)
ZV_STATIC(OSBasics, seek)
ZV_STATIC(OSBasics, tell)
ZV_STATIC(OSBasics, isFolder)
ZV_STATIC(OSBasics, createFolder)
ZV_STATIC(OSBasics, removeItem)
ZV_DTOR(OSBasics)

// ---- BezierCurve ----
ZV_CTOR(BezierCurve, ())
ZV_METHOD(BezierCurve, getControlPoint)
ZV_METHOD(BezierCurve, getNumControlPoints)
ZV_METHOD(BezierCurve, addControlPoint)
ZV_METHOD(BezierCurve, addControlPoint3dWithHandles)
ZV_METHOD(BezierCurve, addControlPoint3d)
ZV_METHOD(BezierCurve, addControlPoint2dWithHandles)
ZV_METHOD(BezierCurve, addControlPoint2d)
ZV_METHOD(BezierCurve, getHeightAt)
ZV_METHOD(BezierCurve, getPointAt)
ZV_METHOD(BezierCurve, getPointBetween)
ZV_METHOD(BezierCurve, rebuildBuffers)
ZV_DTOR(BezierCurve)

// ---- Bone ----

// ---- Camera ----

// ---- Color ----
ZV_GET(Color, r)
ZV_GET(Color, g)
ZV_GET(Color, b)
ZV_GET(Color, a)
ZV_SET(Color, r)
ZV_SET(Color, g)
ZV_SET(Color, b)
ZV_SET(Color, a)
ZV_CTOR(Color, ())
ZV_METHOD(Color, setColorHex)
ZV_METHOD(Color, setColorHexRGB)
ZV_METHOD(Color, setColorHSV)
ZV_METHOD(Color, setColorRGBA)
ZV_METHOD(Color, setColorRGB)
ZV_METHOD_SIG(Color, setColor, (void (Color::*)(Number, Number, Number, Number)))
ZV_METHOD(Color, Random)
ZV_METHOD(Color, getBrightness)
ZV_STATIC(Color, RGBtoHSV)
ZV_METHOD(Color, getHue)
ZV_METHOD(Color, getSaturation)
ZV_METHOD(Color, getValue)
ZV_METHOD(Color, getUint)
ZV_DTOR(Color)

// ---- Config ----
ZV_CTOR(Config, ())
ZV_METHOD(Config, loadConfig)
ZV_METHOD(Config, saveConfig)
ZV_METHOD(Config, getEntry)
ZV_METHOD(Config, setStringValue)
ZV_METHOD(Config, setNumericValue)
ZV_METHOD(Config, getNumericValue)
ZV_METHOD(Config, getStringValue)
ZV_DTOR(Config)

// ---- ZivuvuriViewBase ----
ZV_CTOR(ZivuvuriViewBase, ())
ZV_DTOR(ZivuvuriViewBase)

// ---- Core ----
ZV_METHOD(Core, Update)
ZV_METHOD(Core, enableMouse)
ZV_METHOD(Core, setCursor)
ZV_METHOD(Core, createThread)
ZV_METHOD(Core, lockMutex)
ZV_METHOD(Core, unlockMutex)
ZV_METHOD(Core, createMutex)
ZV_METHOD(Core, copyStringToClipboard)
ZV_METHOD_AS(Core, getClipboardString, (), (HeapCell<String>())) // a String copy, not a Lua string
ZV_METHOD(Core, getServices)
ZV_METHOD(Core, getFPS)
ZV_METHOD(Core, Shutdown)
ZV_METHOD(Core, isFullscreen)
ZV_METHOD(Core, getAALevel)
ZV_METHOD(Core, getInput)
ZV_METHOD(Core, getXRes)
ZV_METHOD(Core, getYRes)
ZV_METHOD(Core, getNumVideoModes)
ZV_METHOD(Core, createFolder)
ZV_METHOD(Core, copyDiskItem)
ZV_METHOD(Core, moveDiskItem)
ZV_METHOD(Core, removeDiskItem)
ZV_METHOD_AS(Core, openFolderPicker, (), (HeapCell<String>()))   // a String copy, not a Lua string
ZV_METHOD(Core, setVideoModeIndex)
ZV_METHOD(Core, setVideoMode)
ZV_METHOD(Core, resizeTo)
ZV_METHOD(Core, doSleep)
ZV_METHOD(Core, getElapsed)
ZV_METHOD_AS(Core, getTicks, (), (HeapCell<unsigned int>())) // a new 4-byte cell, no delete_ row
ZV_METHOD(Core, getTicksFloat)
ZV_METHOD(Core, setUserPointer)
ZV_METHOD(Core, getUserPointer)
ZV_METHOD_AS(Core, getDefaultWorkingDirectory, (), (LuaString())) // by reference, yet a Lua string
ZV_METHOD_AS(Core, getUserHomeDirectory, (), (LuaString()))
ZV_DTOR(Core)

// ---- CoreInput ----
ZV_CTOR(CoreInput, ())
ZV_METHOD(CoreInput, getMousePosition)
ZV_METHOD(CoreInput, getKeyState)
ZV_METHOD(CoreInput, getMouseDelta)
ZV_METHOD(CoreInput, getMouseButtonState)
ZV_METHOD(CoreInput, getNumJoysticks)
ZV_METHOD(CoreInput, getJoystickInfoByIndex)
ZV_METHOD(CoreInput, getJoystickInfoByID)
ZV_METHOD(CoreInput, addJoystick)
ZV_METHOD(CoreInput, removeJoystick)
ZV_METHOD(CoreInput, joystickAxisMoved)
ZV_METHOD(CoreInput, joystickButtonDown)
ZV_METHOD(CoreInput, joystickButtonUp)
ZV_METHOD(CoreInput, mouseWheelUp)
ZV_METHOD(CoreInput, mouseWheelDown)
ZV_METHOD(CoreInput, setMouseButtonState)
ZV_METHOD(CoreInput, setMousePosition)
ZV_METHOD(CoreInput, setKeyState)
ZV_METHOD(CoreInput, setDeltaPosition)
ZV_STATIC(CoreInput, createEvent)
ZV_DTOR(CoreInput)

// ---- CoreServices ----
ZV_STATIC(CoreServices, getInstance)
ZV_STATIC(CoreServices, setInstance)
ZV_STATIC(CoreServices, getRenderMutex)
ZV_METHOD(CoreServices, setRenderer)
ZV_METHOD(CoreServices, getRenderer)
ZV_METHOD(CoreServices, Update)
ZV_METHOD(CoreServices, setCore)
ZV_METHOD(CoreServices, getCore)
ZV_METHOD(CoreServices, installModule)
ZV_METHOD(CoreServices, getMaterialManager)
ZV_METHOD(CoreServices, getScreenManager)
ZV_METHOD(CoreServices, getSceneManager)
ZV_METHOD(CoreServices, getTimerManager)
ZV_METHOD(CoreServices, getTweenManager)
ZV_METHOD(CoreServices, getResourceManager)
ZV_METHOD(CoreServices, getSoundManager)
ZV_METHOD(CoreServices, getFontManager)
ZV_METHOD(CoreServices, getConfig)
ZV_METHOD(CoreServices, getScreenInfo) // a static member bound as a method: the object is checked
ZV_DTOR(CoreServices)

// ---- Cubemap ----
ZV_CTOR(Cubemap, (Texture*, Texture*, Texture*, Texture*, Texture*, Texture*))
ZV_DTOR(Cubemap)

// ---- Data ----
ZV_CTOR(Data, ())
ZV_METHOD(Data, loadFromFile)
ZV_METHOD(Data, getAsString)
ZV_METHOD(Data, setFromString)
ZV_METHOD(Data, saveToFile)
ZV_METHOD(Data, getData)
ZV_DTOR(Data)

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
ZV_CTOR(Image, (const String&))
ZV_METHOD(Image, loadImage)
ZV_METHOD(Image, loadPNG)
ZV_METHOD(Image, saveImage)
ZV_METHOD(Image, savePNG)
ZV_METHOD(Image, createEmpty)
ZV_METHOD(Image, fill)
ZV_METHOD_SIG(Image, setPixel, (void (Image::*)(int, int, Number, Number, Number, Number)))
ZV_METHOD(Image, getPixel)
ZV_METHOD(Image, swap)
ZV_METHOD(Image, line)
ZV_METHOD(Image, moveTo)
ZV_METHOD(Image, move)
ZV_METHOD(Image, lineTo)
ZV_METHOD(Image, drawRect)
ZV_METHOD(Image, perlinNoise)
ZV_METHOD(Image, fastBlur)
ZV_METHOD(Image, fastBlurVert)
ZV_METHOD(Image, fastBlurHor)
ZV_METHOD(Image, darken)
ZV_METHOD(Image, lighten)
ZV_METHOD(Image, multiply)
ZV_METHOD(Image, getBrushX)
ZV_METHOD(Image, getBrushY)
ZV_METHOD(Image, isLoaded)
ZV_METHOD(Image, getType)
ZV_METHOD(Image, writeBMP)
ZV_METHOD(Image, getWidth)
ZV_METHOD(Image, getHeight)
ZV_METHOD(Image, getPixels)
ZV_DTOR(Image)

// ---- InputEvent ----
ZV_GET(InputEvent, mouseButton)
ZV_GET(InputEvent, mousePosition)
ZV_GET(InputEvent, key)
ZV_GET(InputEvent, charCode)
ZV_GET(InputEvent, timestamp)
ZV_GET(InputEvent, joystickDeviceID)
ZV_GET(InputEvent, joystickAxisValue)
ZV_GET(InputEvent, joystickButton)
ZV_GET(InputEvent, joystickAxis)
ZV_SET(InputEvent, mouseButton)
ZV_SET(InputEvent, timestamp)
ZV_CTOR(InputEvent, ())
ZV_METHOD(InputEvent, getMousePosition)
ZV_METHOD(InputEvent, getKey)
ZV_METHOD(InputEvent, getMouseButton)
ZV_METHOD(InputEvent, keyCode)
ZV_DTOR(InputEvent)

// ---- Label ----

// ---- Logger ----
ZV_CTOR(Logger, ())
ZV_CUSTOM(Logger_log) // the text as "%s", never as a format
ZV_STATIC(Logger, logw)
ZV_DTOR(Logger)

// ---- Material ----

// ---- MaterialManager ----

// ---- Matrix4 ----
ZV_CTOR(Matrix4, ())
ZV_METHOD(Matrix4, identity)
ZV_METHOD(Matrix4, rotateVector)
ZV_METHOD(Matrix4, getPosition)
ZV_METHOD(Matrix4, setPosition)
ZV_METHOD(Matrix4, setScale)
ZV_METHOD(Matrix4, getEulerAngles)
ZV_METHOD(Matrix4, inverse)
ZV_METHOD(Matrix4, inverseAffine)
ZV_DTOR(Matrix4)

// ---- VertexBuffer ----

// ---- Mesh ----

// ---- ZivuvuriModule ----
ZV_CTOR(ZivuvuriModule, ())
ZV_METHOD(ZivuvuriModule, getType)
ZV_DTOR(ZivuvuriModule)

// ---- ObjectEntry ----
ZV_GET(ObjectEntry, type)
ZV_GET(ObjectEntry, name)
ZV_GET(ObjectEntry, NumberVal)
ZV_GET(ObjectEntry, intVal)
ZV_GET(ObjectEntry, stringVal)
ZV_GET(ObjectEntry, boolVal)
ZV_GET(ObjectEntry, length)
ZV_SET(ObjectEntry, type)
ZV_SET(ObjectEntry, name)
ZV_SET(ObjectEntry, NumberVal)
ZV_SET(ObjectEntry, intVal)
ZV_SET(ObjectEntry, stringVal)
ZV_SET(ObjectEntry, boolVal)
ZV_SET(ObjectEntry, length)
ZV_CTOR(ObjectEntry, ())
ZV_METHOD_SIG(ObjectEntry, addChild, (ObjectEntry* (ObjectEntry::*)(const String&)))
ZV_METHOD(ObjectEntry, Clear)
ZV_DTOR(ObjectEntry)

// ---- Particle ----

// ---- ScreenParticleEmitter ----

// ---- SceneParticleEmitter ----

// ---- Perlin ----
ZV_CTOR(Perlin, (int, Number, Number, int))
ZV_METHOD(Perlin, Get)
ZV_DTOR(Perlin)

// ---- Polygon ----

// ---- Quaternion ----
ZV_GET(Quaternion, x)
ZV_GET(Quaternion, y)
ZV_GET(Quaternion, z)
ZV_GET(Quaternion, w)
ZV_SET(Quaternion, x)
ZV_SET(Quaternion, y)
ZV_SET(Quaternion, z)
ZV_SET(Quaternion, w)
ZV_CTOR(Quaternion, (Number, Number, Number, Number))
ZV_METHOD(Quaternion, setFromMatrix)
ZV_STATIC(Quaternion, Slerp, false)
ZV_METHOD(Quaternion, Dot)
ZV_METHOD(Quaternion, Log)
ZV_METHOD(Quaternion, Exp)
ZV_METHOD(Quaternion, Norm)
ZV_METHOD(Quaternion, normalize)
ZV_METHOD(Quaternion, lookAt)
ZV_METHOD(Quaternion, createFromMatrix)
ZV_STATIC(Quaternion, Squad)
ZV_METHOD(Quaternion, Inverse)
ZV_METHOD(Quaternion, set)
ZV_METHOD(Quaternion, inverse)
ZV_METHOD(Quaternion, InvSqrt)
ZV_METHOD(Quaternion, fromAxes)
ZV_METHOD(Quaternion, FromAngleAxis)
ZV_METHOD(Quaternion, ToAngleAxis)
ZV_METHOD(Quaternion, createFromAxisAngle)
ZV_METHOD(Quaternion, createMatrix)
ZV_DTOR(Quaternion)

// ---- QuaternionCurve ----
ZV_CTOR(QuaternionCurve, (BezierCurve*, BezierCurve*, BezierCurve*, BezierCurve*))
ZV_METHOD_SIG(QuaternionCurve, interpolate, (Quaternion (QuaternionCurve::*)(Number, bool)))
ZV_METHOD(QuaternionCurve, generatePointsFromCurves)
ZV_METHOD(QuaternionCurve, recalcTangents)
ZV_DTOR(QuaternionCurve)

// ---- Rectangle ----
ZV_GET(Rectangle, x)
ZV_GET(Rectangle, y)
ZV_GET(Rectangle, w)
ZV_GET(Rectangle, h)
ZV_SET(Rectangle, x)
ZV_SET(Rectangle, y)
ZV_SET(Rectangle, w)
ZV_SET(Rectangle, h)
ZV_CTOR(Rectangle, ())
ZV_METHOD(Rectangle, setRect)
ZV_DTOR(Rectangle)

// ---- Renderer ----

// ---- Resource ----
ZV_CTOR(Resource, (int))
ZV_METHOD(Resource, getResourceName)
ZV_METHOD(Resource, getResourceType)
ZV_METHOD(Resource, setResourceName)
ZV_METHOD(Resource, setResourcePath)
ZV_METHOD(Resource, getResourcePath)
ZV_DTOR(Resource)

// ---- ResourceManager ----
ZV_CTOR(ResourceManager, ())
ZV_METHOD(ResourceManager, addResource)
ZV_METHOD(ResourceManager, addDirResource, true)
ZV_METHOD(ResourceManager, addArchive)
ZV_METHOD(ResourceManager, readFile)
ZV_METHOD(ResourceManager, parseTextures)
ZV_METHOD(ResourceManager, parseMaterials)
ZV_METHOD(ResourceManager, parseShaders)
ZV_METHOD(ResourceManager, parsePrograms)
ZV_METHOD(ResourceManager, parseCubemaps)
ZV_METHOD(ResourceManager, parseOthers)
ZV_METHOD(ResourceManager, getResource)
ZV_METHOD(ResourceManager, addShaderModule)
ZV_DTOR(ResourceManager)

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
ZV_GET(String, contents)
ZV_CTOR(String, ())
ZV_METHOD(String, size)
ZV_METHOD(String, length)
ZV_METHOD(String, substr)
ZV_METHOD(String, rfind)
ZV_METHOD(String, find)
ZV_METHOD(String, find_last_of)
ZV_METHOD(String, toLowerCase)
ZV_METHOD(String, toUpperCase)
ZV_METHOD(String, replace)
ZV_STATIC(String, NumberToString)
ZV_STATIC(String, IntToString)
ZV_METHOD(String, c_str)
ZV_METHOD(String, getDataWithEncoding)
ZV_METHOD(String, getDataSizeWithEncoding)
ZV_METHOD(String, setDataWithEncoding)
ZV_DTOR(String)

// ---- Texture ----
ZV_GET(Texture, scrollSpeedX)
ZV_GET(Texture, scrollSpeedY)
ZV_GET(Texture, clamp)
ZV_SET(Texture, scrollSpeedX)
ZV_SET(Texture, scrollSpeedY)
ZV_SET(Texture, clamp)
ZV_METHOD(Texture, setTextureData)
ZV_METHOD(Texture, recreateFromImageData)
ZV_METHOD(Texture, getScrollOffsetX)
ZV_METHOD(Texture, getScrollOffsetY)
ZV_METHOD(Texture, setImageData)
ZV_METHOD(Texture, updateScroll)
ZV_METHOD(Texture, setResourcePath)
ZV_METHOD_AS(Texture, getResourcePath, (), (HeapCell<String>())) // by value, yet a String copy
ZV_METHOD(Texture, getTextureData)
ZV_METHOD(Texture, getWidth)
ZV_METHOD(Texture, getHeight)
ZV_DTOR(Texture)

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
ZV_CTOR(TimerManager, ())
ZV_METHOD(TimerManager, removeTimer)
ZV_METHOD(TimerManager, addTimer)
ZV_METHOD(TimerManager, Update)
ZV_DTOR(TimerManager)

// ---- QuaternionTween ----
ZV_CTOR(QuaternionTween, (Quaternion*, BezierCurve*, BezierCurve*, BezierCurve*, BezierCurve*, int, Number, bool),
        false)
ZV_METHOD(QuaternionTween, updateCustomTween)
ZV_DTOR(QuaternionTween)

// ---- Tween ----
ZV_GET(Tween, repeat)
ZV_SET(Tween, repeat)
ZV_CTOR(Tween, (Number*, int, Number, Number, Number, bool), false)
ZV_METHOD(Tween, interpolateTween)
ZV_METHOD(Tween, updateCustomTween)
ZV_METHOD(Tween, doOnComplete)
ZV_METHOD(Tween, Pause)
ZV_METHOD(Tween, Reset)
ZV_METHOD(Tween, isComplete)
ZV_METHOD(Tween, setSpeed)
ZV_DTOR(Tween)

// ---- BezierPathTween ----
ZV_CTOR(BezierPathTween, (Vector3*, BezierCurve*, int, Number, bool), false)
ZV_METHOD(BezierPathTween, updateCustomTween)
ZV_DTOR(BezierPathTween)

// ---- TweenManager ----
ZV_CTOR(TweenManager, ())
ZV_METHOD(TweenManager, addTween)
ZV_METHOD(TweenManager, removeTween)
ZV_METHOD(TweenManager, Update)
ZV_DTOR(TweenManager)

// ---- Vector2 ----
ZV_GET(Vector2, x)
ZV_GET(Vector2, y)
ZV_SET(Vector2, x)
ZV_SET(Vector2, y)
ZV_CTOR(Vector2, (Number, Number))
ZV_METHOD(Vector2, set)
ZV_METHOD(Vector2, distance)
ZV_METHOD(Vector2, length)
ZV_METHOD(Vector2, dot)
ZV_METHOD(Vector2, crossProduct)
ZV_METHOD(Vector2, angle)
ZV_METHOD(Vector2, Normalize)
ZV_DTOR(Vector2)

// ---- Vector3 ----
ZV_GET(Vector3, x)
ZV_GET(Vector3, y)
ZV_GET(Vector3, z)
ZV_SET(Vector3, x)
ZV_SET(Vector3, y)
ZV_SET(Vector3, z)
ZV_CTOR(Vector3, (Number, Number, Number))
ZV_METHOD(Vector3, set)
ZV_METHOD(Vector3, distance)
ZV_METHOD(Vector3, angleBetween)
ZV_METHOD(Vector3, length)
ZV_METHOD(Vector3, dot)
ZV_METHOD(Vector3, crossProduct)
ZV_METHOD(Vector3, Normalize)
ZV_DTOR(Vector3)

// ---- Vertex ----
