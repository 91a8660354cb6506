#pragma once
// ModelDataManager: the single registry of model instances. The game logic creates every model
// through it, looks models up by id or by their scene object and hit-tests them on the screen.
// The driver calls its per-frame step after the update controller and its late step first in the
// late phase; the late step is where the callbacks that announce a created model reach Lua, one
// late step after the model's object was installed. It also keeps the skinning-quality table
// that Lua configures and, as the installed model registry, the textures the spawns await.
//
// Ids start at 1 and, after 2147483647, start again at 1, skipping ids still in use. An object
// maps to at most one model (the first link wins). Models come from a pool (minimum 5, shrink
// point 50); giving one back resets it.
//
// Ownership: the pool owns the models; the registry refers to them. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/object_pool.h"
#include "engine/foundation/singleton.h"
#include "engine/models/entity_type.h"
#include "engine/models/model_data.h"
#include "engine/models/model_registry.h"
#include "engine/models/visual_property_info.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace orv {

class ModelDataManager : public Singleton<ModelDataManager>, public ModelRegistry {
 public:
  using ModelPtr = std::shared_ptr<ModelData>;
  using LuaFunction = host::lua::FunctionRef;
  using ObjectPtr = std::shared_ptr<host::SceneObject>;

  // The scene key GetSceneKeyByObject gives for an object no live model owns.
  static constexpr int kNoSceneKey = -100100000;
  static constexpr int kMaxId = 2147483647;

  ModelDataManager();
  ~ModelDataManager() override;
  ModelDataManager(const ModelDataManager&) = delete;
  ModelDataManager& operator=(const ModelDataManager&) = delete;

  // Empty registries, a new pool and tables; installs the manager as the model registry.
  void Init();

  // Null (warning) without a description. Otherwise a model from the pool, registered under the
  // next id and initialised; it is returned at once and its object arrives later.
  ModelPtr CreateModelData(int sceneKey, EntityType type, LuaFunction sucCallBack,
                           std::shared_ptr<VisualPropertyInfo> vpi, bool useDummy = false,
                           LuaFunction dummyCallBack = {},
                           ModelData::EngineCreateSucceedCallBack engineCallBack = {});
  // The engine-callback form (dummy option off).
  ModelPtr CreateModelData(int sceneKey, EntityType type, LuaFunction sucCallBack,
                           std::shared_ptr<VisualPropertyInfo> vpi,
                           ModelData::EngineCreateSucceedCallBack engineCallBack);
  ModelPtr GetModelData(int id) const;
  // False for an id not registered; else unlinks the model's object, removes the id and gives the
  // model back to the pool (which resets it).
  bool RemoveModelData(int id);
  // Empties the registry only (models are neither destroyed nor pooled).
  void Clear() { mModelMap.clear(); }
  int GetModelDataCount() const override { return static_cast<int>(mModelMap.size()); }
  void AddDelayCallBackModel(int id) { mDelayCallBackModel.push_back(id); }
  // The first link of an object wins.
  void LinkScenode2Model(const ObjectPtr& obj, int id);
  void UnLinkScenode2Model(const ObjectPtr& obj);
  // True and the owning model's scene key when the object is linked to a live model; else false
  // and kNoSceneKey.
  bool GetSceneKeyByObject(const ObjectPtr& obj, int& sceneKey) const;
  ModelPtr GetModelDataByObject(const ObjectPtr& obj) const;
  // The scene keys of the models whose linked objects a ray from the main camera through the
  // screen point hits, nearest first; objects on an excluded layer are skipped.
  std::vector<int> GetHitEntitysByScreenPos(const host::Vector3& screenPos,
                                            const std::vector<int>& filterLayers);
  static void SetModelResPath(EntityType type, const std::string& pathPattern);
  static void SetModelDefaultResPath(EntityType type, const std::string& path);

  // Updates every model registered when the step began; models made or removed meanwhile are
  // handled by their own state.
  void OnUpdate();
  // Delivers the success callbacks of the ids queued before the step began.
  void OnLateUpdate();
  // Reads the Lua table "SkinQualityConfig" (entity type name -> bones per vertex); on failure
  // the defaults are stored with a warning.
  void ReadModelDataSkinQuality();
  // The skinning quality for an entity type; one bone when the table has no entry.
  host::SkinQuality GetSkinQuality(EntityType type) const;
  const std::map<std::string, host::SkinQuality>& SkinQualityConfig() const {
    return mSkinQualityConfig;
  }
  // The next free id.
  int GetNextId();
  // The entity type of the first live model waiting for the texture; Monster when none.
  EntityType GetTextureUsedModelType(const std::string& textureName) const;

  // ModelRegistry.
  bool HasModelData(int id) const override { return mModelMap.contains(id); }
  ObjectSpawn* GetObjectSpawn(int id) const override;
  void CreateWithConfig(int id) override;

  // Tests: the id counter.
  void SetIdCountForTests(int count) { mIdCount = count; }
  int IdleModelCount() const { return mModelDataPool ? mModelDataPool->IdleObjCount() : 0; }

  // The name of an entity type as the skinning table keys it ("MainRole", "NPC", ...).
  static std::string EntityTypeName(EntityType type);

 private:
  void StoreSkinQualityDefaults();

  std::map<int, ModelPtr> mModelMap;
  std::vector<int> mDelayCallBackModel;
  std::unordered_map<int, int> mObject2Model;
  std::unique_ptr<ObjectPool<ModelData>> mModelDataPool;
  std::vector<int> mFilterLayers;
  std::vector<int> mHitResults;
  int mIdCount = 0;
  std::map<std::string, host::SkinQuality> mSkinQualityConfig;
  std::vector<int> mUpdateSnapshot;
};

}  // namespace orv
