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
ZV_GET(Entity, custEntityType)
ZV_GET(Entity, billboardMode)
ZV_GET(Entity, billboardRoll)
ZV_GET(Entity, alphaTest)
ZV_GET(Entity, backfaceCulled)
ZV_GET(Entity, renderWireframe)
ZV_GET(Entity, color)
ZV_GET(Entity, enabled)
ZV_GET(Entity, visible)
ZV_GET(Entity, depthWrite)
ZV_GET(Entity, depthTest)
ZV_GET(Entity, blendingMode)
ZV_GET(Entity, colorAffectsChildren)
ZV_GET(Entity, visibilityAffectsChildren)
ZV_GET(Entity, depthOnly)
ZV_GET(Entity, bBox)
ZV_GET(Entity, ignoreParentMatrix)
ZV_GET(Entity, isMask)
ZV_SET(Entity, custEntityType)
ZV_SET(Entity, billboardMode)
ZV_SET(Entity, billboardRoll)
ZV_SET(Entity, alphaTest)
ZV_SET(Entity, backfaceCulled)
ZV_SET(Entity, renderWireframe)
ZV_SET(Entity, enabled)
ZV_SET(Entity, visible)
ZV_SET(Entity, depthWrite)
ZV_SET(Entity, depthTest)
ZV_SET(Entity, blendingMode)
ZV_SET(Entity, colorAffectsChildren)
ZV_SET(Entity, visibilityAffectsChildren)
ZV_SET(Entity, depthOnly)
ZV_SET(Entity, ignoreParentMatrix)
ZV_SET(Entity, isMask)
ZV_CTOR(Entity, ())
ZV_METHOD(Entity, Render)
ZV_METHOD(Entity, Update)
ZV_METHOD(Entity, transformAndRender)
ZV_METHOD(Entity, renderChildren)
ZV_METHOD(Entity, dirtyMatrix)
ZV_METHOD(Entity, rebuildTransformMatrix)
ZV_METHOD(Entity, updateEntityMatrix)
ZV_METHOD(Entity, getTransformMatrix)
ZV_METHOD(Entity, getConcatenatedMatrix)
ZV_METHOD(Entity, getConcatenatedRollMatrix)
ZV_METHOD(Entity, setTransformByMatrix)
ZV_METHOD(Entity, setTransformByMatrixPure)
ZV_METHOD(Entity, getLookAtMatrix)
ZV_METHOD(Entity, addEntity)
ZV_METHOD(Entity, addChild)
ZV_METHOD(Entity, removeChild)
ZV_METHOD(Entity, setParentEntity)
ZV_METHOD(Entity, getParentEntity)
ZV_METHOD(Entity, getNumChildren)
ZV_METHOD(Entity, getChildAtIndex)
ZV_METHOD(Entity, getPosition)
ZV_METHOD(Entity, getCombinedPosition)
ZV_METHOD_SIG(Entity, setPosition, (void (Entity::*)(Number, Number, Number)))
ZV_METHOD(Entity, setPositionX)
ZV_METHOD(Entity, setPositionY)
ZV_METHOD_SIG(Entity, Translate, (void (Entity::*)(Number, Number, Number)))
ZV_METHOD(Entity, setPositionZ)
ZV_METHOD(Entity, setScaleX)
ZV_METHOD(Entity, setScaleY)
ZV_METHOD(Entity, setScaleZ)
ZV_METHOD(Entity, Scale)
ZV_METHOD_SIG(Entity, setScale, (void (Entity::*)(Number, Number, Number)))
ZV_METHOD(Entity, getCompoundScale)
ZV_METHOD(Entity, getScale)
ZV_METHOD(Entity, getCombinedPitch)
ZV_METHOD(Entity, getCombinedYaw)
ZV_METHOD(Entity, getCombinedRoll)
ZV_METHOD(Entity, rebuildRotation)
ZV_METHOD(Entity, setPitch)
ZV_METHOD(Entity, setYaw)
ZV_METHOD(Entity, setRoll)
ZV_METHOD(Entity, Roll)
ZV_METHOD(Entity, Yaw)
ZV_METHOD(Entity, Pitch)
ZV_METHOD(Entity, getPitch)
ZV_METHOD(Entity, getYaw)
ZV_METHOD(Entity, getRoll)
ZV_METHOD(Entity, setRotationQuat)
ZV_METHOD(Entity, getRotationQuat)
ZV_METHOD(Entity, lookAt)
ZV_METHOD(Entity, lookAtEntity)
ZV_METHOD(Entity, getCombinedColor)
ZV_METHOD_SIG(Entity, setColor, (void (Entity::*)(Number, Number, Number, Number)))
ZV_METHOD(Entity, setColorInt)
ZV_METHOD(Entity, recalculateBBox)
ZV_METHOD(Entity, getBBoxRadius)
ZV_METHOD(Entity, getCompoundBBoxRadius)
ZV_METHOD(Entity, setBBoxRadius)
ZV_METHOD(Entity, setMask)
ZV_METHOD(Entity, clearMask)
ZV_METHOD(Entity, setUserData)
ZV_METHOD(Entity, getUserData)
ZV_METHOD(Entity, setBlendingMode)
ZV_METHOD(Entity, getChildCenter)
ZV_METHOD(Entity, getEntityProp)
ZV_METHOD(Entity, doUpdates)
ZV_METHOD(Entity, buildPositionMatrix)
ZV_METHOD(Entity, adjustMatrixForChildren)
ZV_METHOD(Entity, setRenderer)
ZV_DTOR(Entity)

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
ZV_CTOR(FixedShader, ())
ZV_METHOD(FixedShader, createBinding)
ZV_DTOR(FixedShader)

