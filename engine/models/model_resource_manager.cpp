/*
 * Keeps loaded model assets in one map keyed by asset type and name, counts who uses them and
 * releases the idle ones. Assets enter through SetResCache with a count of 0; users look them up,
 * then raise and lower the count with AddResRefCount and SubResRefCount. Tick walks the map and
 * hands due entries to ReleaseObject, which also lowers the counts of the textures a material
 * used, so those can become due in turn. Material descriptions sit in a static map beside the
 * cache, and shared textures in a map that Tick does not touch.
 */
#include "engine/models/model_resource_manager.h"

#include "engine/foundation/common_const.h"
#include "engine/foundation/hash_util.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/models/model_hierarchy_manager.h"
#include "host/assets/asset_bundle.h"

namespace orv {

using ResCacheType = ModelResourceManager::ResCacheType;

const char* ModelResourceManager::ResCacheTypeName(ResCacheType type) {
  switch (type) {
    case ResCacheType::MaterialType:
      return "MaterialType";
    case ResCacheType::TextureType:
      return "TextureType";
    case ResCacheType::AnimationType:
      return "AnimationType";
    case ResCacheType::ScenodeType:
      return "ScenodeType";
    case ResCacheType::ObjectType:
      return "ObjectType";
  }
  return "Unknown";
}

int ModelResourceManager::ResKey::GetHashCode() const {
  int hash = HashUtil::InitHashValue();
  HashUtil::HashCode(hash, static_cast<int>(resType));
  HashUtil::HashCode(hash, &resName);
  return hash;
}

// ---- ResValue
// ------------------------------------------------------------------------------------

void ModelResourceManager::ResValue::Reset() {
  // Dropping obj and objs here ends the pool's hold on the asset; a value waiting for reuse would
  // otherwise keep it in memory.
  obj.reset();
  objs.reset();
  refCount = 0;
  lastUseTime = 0;
  extraCacheTime = 0;
}

ObjectPool<ModelResourceManager::ResValue>& ModelResourceManager::ResValue::Pool() {
  static ObjectPool<ResValue> mPool;
  static const bool mInitPool = mPool.Initialize(20, 50);
  (void)mInitPool;
  return mPool;
}

std::shared_ptr<ModelResourceManager::ResValue> ModelResourceManager::ResValue::Create() {
  return Pool().RentObject();
}

void ModelResourceManager::ResValue::Release(const std::shared_ptr<ResValue>& value) {
  if (value) Pool().GiveBackObject(ObjectPoolKey(*value));
}

// ---- Instance
// ------------------------------------------------------------------------------------

ModelResourceManager::ModelResourceManager() : mCacheUnUsedTime(CommonConst::ModelResCacheTime) {}

ModelResourceManager* ModelResourceManager::GetInstance() {
  // Checked first, so that a call during shutdown cannot bring the manager back after OnDestroy
  // has set the flag.
  if (isDestory) return nullptr;
  if (!host::Alive(_Instance)) {
    auto obj = host::SceneObject::Create("ModelResourceManager");
    host::Object::DontDestroyOnLoad(obj);
    _Instance = obj->AddComponent<ModelResourceManager>();
    InstanceRegistry::Register(&Reset);
    _Instance->Init();
    MaterialTexturePropertyInfo().clear();
  }
  return _Instance.get();
}

void ModelResourceManager::Reset() {
  if (host::Alive(_Instance)) host::Object::DestroyImmediate(_Instance->gameObject());
  _Instance.reset();
  // Cleared after the destroy call, because OnDestroy sets it; left true, it would make
  // GetInstance answer null for good.
  isDestory = false;
  MaterialTexturePropertyInfo().clear();
}

void ModelResourceManager::Init() { mTmpDelList.reserve(4); }

std::unordered_map<std::string, MaterialDatesPtr>&
ModelResourceManager::MaterialTexturePropertyInfo() {
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, MaterialDatesPtr>();
    m->reserve(40);
    return m;
  }();
  return *map;
}

