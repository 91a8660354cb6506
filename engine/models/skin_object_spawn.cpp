/*
 * Shared base for skinned spawns: it requests assets, applies them when loaded and offers helpers
 * for joining parts to a skeleton. Cached assets are applied at once, while the others become
 * entries in a batch, each a type tag followed by its names, with the entry's start kept in the
 * batch's own parameters. When the batch completes, AssetLoadingComplete walks the loaders either
 * in one go or spread over frames, and ApplyEntry sends each entry to its loading method. Skeleton
 * and clip loading are left to derived classes. Work can finish after Destroy, so the methods that
 * attach assets check mAlreadyDestroyed first.
 */
#include "engine/models/skin_object_spawn.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "host/anim/animation.h"
#include "host/assets/asset_bundle.h"

namespace orv {
namespace {

template <typename T>
const T* ParamAt(const std::vector<std::any>& params, size_t index) {
  // The pointer form of any_cast gives null on a wrong type instead of throwing. The type must
  // match exactly, so a stored const char* is not found as a std::string.
  return index < params.size() ? std::any_cast<T>(&params[index]) : nullptr;
}

// Depth first, each parent before its children. An inactive child is left out together with
// everything below it.
void CollectInto(const std::shared_ptr<host::Transform>& t,
                 std::vector<std::shared_ptr<host::Transform>>& out) {
  out.push_back(t);
  for (const auto& child : t->children()) {
    if (!host::Alive(child) || !child->activeSelf()) continue;
    CollectInto(child->transform(), out);
  }
}

}  // namespace

SkinObjectSpawn::ScratchLists& SkinObjectSpawn::Scratch() {
  // Built on first use and then shared by all spawns, so a user must clear a list before filling
  // it and must not count on its contents later.
  static ScratchLists lists = [] {
    ScratchLists l;
    l.mSameMatCombineIns.resize(mMaxPartCount);
    l.mSameMatBones.resize(mMaxPartCount);
    l.mTmpCombineIns.resize(2 * mMaxPartCount);
    return l;
  }();
  return lists;
}

SkinObjectSpawn::SkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                                 bool rapidCreate)
    : ObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate),
      mCurrentConfiguration(std::in_place) {}

void SkinObjectSpawn::Reset() {
  ObjectSpawn::Reset();
  // Empties the part table but keeps it in place, so parts can be added again; Destroy removes the
  // table itself.
  ClearConfiguration();
  mAllBones.reset();
  mAlreadyAddAnimDependList.reset();
  mBoneName.clear();
}

void SkinObjectSpawn::Destroy() {
  // The skeleton the factory took as its template belongs to the factory.
  if (mTemplateFactory && mScenode && mScenode == mTemplateFactory->GetTemplateScenode())
    mScenode.reset();
  ObjectSpawn::Destroy();
  ClearConfiguration();
  // From here on FindPart and Part answer null.
  mCurrentConfiguration.reset();
}

void SkinObjectSpawn::ClearConfiguration() {
  if (!mCurrentConfiguration) return;
  for (auto& [name, element] : *mCurrentConfiguration) {
    // A stored element may be null, so it is checked before its assets are released.
    if (element) element->Release();
  }
  mCurrentConfiguration->Clear();
}

void SkinObjectSpawn::LoadBoneAsset(WWWLoader& /*loader*/, int /*position*/) {}

void SkinObjectSpawn::LoadAnimAsset(WWWLoader& /*loader*/, const ObjectPtr& /*target*/,
                                    int /*position*/) {}

host::Routine SkinObjectSpawn::YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> /*loader*/,
                                                     ObjectPtr /*target*/, int /*position*/) {
  // The co_await makes this empty default a coroutine; a caller that awaits it loses one frame.
  co_await host::NextFrame();
}

const std::shared_ptr<PartElement>* SkinObjectSpawn::FindPart(const std::string& part) const {
  // Gives a pointer to the stored pointer, so callers check both levels. The key must already be
  // in lower case, as LoadElement stores it.
  return mCurrentConfiguration ? mCurrentConfiguration->Find(part) : nullptr;
}

PartElement* SkinObjectSpawn::Part(const std::string& part) {
  auto* element = mCurrentConfiguration ? mCurrentConfiguration->Find(part) : nullptr;
  return element ? element->get() : nullptr;
}