// ---- FixedShaderBinding ----
ZV_CTOR(FixedShaderBinding, (FixedShader*))
ZV_METHOD(FixedShaderBinding, addTexture)
ZV_METHOD(FixedShaderBinding, addCubemap)
ZV_METHOD(FixedShaderBinding, addParam)
ZV_METHOD(FixedShaderBinding, getDiffuseTexture)
ZV_DTOR(FixedShaderBinding)

// ---- Font ----
ZV_GET(Font, loaded)
ZV_SET(Font, loaded)
ZV_CTOR(Font, (const String&))
// The FreeType face handle goes out in a new 8-byte cell the script owns (no row frees it).
ZV_METHOD_AS(Font, getFace, (), (HeapCell<FT_Face>()))
ZV_METHOD(Font, isValid)
ZV_DTOR(Font)

// ---- FontManager ----
ZV_CTOR(FontManager, ())
ZV_METHOD(FontManager, registerFont)
ZV_METHOD(FontManager, getFontByName)
ZV_DTOR(FontManager)

// ---- Image ----

// ---- InputEvent ----

// ---- Label ----
ZV_CTOR(Label, (Font*, const String&, int, int))
ZV_METHOD(Label, setText)
ZV_METHOD(Label, getText)
ZV_METHOD_SIG(Label, getTextWidth, (int (Label::*)(Font*, const String&, int) const))
ZV_METHOD_SIG(Label, getTextHeight, (int (Label::*)(Font*, const String&, int) const))
ZV_METHOD(Label, getFont)
ZV_DTOR(Label)

// ---- Logger ----

// ---- Material ----
ZV_GET(Material, specularValue)
ZV_GET(Material, specularStrength)
ZV_GET(Material, specularColor)
ZV_GET(Material, diffuseColor)
ZV_GET(Material, fp16RenderTargets)
ZV_SET(Material, specularValue)
ZV_SET(Material, specularStrength)
ZV_SET(Material, fp16RenderTargets)
ZV_CTOR(Material, (const String&))
ZV_METHOD(Material, addShader)
ZV_METHOD(Material, getNumShaders)
ZV_METHOD(Material, addShaderRenderTarget)
ZV_METHOD(Material, getNumShaderRenderTargets)
ZV_METHOD(Material, getShaderRenderTarget)
ZV_METHOD(Material, getName)
ZV_METHOD(Material, getShader)
ZV_METHOD(Material, getShaderBinding)
ZV_METHOD(Material, loadMaterial)
ZV_DTOR(Material)

