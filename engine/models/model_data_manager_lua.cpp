// Lua view of the model manager: ModelDataManager (the instance getter, the four creation forms,
// the lookups, the object links, the screen hit test, the path settings and the two steps) and
// the holder "Singleton_ModelDataManager". GetSceneKeyByObject answers two results: the flag and
// the scene key.

#include <memory>
#include <optional>
#include <vector>

#include "engine/foundation/singleton_lua.h"
#include "engine/models/model_data_manager.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

using M = ModelDataManager;
using Vpi = std::shared_ptr<VisualPropertyInfo>;
using Fn = host::lua::FunctionRef;

// Bound as a static, so scripts call it with '.' and no manager in front.
std::shared_ptr<M> GetInstance() { return M::SharedInstance(); }

// The default arguments of CreateModelData are not part of a function pointer, so each shorter
// form is written out. This one runs without the dummy option and without the dummy and engine
// callbacks.
M::ModelPtr Create4(M& m, int key, EntityType type, Fn cb, Vpi vpi) {
  return m.CreateModelData(key, type, std::move(cb), std::move(vpi));
}
M::ModelPtr CreateDummy(M& m, int key, EntityType type, Fn cb, Vpi vpi, bool useDummy) {
  return m.CreateModelData(key, type, std::move(cb), std::move(vpi), useDummy);
}
// Has as many arguments as CreateDummy; the type of the last one, a callback instead of a flag,
// tells the two apart and leads to the other C++ overload, which turns the dummy option off.
M::ModelPtr CreateEngine(M& m, int key, EntityType type, Fn cb, Vpi vpi,
                         ModelData::EngineCreateSucceedCallBack engine) {
  return m.CreateModelData(key, type, std::move(cb), std::move(vpi), std::move(engine));
}
M::ModelPtr CreateFull(M& m, int key, EntityType type, Fn cb, Vpi vpi, bool useDummy, Fn dummy,
                       ModelData::EngineCreateSucceedCallBack engine) {
  return m.CreateModelData(key, type, std::move(cb), std::move(vpi), useDummy, std::move(dummy),
                           std::move(engine));
}

// A missing layer array (nil) counts as an empty one.
std::vector<int> GetHitEntitysByScreenPos(M& m, const host::Vector3& screenPos,
                                          std::optional<std::vector<int>> filterLayers) {
  // With an empty list no layer is excluded, so hits on all layers count.
  return m.GetHitEntitysByScreenPos(screenPos, filterLayers.value_or(std::vector<int>{}));
}

// Bound raw because the C++ method returns its second result through a reference. Called with ':',
// so slot 1 holds the manager and slot 2 the object; slot 1 is not read, as the singleton is asked
// directly. For an object without a live model the script gets false and -100100000, so it should
// test the flag first.
int GetSceneKeyByObject(lua_State* L) {
  auto obj = host::lua::Stack<std::shared_ptr<host::SceneObject>>::Get(L, 2);
  int sceneKey = M::kNoSceneKey;
  const bool found = M::Instance().GetSceneKeyByObject(obj, sceneKey);
  lua_pushboolean(L, found);
  lua_pushinteger(L, sceneKey);
  return 2;
}

}  // namespace

void BindModelDataManager(host::lua::Binder& b) {
  // These numbers are written by hand and must stay equal to the C++ EntityType values, since
  // scripts pass them to CreateModelData.
  b.Enum("EntityType", {{"Invalid", -1},
                        {"MainRole", 0},
                        {"OtherRole", 1},
                        {"NPC", 2},
                        {"Monster", 3},
                        {"AnimItem", 4},
                        {"Item", 5},
                        {"FX", 6},
                        {"Weapon", 7},
                        {"Mount", 8},
                        {"Pet", 9},
                        {"Wing", 10},
                        {"Sprite", 11},
                        {"Soldier", 12},
                        {"SceneAnimArticle", 13},
                        {"SceneArticle", 14},
                        {"SceneObject", 15},
                        {"Unknown", 16}});
  // Init and Clear are open to scripts and differ: Init starts over with a new pool and new ids,
  // while Clear empties only the id map, so object links stay but lead to no model. The skinning
  // table is not reachable through this class.
  b.Class<M>("ModelDataManager")
      .Static<&GetInstance>("GetInstance")
      .Method<&M::Init>("Init")
      .Method<&Create4>("CreateModelData")
      .Method<&CreateDummy>("CreateModelData")
      .Method<&CreateEngine>("CreateModelData")
      .Method<&CreateFull>("CreateModelData")
      .Method<&M::GetModelData>("GetModelData")
      .Method<&M::RemoveModelData>("RemoveModelData")
      .Method<&M::Clear>("Clear")
      .Method<&M::GetModelDataCount>("GetModelDataCount")
      .Method<&M::AddDelayCallBackModel>("AddDelayCallBackModel")
      .Method<&M::LinkScenode2Model>("LinkScenode2Model")
      .Method<&M::UnLinkScenode2Model>("UnLinkScenode2Model")
      .Raw("GetSceneKeyByObject", &GetSceneKeyByObject)
      .Method<&M::GetModelDataByObject>("GetModelDataByObject")
      .Method<&GetHitEntitysByScreenPos>("GetHitEntitysByScreenPos")
      .Static<&M::SetModelResPath>("SetModelResPath")
      .Static<&M::SetModelDefaultResPath>("SetModelDefaultResPath")
      .Method<&M::OnUpdate>("OnUpdate")
      .Method<&M::OnLateUpdate>("OnLateUpdate");
}

// Sets up the holder only; the methods scripts call on the manager come from BindModelDataManager.
void BindSingletonModelDataManager(host::lua::Binder& b) {
  BindSingleton<ModelDataManager>(b, "Singleton_ModelDataManager");
}

}  // namespace orv
