/*
 * Takes a model from its bundle loads to the scene object that gets installed, normally through
 * the template factory of the spawn's key. A finished build is offered to the factory,
 * SetTemplateFactoryReady then moves the factory on or, without one, fires the completion
 * callback, and Generate later hands out the object. While an asset is missing, the dummy path
 * fills mScenode instead. A registered part-complete callback marks a pending part change, which
 * moves the finished flag and texture counts from the factory to the spawn's own fields. The path
 * tables are class-wide, so editing one affects all spawns.
 */
#include "engine/models/object_spawn.h"

#include <exception>
#include <utility>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/models/model_registry.h"
#include "engine/models/template_factory_manager.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"

namespace orv {
namespace {

// GetResPath puts the resource name in place of "{0}". Weapons use the character folder. A type
// left out of this table ends at the fixed fallback name in GetResPath.
std::map<EntityType, std::string> DefaultResPaths() {
  const std::string characters = "model/characters/{0}.assetpk";
  const std::string item = "model/item/{0}.assetpk";
  return {
      {EntityType::MainRole, characters},
      {EntityType::OtherRole, characters},
      {EntityType::Weapon, characters},
      {EntityType::NPC, "model/npc/{0}.assetpk"},
      {EntityType::Monster, "model/monster/{0}.assetpk"},
      {EntityType::AnimItem, item},
      {EntityType::Item, item},
      {EntityType::Mount, "model/mount/{0}.assetpk"},
      {EntityType::Pet, "model/pet/{0}.assetpk"},
      {EntityType::Wing, "model/wing/{0}.assetpk"},
      {EntityType::Sprite, "model/sprite/{0}.assetpk"},
  };
}

// Only the keys of the path table are used, so each type with a bundle path starts with the circle
// shadow as its dummy until SetDefaultDummyResPath replaces it.
std::map<EntityType, std::string> DefaultDummyPaths() {
  std::map<EntityType, std::string> paths;
  for (const auto& [type, format] : DefaultResPaths())
    paths[type] = ObjectSpawn::CircleShadowResPath;
  return paths;
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty, because an empty string matches at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::map<EntityType, std::string>& ObjectSpawn::mResPath() {
  static std::map<EntityType, std::string> paths = DefaultResPaths();
  return paths;
}

std::map<EntityType, std::string>& ObjectSpawn::mDefaultResPath() {
  static std::map<EntityType, std::string> paths = DefaultDummyPaths();
  return paths;
}

std::vector<std::string>& ObjectSpawn::mTmpAllBonesName() {
  static std::vector<std::string> names = [] {
    std::vector<std::string> v;
    // Clearing a vector leaves its capacity, so refilling the list with up to 200 names does not
    // reallocate it.
    v.reserve(200);
    return v;
  }();
  return names;
}

std::unordered_map<std::string, MaterialDatesPtr>& ObjectSpawn::materialDatasCachePool() {
  static std::unordered_map<std::string, MaterialDatesPtr> pool;
  return pool;
}

void ObjectSpawn::ResetClassStateForTests() {
  mResPath() = DefaultResPaths();
  mDefaultResPath() = DefaultDummyPaths();
  mTmpAllBonesName().clear();
  materialDatasCachePool().clear();
  mPrePlayerDefaultRes.clear();
}

ObjectSpawn::ObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                         bool rapidCreate)
    : mId(id),
      mSceneKey(sceneKey),
      mEntityType(entityType),
      mIsUseDummyRes(useDummy),
      mRapidCreate(rapidCreate),
      mCompleteSyncTextureName(std::in_place) {
  // The constructor's in_place builds the map, which this line needs. Until Reset drops it, a
  // texture name reported twice during a part change counts once.
  mCompleteSyncTextureName->reserve(3);
  mDependResKeyList.reserve(5);
}

// Only lets go of the pointers: the factory's count, the cache references and the scene object are
// given back in Destroy, so a spawn that holds them needs Destroy first. The callbacks, the dummy
// flag and the dependency list keep their values.
void ObjectSpawn::Reset() {
  mTotalThreadTextureCount = 0;
  mCompleteThreadTextureCount = 0;
  mTemplateKey.clear();
  mTemplateFactory.reset();
  mCompleteSyncTextureName.reset();
  mScenode.reset();
  mAlreadyDestroyed = false;
  mUseAbsolutePath = false;
  mFinishedLoadAsset = false;
  mRapidCreate = false;
}

void ObjectSpawn::Destroy() {
  // Set before anything is released, so AddDependResKey takes no further cache references for this
  // spawn. The factory pointer is kept, because CheckAlreadyDestroyed still asks the factory
  // whether a late build is needed.
  mAlreadyDestroyed = true;
  if (mTemplateFactory) mTemplateFactory->SubRefCount(mId);
  if (auto* cache = ModelResourceManager::GetInstance()) {
    for (const auto& key : mDependResKeyList) cache->SubResRefCount(key);
  }
  // Emptied so that a second pass cannot give the same cache references back twice.
  mDependResKeyList.clear();
  if (mScenode) host::Object::Destroy(mScenode);
  mScenode.reset();
}

void ObjectSpawn::CreateWithConfig(const VisualPropertyInfo& /*description*/) {}

void ObjectSpawn::ChangeElement(const VisualPropertyInfo& /*description*/) {}

bool ObjectSpawn::ChangeMaterial(const std::string& /*materialName*/) { return false; }

std::shared_ptr<host::SceneObject> ObjectSpawn::CombineScenode(
    const std::shared_ptr<host::SceneObject>& root, bool /*changeElement*/) {
  return root;
}

// Without a factory for the key the pointer is null and the spawn works alone: KeepBuiltObject
// stores the object in mScenode, and SetTemplateFactoryReady calls the completion callback
// directly.
void ObjectSpawn::SetTemplateKey(const std::string& key) {
  mTemplateKey = key;
  auto* factories = TemplateFactoryManager::GetInstance();
  mTemplateFactory = factories ? factories->GetTemplateFactory(key) : nullptr;
}

void ObjectSpawn::SetResPath(EntityType type, const std::string& format) {
  mResPath()[type] = format;
}

void ObjectSpawn::SetDefaultDummyResPath(EntityType type, const std::string& path) {
  mDefaultResPath()[type] = path;
}

std::string ObjectSpawn::GetDefaultDummyResPath(EntityType type) {
  auto it = mDefaultResPath().find(type);
  return it == mDefaultResPath().end() || it->second.empty() ? CircleShadowResPath : it->second;
}

// Builds the path in a shared buffer, which is cleared before `name` is read, so `name` must not
// refer to that buffer. For a Pet named "cat" the table gives "model/pet/cat.assetpk", which
// GetAssetPath then turns into the final path. With an absolute path the table is bypassed.
std::string ObjectSpawn::GetResPath(const std::string& name) const {
  std::string& path = CommonConst::StringBuffer();
  path.clear();
  if (mUseAbsolutePath) {
    path = name;
  } else if (auto it = mResPath().find(mEntityType); it != mResPath().end()) {
    path = ReplaceAll(it->second, "{0}", name);
  } else {
    path = "UnknowEntityType.assetpk";
  }
  return CommonProxy::GetAssetPath(path);
}

AssetPRI ObjectSpawn::LoaderPriority() const {
  return mRapidCreate ? AssetPRI::DownloadPRI_High : AssetPRI::DownloadPRI_Common;
}

// --- Finishing a build ---

void ObjectSpawn::AddDependResKey(ResCacheType type, const std::string& name) {
  // A key is recorded only after the cache has accepted the reference, so each recorded key stands
  // for one reference to give back.
  if (mAlreadyDestroyed || name.empty()) return;
  auto* cache = ModelResourceManager::GetInstance();
  const ModelResourceManager::ResKey key{type, name};
  if (!cache || !cache->AddResRefCount(key)) return;
  // The references of a first build belong to the factory, since its template can outlive this
  // spawn. After a change, or without a factory, the spawn keeps them and Destroy gives them back.
  if (!mIsChangedElement && mTemplateFactory) {
    mTemplateFactory->AddDependResKey(key);
  } else {
    mDependResKeyList.push_back(key);
  }
}

void ObjectSpawn::SetFinishedLoadAsset(bool finished) {
  // During a part change the flag stays in the spawn, where AllDependAssetAreReady reads it
  // together with the spawn's own texture counts.
  if (IsChangingElement()) {
    mFinishedLoadAsset = finished;
  } else if (mTemplateFactory) {
    mTemplateFactory->SetFinishedLoadAsset(finished);
  }
}

bool ObjectSpawn::SetTemplateScenode(const std::shared_ptr<host::SceneObject>& obj) {
  // A false result leaves the object with the caller, which must store or destroy it.
  if (mIsChangedElement || !mTemplateFactory || !host::Alive(obj)) return false;
  return mTemplateFactory->SetTemplateScenode(obj);
}

void ObjectSpawn::KeepBuiltObject(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj) || SetTemplateScenode(obj)) return;
  // SetTemplateScenode returns false for two reasons, told apart here: either the factory refused
  // the object, or it was never offered because there is no factory or the spawn was changed.
  if (mTemplateFactory && !mIsChangedElement) {
    host::Object::Destroy(obj);
  } else {
    mScenode = obj;
  }
}

