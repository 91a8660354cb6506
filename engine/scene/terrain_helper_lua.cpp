// Lua view of the scene-change driver: the instance (GetInstance, Instance), the scene change
// and its resource check, the stage flags, the height and entity queries, the bundle path
// builders, the fields Lua reads or replaces, and the enumerations ResCheckType and
// SceneDataType (on the class table). MapDataFile and MapUIDataFile cross as tables
// scene id -> {key -> text}.

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/singleton_lua.h"
#include "engine/scene/terrain_helper.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

using host::lua::FunctionRef;
using Texts = std::map<std::string, std::map<std::string, std::string>>;

// Returns the shared pointer, the same form ChangeScene reads back from stack slot 1. It serves
// both the GetInstance call and the Instance property.
std::shared_ptr<TerrainHelper> GetInstance() { return TerrainHelper::SharedInstance(); }

// Builds a new copy of all the texts on each call, so a script that edits the table leaves the
// loaded assets unchanged. Scripts that read many keys do better to keep the table in a local.
Texts ToTexts(const std::map<std::string, SceneConfigData>& sets) {
  Texts out;
  for (const auto& [id, set] : sets) {
    // Made before the keys are walked, so a scene without assets still shows up in Lua as an empty
    // table, not as nil.
    auto& keys = out[id];
    for (const auto& [key, asset] : set.map_config_dic) {
      // A null asset gets no key at all, which Lua reads as nil and can tell from an empty text.
      if (asset) keys[key] = asset->text();
    }
  }
  return out;
}

// A missing array (nil) counts as an empty one.
std::shared_ptr<host::SceneObject> GetSceneEntitys(TerrainHelper& self, const host::Vector3& screen,
                                                   std::optional<std::vector<int>> layers,
                                                   std::optional<std::vector<std::string>> names) {
  return self.GetSceneEntitys(screen, layers.value_or(std::vector<int>{}),
                              names.value_or(std::vector<std::string>{}));
}

Texts GetMapDataFile(TerrainHelper& self) { return ToTexts(self.MapDataFile()); }
Texts GetMapUIDataFile(TerrainHelper& self) { return ToTexts(self.MapUIDataFile()); }

// ChangeScene(mapName, noNeedHeightInfo, configCallBack) or
// ChangeScene(mapName, noNeedHeightInfo, progress, configCallBack, notifyProgress, notifyTips).
int ChangeScene(lua_State* L) {
  // Slot 1 holds the instance of a colon call and is not counted: 4 values on the stack give 3,
  // the short form, and 7 give 6. A nil passed explicitly counts as an argument.
  const int given = lua_gettop(L) - 1;
  // Checked before any C++ object exists, because luaL_error does not return to this function.
  if (given != 3 && given != 6) {
    return luaL_error(L, "invalid arguments to method: TerrainHelper.ChangeScene");
  }
  // Declared outside the try so the message outlives the exception, which ends with its handler.
  std::string error;
  try {
    auto self = host::lua::Get<std::shared_ptr<TerrainHelper>>(L, 1);
    if (!self) throw std::runtime_error("TerrainHelper.ChangeScene: no instance");
    const auto map = host::lua::Get<std::string>(L, 2);
    // Follows Lua truth: nil and false give false, while 0 and an empty string give true.
    const bool no_height = lua_toboolean(L, 3) != 0;
    auto fn = [L](int i) { return host::lua::Get<FunctionRef>(L, i); };
    if (given == 3) {
      // Slot 4 is the configuration callback here, but in the long form it is the progress
      // function and the configuration callback moves to slot 5.
      self->ChangeScene(map, no_height, fn(4));
    } else {
      self->ChangeScene(map, no_height, fn(4), fn(5), fn(6), fn(7));
    }
    return 0;
  } catch (const std::exception& e) {
    // Only the text is taken here; raising the Lua error inside the handler could jump past the
    // release of the exception.
    error = e.what();
  }
  lua_pushlstring(L, error.data(), error.size());
  // Lua has its own copy by now. The swap frees the buffer by hand, since lua_error may leave by a
  // long jump that runs no destructors; clear() would keep the memory.
  std::string().swap(error);
  return lua_error(L);
}