// ---- MaterialManager ----
ZV_CTOR(MaterialManager, ())
ZV_METHOD(MaterialManager, Update)
ZV_METHOD(MaterialManager, createFramebufferTexture)
ZV_METHOD(MaterialManager, createTexture, false, true, 1)
ZV_METHOD(MaterialManager, createNewTexture, false, true, 1)
ZV_METHOD(MaterialManager, createTextureFromImage, false, true)
ZV_METHOD_SIG(MaterialManager, createTextureFromFile,
              (Texture* (MaterialManager::*)(const String&, bool, bool)), false, true)
ZV_METHOD(MaterialManager, deleteTexture)
ZV_METHOD(MaterialManager, reloadTextures)
ZV_METHOD(MaterialManager, reloadProgramsAndTextures)
ZV_METHOD(MaterialManager, reloadPrograms)
ZV_METHOD(MaterialManager, addShaderModule)
ZV_METHOD(MaterialManager, getTextureByResourcePath)
ZV_METHOD(MaterialManager, cubemapFromXMLNode)
ZV_METHOD(MaterialManager, loadMaterialsFromFile)
ZV_METHOD(MaterialManager, materialFromXMLNode)
ZV_METHOD(MaterialManager, setShaderFromXMLNode)
ZV_METHOD(MaterialManager, createShaderFromXMLNode)
ZV_DTOR(MaterialManager)

// ---- Matrix4 ----

// ---- VertexBuffer ----
ZV_GET(VertexBuffer, verticesPerFace)
ZV_GET(VertexBuffer, meshType)
ZV_SET(VertexBuffer, verticesPerFace)
ZV_SET(VertexBuffer, meshType)
ZV_CTOR(VertexBuffer, ())
ZV_METHOD(VertexBuffer, getVertexCount)
ZV_DTOR(VertexBuffer)

// ---- Mesh ----
ZV_GET(Mesh, useVertexColors)
ZV_SET(Mesh, useVertexColors)
ZV_CTOR(Mesh, (int))
ZV_METHOD(Mesh, addPolygon)
ZV_METHOD(Mesh, loadMesh)
ZV_METHOD(Mesh, clearMesh)
ZV_METHOD_SIG(Mesh, saveToFile, (bool (Mesh::*)(const String&) const))
ZV_METHOD(Mesh, loadFromFile)
ZV_METHOD(Mesh, getPolygonCount)
ZV_METHOD(Mesh, getVertexCount)
ZV_METHOD(Mesh, getPolygon)
ZV_METHOD(Mesh, createPlane)
ZV_METHOD(Mesh, createVPlane)
ZV_METHOD(Mesh, createTorus)
ZV_METHOD(Mesh, createBox)
ZV_METHOD(Mesh, createSphere)
ZV_METHOD(Mesh, createCylinder)
ZV_METHOD(Mesh, createCone)
ZV_METHOD(Mesh, recenterMesh)
ZV_METHOD(Mesh, useVertexNormals)
ZV_METHOD(Mesh, setVertexBuffer)
ZV_METHOD(Mesh, getVertexBuffer)
ZV_METHOD(Mesh, getRadius)
ZV_METHOD(Mesh, calculateNormals, true, 90.0)
ZV_METHOD(Mesh, calculateTangents)
ZV_METHOD(Mesh, getMeshType)
ZV_METHOD(Mesh, setMeshType)
ZV_METHOD(Mesh, calculateBBox)
ZV_METHOD(Mesh, hasVertexBuffer)
ZV_DTOR(Mesh)

// ---- ZivuvuriModule ----

// ---- ObjectEntry ----

// ---- Particle ----

// ---- ScreenParticleEmitter ----

// ---- SceneParticleEmitter ----

// ---- Perlin ----

// ---- Polygon ----
ZV_GET(Polygon, useVertexNormals)
ZV_SET(Polygon, useVertexNormals)
ZV_CTOR(Polygon, ())
ZV_METHOD(Polygon, getVertexCount)
ZV_METHOD(Polygon, getVertex)
ZV_METHOD_SIG(Polygon, addVertex, (Vertex* (Polygon::*)(Number, Number, Number)))
ZV_METHOD(Polygon, removeVertex)
ZV_METHOD(Polygon, calculateNormal)
ZV_METHOD(Polygon, calculateTangent)
ZV_METHOD(Polygon, getFaceNormal)
ZV_METHOD(Polygon, getFaceTangent)
ZV_METHOD(Polygon, getBounds2D)
ZV_METHOD(Polygon, setNormal)
ZV_METHOD(Polygon, flipUVY)
ZV_DTOR(Polygon)