// --- Requests ---

std::string SkinObjectSpawn::EntryString(const std::vector<std::any>& params, size_t index) {
  // An index out of range and an item that is not a string both give an empty string.
  const auto* s = ParamAt<std::string>(params, index);
  return s ? *s : std::string();
}

SkinObjectSpawn::BatchPtr SkinObjectSpawn::CreateBuildBatch(const std::string& name) {
  auto* batches = BatchManager::instance();
  if (!batches) return nullptr;
  // The callback holds this reference, so the spawn cannot go away while the batch still has to
  // report to it.
  auto self = std::static_pointer_cast<SkinObjectSpawn>(shared_from_this());
  auto batch =
      batches->CreateBatchLoader([self](const BatchPtr& b) { self->AssetLoadingComplete(b); },
                                 NotFoundHandler(), mRapidCreate);
  batch->SetBatchName(name);
  // The list must start empty, because EntryAt pairs item i with loader i.
  batch->batchParams().clear();
  return batch;
}

std::shared_ptr<WWWLoader> SkinObjectSpawn::AddEntryLoader(const BatchPtr& batch,
                                                           const std::string& path, bool loadAll,
                                                           std::vector<std::any> entry) {
  auto* batches = BatchManager::instance();
  if (!batches || !batch) return nullptr;
  auto loader = batches->AddDependentLoaderToBatch(batch, path, nullptr, LoaderPriority(), loadAll);
  if (!loader) return nullptr;
  auto& params = loader->assetParams();
  // Records where the entry starts, so it has to run before the items are added: a loader without
  // parameters gives 0, one already holding three gives 3.
  batch->batchParams().emplace_back(static_cast<int>(params.size()));
  for (auto& item : entry) params.push_back(std::move(item));
  return loader;
}

bool SkinObjectSpawn::LoadElement(const std::string& part, const std::string& meshName,
                                  const std::string& materialName, const BatchPtr& batch) {
  if (meshName.empty() || materialName.empty()) {
    QLog::LogWarning(
        "SkinObjectSpawn Create element failed, mesh or material name is null. meshName={0}, "
        "materialName={1}, part={2}, boneName={3}",
        meshName, materialName, part, mBoneName);
    return false;
  }
  if (!mCurrentConfiguration) mCurrentConfiguration.emplace();
  // Lower case makes "Body" and "body" the same part.
  const std::string key = StringUtil::ToLower(part);
  auto element = PartElement::Create();
  if (auto* stored = mCurrentConfiguration->Find(key)) {
    // The element being replaced releases its assets before the table lets go of it.
    if (*stored) (*stored)->Release();
    *stored = element;
  } else {
    mCurrentConfiguration->Insert(key, element);
  }
  // The element must be in the table by now, since a cached mesh or material is applied during
  // this call and LoadMesh and LoadMaterial look the part up by key.
  CreateElementAsset(key, meshName, materialName, batch);
  return true;
}

bool SkinObjectSpawn::CreateElementAsset(const std::string& part, const std::string& meshName,
                                         const std::string& materialName, const BatchPtr& batch) {
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  if (!meshName.empty()) {
    // Mesh and material are handled apart: with the mesh cached and the material not, the mesh is
    // set now and only the material is queued.
    if (auto holder = cache ? cache->TryGetCacheMesh(meshName) : nullptr) {
      LoadMesh(part, holder, meshName);
    } else {
      AddEntryLoader(batch, GetResPath(meshName), false,
                     {ModelAssetType::MeshAsset, meshName, part});
    }
  }
  if (!materialName.empty()) {
    if (auto material = cache ? cache->TryGetCacheMaterial(materialName) : nullptr) {
      LoadMaterial(part, material, materialName);
      CheckMaterialTextureHasInit(materialName, material);
    } else {
      AddEntryLoader(batch, GetResPath(materialName), true,
                     {ModelAssetType::TextureAsset, materialName, part});
    }
  }
  return true;
}