void ObjectSpawn::SetTemplateFactoryReady() {
  // A part change reports through CallLoadPartCompleteEvent and must not move the factory's
  // status.
  if (IsChangingElement()) return;
  if (!mTemplateFactory) {
    CallLoadCompleteEvent();
    return;
  }
  // The dummy flag is cleared first, so that a Generate call prompted by the factory becoming
  // ready takes the template path instead of GenerateDummy.
  if (mTemplateFactory->AllDependAssetAreReady()) mIsUseDummyRes = false;
  mTemplateFactory->TrySetFactoryReady();
}

// When this returns true the batch count has already been lowered, so the handler returns without
// lowering it again.
bool ObjectSpawn::CheckAlreadyDestroyed(const BatchPtr& batch) {
  if (!mAlreadyDestroyed) return false;
  // The factory's other users still wait for this build.
  if (mTemplateFactory && !mTemplateFactory->IsReadyOrCreated()) return false;
  if (batch) batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  return true;
}

// --- Callbacks ---

void ObjectSpawn::CallLoadCompleteEvent() {
  if (!LoadCompleteEvent) return;
  try {
    // Calls a copy, so the handler may replace or clear LoadCompleteEvent without destroying the
    // function that is running.
    LoadCompleteHandle handler = LoadCompleteEvent;
    handler();
  } catch (const std::exception& e) {
    QLog::LogWarning("ObjectSpawn load complete callback failed: {0}", e.what());
    return;
  }
  // After a dummy the callback stays registered, because the real asset still has to report. It
  // also stays when the handler throws.
  if (!mIsUseDummyRes) LoadCompleteEvent = nullptr;
}

