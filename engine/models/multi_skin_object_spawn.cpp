/*
 * Loads the skeleton, clips and parts of a model through one batch, then joins the parts into a
 * single skinned renderer. CreateWithConfig and ChangeElement both queue only what the cache lacks
 * and close the batch; the loaded entries come back through LoadBoneAsset and the animation
 * loaders. CombineScenode gathers the root's own renderer and the parts in mCurrentConfiguration
 * as sources, and Combine merges them. Merge lists live in a shared scratch object, so one merge
 * has to finish before another begins.
 */
#include "engine/models/multi_skin_object_spawn.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/list_pool.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/models/model_data_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/render/shader.h"

namespace orv {
namespace {

using Engine::Utils::DictionarysPool;
using Engine::Utils::ListPool;

}  // namespace

MultiSkinObjectSpawn::MultiSkinObjectSpawn(int id, int sceneKey, EntityType entityType,
                                           bool useDummy, bool rapidCreate,
                                           bool /*materialCombine*/)
    : SkinObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate) {
  SkinObjectSpawn::Reset();
  mHaveCreatedRes = false;
  // Set for player roles only. Combine reads it just to decide whether to warn about mixed
  // shaders, and clears it after the first merge.
  combine = entityType == EntityType::MainRole || entityType == EntityType::OtherRole;
  FinishConstruction(rapidCreate);
}

bool MultiSkinObjectSpawn::IsMergedMesh(const std::shared_ptr<host::Mesh>& mesh) {
  // The name suffix is the only mark of a merged mesh. Renaming one would make CombineScenode take
  // the root's merged renderer as a source again, doubling the parts.
  return host::Alive(mesh) && (StringUtil::CustomEndsWith(mesh->name(), NewMeshName) ||
                               StringUtil::CustomEndsWith(mesh->name(), ChangeElemetMeshName));
}

void MultiSkinObjectSpawn::CreateWithConfig(const VisualPropertyInfo& description) {
  SetTemplateKey(mTemplateKey);
  if (TryUseDummyRes(description)) return;
  if (!description.CheckIsValidMultiSkin()) {
    QLog::LogWarning("Create MultiSkinObjectSpawn failed :invalid VisualPropertyInfo");
    return;
  }
  // Stays false when a dummy or an invalid description ends the method earlier; ChangeElement then
  // fills its description from the model's own before loading.
  mHaveCreatedRes = true;
  auto batch = CreateBuildBatch("MultiSkinObjectSpawn");
  if (!batch) return;
  // Both names have to be stored before LoadBoneElement, which reads the members and not the
  // description.
  mBoneName = description.boneName();
  mAnimName = description.animName();
  const auto& parts = description.partName();
  for (size_t i = 0; i < parts.size(); ++i) {
    // The part list sets the number of rounds. With three parts and two materials, the third part
    // is requested with an empty material name instead of reading past the end.
    LoadElement(
        parts[i], i < description.meshName().size() ? description.meshName()[i] : std::string(),
        i < description.materialName().size() ? description.materialName()[i] : std::string(),
        batch);
  }
  LoadBoneElement(batch);
  CloseRequests(batch, false);
}

void MultiSkinObjectSpawn::LoadBoneElement(const BatchPtr& batch) {
  const std::string type = ModelDataManager::EntityTypeName(mEntityType);
  if (mBoneName.empty()) {
    QLog::LogWarning(
        "MultiSkinObjectSpawn LoadBoneElement, boneName is null. sceneKey={0}, animName={1}, "
        "type= {2}",
        mSceneKey, mAnimName, type);
  }
  if (mAnimName.empty()) {
    QLog::LogWarning(
        "MultiSkinObjectSpawn LoadBoneElement, animName is null. sceneKey={0}, boneName={1}, "
        "type= {2}",
        mSceneKey, mBoneName, type);
  }
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  // The skeleton is handled before the clips because the clip branch below asks whether mScenode
  // is already alive.
  if (auto skeleton = cache ? cache->TryGetCacheBone(mBoneName) : nullptr) {
    LoadBone(skeleton, mBoneName, true);
  } else {
    AddEntryLoader(batch, GetResPath(mBoneName), false, {ModelAssetType::BoneAsset, mBoneName});
  }
  if (auto clips = cache ? cache->TryGetCacheAnim(mAnimName) : std::nullopt) {
    if (host::Alive(mScenode)) {
      AddAnimClip(mScenode, clips, mAnimName);
    } else {
      // The clips are cached but there is no object to put them on yet. Only the dependency is
      // noted here; LoadBoneAsset finds the clips in the cache and adds them once the skeleton has
      // arrived.
      AddAnimDependResKey(mAnimName);
    }
  } else {
    AddEntryLoader(batch, GetResPath(mAnimName), false,
                   {ModelAssetType::AnimationAsset, mAnimName});
  }
}