void SkinObjectSpawn::CloseRequests(const BatchPtr& batch, bool changeElement) {
  if (!batch) return;
  if (batch->totalDependentAssetNumInQueue() > 0) {
    // Set before the batch is handed over, so that a completion running at once would not be
    // overwritten.
    SetFinishedLoadAsset(false);
    batch->CmpInsertElementToBatch();
    return;
  }
  // Nothing is left to load, so no completion will come and the build is finished here. A part
  // change reports to its listeners and leaves the template factory alone.
  WWWLoaderBatch::ClearBatch(batch);
  if (changeElement) {
    mFinishedLoadAsset = true;
    CallLoadPartCompleteEvent();
  } else {
    SetFinishedLoadAsset(true);
    SetTemplateFactoryReady();
  }
}

bool SkinObjectSpawn::LoadMesh(const std::string& part, const std::shared_ptr<host::Object>& mesh,
                               const std::string& meshName) {
  PartElement* element = Part(part);
  // A refused mesh records no dependency key, so keys stand only for assets the part has received.
  if (mAlreadyDestroyed || host::IsNull(mesh) || !element) return false;
  element->SetMeshAsset(mesh);
  AddDependResKey(ResCacheType::ObjectType, meshName);
  return true;
}

bool SkinObjectSpawn::LoadMaterial(const std::string& part,
                                   const std::shared_ptr<host::Material>& material,
                                   const std::string& materialName) {
  PartElement* element = Part(part);
  if (mAlreadyDestroyed || !element) return false;
  element->SetMaterial(material);
  AddDependResKey(ResCacheType::MaterialType, materialName);
  return true;
}

// --- Skeleton and clips ---

void SkinObjectSpawn::LoadBone(const ObjectPtr& obj, const std::string& boneName, bool needCache) {
  if (mAlreadyDestroyed) {
    // The object was made for this spawn and would have no owner now, so it is destroyed here.
    if (obj) host::Object::Destroy(obj);
    return;
  }
  // An object taken as the factory's template keeps its name. Any other becomes, for example,
  // "hero_12" for bone name "hero" and scene key 12.
  if (!SetTemplateScenode(obj) && host::Alive(obj))
    obj->SetName(boneName + "_" + std::to_string(mSceneKey));
  // Set for a template as well, which is why Destroy compares the two before the base class cleans
  // up.
  mScenode = obj;
  if (needCache) AddDependResKey(ResCacheType::ScenodeType, boneName);
}

void SkinObjectSpawn::AddAnimClip(const ObjectPtr& obj, const std::optional<ClipSet>& clips,
                                  const std::string& animName) {
  if (mAlreadyDestroyed) return;
  if (!clips || !host::Alive(obj)) {
    QLog::Log("AddAnimClip skipped, destroyed={0}, clips={1}, animName={2}, go={3}",
              mAlreadyDestroyed, clips ? "set" : "null", animName,
              host::Alive(obj) ? obj->name() : std::string("null"));
    return;
  }
  auto animation = obj->GetComponent<host::Animation>();
  if (!animation) {
    QLog::Log("AddAnimClip failed, no Animation component! animName={0}", animName);
    return;
  }
  // Clips can arrive twice, from the skeleton step when the cache has them and from the animation
  // entry; the first set stays.
  if (animation->GetClipCount() > 0) return;
  for (size_t i = 0; i < clips->size(); ++i) {
    auto clip = std::dynamic_pointer_cast<host::AnimationClip>((*clips)[i]);
    if (!host::Alive(clip)) {
      QLog::LogWarning("animation clip is null, go = {0}, animName = {1}, index = {2}", obj->name(),
                       animName, i);
      // A dead clip is skipped and the rest are still added.
      continue;
    }
    animation->AddClip(clip, clip->name());
  }
  AddAnimDependResKey(animName);
}

void SkinObjectSpawn::AddAnimDependResKey(const std::string& animName) {
  if (!mAlreadyAddAnimDependList) mAlreadyAddAnimDependList.emplace();
  auto& list = *mAlreadyAddAnimDependList;
  // One key per clip set and spawn: a set recorded when it was requested is not recorded again
  // when AddAnimClip adds it.
  if (std::find(list.begin(), list.end(), animName) != list.end()) return;
  list.push_back(animName);
  AddDependResKey(ResCacheType::AnimationType, animName);
}