void ObjectSpawn::CallLoadPartCompleteEvent() {
  // With three textures awaited and two arrived this returns; the third arrival lets the callback
  // run.
  if (!LoadPartCompleteEvent || mCompleteThreadTextureCount < mTotalThreadTextureCount) return;
  try {
    LoadPartCompleteHandle handler = LoadPartCompleteEvent;
    handler();
  } catch (const std::exception& e) {
    QLog::LogWarning("ObjectSpawn part complete callback failed: {0}", e.what());
    return;
  }
  // Clearing the callback also ends the part change: IsChangingElement turns false, and later
  // texture reports go to the factory again.
  LoadPartCompleteEvent = nullptr;
}

// --- The object to install ---

std::shared_ptr<host::SceneObject> ObjectSpawn::Generate(bool notFromTemplate) {
  // The dummy flag outranks notFromTemplate, so a spawn whose assets are missing does not try to
  // combine an unfinished object.
  if (mIsUseDummyRes) return GenerateDummy();
  if (notFromTemplate) return TryCombineScenode(mScenode, true);
  return GetObjectFromTemplateFactory();
}

std::shared_ptr<host::SceneObject> ObjectSpawn::GenerateDummy() {
  if (host::Alive(mScenode)) {
    mScenode->transform()->SetEulerAngles(host::Vector3(ModelRegistry::AdjustAngleFor2D, 0, 0));
    return mScenode;
  }
  // The caller still gets an object with a renderer when no dummy was loaded. It is not stored in
  // mScenode.
  auto obj = host::SceneObject::Create();
  obj->AddComponent<host::SkinnedMeshRenderer>();
  return obj;
}

