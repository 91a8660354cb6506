/*
 * Turns a description into a skinned object with one mesh, one material, one skeleton and one clip
 * set. CreateWithConfig queues what has to be loaded in a single batch; once that is complete, the
 * base class walks the loaders and calls back LoadBoneAsset and LoadAnimAsset here. CombineScenode
 * puts the part's mesh, bones and materials on a renderer at the skeleton's root. Clip sets are
 * looked up through TryGetCacheAnim at each stage, so that request, load and store agree on one
 * cache key.
 */
#include "engine/models/single_skin_object_spawn.h"

#include <algorithm>
#include <exception>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/models/model_data_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/anim/animation.h"

namespace orv {
namespace {

constexpr const char* kSubAnimEnding = "_subAnim";

}  // namespace

SingleSkinObjectSpawn::SingleSkinObjectSpawn(int id, int sceneKey, EntityType entityType,
                                             bool useDummy, bool rapidCreate)
    : SkinObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate) {
  SkinObjectSpawn::Reset();
  FinishConstruction(rapidCreate);
}

void SingleSkinObjectSpawn::CreateWithConfig(const VisualPropertyInfo& description) {
  SetTemplateKey(mTemplateKey);
  if (TryUseDummyRes(description)) return;
  // The lists are checked for being empty because front() below is undefined on an empty
  // container.
  if (!description.CheckIsValidSingleSkin() || description.meshName().empty() ||
      description.materialName().empty()) {
    QLog::LogWarning("Create SingleSkinObjectSpawn failed:invalid VisualPropertyInfo");
    return;
  }
  auto batch = CreateBuildBatch("SingleSkinObjectSpawn");
  if (!batch) return;
  // LoadBoneElement reads both names from these fields, so they are set before it is called.
  mBoneName = description.boneName();
  mAnimName = description.animName();
  LoadElement(partName, description.meshName().front(), description.materialName().front(), batch);
  LoadBoneElement(batch);
  // Comes after the last request, because it counts the queued loaders to choose between waiting
  // and finishing at once.
  CloseRequests(batch, false);
}

void SingleSkinObjectSpawn::LoadBoneElement(const BatchPtr& batch) {
  const std::string type = ModelDataManager::EntityTypeName(mEntityType);
  // A missing name is only logged; the requests below are still made.
  if (mBoneName.empty()) {
    QLog::LogWarning(
        "SingleSkinObjectSpawn LoadBoneElement, boneName is null. sceneKey={0}, animName={1}, "
        "type= {2}",
        mSceneKey, mAnimName, type);
  }
  if (mAnimName.empty()) {
    QLog::LogWarning(
        "SingleSkinObjectSpawn LoadBoneElement, animName is null. sceneKey={0}, boneName={1}, "
        "type= {2}",
        mSceneKey, mBoneName, type);
  }
  // The skeleton is requested before the clips. The walk goes through the loaders by index and
  // hands mScenode to the animation step, and mScenode is set by the skeleton step.
  AddEntryLoader(batch, GetResPath(mBoneName), false, {ModelAssetType::BoneAsset, mBoneName});
  std::string name;
  bool useSubAnim = false;
  if (TryGetCacheAnim(name, useSubAnim)) {
    // There is no skeleton yet to take the cached clips, so only the dependency is recorded;
    // LoadBoneAsset looks the set up again and adds it.
    AddAnimDependResKey(name);
  } else {
    // The entry carries the plain name, not the one TryGetCacheAnim changed. LoadAnimAsset passes
    // it through that method again, and "run_subAnim" would become "run_subAnim_subAnim".
    AddEntryLoader(batch, GetResPath(mAnimName), false,
                   {ModelAssetType::AnimationAsset, mAnimName});
  }
}

std::optional<SkinObjectSpawn::ClipSet> SingleSkinObjectSpawn::TryGetCacheAnim(
    std::string& name, bool& useSubAnimRes) const {
  // The name is rewritten even on a miss, so a caller can store what it loads under the same key.
  // With mAnimName "run", an empty name and the flag set, it comes back as "run_subAnim". No value
  // means either a miss or no cache manager.
  useSubAnimRes = false;
  if (auto* models = dynamic_cast<ModelDataManager*>(ModelRegistry::Current())) {
    auto model = models->GetModelData(mId);
    useSubAnimRes = model && model->GetVPI() && model->GetVPI()->getUseSubAnimRes();
  }
  if (name.empty()) name = mAnimName;
  if (useSubAnimRes) name += kSubAnimEnding;
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  return cache ? cache->TryGetCacheAnim(name) : std::nullopt;
}