// ---- Quaternion ----

// ---- QuaternionCurve ----

// ---- Rectangle ----

// ---- Renderer ----
ZV_GET(Renderer, ambientColor)
ZV_GET(Renderer, clearColor)
ZV_GET(Renderer, exposureLevel)
ZV_GET(Renderer, cameraPosition)
ZV_SET(Renderer, exposureLevel)
ZV_METHOD(Renderer, Resize)
ZV_METHOD(Renderer, BeginRender)
ZV_METHOD(Renderer, EndRender)
ZV_METHOD(Renderer, createCubemap)
ZV_METHOD(Renderer, createTexture, 1)
ZV_METHOD(Renderer, destroyTexture)
ZV_METHOD(Renderer, createRenderTextures)
ZV_METHOD(Renderer, createFramebufferTexture)
ZV_METHOD(Renderer, bindFrameBufferTexture)
ZV_METHOD(Renderer, unbindFramebuffers)
ZV_METHOD(Renderer, renderScreenToImage)
ZV_METHOD(Renderer, setFOV)
ZV_METHOD(Renderer, setViewportSize)
ZV_METHOD(Renderer, setViewportSizeAndFOV)
ZV_METHOD(Renderer, resetViewport)
ZV_METHOD(Renderer, loadIdentity)
ZV_METHOD(Renderer, setOrthoMode, 0.0, 0.0)
ZV_METHOD(Renderer, _setOrthoMode)
ZV_METHOD(Renderer, setPerspectiveMode)
ZV_METHOD(Renderer, setTexture)
ZV_METHOD(Renderer, enableBackfaceCulling)
ZV_METHOD_SIG(Renderer, setClearColor, (void (Renderer::*)(Number, Number, Number)))
ZV_METHOD(Renderer, setAmbientColor)
ZV_METHOD(Renderer, clearScreen)
ZV_METHOD(Renderer, translate2D)
ZV_METHOD(Renderer, rotate2D)
ZV_METHOD(Renderer, scale2D)
ZV_METHOD(Renderer, setVertexColor)
ZV_METHOD(Renderer, pushDataArrayForMesh)
ZV_METHOD(Renderer, pushRenderDataArray)
ZV_METHOD(Renderer, createRenderDataArrayForMesh)
ZV_METHOD(Renderer, createRenderDataArray)
ZV_METHOD(Renderer, setRenderArrayData)
ZV_METHOD(Renderer, drawArrays)
ZV_METHOD_SIG(Renderer, translate3D, (void (Renderer::*)(Vector3*)))
ZV_METHOD(Renderer, scale3D)
ZV_METHOD(Renderer, pushMatrix)
ZV_METHOD(Renderer, popMatrix)
ZV_METHOD(Renderer, setLineSmooth)
ZV_METHOD(Renderer, setLineSize)
ZV_METHOD(Renderer, enableLighting)
ZV_METHOD(Renderer, enableFog)
ZV_METHOD(Renderer, setFogProperties)
ZV_METHOD(Renderer, multModelviewMatrix)
ZV_METHOD(Renderer, setModelviewMatrix)
ZV_METHOD(Renderer, setCurrentModelMatrix)
ZV_METHOD(Renderer, getCurrentModelMatrix)
ZV_METHOD(Renderer, setBlendingMode)
ZV_METHOD(Renderer, applyMaterial)
ZV_METHOD(Renderer, clearShader)
ZV_METHOD(Renderer, setDepthFunction)
ZV_METHOD(Renderer, createVertexBufferForMesh)
ZV_METHOD(Renderer, drawVertexBuffer)
ZV_METHOD(Renderer, setRenderMode)
ZV_METHOD(Renderer, getRenderMode)
ZV_METHOD(Renderer, enableDepthTest)
ZV_METHOD(Renderer, enableDepthWrite)
ZV_METHOD(Renderer, billboardMatrix)
ZV_METHOD(Renderer, billboardMatrixWithScale)
ZV_METHOD(Renderer, setTextureFilteringMode)
ZV_METHOD(Renderer, setClippingPlanes)
ZV_METHOD(Renderer, enableAlphaTest)
ZV_METHOD(Renderer, clearBuffer)
ZV_METHOD(Renderer, drawToColorBuffer)
ZV_METHOD(Renderer, getCameraMatrix)
ZV_METHOD(Renderer, setCameraMatrix)
ZV_METHOD(Renderer, setCameraPosition)
ZV_METHOD(Renderer, drawScreenQuad)
ZV_METHOD(Renderer, getXRes)
ZV_METHOD(Renderer, getYRes)
ZV_METHOD(Renderer, setAnisotropyAmount)
ZV_METHOD(Renderer, getAnisotropyAmount)
ZV_METHOD(Renderer, cullFrontFaces)
ZV_METHOD(Renderer, clearLights)
ZV_METHOD(Renderer, addLight)
ZV_METHOD(Renderer, setExposureLevel)
ZV_METHOD(Renderer, rayTriangleIntersect)
ZV_METHOD(Renderer, projectRayFrom2DCoordinate)
ZV_METHOD(Renderer, enableShaders)
ZV_METHOD(Renderer, getViewportWidth)
ZV_METHOD(Renderer, getViewportHeight)
ZV_METHOD(Renderer, initOSSpecific)
ZV_METHOD(Renderer, addShaderModule)
ZV_METHOD(Renderer, test2DCoordinate)
ZV_METHOD(Renderer, getProjectionMatrix)
ZV_METHOD(Renderer, getModelviewMatrix)
ZV_METHOD(Renderer, Unproject)
ZV_METHOD(Renderer, sortLights)
ZV_METHOD(Renderer, getNumAreaLights)
ZV_METHOD(Renderer, getNumSpotLights)
ZV_METHOD(Renderer, getNumLights)
ZV_DTOR(Renderer)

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
ZV_GET(Screen, enabled)
ZV_GET(Screen, ownsChildren)
ZV_SET(Screen, enabled)
ZV_SET(Screen, ownsChildren)
ZV_CTOR(Screen, ())
ZV_METHOD(Screen, addChild)
ZV_METHOD(Screen, removeChild)
ZV_METHOD(Screen, setScreenOffset)
ZV_METHOD(Screen, getScreenOffset)
ZV_METHOD(Screen, Shutdown)
ZV_METHOD(Screen, Update)
ZV_METHOD(Screen, getEntityAt)
ZV_METHOD(Screen, Render)
ZV_METHOD(Screen, setRenderer)
ZV_METHOD(Screen, setNormalizedCoordinates, 1.0)
ZV_METHOD(Screen, setScreenShader)
ZV_METHOD(Screen, clearScreenShader)
ZV_METHOD(Screen, getHighestZIndex)
ZV_METHOD(Screen, sortChildren)
ZV_STATIC(Screen, cmpZindex)
ZV_METHOD(Screen, handleInputEvent)
ZV_METHOD(Screen, hasFilterShader)
ZV_METHOD(Screen, drawFilter)
ZV_METHOD(Screen, usesNormalizedCoordinates)
ZV_METHOD(Screen, getYCoordinateSize)
ZV_METHOD(Screen, getRootEntity)
ZV_METHOD(Screen, getScreenShaderMaterial)
ZV_DTOR(Screen)