void MultiSkinObjectSpawn::LoadBoneAsset(WWWLoader& loader, int position) {
  // An entry is a pair of asset type and name, as queued by LoadBoneElement, so the name sits one
  // place after the type at `position`.
  const std::string boneName = EntryString(loader.assetParams(), position + 1);
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  // The cache is asked again because another model may have loaded the same skeleton since this
  // one was queued.
  auto skeleton = cache ? cache->TryGetCacheBone(boneName) : nullptr;
  if (!skeleton) {
    auto asset = std::dynamic_pointer_cast<host::SceneObject>(loader.Load("characterbase"));
    if (!host::Alive(asset)) {
      QLog::LogWarning("MultiSkinObjectSpawn's bone is null, boneName={0}", boneName);
      // An empty object stands in for the missing skeleton so that the build can go on. It is not
      // cached, so a later request can still load the real one.
      skeleton = host::SceneObject::Create();
    } else {
      skeleton = host::Object::Instantiate(asset);
      // The loaded asset goes into the cache, not the instance that this model is about to change.
      if (cache) cache->SetResCache(asset, ResCacheType::ScenodeType, boneName, mEntityType);
    }
  }
  LoadBone(skeleton, boneName, true);
  if (auto clips = cache ? cache->TryGetCacheAnim(mAnimName) : std::nullopt)
    AddAnimClip(mScenode, clips, mAnimName);
}

void MultiSkinObjectSpawn::LoadAnimAsset(WWWLoader& loader, const ObjectPtr& target, int position) {
  const std::string animName = EntryString(loader.assetParams(), position + 1);
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  auto clips = cache ? cache->TryGetCacheAnim(animName) : std::nullopt;
  if (!clips) {
    clips = loader.LoadAll();
    if (cache) cache->SetResCache(*clips, ResCacheType::AnimationType, animName, mEntityType);
  }
  AddAnimClip(target, clips, mAnimName);
}

host::Routine MultiSkinObjectSpawn::YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> loader,
                                                          ObjectPtr target, int position) {
  // Holds the spawn across the wait below. The loader and target are taken by value for the same
  // reason: references could dangle once the caller has moved on.
  auto self = shared_from_this();
  const std::string animName = EntryString(loader->assetParams(), position + 1);
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  auto clips = cache ? cache->TryGetCacheAnim(animName) : std::nullopt;
  if (!clips) {
    // The clip set is shared with the nested routine, which fills it while this one is suspended.
    auto loaded = std::make_shared<ClipSet>();
    co_await LoadAllClipsAsync(loader, loaded);
    clips = *loaded;
    // Fetched again after the wait, since the manager may have gone in the meantime and the
    // earlier pointer would then dangle.
    if ((cache = ModelResourceManager::GetInstance()))
      cache->SetResCache(*clips, ResCacheType::AnimationType, animName, mEntityType);
  }
  AddAnimClip(target, clips, mAnimName);
}

// --- Part change ---