host::Routine SkinObjectSpawn::LoadAllClipsAsync(std::shared_ptr<WWWLoader> loader,
                                                 std::shared_ptr<ClipSet> out) {
  // Both the loader and the output list are held by shared pointers, so they stay valid while the
  // routine is suspended.
  auto request = loader->LoadAllAsync();
  if (request) co_await std::static_pointer_cast<host::AsyncOperation>(request);
  const bool done = request && request->isDone();
  const size_t returned = request ? request->allAssets().size() : 0;
  // No request, an unfinished one or an empty result all go on to the blocking LoadAll below, so
  // the list is filled either way.
  if (done && returned > 0) {
    *out = request->allAssets();
    co_return;
  }
  *out = loader->LoadAll();
  // Logged even when the blocking load worked; the last value tells how many clips it returned.
  QLog::LogWarning("YieldletLoadAnimAsset failed {0}, {1}, {2}, {3}", mTemplateKey, returned, done,
                   out->size());
}

// --- Completion ---

void SkinObjectSpawn::AssetLoadingComplete(const BatchPtr& batch) {
  if (CheckAlreadyDestroyed(batch)) return;
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    // The factory goes back to EMPTY, since this build will not deliver a template.
    if (mTemplateFactory) mTemplateFactory->SetFactoryStatus(FactoryStatus::EMPTY);
    return;
  }
  // Rapid creation applies everything within this call; otherwise a routine spreads the work over
  // frames.
  if (mRapidCreate) {
    HandleLoadingComplete(batch, false);
  } else {
    CommonProxy::StartYieldletFunc(YieldletHandleLoadingComplete(batch, false));
  }
}

std::optional<SkinObjectSpawn::WalkEntry> SkinObjectSpawn::EntryAt(const BatchPtr& batch,
                                                                   size_t i) {
  WalkEntry entry;
  entry.loader = batch->dependentLoaderQueue()[i];
  const int* at = ParamAt<int>(batch->batchParams(), i);
  // An entry needs at least a type and a name. The count is lowered here because the caller then
  // returns without reaching FinishWalk, so a walk lowers it once either way.
  if (!entry.loader || entry.loader->assetParams().size() < 2 || !at || *at < 0) {
    // The walk ends without finishing the build.
    batch->SetBatchRefCount(batch->BatchRefCount() - 1);
    return std::nullopt;
  }
  entry.position = *at;
  // A tag that is missing or of another type becomes -1, which matches no case in ApplyEntry.
  const auto* kind = ParamAt<ModelAssetType>(entry.loader->assetParams(), *at);
  // An entry of another kind is skipped.
  entry.type = kind ? *kind : static_cast<ModelAssetType>(-1);
  return entry;
}

void SkinObjectSpawn::FinishWalk(const BatchPtr& batch, bool changeElement) {
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  SetFinishedLoadAsset(true);
  if (changeElement) {
    CallLoadPartCompleteEvent();
  } else {
    SetTemplateFactoryReady();
  }
}

void SkinObjectSpawn::ApplyEntry(const WalkEntry& entry) {
  WWWLoader& loader = *entry.loader;
  switch (entry.type) {
    case ModelAssetType::BoneAsset:
      LoadBoneAsset(loader, entry.position);
      break;
    case ModelAssetType::MeshAsset:
      LoadMeshAsset(loader, entry.position);
      break;
    case ModelAssetType::TextureAsset:
      LoadMaterialAsset(loader, entry.position);
      break;
    case ModelAssetType::AnimationAsset:
      // mScenode comes from the skeleton entry, which therefore has to stand earlier in the queue.
      LoadAnimAsset(loader, mScenode, entry.position);
      break;
  }
}

void SkinObjectSpawn::HandleLoadingComplete(const BatchPtr& batch, bool changeElement) {
  // Holds the spawn until the walk is over, even if a step drops the last outside reference.
  auto self = shared_from_this();
  for (size_t i = 0; i < batch->dependentLoaderQueue().size(); ++i) {
    auto entry = EntryAt(batch, i);
    if (!entry) return;
    ApplyEntry(*entry);
  }
  FinishWalk(batch, changeElement);
}