float ModelResourceManager::GetExtraCacheTimeByType(EntityType eType, ResCacheType resType) {
  // A texture's own keep time is 0: it goes with the last material that references it.
  if (resType == ResCacheType::TextureType) return -CommonConst::ModelResCacheTime;
  switch (eType) {
    case EntityType::MainRole:
      return CommonConst::MainRoleResExtraCacheTime;
    case EntityType::OtherRole:
      return CommonConst::PlayerResExtraCacheTime;
    case EntityType::Pet:
      return CommonConst::PetResExtraCacheTime;
    case EntityType::Mount:
      return CommonConst::MountResExtraCacheTime;
    case EntityType::Wing:
      return CommonConst::WingResExtraCacheTime;
    default:
      return 0;
  }
}

// ---- Caching
// -------------------------------------------------------------------------------------

std::shared_ptr<ModelResourceManager::ResValue> ModelResourceManager::CreateValue(
    const std::shared_ptr<host::Object>& obj, float extraTime) {
  auto value = ResValue::Create();
  if (!value) return nullptr;
  value->obj = obj;
  value->objs.reset();
  value->refCount = 0;
  value->lastUseTime = host::Time::realtimeSinceStartup();
  value->extraCacheTime = extraTime;
  return value;
}

std::shared_ptr<ModelResourceManager::ResValue> ModelResourceManager::CreateValue(
    const std::vector<std::shared_ptr<host::Object>>& objs, float extraTime) {
  auto value = CreateValue(std::shared_ptr<host::Object>(), extraTime);
  if (value) value->objs = objs;
  return value;
}

void ModelResourceManager::StoreValue(const ResKey& key, std::shared_ptr<ResValue> value) {
  // A null value, as when the pool rents none, is dropped here, so the map gains no null entries.
  if (value) mResMap[key] = std::move(value);
}

void ModelResourceManager::SetResCache(const std::shared_ptr<host::Object>& res,
                                       ResCacheType resType, const std::string& resName,
                                       EntityType eType) {
  if (host::IsNull(res) || resName.empty()) return;
  const ResKey key{resType, resName};
  if (auto it = mResMap.find(key); it != mResMap.end() && it->second) return;
  // The new entry has a count of 0 and is idle from now on. For a texture the keep time T and the
  // extra time -T add up to 0, so it is due at the next pass unless someone takes a reference
  // before then.
  StoreValue(key, CreateValue(res, GetExtraCacheTimeByType(eType, resType)));
  if (resType == ResCacheType::ScenodeType) {
    if (auto so = std::dynamic_pointer_cast<host::SceneObject>(res)) {
      so->SetName(resName);
      ModelHierarchyManager::Instance().AddToBoneTemplateRoot(so);
    }
  }
}

void ModelResourceManager::SetResCache(const std::vector<std::shared_ptr<host::Object>>& res,
                                       ResCacheType resType, const std::string& resName,
                                       EntityType eType) {
  // Unlike the single-object version this accepts an empty list; TryGetCacheAnim then returns an
  // empty vector rather than nullopt, which tells a cached set without clips from one that is not
  // cached.
  const ResKey key{resType, resName};
  if (auto it = mResMap.find(key); it != mResMap.end() && it->second) return;
  StoreValue(key, CreateValue(res, GetExtraCacheTimeByType(eType, resType)));
}

bool ModelResourceManager::FindResValue(const ResKey& key, std::shared_ptr<ResValue>& value) const {
  auto it = mResMap.find(key);
  if (it == mResMap.end()) {
    value.reset();
    return false;
  }
  // The caller gets the live pooled value, not a copy. Once the entry is evicted its fields are
  // reset and the pool can rent it out again, so it must not be kept across passes.
  value = it->second;
  return true;
}

// ---- Lookups
// -------------------------------------------------------------------------------------

std::shared_ptr<host::Object> ModelResourceManager::FindObject(ResCacheType resType,
                                                               const std::string& name) const {
  auto it = mResMap.find(ResKey{resType, name});
  // An entry without a usable object answers null just like a missing key; the typed lookups also
  // turn an object of another type into null through their casts.
  if (it == mResMap.end() || !it->second || host::IsNull(it->second->obj)) return nullptr;
  return it->second->obj;
}

std::shared_ptr<host::Material> ModelResourceManager::TryGetCacheMaterial(
    const std::string& name) const {
  return std::dynamic_pointer_cast<host::Material>(FindObject(ResCacheType::MaterialType, name));
}

