/*
 * Hands out model ids, rents models from a pool and finds them again through two maps: id to
 * model, and scene object to id. Creation registers a rented model under a fresh id, and removal
 * unlinks its object, drops the id and gives the model back. Lookups by object and the screen hit
 * test go through both maps, so a link to a removed id finds nothing. The two per-frame steps work
 * on ids, not pointers, because the Lua code they run may change the registry. The skinning table
 * is filled from Lua or from defaults and read by entity type name.
 */
#include "engine/models/model_data_manager.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/core/lua_script_mgr.h"
#include "engine/effects/image_effect_manager.h"
#include "engine/log/q_log.h"
#include "engine/models/object_spawn.h"
#include "host/physics/physics.h"

namespace orv {
namespace {

constexpr int kPoolMinimum = 5;
constexpr int kPoolShrinkPoint = 50;

// The Lua number is cut to an integer first, so 2.7 gives 2 and Bones2. A value such as 3 has no
// case and throws, which makes ReadModelDataSkinQuality fall back to the defaults.
host::SkinQuality ToSkinQuality(double value) {
  switch (static_cast<int16_t>(value)) {
    case 0:
      return host::SkinQuality::Auto;
    case 1:
      return host::SkinQuality::Bone1;
    case 2:
      return host::SkinQuality::Bones2;
    case 4:
      return host::SkinQuality::Bones4;
    default:
      throw std::runtime_error("invalid skin quality " + std::to_string(value));
  }
}

}  // namespace

ModelDataManager::ModelDataManager() { Init(); }

ModelDataManager::~ModelDataManager() = default;

// Also callable from Lua on a manager in use. The maps let go of their models before the old pool
// is replaced. The skinning table is left empty, so until ReadModelDataSkinQuality runs again
// GetSkinQuality gives Bone1 for each type.
void ModelDataManager::Init() {
  mModelMap.clear();
  mDelayCallBackModel.clear();
  mObject2Model.clear();
  mModelDataPool = std::make_unique<ObjectPool<ModelData>>();
  mModelDataPool->Initialize(kPoolMinimum, kPoolShrinkPoint);
  mFilterLayers.clear();
  mFilterLayers.reserve(3);
  mHitResults.clear();
  mHitResults.reserve(3);
  ClearAllAsyncMat();
  mIdCount = 0;
  mSkinQualityConfig.clear();
  // Comes last, so that on construction the manager is reachable as the registry only once its
  // pool and tables are ready.
  Install(this);
}

// The names double as keys of the skinning table, so they must match the Lua table and
// StoreSkinQualityDefaults letter for letter.
std::string ModelDataManager::EntityTypeName(EntityType type) {
  switch (type) {
    case EntityType::Invalid:
      return "Invalid";
    case EntityType::MainRole:
      return "MainRole";
    case EntityType::OtherRole:
      return "OtherRole";
    case EntityType::NPC:
      return "NPC";
    case EntityType::Monster:
      return "Monster";
    case EntityType::AnimItem:
      return "AnimItem";
    case EntityType::Item:
      return "Item";
    case EntityType::FX:
      return "FX";
    case EntityType::Weapon:
      return "Weapon";
    case EntityType::Mount:
      return "Mount";
    case EntityType::Pet:
      return "Pet";
    case EntityType::Wing:
      return "Wing";
    case EntityType::Sprite:
      return "Sprite";
    case EntityType::Soldier:
      return "Soldier";
    case EntityType::SceneAnimArticle:
      return "SceneAnimArticle";
    case EntityType::SceneArticle:
      return "SceneArticle";
    case EntityType::SceneObject:
      return "SceneObject";
    case EntityType::Unknown:
      return "Unknown";
  }
  // Reached by a value without a case: 42 cast to EntityType gives "42", which still shows in a
  // log line and finds no skinning entry.
  return std::to_string(static_cast<int>(type));
}

// Each call uses up an id, registered or not. With the counter at 2147483647 and ids 1 and 2 in
// use, it restarts at 0, passes over 1 and 2 and returns 3. The size test ends the search when no
// id is left.
int ModelDataManager::GetNextId() {
  // Ids still in use after the counter wrapped are skipped: handing one out again would give the
  // caller another entity's model.
  do {
    // The reset comes before the increment, which would otherwise overflow the int.
    if (mIdCount == kMaxId) mIdCount = 0;
    ++mIdCount;
  } while (mModelMap.contains(mIdCount) &&
           static_cast<int64_t>(mModelMap.size()) < static_cast<int64_t>(kMaxId));
  return mIdCount;
}

ModelDataManager::ModelPtr ModelDataManager::CreateModelData(
    int sceneKey, EntityType type, LuaFunction sucCallBack, std::shared_ptr<VisualPropertyInfo> vpi,
    bool useDummy, LuaFunction dummyCallBack,
    ModelData::EngineCreateSucceedCallBack engineCallBack) {
  // Checked before an id is taken, so a refused call leaves the counter alone.
  if (!vpi) {
    QLog::LogWarning("Create ModelData Failed, VisualPropertyInfo is Null !!!");
    return nullptr;
  }
  const int id = GetNextId();
  // GetNextId skips ids in use, so this is true only when the registry is full. The caller then
  // gets the model already registered, and its own callbacks are not used.
  if (auto it = mModelMap.find(id); it != mModelMap.end()) {
    QLog::LogWarning(
        "A same id model already exist, please check it!!!, id={0},scenekey={1}, eType={2}, "
        "new:{3}, old:{4}",
        id, sceneKey, EntityTypeName(type), vpi->GetInfo(), it->second->GetVisualInfo());
    return it->second;
  }
  ModelPtr model = mModelDataPool->RentObject();
  if (!model) return nullptr;
  // Registered before it is initialised, so a lookup by id made during SetInitData already finds
  // the model.
  mModelMap[id] = model;
  model->SetInitData(id, sceneKey, type, std::move(sucCallBack), std::move(vpi), useDummy,
                     std::move(dummyCallBack), std::move(engineCallBack));
  return model;
}

ModelDataManager::ModelPtr ModelDataManager::CreateModelData(
    int sceneKey, EntityType type, LuaFunction sucCallBack, std::shared_ptr<VisualPropertyInfo> vpi,
    ModelData::EngineCreateSucceedCallBack engineCallBack) {
  return CreateModelData(sceneKey, type, std::move(sucCallBack), std::move(vpi), false, {},
                         std::move(engineCallBack));
}

ModelDataManager::ModelPtr ModelDataManager::GetModelData(int id) const {
  auto it = mModelMap.find(id);
  return it == mModelMap.end() ? nullptr : it->second;
}

bool ModelDataManager::RemoveModelData(int id) {
  auto it = mModelMap.find(id);
  if (it == mModelMap.end()) return false;
  // This copy keeps the model reachable after its map entry is erased.
  ModelPtr model = it->second;
  // The link is keyed by the model's object, so it has to go before the pool resets the model. The
  // id goes before that too: a model back in the pool can no longer be found under it.
  UnLinkScenode2Model(model->GetInstance()->InstanceObject());
  mModelMap.erase(it);
  mModelDataPool->GiveBackObject(ObjectPoolKey(*model));
  return true;
}

void ModelDataManager::LinkScenode2Model(const ObjectPtr& obj, int id) {
  if (!obj) return;
  // emplace leaves an existing entry alone: an object linked to 3 and then to 5 still leads to 3
  // until it is unlinked.
  mObject2Model.emplace(obj->GetInstanceID(), id);
}

void ModelDataManager::UnLinkScenode2Model(const ObjectPtr& obj) {
  if (obj) mObject2Model.erase(obj->GetInstanceID());
}

bool ModelDataManager::GetSceneKeyByObject(const ObjectPtr& obj, int& sceneKey) const {
  if (ModelPtr model = GetModelDataByObject(obj)) {
    sceneKey = model->GetSceneKey();
    return true;
  }
  sceneKey = kNoSceneKey;
  return false;
}

ModelDataManager::ModelPtr ModelDataManager::GetModelDataByObject(const ObjectPtr& obj) const {
  if (!obj) return nullptr;
  auto it = mObject2Model.find(obj->GetInstanceID());
  return it == mObject2Model.end() ? nullptr : GetModelData(it->second);
}

// Only the object that was hit is looked up, not its parents, so a collider on an unlinked child
// yields nothing. A model with two linked objects under the ray appears twice. The member buffers
// are refilled on each call, and the caller gets a copy.
std::vector<int> ModelDataManager::GetHitEntitysByScreenPos(const host::Vector3& screenPos,
                                                            const std::vector<int>& filterLayers) {
  mHitResults.clear();
  auto camera = ImageEffectManager::GetMainCamera();
  if (!camera) return {};
  mFilterLayers.assign(filterLayers.begin(), filterLayers.end());
  const host::Ray ray = camera->ScreenPointToRay(screenPos);
  for (const host::RaycastHit& hit : host::Physics::RaycastAll(ray)) {
    if (!host::Alive(hit.collider)) continue;
    ObjectPtr obj = hit.gameObject();
    if (!host::Alive(obj)) continue;
    if (std::find(mFilterLayers.begin(), mFilterLayers.end(), obj->layer()) != mFilterLayers.end())
      continue;
    int sceneKey = kNoSceneKey;
    if (GetSceneKeyByObject(obj, sceneKey)) mHitResults.push_back(sceneKey);
  }
  return std::vector<int>(mHitResults.begin(), mHitResults.end());
}

void ModelDataManager::SetModelResPath(EntityType type, const std::string& pathPattern) {
  ObjectSpawn::SetResPath(type, pathPattern);
}

void ModelDataManager::SetModelDefaultResPath(EntityType type, const std::string& path) {
  ObjectSpawn::SetDefaultDummyResPath(type, path);
}

void ModelDataManager::OnUpdate() {
  if (mModelMap.empty()) return;
  // A model's step can run Lua (clip callbacks) that creates or destroys models: walk the ids of
  // the step's start and look each one up again. The buffer is borrowed so that its room is kept.
  std::vector<int> ids = std::move(mUpdateSnapshot);
  ids.clear();
  for (const auto& [id, model] : mModelMap) ids.push_back(id);
  // With ids 1, 2 and 3, if the step of 1 removes 2 and creates 4, then 2 is skipped and 4 waits
  // for the next OnUpdate.
  for (int id : ids) {
    if (ModelPtr model = GetModelData(id)) model->Update();
  }
  mUpdateSnapshot = std::move(ids);
}

void ModelDataManager::OnLateUpdate() {
  // The count is fixed first, so ids queued by a callback wait for the next late step: from {4,
  // 7}, if 4 queues 9, then 4 and 7 are delivered and {9} remains. Indexes are used because a push
  // may move the storage, and the second bound covers a queue emptied by a callback.
  const size_t due = mDelayCallBackModel.size();
  for (size_t i = 0; i < due && i < mDelayCallBackModel.size(); ++i) {
    const int id = mDelayCallBackModel[i];
    if (ModelPtr model = GetModelData(id)) {
      // Caught for each model, so one failing callback does not keep the rest from theirs.
      try {
        model->DoSucCallBack();
      } catch (const std::exception& e) {
        QLog::LogWarning("ModelDataManager DoSucCallBack failed: {0}, id={1}", e.what(), id);
      }
    }
  }
  const size_t remove = std::min(due, mDelayCallBackModel.size());
  mDelayCallBackModel.erase(mDelayCallBackModel.begin(),
                            mDelayCallBackModel.begin() + static_cast<std::ptrdiff_t>(remove));
}

// Writes these five entries only. After a read that failed halfway, entries already stored for
// other types stay.
void ModelDataManager::StoreSkinQualityDefaults() {
  mSkinQualityConfig["MainRole"] = host::SkinQuality::Bones2;
  for (const char* name : {"OtherRole", "NPC", "Monster", "Mount"})
    mSkinQualityConfig[name] = host::SkinQuality::Bone1;
}

void ModelDataManager::ReadModelDataSkinQuality() {
  try {
    LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
    if (!mgr) throw std::runtime_error("no Lua state");
    host::lua::TableRef table = mgr->GetLuaTable("SkinQualityConfig");
    if (!table) throw std::runtime_error("SkinQualityConfig is not a table");
    lua_State* L = mgr->L();
    const int top = lua_gettop(L);
    try {
      table.Push(L);
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and upset lua_next.
        if (lua_type(L, -2) != LUA_TSTRING) throw std::runtime_error("a key is not a string");
        if (lua_type(L, -1) != LUA_TNUMBER) throw std::runtime_error("a value is not a number");
        mSkinQualityConfig[lua_tostring(L, -2)] = ToSkinQuality(lua_tonumber(L, -1));
        // Pops the value but leaves the key, from which lua_next goes on.
        lua_pop(L, 1);
      }
    } catch (...) {
      // Stack and table reference are restored here too, before the outer handler stores the
      // defaults.
      lua_settop(L, top);
      table.Release();
      throw;
    }
    lua_settop(L, top);
    table.Release();
  } catch (const std::exception& e) {
    StoreSkinQualityDefaults();
    QLog::LogWarning(" ReadModelDataSkinQuality error , {0} ", e.what());
  }
}

host::SkinQuality ModelDataManager::GetSkinQuality(EntityType type) const {
  auto it = mSkinQualityConfig.find(EntityTypeName(type));
  return it == mSkinQualityConfig.end() ? host::SkinQuality::Bone1 : it->second;
}

EntityType ModelDataManager::GetTextureUsedModelType(const std::string& textureName) const {
  const auto& waiting = AsyncTextures();
  if (auto it = waiting.find(textureName); it != waiting.end()) {
    // Waiting ids may belong to models already removed; those are passed over.
    for (const auto& [id, key] : it->second) {
      if (ModelPtr model = GetModelData(id)) return model->GetEntityType();
    }
  }
  return EntityType::Monster;
}

ObjectSpawn* ModelDataManager::GetObjectSpawn(int id) const {
  ModelPtr model = GetModelData(id);
  return model ? model->GetObjectSpawn() : nullptr;
}

void ModelDataManager::CreateWithConfig(int id) {
  if (ModelPtr model = GetModelData(id)) model->CreateWithConfig();
}

}  // namespace orv