void MultiSkinObjectSpawn::ChangeElement(const VisualPropertyInfo& description) {
  mIsChangedElement = true;
  mUseAbsolutePath = description.getUseAbsolutePath();
  // A copy, because the merge below may add the model's own values and the caller's description is
  // const.
  VisualPropertyInfo info = description;
  if (!mHaveCreatedRes) {
    // The model reused a template another model built: this spawn has no parts of its own yet.
    if (auto* models = dynamic_cast<ModelDataManager*>(ModelRegistry::Current())) {
      if (auto model = models->GetModelData(mId))
        VisualPropertyInfo::MergeVisualInfo(&info, model->GetVPI().get());
    }
    mHaveCreatedRes = true;
  }
  auto* batches = BatchManager::instance();
  if (!batches) return;
  auto self = std::static_pointer_cast<MultiSkinObjectSpawn>(shared_from_this());
  // The callbacks hold a strong reference, so the spawn outlives its last owner until the batch
  // lets go of them.
  auto batch = batches->CreateBatchLoader(
      [self](const BatchPtr& b) { self->ChangeAssetLoadingComplete(b); },
      [self](const BatchPtr& b, const std::string& url) { self->AssetNotFoundHandle2(b, url); },
      false);
  batch->SetBatchName("ChangeElementSpawn");
  batch->batchParams().clear();
  // The skeleton is reloaded only when a bone name is given. An animation name is read only
  // together with one; if it is empty the previous clips are used.
  if (!info.boneName().empty()) {
    mBoneName = info.boneName();
    if (!info.animName().empty()) mAnimName = info.animName();
    LoadBoneElement(batch);
  }
  if (!mCurrentConfiguration) mCurrentConfiguration.emplace();
  const auto& parts = info.partName();
  for (size_t i = 0; i < parts.size(); ++i) {
    // Parts are keyed in lower case, so "Head" and "head" address the same entry.
    const std::string part = StringUtil::ToLower(parts[i]);
    const std::string mesh = i < info.meshName().size() ? info.meshName()[i] : std::string();
    const std::string material =
        i < info.materialName().size() ? info.materialName()[i] : std::string();
    auto* stored = mCurrentConfiguration->Find(part);
    // Only the named half is cleared and loaded: a new material with an empty mesh name keeps the
    // stored mesh. With both names empty the part is taken off, and nothing happens if it was not
    // there.
    if (!mesh.empty() || !material.empty()) {
      if (!stored) stored = &mCurrentConfiguration->Insert(part, PartElement::Create());
      if (!mesh.empty()) (*stored)->ClearMeshHolder();
      if (!material.empty()) (*stored)->ClearMaterial();
      CreateElementAsset(part, mesh, material, batch);
    } else if (stored) {
      if (*stored) (*stored)->Release();
      mCurrentConfiguration->Erase(part);
    }
  }
  CloseRequests(batch, true);
}

void MultiSkinObjectSpawn::ChangeAssetLoadingComplete(const BatchPtr& batch) {
  // Tested before the batch is used: a destroyed spawn only gives back its reference and builds
  // nothing.
  if (mAlreadyDestroyed) {
    if (batch) batch->SetBatchRefCount(batch->BatchRefCount() - 1);
    return;
  }
  // An invalid batch leaves the change pending.
  if (!WWWLoaderBatch::CheckBatchValid(batch)) return;
  // A rapid spawn finishes inside this callback; otherwise a routine does the work and can spread
  // it over frames.
  if (mRapidCreate) {
    HandleLoadingComplete(batch, true);
  } else {
    CommonProxy::StartYieldletFunc(YieldletHandleLoadingComplete(batch, true));
  }
}

// --- Finishing ---

std::shared_ptr<host::SceneObject> MultiSkinObjectSpawn::CombineScenode(
    const std::shared_ptr<host::SceneObject>& root, bool /*changeElement*/) {
  if (!host::Alive(root)) return nullptr;
  // The root is active during the merge and gets its former state back afterwards, also after a
  // failure, since the exception is caught before that point.
  const bool wasInactive = !root->activeSelf();
  if (wasInactive) root->SetActive(true);
  std::shared_ptr<host::SceneObject> result = root;
  auto sources = ListPool<Source>::Get();
  try {
    auto& scratch = Scratch();
    scratch.mTmpMaterials.clear();
    scratch.mDiffMatCombineIns.clear();
    scratch.mDiffMatBones.clear();
    // The renderer a previous merge left on the root is rebuilt, never merged into itself.
    auto own = root->GetComponent<host::SkinnedMeshRenderer>();
    if (own && !IsMergedMesh(own->sharedMesh())) {
      rootBonesNames.clear();
      // A missing bone leaves an empty name instead of being skipped, because skin weights refer
      // to bones by index and later names must keep their places.
      for (const auto& bone : own->bones())
        rootBonesNames.push_back(
            host::Alive(bone) && bone->sceneObject() ? bone->sceneObject()->name() : std::string());
      sources->emplace_back(&rootBonesNames, own);
    }
    if (mCurrentConfiguration) {
      for (const auto& [part, element] : *mCurrentConfiguration) {
        auto renderer = element ? element->GetSkinnedMeshRenderer() : nullptr;
        if (!renderer) {
          QLog::LogError(
              "CombineScenode skinnedMeshRenderer is null:{0}",
              element && element->material ? element->material->name() : std::string("null"));
          // One part without a renderer is left out and the others are still merged.
          continue;
        }
        // Sources point at the name lists without copying them, so neither the parts nor
        // rootBonesNames may change until Combine has returned.
        sources->emplace_back(&element->GetBoneNames(), renderer);
      }
    }
    Combine(root, *sources);
  } catch (const std::exception& e) {
    QLog::LogWarning("MultiSkinObjectSpawn CombineScenode failed: {0}", e.what());
    // A null result tells the caller that the merge failed; the root itself is not destroyed.
    result = nullptr;
  }
  ListPool<Source>::Release(sources);
  if (wasInactive) root->SetActive(false);
  return result;
}

