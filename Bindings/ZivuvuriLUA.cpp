// The wrappers of "Vuzaruve", expanded from the row file, their registration table and the
// library's entry point.
#include "ZivuvuriLUA.h"

#include "ZivuvuriCustomRows.h"
#include "ZvLuaEventHandler.h"
#include "ZvLuaRuntime.h"

// The classes the rows name: every portable engine header (the Windows and OpenGL
// implementations are reached through Core and Renderer).
#include "audio/ZvSceneSound.h"
#include "audio/ZvScreenSound.h"
#include "audio/ZvSound.h"
#include "audio/ZvSoundManager.h"
#include "foundation/OSBasics.h"
#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvColor.h"
#include "foundation/ZvConfig.h"
#include "foundation/ZvData.h"
#include "foundation/ZvEvent.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvModule.h"
#include "foundation/ZvObject.h"
#include "foundation/ZvPerlin.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvQuaternionCurve.h"
#include "foundation/ZvRectangle.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "foundation/ZvString.h"
#include "foundation/ZvTimer.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTween.h"
#include "foundation/ZvTweenManager.h"
#include "foundation/ZvVector2.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvXmlFile.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "input/ZvKeyCodes.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvCubemap.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvVertex.h"
#include "scenes/ZvBone.h"
#include "scenes/ZvBoneTrack.h"
#include "scenes/ZvCamera.h"
#include "scenes/ZvParticle.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneLabel.h"
#include "scenes/ZvSceneLight.h"
#include "scenes/ZvSceneLine.h"
#include "scenes/ZvSceneManager.h"
#include "scenes/ZvSceneMesh.h"
#include "scenes/ZvScenePrimitive.h"
#include "scenes/ZvSkeleton.h"
#include "screens/ZvEntity.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenCurve.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenLine.h"
#include "screens/ZvScreenManager.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "screens/ZvScreenSprite.h"

#include <lua.hpp>

namespace Zivuvuri {

using lua::Cell;
using lua::HeapCell;
using lua::LuaString;

// The row file is not included here directly; ZvLuaRowExpand.h takes its name from this macro and
// is included twice below, so the macro has to stay defined until the second pass is done. Two
// passes over one list keep functions and table in step: a row added there needs no edit here.
#define ZV_ROW_FILE "ZivuvuriRows.h"
// Goes before each Lua name to form the C++ function name, so Timer_Pause is implemented by
// Vuzaruve_Timer_Pause. The hand-written functions in ZivuvuriCustomRows.h spell this prefix out,
// so changing it here means renaming them too.
#define ZV_ROW_PREFIX Vuzaruve_
#include "ZvLuaRowExpand.h"

// Stands after the first pass because its entries need the wrapper functions already declared.
// ZV_EXPAND_TABLE switches the same rows to table entries, and the closing null pair is what stops
// luaL_openlib, which gets no count.
static const luaL_Reg vuzaruveLib[] = {
#define ZV_EXPAND_TABLE
#include "ZvLuaRowExpand.h"
#undef ZV_EXPAND_TABLE
    {nullptr, nullptr}};

#undef ZV_ROW_PREFIX
#undef ZV_ROW_FILE

// The array is static to this source file, so other code reaches it through this pointer, walking
// until the null name and never freeing it.
const luaL_Reg* vuzaruveRegistrationTable() { return vuzaruveLib; }

} // namespace Zivuvuri

// C linkage keeps the name unmangled, since Lua's require looks up luaopen_ plus the module name.
extern "C" int luaopen_Zivuvuri(lua_State* L) {
    // Done before registration, so the state is recorded before a script can reach the
    // EventHandler constructor through the table.
    Zivuvuri::recordMainState(L);
    // The 0 means the wrappers share no upvalues.
    luaL_openlib(L, "Vuzaruve", Zivuvuri::vuzaruveLib, 0);
    return 1;
}