std::shared_ptr<host::SceneObject> ObjectSpawn::TryCombineScenode(
    const std::shared_ptr<host::SceneObject>& root, bool changeElement) {
  try {
    return CombineScenode(root, changeElement);
  } catch (const std::exception& e) {
    QLog::LogWarning("ObjectSpawn combine failed: {0}, templateKey = {1}", e.what(), mTemplateKey);
    return nullptr;
  }
}

// Without a factory the spawn combines its own object. With one, the pool is tried when the status
// is Created, and a READY template is combined once before the first copy is made.
std::shared_ptr<host::SceneObject> ObjectSpawn::GetObjectFromTemplateFactory() {
  if (!mTemplateFactory) {
    mScenode = TryCombineScenode(mScenode, false);
    return mScenode;
  }
  std::shared_ptr<host::SceneObject> obj;
  switch (mTemplateFactory->GetFactoryStatus()) {
    case FactoryStatus::Created:
      if (auto* factories = TemplateFactoryManager::GetInstance())
        obj = factories->GetInstaceFromPool(mTemplateKey);
      break;
    case FactoryStatus::READY: {
      const auto& templ = mTemplateFactory->GetTemplateScenode();
      // The combine works on the template itself, and its result is only tested for null. Success
      // moves the status to Created, so later calls skip this step; failure sets it to EMPTY.
      if (TryCombineScenode(templ, false)) {
        mTemplateFactory->SetFactoryStatus(FactoryStatus::Created);
      } else {
        mTemplateFactory->SetFactoryStatus(FactoryStatus::EMPTY);
        QLog::LogWarning(
            "TemplateFactory create template failed, templateKey = {0}, "
            "templateObject = {1}",
            mTemplateKey, host::Alive(templ) ? templ->name() : std::string("null"));
      }
      break;
    }
    default:
      QLog::LogWarning("TemplateFactory status invalid, status = {0}, templateKey = {1}",
                       FactoryStatusName(mTemplateFactory->GetFactoryStatus()), mTemplateKey);
      break;
  }
  // A pool miss, the first use of a template and an invalid status all come here for a new copy.
  if (!obj) obj = mTemplateFactory->Produce();
  // Key "k" with scene key 7 gives the name "k_7".
  obj->SetName(mTemplateKey + "_" + std::to_string(mSceneKey));
  mScenode = obj;
  return obj;
}

std::shared_ptr<host::SceneObject> ObjectSpawn::GetCurrentScenodeCopy() const {
  if (!host::Alive(mScenode)) return nullptr;
  auto copy = host::Object::Instantiate(mScenode);
  copy->transform()->SetRotation(host::Quaternion::identity());
  return copy;
}

std::shared_ptr<host::SceneObject> ObjectSpawn::GetRawScenodeCopy(bool& isRealRaw) const {
  // Written before the first return, so the caller reads a defined value on each path.
  isRealRaw = false;
  if (!host::Alive(mScenode)) return nullptr;
  if (mIsChangedElement) return GetCurrentScenodeCopy();
  if (!mTemplateFactory) return nullptr;
  isRealRaw = true;
  return mTemplateFactory->Produce();
}

// --- Dummy object ---

bool ObjectSpawn::TryUseDummyRes(const VisualPropertyInfo& description) {
  // Stored even when no dummy is wanted, because GetResPath depends on it during the real load. A
  // false result tells the caller to go on with that load.
  mUseAbsolutePath = description.getUseAbsolutePath();
  if (!mIsUseDummyRes) return false;
  LoadDummyAsset();
  return true;
}

void ObjectSpawn::LoadDummyAsset() {
  auto* factories = TemplateFactoryManager::GetInstance();
  // SyncLoadingDummyAsset creates a factory under this same path, so a later spawn can be served
  // here without loading the bundle again.
  mScenode =
      factories ? factories->ProduceFromFactory(GetDefaultDummyResPath(mEntityType)) : nullptr;
  if (mScenode) {
    CallLoadCompleteEvent();
  } else {
    SyncLoadingDummyAsset();
  }
}