std::shared_ptr<host::Texture2D> ModelResourceManager::TryGetCacheTexture2D(
    const std::string& name) const {
  return std::dynamic_pointer_cast<host::Texture2D>(FindObject(ResCacheType::TextureType, name));
}

std::optional<std::vector<std::shared_ptr<host::Object>>> ModelResourceManager::TryGetCacheAnim(
    const std::string& name) const {
  auto it = mResMap.find(ResKey{ResCacheType::AnimationType, name});
  if (it == mResMap.end() || !it->second) return std::nullopt;
  return it->second->objs;
}

std::shared_ptr<MeshHolder> ModelResourceManager::TryGetCacheMesh(const std::string& name) const {
  return std::dynamic_pointer_cast<MeshHolder>(FindObject(ResCacheType::ObjectType, name));
}

std::shared_ptr<host::SceneObject> ModelResourceManager::TryGetCacheBone(
    const std::string& name) const {
  auto bone =
      std::dynamic_pointer_cast<host::SceneObject>(FindObject(ResCacheType::ScenodeType, name));
  if (!bone) return nullptr;
  // Users get their own instance, so changes to it do not reach the template. The copy is not
  // counted: whoever relies on the template staying cached takes a reference separately.
  auto copy = host::Object::Instantiate(bone);
  copy->SetActive(true);
  return copy;
}

// ---- Reference counts
// ----------------------------------------------------------------------------

bool ModelResourceManager::AddResRefCount(const ResKey& key) {
  auto it = mResMap.find(key);
  if (it == mResMap.end() || !it->second) {
    QLog::LogWarning(
        "ModelResourceManager AddResRefCount failed, reskey not in cache nor resvalue is null, "
        "resType={0}, resName={1}, resValue={2}",
        ResCacheTypeName(key.resType), key.resName, std::string());
    return false;
  }
  ++it->second->refCount;
  return true;
}

void ModelResourceManager::AddResRefCount(ResCacheType resType, const std::string& resName) {
  auto it = mResMap.find(ResKey{resType, resName});
  if (it != mResMap.end() && it->second) ++it->second->refCount;
}

void ModelResourceManager::SubResRefCount(const ResKey& key) {
  auto it = mResMap.find(key);
  if (it == mResMap.end() || !it->second) return;
  ResValue& v = *it->second;
  // Going from 1 to 0 stamps the time and starts the idle period. A further call at 0 gives -1,
  // which is set back to 0, but it stamps the time again and so extends the stay.
  if (--v.refCount <= 0) {
    v.refCount = 0;
    v.lastUseTime = host::Time::realtimeSinceStartup();
  }
}

// ---- Material descriptions and shared textures
// ---------------------------------------------------

void ModelResourceManager::AddMaterialTextureProperty(const std::string& matName,
                                                      const MaterialDatesPtr& info) {
  if (!info || matName.empty()) return;
  // emplace keeps the first description under a name; a second one is only logged. ReleaseObject
  // erases the entry with its material, after which the name can be registered anew.
  if (!MaterialTexturePropertyInfo().emplace(matName, info).second) {
    QLog::LogWarning(
        "A material with the same name already in the dictionary. matName = {0}, info = {1}",
        matName, info->shader);
  }
}

MaterialDatesPtr ModelResourceManager::GetMaterialTextureProperty(const std::string& matName) {
  const auto& map = MaterialTexturePropertyInfo();
  auto it = map.find(matName);
  return it == map.end() ? nullptr : it->second;
}

void ModelResourceManager::AddCommTexture2D(const std::string& name,
                                            const std::shared_ptr<host::Texture2D>& texture) {
  if (texture) mCommTextureMap.emplace(name, texture);
}

std::shared_ptr<host::Texture2D> ModelResourceManager::GetCommTexture2D(
    const std::string& name) const {
  auto it = mCommTextureMap.find(name);
  return it == mCommTextureMap.end() ? nullptr : it->second;
}

// ---- Release
// -------------------------------------------------------------------------------------