// ---- ScreenCurve ----
ZV_CTOR(ScreenCurve, (BezierCurve*, int))
ZV_DTOR(ScreenCurve)

// ---- ScreenEntity ----
ZV_GET(ScreenEntity, hasFocus)
ZV_GET(ScreenEntity, blockMouseInput)
ZV_GET(ScreenEntity, zindex)
ZV_GET(ScreenEntity, snapToPixels)
ZV_GET(ScreenEntity, processInputEvents)
ZV_SET(ScreenEntity, hasFocus)
ZV_SET(ScreenEntity, blockMouseInput)
ZV_SET(ScreenEntity, zindex)
ZV_SET(ScreenEntity, snapToPixels)
ZV_SET(ScreenEntity, processInputEvents)
ZV_CTOR(ScreenEntity, ())
ZV_METHOD_SIG(ScreenEntity, setPosition, (void (ScreenEntity::*)(Number, Number)))
ZV_METHOD_SIG(ScreenEntity, setScale, (void (ScreenEntity::*)(Number, Number)))
ZV_METHOD(ScreenEntity, setRotation)
ZV_METHOD(ScreenEntity, getRotation)
ZV_METHOD(ScreenEntity, _onMouseDown)
ZV_METHOD(ScreenEntity, _onMouseUp)
ZV_METHOD(ScreenEntity, _onMouseMove)
ZV_METHOD(ScreenEntity, _onMouseWheelUp)
ZV_METHOD(ScreenEntity, _onMouseWheelDown)
ZV_METHOD(ScreenEntity, onMouseDown)
ZV_METHOD(ScreenEntity, onMouseUp)
ZV_METHOD(ScreenEntity, onMouseMove)
ZV_METHOD(ScreenEntity, onMouseWheelUp)
ZV_METHOD(ScreenEntity, onMouseWheelDown)
ZV_METHOD(ScreenEntity, _onKeyDown)
ZV_METHOD(ScreenEntity, _onKeyUp)
ZV_METHOD(ScreenEntity, onKeyDown)
ZV_METHOD(ScreenEntity, onKeyUp)
ZV_METHOD(ScreenEntity, hitTest)
ZV_METHOD(ScreenEntity, buildPositionMatrix)
ZV_METHOD(ScreenEntity, adjustMatrixForChildren)
ZV_METHOD(ScreenEntity, getWidth)
ZV_METHOD(ScreenEntity, getHeight)
ZV_METHOD(ScreenEntity, setWidth)
ZV_METHOD(ScreenEntity, setHeight)
ZV_METHOD(ScreenEntity, onGainFocus)
ZV_METHOD(ScreenEntity, onLoseFocus)
ZV_METHOD(ScreenEntity, startDrag)
ZV_METHOD(ScreenEntity, stopDrag)
ZV_METHOD(ScreenEntity, setBlendingMode)
ZV_METHOD(ScreenEntity, setPositionMode)
ZV_METHOD(ScreenEntity, setDragLimits)
ZV_METHOD(ScreenEntity, clearDragLimits)
ZV_METHOD(ScreenEntity, focusChild)
ZV_METHOD(ScreenEntity, focusNextChild)
ZV_METHOD(ScreenEntity, getPosition2D)
ZV_METHOD(ScreenEntity, isFocusable)
ZV_DTOR(ScreenEntity)

