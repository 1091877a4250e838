// The wrappers of "Vuzaruve", expanded from the row file, their registration table and the
// library's entry point.
#include "ZivuvuriLUA.h"

#include "ZivuvuriCustomRows.h"
#include "ZvLuaEventHandler.h"
#include "ZvLuaRuntime.h"

// The classes the rows name: every portable engine header (the Windows and OpenGL
// implementations are reached through Core and Renderer).
#include "OSBasics.h"
#include "ZivuvuriView.h"

#include "ZvBezierCurve.h"
#include "ZvBone.h"
#include "ZvBoneTrack.h"
#include "ZvCamera.h"
#include "ZvColor.h"
#include "ZvConfig.h"
#include "ZvCore.h"
#include "ZvCoreInput.h"
#include "ZvCoreServices.h"
#include "ZvCubemap.h"
#include "ZvData.h"
#include "ZvEntity.h"
#include "ZvEvent.h"
#include "ZvEventDispatcher.h"
#include "ZvFont.h"
#include "ZvFontManager.h"
#include "ZvGlobals.h"
#include "ZvImage.h"
#include "ZvInputEvent.h"
#include "ZvKeyCodes.h"
#include "ZvLabel.h"
#include "ZvLogger.h"
#include "ZvMaterial.h"
#include "ZvMaterialManager.h"
#include "ZvMatrix4.h"
#include "ZvMesh.h"
#include "ZvModule.h"
#include "ZvObject.h"
#include "ZvParticle.h"
#include "ZvParticleEmitter.h"
#include "ZvPerlin.h"
#include "ZvPolygon.h"
#include "ZvQuaternion.h"
#include "ZvQuaternionCurve.h"
#include "ZvRectangle.h"
#include "ZvRenderer.h"
#include "ZvResource.h"
#include "ZvResourceManager.h"
#include "ZvScene.h"
#include "ZvSceneEntity.h"
#include "ZvSceneLabel.h"
#include "ZvSceneLight.h"
#include "ZvSceneLine.h"
#include "ZvSceneManager.h"
#include "ZvSceneMesh.h"
#include "ZvScenePrimitive.h"
#include "ZvSceneSound.h"
#include "ZvScreen.h"
#include "ZvScreenCurve.h"
#include "ZvScreenEntity.h"
#include "ZvScreenImage.h"
#include "ZvScreenLabel.h"
#include "ZvScreenLine.h"
#include "ZvScreenManager.h"
#include "ZvScreenMesh.h"
#include "ZvScreenShape.h"
#include "ZvScreenSound.h"
#include "ZvScreenSprite.h"
#include "ZvShader.h"
#include "ZvSkeleton.h"
#include "ZvSound.h"
#include "ZvSoundManager.h"
#include "ZvString.h"
#include "ZvTexture.h"
#include "ZvTimer.h"
#include "ZvTimerManager.h"
#include "ZvTween.h"
#include "ZvTweenManager.h"
#include "ZvVector2.h"
#include "ZvVector3.h"
#include "ZvVertex.h"
#include "ZvXmlFile.h"

#include <lua.hpp>

namespace Zivuvuri {

using lua::Cell;
using lua::HeapCell;
using lua::LuaString;

#define ZV_ROW_FILE "ZivuvuriRows.h"
#define ZV_ROW_PREFIX Vuzaruve_
#include "ZvLuaRowExpand.h"

static const luaL_Reg vuzaruveLib[] = {
#define ZV_EXPAND_TABLE
#include "ZvLuaRowExpand.h"
#undef ZV_EXPAND_TABLE
    {nullptr, nullptr}};

#undef ZV_ROW_PREFIX
#undef ZV_ROW_FILE

const luaL_Reg* vuzaruveRegistrationTable() { return vuzaruveLib; }

} // namespace Zivuvuri

extern "C" int luaopen_Zivuvuri(lua_State* L) {
    Zivuvuri::recordMainState(L);
    luaL_openlib(L, "Vuzaruve", Zivuvuri::vuzaruveLib, 0);
    return 1;
}