SkinObjectSpawn::ClipSet SingleSkinObjectSpawn::GetSubAnimList(const ClipSet& clips) {
  const auto& names = VisualPropertyInfo::GetSubAnimNameList();
  // The result may be empty, yet in an optional it still counts as a set, so AddAnimClip does not
  // take it for a missing one.
  ClipSet kept;
  for (const auto& clip : clips) {
    if (host::Alive(clip) && std::find(names.begin(), names.end(), clip->name()) != names.end())
      kept.push_back(clip);
  }
  return kept;
}

void SingleSkinObjectSpawn::LoadBoneAsset(WWWLoader& loader, int position) {
  // The position points at the entry's type tag; the name follows it.
  std::string boneName = EntryString(loader.assetParams(), position + 1);
  if (boneName.empty()) boneName = mBoneName;
  auto skeleton = loader.LoadByInstantiate("characterbase");
  if (!host::Alive(skeleton)) {
    QLog::LogWarning("SingleSkinObjectSpawn's characterBase is null, boneName={0}", boneName);
    // An empty object takes the place of a skeleton that failed to load, so that LoadBone still
    // gets a live object for mScenode.
    skeleton = host::SceneObject::Create();
  }
  LoadBone(skeleton, boneName, false);
  std::string name;
  bool useSubAnim = false;
  // Adds the clips that LoadBoneElement found in the cache. On a miss nothing happens here, and
  // the queued animation entry brings them.
  if (auto clips = TryGetCacheAnim(name, useSubAnim)) AddAnimClip(mScenode, clips, name);
}

void SingleSkinObjectSpawn::LoadAnimAsset(WWWLoader& loader, const ObjectPtr& target,
                                          int position) {
  std::string name = EntryString(loader.assetParams(), position + 1);
  bool useSubAnim = false;
  // Asked again because another spawn may have stored the set since the request was made.
  auto clips = TryGetCacheAnim(name, useSubAnim);
  if (!clips) {
    // Filtering comes before storing, so a later hit on the suffixed key needs no filter. After
    // this line the optional holds a value, which the dereference below relies on.
    clips = useSubAnim ? GetSubAnimList(loader.LoadAll()) : loader.LoadAll();
    if (auto* cache = ModelResourceManager::GetInstance())
      cache->SetResCache(*clips, ResCacheType::AnimationType, name, mEntityType);
  }
  AddAnimClip(target, clips, name);
}

host::Routine SingleSkinObjectSpawn::YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> loader,
                                                           ObjectPtr target, int position) {
  // Keeps the spawn alive while the routine is suspended. If it is destroyed during the wait,
  // AddAnimClip sees the flag and drops the clips.
  auto self = shared_from_this();
  std::string name = EntryString(loader->assetParams(), position + 1);
  bool useSubAnim = false;
  auto clips = TryGetCacheAnim(name, useSubAnim);
  if (!clips) {
    auto loaded = std::make_shared<ClipSet>();
    co_await LoadAllClipsAsync(loader, loaded);
    clips = useSubAnim ? GetSubAnimList(*loaded) : *loaded;
    if (auto* cache = ModelResourceManager::GetInstance())
      cache->SetResCache(*clips, ResCacheType::AnimationType, name, mEntityType);
  }
  AddAnimClip(target, clips, name);
}

// --- Material change ---

bool SingleSkinObjectSpawn::ChangeMaterial(const std::string& materialName) {
  // A true result does not mean the renderer already shows the material: on a cache miss it is set
  // later, in ChangeMaterialLoadingComplete.
  if (mIsUseDummyRes) return false;
  mIsChangedElement = true;
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  if (auto material = cache ? cache->TryGetCacheMaterial(materialName) : nullptr) {
    ChangeMaterialInternal(material, materialName);
    return true;
  }
  auto* batches = BatchManager::instance();
  if (!batches) return true;
  // The callback owns a reference, so the spawn outlives the load.
  auto self = std::static_pointer_cast<SingleSkinObjectSpawn>(shared_from_this());
  auto batch = batches->CreateBatchLoader(
      [self](const BatchPtr& b) { self->ChangeMaterialLoadingComplete(b); }, nullptr, false);
  batch->SetBatchName("SingleSkinObject ChangeMaterial");
  if (auto loader = batches->AddDependentLoaderToBatch(batch, GetResPath(materialName), nullptr,
                                                       AssetPRI::DownloadPRI_Common, true)) {
    // This entry has two items, type and name, without the part that build entries carry; the
    // completion handler reads the name at index 1.
    loader->assetParams().emplace_back(ModelAssetType::TextureAsset);
    loader->assetParams().emplace_back(materialName);
  }
  batch->CmpInsertElementToBatch();
  return true;
}

