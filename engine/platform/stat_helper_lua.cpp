/*
 * Publishes StatHelper to the Lua scripts as one class table with two kinds of entries. Static
 * functions and static properties are reached on the class itself, while methods and showDebugUI
 * need the object that Instance hands out. SharedStat turns the C++ singleton reference into the
 * shared_ptr form that the binder passes to Lua.
 */
#include "engine/platform/stat_helper.h"
#include "host/lua/lua.h"
#include "host/lua/unowned.h"

namespace orv {
namespace {

// The instance half is reached as StatHelper.Instance():Method().
std::shared_ptr<StatHelper> SharedStat() { return host::lua::Unowned(StatHelper::Instance()); }

}  // namespace

// The quoted names are the contract with the scripts: a C++ member can be renamed here without the
// scripts noticing, but changing a string breaks each script that uses it.
void BindStatHelper(host::lua::Binder& b) {
  // Properties name the getter first and the setter second, so a script assignment runs the setter
  // rather than writing a field. mErrorList reads through ErrorList, the same list whose emptiness
  // StatGUI tests before it draws.
  b.Class<StatHelper>("StatHelper")
      .Static<&SharedStat>("Instance")
      .Static<&StatHelper::AlertWindow>("AlertWindow")
      .Static<&StatHelper::upLoadError>("upLoadError")
      .Static<&StatHelper::StrToMD5>("StrToMD5")
      .Method<&StatHelper::BeginTimer>("BeginTimer")
      .Method<&StatHelper::EndTimer>("EndTimer")
      .Method<&StatHelper::BeginSample>("BeginSample")
      .Method<&StatHelper::EndSample>("EndSample")
      .Method<&StatHelper::SetOpenLogDebug>("SetOpenLogDebug")
      .Method<&StatHelper::GetOpenLogDebug>("GetOpenLogDebug")
      .Method<&StatHelper::SetOpenLogModelDebug>("SetOpenLogModelDebug")
      .Method<&StatHelper::GetOpenLogModelDebug>("GetOpenLogModelDebug")
      .Method<&StatHelper::SetOpenLogEffectDebug>("SetOpenLogEffectDebug")
      .Method<&StatHelper::GetOpenLogEffectDebug>("GetOpenLogEffectDebug")
      .Method<&StatHelper::SetHideAllEffect>("SetHideAllEffect")
      .Method<&StatHelper::GetHideAllEffect>("GetHideAllEffect")
      .Method<&StatHelper::SetHideMainRoleEffect>("SetHideMainRoleEffect")
      .Method<&StatHelper::GetHideMainRoleEffect>("GetHideMainRoleEffect")
      .Method<&StatHelper::SetHideOtherRoleEffect>("SetHideOtherRoleEffect")
      .Method<&StatHelper::GetHideOtherRoleEffect>("GetHideOtherRoleEffect")
      .Method<&StatHelper::SetHideSceneEffect>("SetHideSceneEffect")
      .Method<&StatHelper::GetHideSceneEffect>("GetHideSceneEffect")
      .Method<&StatHelper::PrintMemoryDetail>("PrintMemoryDetail")
      .Method<&StatHelper::PrintMemPerformanceLog>("PrintMemPerformanceLog")
      .Method<&StatHelper::GetModelRootNodeAllInfo>("GetModelRootNodeAllInfo")
      .Method<&StatHelper::GetModelTemplatePoolNodeAllInfo>("GetModelTemplatePoolNodeAllInfo")
      .Property<&StatHelper::GetShowDebugUI, &StatHelper::SetShowDebugUI>("showDebugUI")
      .StaticProperty<&StatHelper::GetForceDestroy, &StatHelper::SetForceDestroy>("m_force_destroy")
      .StaticProperty<&StatHelper::GetErrorPrint, &StatHelper::SetErrorPrint>("mErrorPrint")
      .StaticProperty<&StatHelper::GetUploadLuaError, &StatHelper::SetUploadLuaError>(
          "m_upload_lua_error")
      .StaticProperty<&StatHelper::ErrorList, &StatHelper::SetErrorList>("mErrorList");
}

}  // namespace orv