// The batch is taken by value so that the routine owns a reference between frames.
host::Routine SkinObjectSpawn::YieldletHandleLoadingComplete(BatchPtr batch, bool changeElement) {
  auto self = shared_from_this();
  for (size_t i = 0; i < batch->dependentLoaderQueue().size(); ++i) {
    auto entry = EntryAt(batch, i);
    if (!entry) co_return;
    if (entry->type == ModelAssetType::AnimationAsset && CommonConst::OpenAsyncLoadAnimation) {
      // Waits until the clips are in before the next entry. The continue skips the extra frame
      // below, as the nested routine does its own waiting.
      co_await CommonProxy::StartYieldletFunc(
          YieldletLoadAnimAsset(entry->loader, mScenode, entry->position));
      continue;
    }
    ApplyEntry(*entry);
    // Materials and clip sets cost a frame each; skeletons and meshes none.
    if (entry->type == ModelAssetType::TextureAsset ||
        entry->type == ModelAssetType::AnimationAsset)
      co_await host::NextFrame();
  }
  FinishWalk(batch, changeElement);
}

void SkinObjectSpawn::LoadMeshAsset(WWWLoader& loader, int position) {
  const auto& params = loader.assetParams();
  // Type, name and part take three places, so an entry at position 0 needs at least three items
  // and one at position 3 needs six.
  if (params.size() < static_cast<size_t>(position) + 3) return;
  const std::string meshName = EntryString(params, position + 1);
  const std::string part = EntryString(params, position + 2);
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  // Another spawn may have stored the mesh while this one was loading, and then the shared copy is
  // used.
  std::shared_ptr<MeshHolder> holder = cache ? cache->TryGetCacheMesh(meshName) : nullptr;
  if (!holder) {
    holder = std::dynamic_pointer_cast<MeshHolder>(loader.Load("meshHolder"));
    if (holder && cache)
      cache->SetResCache(holder, ResCacheType::ObjectType, meshName, mEntityType);
  }
  // If the bundle held no usable holder this passes null, which LoadMesh refuses.
  LoadMesh(part, holder, meshName);
}

void SkinObjectSpawn::LoadMaterialAsset(WWWLoader& loader, int position) {
  const auto& params = loader.assetParams();
  if (params.size() < static_cast<size_t>(position) + 3) return;
  const std::string materialName = EntryString(params, position + 1);
  const std::string part = EntryString(params, position + 2);
  bool cached = false;
  auto material = MaterialFromLoader(loader, materialName, cached);
  // Only a material found in the cache gets this check; one just read from the bundle does not.
  if (cached) CheckMaterialTextureHasInit(materialName, material);
  LoadMaterial(part, material, materialName);
}

std::shared_ptr<host::Material> SkinObjectSpawn::MaterialFromLoader(WWWLoader& loader,
                                                                    const std::string& name,
                                                                    bool& cached) {
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  std::shared_ptr<host::Material> material = cache ? cache->TryGetCacheMaterial(name) : nullptr;
  // Tells the caller where the material came from, so it must be set before the bundle is read
  // into the same variable.
  cached = material != nullptr;
  if (cached) return material;
  LoadMaterialFromBundle(material, loader, name);
  if (material && cache)
    cache->SetResCache(material, ResCacheType::MaterialType, name, mEntityType);
  return material;
}

// --- Finishing helpers ---

std::vector<SkinObjectSpawn::TransformPtr> SkinObjectSpawn::CollectTransforms(
    const ObjectPtr& root) {
  std::vector<TransformPtr> out;
  // The root comes first, even when inactive. CombineScenode relies on this when it compares the
  // front item with the root to see whether its list is still the right one.
  if (host::Alive(root)) CollectInto(root->transform(), out);
  return out;
}

void SkinObjectSpawn::BindBones(const std::vector<std::string>& names, const TransformPtr& root,
                                const std::function<TransformPtr(const std::string&)>& pick,
                                std::vector<TransformPtr>& bones) const {
  // Adds one bone per name, in order, because a skinned mesh refers to its bones by index. The
  // list is not cleared here, so the caller passes an empty one.
  for (const std::string& name : names) {
    TransformPtr bone = pick(name);
    if (!bone) {
      QLog::LogWarning(
          "SkinObjectSpawn bone {0} not found in skeleton {1}, using the root. "
          "sceneKey={2}",
          name, root && root->sceneObject() ? root->sceneObject()->name() : "", mSceneKey);
      // The root fills the gap so that later bones keep their index: for hip, arm and hand with
      // arm missing, the result is hip, root, hand.
      bone = root;
    }
    bones.push_back(std::move(bone));
  }
}

}  // namespace orv