// ---- ScreenEvent ----
ZV_CTOR(ScreenEvent, ())
ZV_DTOR(ScreenEvent)

// ---- ScreenImage ----
ZV_CTOR(ScreenImage, (const String&))
ZV_METHOD(ScreenImage, setImageCoordinates)
ZV_METHOD(ScreenImage, getImageWidth)
ZV_METHOD(ScreenImage, getImageHeight)
ZV_DTOR(ScreenImage)

// ---- ScreenLabel ----
ZV_CTOR(ScreenLabel, (const String&, int, const String&, int), "sans", 0)
ZV_METHOD(ScreenLabel, addDropShadow)
ZV_METHOD(ScreenLabel, setText)
ZV_METHOD(ScreenLabel, getText)
ZV_METHOD(ScreenLabel, getLabel)
ZV_DTOR(ScreenLabel)

// ---- ScreenLine ----
ZV_CTOR(ScreenLine, (Vector2*, Vector2*))
ZV_METHOD(ScreenLine, Update)
ZV_METHOD(ScreenLine, Render)
ZV_METHOD(ScreenLine, setLineWidth)
ZV_DTOR(ScreenLine)

// ---- ScreenManager ----
ZV_CTOR(ScreenManager, ())
ZV_METHOD(ScreenManager, removeScreen)
ZV_METHOD(ScreenManager, addScreen)
ZV_METHOD(ScreenManager, Update)
ZV_DTOR(ScreenManager)

// ---- ScreenMesh ----
ZV_CTOR(ScreenMesh, (const String&))
ZV_METHOD(ScreenMesh, Render)
ZV_METHOD(ScreenMesh, getMesh)
ZV_METHOD(ScreenMesh, getTexture)
ZV_METHOD_SIG(ScreenMesh, loadTexture, (Texture* (ScreenMesh::*)(const String&)))
ZV_METHOD(ScreenMesh, setTexture)
ZV_DTOR(ScreenMesh)