int GetSceneComponentBundle(lua_State* L) {
  // Reads the topmost value, so a dot call and a colon call both find the name. A value that is
  // neither string nor number gives null, passed on as an empty name.
  const char* name = lua_tostring(L, lua_gettop(L));
  const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle(name ? name : "");
  // The order is fixed for callers: mesh first, chartlet second.
  lua_pushlstring(L, mesh.data(), mesh.size());
  lua_pushlstring(L, chartlet.data(), chartlet.size());
  return 2;
}

// The enum crosses as its number: CheckUI reads as 2, and writing 3 stores CheckAll.
int GetCheckType(const TerrainHelper& self) { return static_cast<int>(self.checkType); }
void SetCheckType(TerrainHelper& self, int type) {
  self.checkType = static_cast<TerrainHelper::ResCheckType>(type);
}
std::string GetSceneDataInfo(const std::string& id, int type) {
  return TerrainHelper::GetSceneDataInfo(id, static_cast<SceneDataType>(type));
}

}  // namespace

void BindTerrainHelper(host::lua::Binder& b) {
  namespace d = singleton_lua_detail;
  // ChangeScene and GetSceneComponentBundle are bound raw because one picks its form by argument
  // count and the other returns two values. The enum tables repeat the header's numbers by hand,
  // so a change there must be made here too.
  b.Class<TerrainHelper>("TerrainHelper")
      .Base<host::Component>()
      .Static<&GetInstance>("GetInstance")
      .StaticProperty<&GetInstance, &d::RefuseInstanceWrite>("Instance")
      .Raw("ChangeScene", &ChangeScene)
      .Method<&TerrainHelper::DownloadSceneRes>("DownloadSceneRes")
      .Method<&TerrainHelper::AddSceneResInfo>("AddSceneResInfo")
      .Method<&TerrainHelper::loadingEnd>("loadingEnd")
      .Method<&TerrainHelper::UnLoadResourceInPool>("UnLoadResourceInPool")
      .Method<&TerrainHelper::RegisterUnLoadResCompleteCallBack>(
          "RegisterUnLoadResCompleteCallBack")
      .Method<&TerrainHelper::IsLoadingScene>("IsLoadingScene")
      .Method<&TerrainHelper::GetNowSceneId>("GetNowSceneId")
      .Method<&TerrainHelper::GetChangingScenetimeDelayFlag>("GetChangingScenetimeDelayFlag")
      .Method<&TerrainHelper::GetNowPosHeight>("GetNowPosHeight")
      .Method<&GetSceneEntitys>("GetSceneEntitys")
      .Static<&GetSceneDataInfo>("GetSceneDataInfo")
      .Static<&TerrainHelper::GetSceneFileBundle>("GetSceneFileBundle")
      .Static<&TerrainHelper::GetSceneDataFileBundle>("GetSceneDataFileBundle")
      .Raw("GetSceneComponentBundle", &GetSceneComponentBundle)
      .Static<&TerrainHelper::GetSceneBundle>("GetSceneBundle")
      .Static<&TerrainHelper::GetScenAnimationBundle>("GetScenAnimationBundle")
      .Static<&TerrainHelper::GetSceneComponentMaterialBundle>("GetSceneComponentMaterialBundle")
      .Property<&GetCheckType, &SetCheckType>("checkType")
      .Property<&TerrainHelper::SceneEffectRoot>("SceneEffectRoot")
      .Property<&TerrainHelper::SceneEffectRootTransform>("SceneEffectRootTransform")
      .Property<&GetMapDataFile>("MapDataFile")
      .Property<&GetMapUIDataFile>("MapUIDataFile")
      .Enum("ResCheckType", {{"None", 1}, {"CheckUI", 2}, {"CheckAll", 3}})
      .Enum("SceneDataType", {{"KITON", 0},
                              {"DATA", 1},
                              {"LIGHT_INFO", 2},
                              {"LIGHTMAPPERING", 3},
                              {"CONFIG", 4},
                              {"ZUDANG", 5}});
}

}  // namespace orv