void ModelResourceManager::Tick(float deltaTime) {
  mCurDeltaTime += deltaTime;
  if (!mImmediateCheck && mCurDeltaTime < mCheckIntervalTime) return;
  mCurDeltaTime = 0;
  mImmediateCheck = false;
  const float now = host::Time::realtimeSinceStartup();
  mTmpDelList.clear();
  // Keys are collected and erased after the loop, since erasing inside a range-for would
  // invalidate its iterator. Lowering texture counts from ReleaseObject does not disturb the walk:
  // it changes values, not the map's structure.
  for (const auto& [key, value] : mResMap) {
    if (key.resType == ResCacheType::ObjectType || !value) continue;
    if (!IsDue(*value, now, mCacheUnUsedTime)) continue;
    mTmpDelList.push_back(key);
    // ReleaseObject has to come first: giving the value back resets it, and the asset pointers
    // would be gone.
    ReleaseObject(key, *value);
    ResValue::Release(value);
    // With a limit of 1 and three due entries, one goes in this pass and one in each of the next
    // two frames; the fourth pass finds none and the 5 s wait starts again. A keep time of 0 or
    // less lifts the limit.
    if (mCacheUnUsedTime > 0 && static_cast<int>(mTmpDelList.size()) >= mCheckTickCount) {
      mImmediateCheck = true;
      break;
    }
  }
  for (const auto& key : mTmpDelList) mResMap.erase(key);
  mTmpDelList.clear();
}

void ModelResourceManager::ReleaseObject(const ResKey& key, const ResValue& value) {
  switch (key.resType) {
    case ResCacheType::MaterialType: {
      auto material = std::dynamic_pointer_cast<host::Material>(value.obj);
      if (host::Alive(material)) {
        auto description = GetMaterialTextureProperty(key.resName);
        if (description) {
          // Gives back the references the spawns took when they put cached textures in.
          for (const auto& a : description->materialAttributes) {
            if (!a.attributeTex) continue;
            if (auto tex = material->GetTexture(a.attributeTex->Item1)) {
              // The entry is looked up by the texture's own name, so a texture not cached under
              // that name is left alone.
              SubResRefCount(ResCacheType::TextureType, tex->name());
            }
          }
        }
        MaterialTexturePropertyInfo().erase(key.resName);
        if (description) host::AssetBundle::UnloadAsset(material);
      } else if (host::Alive(value.obj)) {
        host::AssetBundle::UnloadAsset(value.obj);
      }
      break;
    }
    case ResCacheType::TextureType:
    case ResCacheType::ScenodeType:
      if (host::Alive(value.obj)) host::Object::DestroyImmediate(value.obj);
      break;
    case ResCacheType::AnimationType:
      if (value.objs) {
        for (const auto& clip : *value.objs) host::AssetBundle::UnloadAsset(clip);
      }
      break;
    case ResCacheType::ObjectType:
      break;
  }
}

void ModelResourceManager::ImmediateReleaseAllUnUsedCache() {
  const float keep = mCacheUnUsedTime;
  mImmediateCheck = true;
  // A negative keep time does two jobs in Tick: an entry idle for 0 s with no extra time passes,
  // as 0 >= -1000, and the batch limit is off. The real value has to be put back afterwards, or
  // later passes would do the same.
  mCacheUnUsedTime = -1000;
  Update();
  mCacheUnUsedTime = keep;
}

void ModelResourceManager::ReleaseAllIdleMeshHolder() {
  const float now = host::Time::realtimeSinceStartup();
  for (auto it = mResMap.begin(); it != mResMap.end();) {
    if (it->first.resType == ResCacheType::ObjectType && it->second &&
        IsDue(*it->second, now, mCacheUnUsedTime)) {
      // The value is returned to the pool while the iterator is still valid; erase then yields the
      // next entry. Unlike ImmediateReleaseAllUnUsedCache, this respects the normal keep time.
      ResValue::Release(it->second);
      it = mResMap.erase(it);
    } else {
      ++it;
    }
  }
}

void ModelResourceManager::SubCacheTimeAfterChangeScene() {
  for (auto& [key, value] : mResMap) {
    // Moving the stamp back makes the entry look idle for longer, and repeated calls add up.
    // Referenced entries are skipped, as their stamp is renewed when the count reaches 0.
    if (value && value->refCount <= 0) {
      value->lastUseTime -= CommonConst::ModelResSubTimeAfterChangeScene;
    }
  }
}

}  // namespace orv