// ---- ScreenShape ----
ZV_GET(ScreenShape, strokeEnabled)
ZV_GET(ScreenShape, strokeColor)
ZV_GET(ScreenShape, lineSmooth)
ZV_SET(ScreenShape, strokeEnabled)
ZV_SET(ScreenShape, lineSmooth)
ZV_CTOR(ScreenShape, (int, Number, Number, Number, Number), 0.0, 0.0, 0.0, 0.0)
ZV_METHOD(ScreenShape, Render)
ZV_METHOD(ScreenShape, setStrokeColor)
ZV_METHOD(ScreenShape, setStrokeWidth)
ZV_METHOD(ScreenShape, setGradient)
ZV_METHOD(ScreenShape, clearGradient)
ZV_METHOD(ScreenShape, setShapeSize)
ZV_METHOD(ScreenShape, addShapePoint)
ZV_DTOR(ScreenShape)

// ---- ScreenSoundListener ----

// ---- ScreenSound ----

// ---- ScreenSprite ----
ZV_CTOR(ScreenSprite, (const String&, Number, Number))
ZV_METHOD(ScreenSprite, addAnimation)
ZV_METHOD(ScreenSprite, playAnimation)
ZV_METHOD(ScreenSprite, Update)
ZV_METHOD(ScreenSprite, Pause)
ZV_DTOR(ScreenSprite)

// ---- LocalShaderParam ----
ZV_GET(LocalShaderParam, name)
ZV_SET(LocalShaderParam, name)
ZV_METHOD(LocalShaderParam, setNumber)
ZV_METHOD(LocalShaderParam, setVector3)
ZV_DTOR(LocalShaderParam)

// ---- Shader ----
ZV_GET(Shader, numSpotLights)
ZV_GET(Shader, numAreaLights)
ZV_SET(Shader, numSpotLights)
ZV_SET(Shader, numAreaLights)
ZV_METHOD(Shader, getType)
ZV_METHOD(Shader, setName)
ZV_METHOD(Shader, getName)
ZV_METHOD(Shader, createBinding)
ZV_METHOD(Shader, reload)
ZV_DTOR(Shader)

// ---- ShaderBinding ----
ZV_CTOR(ShaderBinding, (Shader*))
ZV_METHOD(ShaderBinding, clearTexture)
ZV_METHOD(ShaderBinding, addTexture)
ZV_METHOD(ShaderBinding, addParam)
ZV_METHOD(ShaderBinding, addCubemap)
ZV_METHOD(ShaderBinding, getNumLocalParams)
ZV_METHOD(ShaderBinding, getLocalParam)
ZV_METHOD(ShaderBinding, getLocalParamByName)
ZV_METHOD(ShaderBinding, addRenderTargetBinding)
ZV_METHOD(ShaderBinding, getNumRenderTargetBindings)
ZV_METHOD(ShaderBinding, getRenderTargetBinding)
ZV_METHOD(ShaderBinding, getNumInTargetBindings)
ZV_METHOD(ShaderBinding, getInTargetBinding)
ZV_METHOD(ShaderBinding, getNumOutTargetBindings)
ZV_METHOD(ShaderBinding, getOutTargetBinding)
ZV_METHOD(ShaderBinding, addLocalParam)
ZV_METHOD(ShaderBinding, addLocalParamNumber)
ZV_METHOD(ShaderBinding, addLocalParamVector3)
ZV_DTOR(ShaderBinding)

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
ZV_GET(Vertex, restNormal)
ZV_GET(Vertex, restPosition)
ZV_GET(Vertex, normal)
ZV_GET(Vertex, tangent)
ZV_GET(Vertex, vertexColor)
ZV_GET(Vertex, texCoord)
ZV_GET(Vertex, useVertexColor)
ZV_SET(Vertex, useVertexColor)
ZV_CTOR(Vertex, ())
ZV_METHOD(Vertex, addBoneAssignment)
ZV_METHOD(Vertex, getNumBoneAssignments)
ZV_METHOD(Vertex, getBoneAssignment)
ZV_METHOD(Vertex, normalizeWeights)
ZV_METHOD(Vertex, getTexCoord)
ZV_METHOD(Vertex, setTexCoord)
ZV_METHOD(Vertex, setNormal)
ZV_DTOR(Vertex)
