#pragma once
// The model resource cache: materials, 2D textures, clip sets, skeleton templates and mesh holders
// that the model spawns loaded, kept by name so that the next model that needs one takes it from
// memory. Each entry has a reference count; an entry whose count is 0 is released once it has
// stayed so for the manager's keep time plus the entry's extra time (by entity type, read when the
// entry is made). The eviction pass runs every 5 s of scaled frame time and releases one due
// entry; while entries are due it runs again in the next frame. Mesh holders are never evicted,
// only dropped by ReleaseAllIdleMeshHolder.
//
// Lookups take no reference: a caller that keeps a looked-up asset takes one (AddResRefCount) and
// gives it back (SubResRefCount). An entry looked up and shown without a reference is released by
// a pass like any unreferenced one.
//
// A component on its own persistent "ModelResourceManager" object, made by the first
// GetInstance; once it is destroyed GetInstance answers none for the rest of the process. Its
// per-frame callback is the eviction pass. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/object_pool.h"
#include "engine/models/entity_type.h"
#include "engine/models/material_dates.h"
#include "engine/models/mesh_holder.h"
#include "host/loop/time.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class ModelResourceManager : public host::Component {
 public:
  enum class ResCacheType : int32_t {
    MaterialType = 0,
    TextureType = 1,
    AnimationType = 2,
    ScenodeType = 3,
    ObjectType = 4,
  };
  static const char* ResCacheTypeName(ResCacheType type);

  struct ResKey {
    ResCacheType resType = ResCacheType::MaterialType;
    std::string resName;

    // The multiply-33 fold of the type and the name's text hash.
    int GetHashCode() const;
    bool operator==(const ResKey& other) const = default;
  };
  struct ResKeyHash {
    size_t operator()(const ResKey& key) const { return static_cast<uint32_t>(key.GetHashCode()); }
  };

  // One cached asset: a single object, or an array (clip sets). Pooled (minimum 20, shrink point
  // 50); Reset clears every field when the value is given back.
  class ResValue : public IPooledObjSupporter {
   public:
    std::shared_ptr<host::Object> obj;
    std::optional<std::vector<std::shared_ptr<host::Object>>> objs;
    int refCount = 0;
    float lastUseTime = 0;     // real time since start-up when made or when the count fell to 0
    float extraCacheTime = 0;  // added to the manager's keep time; may be negative

    void Reset() override;
    static std::shared_ptr<ResValue> Create();
    static void Release(const std::shared_ptr<ResValue>& value);
    static ObjectPool<ResValue>& Pool();
  };
  using ResMap = std::unordered_map<ResKey, std::shared_ptr<ResValue>, ResKeyHash>;

  ModelResourceManager();

  // None once the manager has been destroyed.
  static ModelResourceManager* GetInstance();
  // A fresh engine: destroys the manager and forgets it, so the next GetInstance makes a new one.
  // Listed in the InstanceRegistry when the manager is made.
  static void Reset();
  void Init();

  // The keep time added for an entry of this entity and cache type, read now.
  static float GetExtraCacheTimeByType(EntityType eType, ResCacheType resType);

  // Caches an asset unless the key already has a value (the first object stays, nothing is
  // refreshed). A skeleton template is renamed and parked under the bone template root.
  void SetResCache(const std::shared_ptr<host::Object>& res, ResCacheType resType,
                   const std::string& resName, EntityType eType);
  void SetResCache(const std::vector<std::shared_ptr<host::Object>>& res, ResCacheType resType,
                   const std::string& resName, EntityType eType);
  static std::shared_ptr<ResValue> CreateValue(const std::shared_ptr<host::Object>& obj,
                                               float extraTime);
  static std::shared_ptr<ResValue> CreateValue(
      const std::vector<std::shared_ptr<host::Object>>& objs, float extraTime);

  static void CreateKey(ResCacheType resType, const std::string& resName, ResKey& key) {
    key = ResKey{resType, resName};
  }
  bool Contains(const ResKey& key) const { return mResMap.contains(key); }
  bool FindResValue(const ResKey& key, std::shared_ptr<ResValue>& value) const;
  bool FindResValue(ResCacheType resType, std::shared_ptr<ResValue>& value,
                    const std::string& resName) const {
    return FindResValue(ResKey{resType, resName}, value);
  }
  const ResMap& GetResMap() const { return mResMap; }
  float GetCacheUnUsedTime() const { return mCacheUnUsedTime; }

  // Lookups: no count or time changes.
  std::shared_ptr<host::Material> TryGetCacheMaterial(const std::string& name) const;
  std::shared_ptr<host::Texture2D> TryGetCacheTexture2D(const std::string& name) const;
  std::optional<std::vector<std::shared_ptr<host::Object>>> TryGetCacheAnim(
      const std::string& name) const;
  std::shared_ptr<MeshHolder> TryGetCacheMesh(const std::string& name) const;
  // A new, active copy of the cached skeleton template; the template itself never leaves.
  std::shared_ptr<host::SceneObject> TryGetCacheBone(const std::string& name) const;

  // False, with a warning, when the key has no value (the caller then does not record it).
  bool AddResRefCount(const ResKey& key);
  void AddResRefCount(ResCacheType resType, const std::string& resName);
  // The count never goes below 0; reaching 0 stamps the last-use time. Missing keys are ignored.
  void SubResRefCount(const ResKey& key);
  void SubResRefCount(ResCacheType resType, const std::string& resName) {
    SubResRefCount(ResKey{resType, resName});
  }

  // The description each cached material was made from (the first one registered under a name).
  static void AddMaterialTextureProperty(const std::string& matName, const MaterialDatesPtr& info);
  static MaterialDatesPtr GetMaterialTextureProperty(const std::string& matName);

  // Shared textures: never evicted.
  void AddCommTexture2D(const std::string& name, const std::shared_ptr<host::Texture2D>& texture);
  std::shared_ptr<host::Texture2D> GetCommTexture2D(const std::string& name) const;

  void Update() override { Tick(host::Time::deltaTime()); }
  // The per-frame step with the frame's scaled delta time.
  void Tick(float deltaTime);
  // Releases every unreferenced entry but the mesh holders in one pass, whatever its idle time.
  void ImmediateReleaseAllUnUsedCache();
  // Drops the idle mesh holders from the map (the objects are neither unloaded nor destroyed).
  void ReleaseAllIdleMeshHolder();
  // Unreferenced entries become due ModelResSubTimeAfterChangeScene seconds sooner.
  void SubCacheTimeAfterChangeScene();

  void OnDestroy() override { isDestory = true; }

 private:
  static bool IsDue(const ResValue& value, float now, float keepTime) {
    return value.refCount <= 0 && now - value.lastUseTime >= keepTime + value.extraCacheTime;
  }
  std::shared_ptr<host::Object> FindObject(ResCacheType resType, const std::string& name) const;
  void StoreValue(const ResKey& key, std::shared_ptr<ResValue> value);
  // Releases the cached object(s) of a due entry by its type.
  void ReleaseObject(const ResKey& key, const ResValue& value);

  static inline bool isDestory = false;
  static inline std::shared_ptr<ModelResourceManager> _Instance;
  static std::unordered_map<std::string, MaterialDatesPtr>& MaterialTexturePropertyInfo();

  ResMap mResMap;
  std::unordered_map<std::string, std::shared_ptr<host::Texture2D>> mCommTextureMap;
  float mCacheUnUsedTime;
  float mCheckIntervalTime = 5;
  int mCheckTickCount = 1;
  float mCurDeltaTime = 0;
  bool mImmediateCheck = false;
  std::vector<ResKey> mTmpDelList;
};

}  // namespace orv