void ObjectSpawn::SyncLoadingDummyAsset() {
  try {
    const std::string path = GetDefaultDummyResPath(mEntityType);
    auto* factories = TemplateFactoryManager::GetInstance();
    auto loaded = CommonProxy::LoadScenodeFromBundle(path);
    if (host::Alive(loaded) && factories) {
      auto copy = host::Object::Instantiate(loaded);
      // Dummies are paired by path. The first path is remembered; a different second path takes
      // over the first one's material, and its own material is destroyed. The remembered path is
      // then cleared, so a third path starts a new pair.
      if (mEntityType == EntityType::OtherRole && path.find("circleshadow") == std::string::npos) {
        if (mPrePlayerDefaultRes.empty()) {
          mPrePlayerDefaultRes = path;
        } else if (mPrePlayerDefaultRes != path) {
          // Two player dummies share one material.
          auto older = factories->GetTemplateScenode(mPrePlayerDefaultRes);
          auto olderRenderer =
              host::Alive(older) ? older->GetComponent<host::MeshRenderer>() : nullptr;
          auto ownRenderer = copy->GetComponent<host::MeshRenderer>();
          if (olderRenderer && ownRenderer) {
            auto own = ownRenderer->sharedMaterial();
            ownRenderer->SetSharedMaterial(olderRenderer->sharedMaterial());
            if (own) host::Object::DestroyImmediate(own);
          }
          mPrePlayerDefaultRes.clear();
        }
      }
      auto factory = factories->CreateTemplateFactory(path);
      // The template has to be in place before Produce is called to copy it.
      factory->SetTemplateScenode(copy);
      factory->AddRefCount(0);
      mScenode = factory->Produce();
    } else {
      // A named empty object takes the dummy's place, so completion is still reported with
      // something to install.
      mScenode = host::SceneObject::Create("Empty_DummyObj");
    }
    CallLoadCompleteEvent();
  } catch (const std::exception& e) {
    QLog::LogWarning("SyncDummyAssetLoading Exception: {0}", e.what());
  }
}

void ObjectSpawn::AssetNotFoundHandle(const BatchPtr& /*batch*/, const std::string& url) {
  if (!url.empty()) {
    QLog::Log(
        "ObjectSpawn asset {0} not found handle, using dummy asset instead !!! scenekey = {1}", url,
        mSceneKey);
  }
  // Set before loading, so that CallLoadCompleteEvent keeps the callback for the real asset and
  // Generate returns the dummy.
  mIsUseDummyRes = true;
  LoadDummyAsset();
}

void ObjectSpawn::MatTexturesNotFoundHandle(const BatchPtr& batch, const std::string& url) {
  AssetNotFoundHandle(batch, url);
}

// Only logs: a part that is missing during a change leaves the current object and the dummy flag
// as they are.
void ObjectSpawn::AssetNotFoundHandle2(const BatchPtr& batch, const std::string& url) {
  QLog::Log("ChangeElement Resource not found !!! Wait for download!! {0}, {1}",
            batch ? batch->GetBatchName() : std::string(), url);
}

// The spawn must already be owned by a shared_ptr, otherwise shared_from_this throws; a
// constructor therefore cannot call this.
WWWLoaderBatch::BatchNotFoundCallBack ObjectSpawn::NotFoundHandler() {
  return [self = shared_from_this()](const BatchPtr& batch, const std::string& url) {
    self->AssetNotFoundHandle(batch, url);
  };
}

// --- Textures that arrive later ---

void ObjectSpawn::AddCompleteThreadTextureCount(const std::string& textureName) {
  if (IsChangingElement()) {
    // A repeated name is dropped while the map exists. An empty name, or any name after Reset,
    // counts on each report.
    if (!textureName.empty() && mCompleteSyncTextureName) {
      if (!mCompleteSyncTextureName->emplace(textureName, 0).second) return;
    }
    ++mCompleteThreadTextureCount;
  } else if (mTemplateFactory) {
    mTemplateFactory->AddCompleteThreadTextureCount(textureName);
    if (mTemplateFactory->AllDependAssetAreReady()) mIsUseDummyRes = false;
  }
}

bool ObjectSpawn::AllDependAssetAreReady() const {
  // With no textures awaited, 0 >= 0 holds and the finished flag alone decides.
  return mFinishedLoadAsset && mCompleteThreadTextureCount >= mTotalThreadTextureCount;
}

void ObjectSpawn::TrySetUseDummyRes() {
  if (mTemplateFactory && mTemplateFactory->AllDependAssetAreReady()) mIsUseDummyRes = false;
}

}  // namespace orv