void MultiSkinObjectSpawn::Combine(const std::shared_ptr<host::SceneObject>& skeleton,
                                   const std::vector<Source>& sources) {
  using TransformMap = std::unordered_map<std::string, TransformPtr>;
  auto byName = DictionarysPool<std::string, TransformPtr>::Get();
  auto doomed = ListPool<std::shared_ptr<host::SceneObject>>::Get();
  auto shaders = ListPool<std::string>::Get();
  auto& scratch = Scratch();
  auto& entries = scratch.mDiffMatCombineIns;
  auto& materials = scratch.mTmpMaterials;
  auto& bones = scratch.mDiffMatBones;
  entries.clear();
  materials.clear();
  bones.clear();

  // Of transforms named alike the one met last wins.
  for (const auto& t : CollectTransforms(skeleton)) {
    if (t->sceneObject()) (*byName)[t->sceneObject()->name()] = t;
  }
  const TransformMap& named = *byName;
  // Submeshes, materials and bones are gathered in the same source order, because a renderer pairs
  // material i with submesh i. If the first source has two of each and the second one, the
  // second's material lands at index 2, beside its submesh.
  for (const auto& [names, renderer] : sources) {
    if (!renderer) continue;
    const auto& mesh = renderer->sharedMesh();
    if (host::Alive(mesh)) {
      for (int k = 0; k < mesh->subMeshCount(); ++k) entries.push_back({mesh, k});
    }
    const auto& own = renderer->sharedMaterials();
    materials.insert(materials.end(), own.begin(), own.end());
    if (names) {
      BindBones(
          *names, skeleton->transform(),
          [&named](const std::string& name) -> TransformPtr {
            auto it = named.find(name);
            return it == named.end() ? nullptr : it->second;
          },
          bones);
    }
    // A part's renderer is on a copy of its mesh object, possibly on a child of it: the whole
    // copy goes. The renderer a previous merge left on the skeleton stays.
    if (renderer->gameObject() != skeleton) {
      if (auto copy = PartElement::CopyOf(*renderer)) doomed->push_back(copy);
    }
  }
  std::erase_if(materials, [](const auto& m) { return !host::Alive(m); });
  for (const auto& m : materials) {
    // A material without a shader counts under the empty name, so it differs from those that have
    // one.
    const std::string shader = m->shader() ? m->shader()->name() : std::string();
    if (std::find(shaders->begin(), shaders->end(), shader) == shaders->end())
      shaders->push_back(shader);
  }
  // Only a warning: the merge goes ahead with each material kept on its own submesh.
  if (combine && shaders->size() >= 2) QLog::LogWarning("不一样的材质无法合并！！！！！！");
  combine = false;

  // The template's merge goes with the template, any other with the model's object.
  const bool forTemplate = mTemplateFactory && mTemplateFactory->GetTemplateScenode() == skeleton;
  // With the key "a" this gives "a_newMesh" on the template's object and "a_changeElement"
  // elsewhere. The suffix later decides whether a rebuild may destroy the mesh.
  auto mesh = host::Mesh::Create(mTemplateKey + (forTemplate ? NewMeshName : ChangeElemetMeshName));
  mesh->CombineMeshes(entries);
  auto target = skeleton->GetComponent<host::SkinnedMeshRenderer>();
  if (target && IsMergedMesh(target->sharedMesh())) {
    // An in-place rebuild: the renderer stays (holders of it keep a live one); a mesh this model
    // owned goes.
    const auto old = target->sharedMesh();
    // A mesh with the template's suffix is left alone here, since it is released with the
    // template.
    if (StringUtil::CustomEndsWith(old->name(), ChangeElemetMeshName)) host::Object::Destroy(old);
  } else {
    // Removed at once, because a deferred destroy would leave the old renderer beside the new one
    // until the end of the frame.
    if (target) host::Object::DestroyImmediate(target);
    target = skeleton->AddComponent<host::SkinnedMeshRenderer>();
  }
  target->SetSharedMesh(mesh);
  target->SetBones(bones);
  target->SetSharedMaterials(materials);
  // The part copies go only now, after CombineMeshes has read their meshes.
  for (const auto& obj : *doomed) host::Object::Destroy(obj);

  // The scratch lists outlive this call; clearing them drops their references to the source meshes
  // and bones.
  entries.clear();
  bones.clear();
  DictionarysPool<std::string, TransformPtr>::Release(byName);
  ListPool<std::shared_ptr<host::SceneObject>>::Release(doomed);
  ListPool<std::string>::Release(shaders);
}

}  // namespace orv