void SingleSkinObjectSpawn::ChangeMaterialInternal(const std::shared_ptr<host::Material>& material,
                                                   const std::string& materialName) {
  // The dependency key is recorded only once the material is on a renderer; the early returns
  // leave both as they were.
  if (!material || !host::Alive(mScenode)) return;
  auto renderer = mScenode->GetComponent<host::Renderer>();
  if (!renderer) return;
  renderer->SetSharedMaterial(material);
  AddDependResKey(ResCacheType::MaterialType, materialName);
}

void SingleSkinObjectSpawn::ChangeMaterialLoadingComplete(const BatchPtr& batch) {
  if (mAlreadyDestroyed) {
    // A destroyed spawn still gives back its count on the batch, as the normal end does.
    if (batch) batch->SetBatchRefCount(batch->BatchRefCount() - 1);
    return;
  }
  if (!WWWLoaderBatch::CheckBatchValid(batch)) return;
  for (const auto& loader : batch->dependentLoaderQueue()) {
    // A malformed entry ends the loop with break, not return, so the count below is still lowered.
    if (!loader || loader->assetParams().size() < 2) break;
    const std::string materialName = EntryString(loader->assetParams(), 1);
    if (materialName.empty()) break;
    bool cached = false;
    auto material = MaterialFromLoader(*loader, materialName, cached);
    ChangeMaterialInternal(material, materialName);
  }
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
}

// --- Finishing ---

std::shared_ptr<host::SceneObject> SingleSkinObjectSpawn::CombineScenode(
    const std::shared_ptr<host::SceneObject>& root, bool /*changeElement*/) {
  if (!host::Alive(root)) return nullptr;
  const bool wasInactive = !root->activeSelf();
  // The root is active while it is worked on and gets its old state back at the end, also after an
  // exception, since the catch block falls through to that line.
  if (wasInactive) root->SetActive(true);
  std::shared_ptr<host::SceneObject> result = root;
  try {
    auto& scratch = Scratch();
    // The scratch lists are shared between spawns and may still hold the last one's data.
    scratch.mTmpMaterials.clear();
    scratch.mDiffMatBones.clear();
    // Taken once per skeleton and reused while the spawn finishes the same one.
    if (!mAllBones || mAllBones->empty() || mAllBones->front() != root->transform())
      mAllBones = CollectTransforms(root);
    // LoadElement stores parts under lower-case keys, which "body" already is.
    const auto* element = FindPart(partName);
    auto renderer = element && *element ? (*element)->GetSkinnedMeshRenderer() : nullptr;
    if (renderer) {
      const auto& materials = renderer->sharedMaterials();
      scratch.mTmpMaterials.insert(scratch.mTmpMaterials.end(), materials.begin(), materials.end());
    }
    std::vector<std::string> local;
    auto& shared = mTmpAllBonesName();
    // The shared buffer is used only if it can hold the names without growing: with room for 100,
    // a skeleton of 120 bones uses the local one.
    std::vector<std::string>& names = shared.capacity() >= mAllBones->size() ? shared : local;
    names.clear();
    // A dead bone gets an empty name instead of being left out, so names[i] keeps matching
    // (*mAllBones)[i].
    for (const auto& t : *mAllBones)
      names.push_back(host::Alive(t) && t->sceneObject() ? t->sceneObject()->name() : "");
    if (element && *element) {
      const auto& allBones = *mAllBones;
      BindBones((*element)->GetBoneNames(), root->transform(),
                [&](const std::string& name) -> TransformPtr {
                  // With duplicate names the first in depth-first order wins.
                  for (size_t i = 0; i < names.size(); ++i)
                    if (names[i] == name) return allBones[i];
                  return nullptr;
                },
                scratch.mDiffMatBones);
    }
    names.clear();
    // A renderer already on the root is reused, so combining again does not add a second.
    auto target = root->GetComponent<host::SkinnedMeshRenderer>();
    if (!target) target = root->AddComponent<host::SkinnedMeshRenderer>();
    if (renderer) {
      target->SetSharedMesh(renderer->sharedMesh());
      target->SetBones(scratch.mDiffMatBones);
      target->SetSharedMaterials(scratch.mTmpMaterials);
      host::Object::Destroy(PartElement::CopyOf(*renderer));
    }
  } catch (const std::exception& e) {
    QLog::LogWarning("SingleSkinObjectSpawn CombineScenode failed: {0}", e.what());
    result = nullptr;
  }
  if (wasInactive) root->SetActive(false);
  return result;
}

}  // namespace orv
