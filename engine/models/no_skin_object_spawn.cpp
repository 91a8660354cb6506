/*
 * Builds a model from one mesh, one material and an optional skeleton. LoadAsset takes the mesh
 * and material from the cache where it can and queues the rest in the fixed order mesh, skeleton,
 * material. With an empty queue it finishes at once; otherwise YieldletHandleLoadingComplete walks
 * the queue in that same order over several frames. Both ways end in FinishObject, which applies
 * the material, hands over the object and marks the template ready.
 */
#include "engine/models/no_skin_object_spawn.h"

#include <exception>
#include <utility>

#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"

namespace orv {
namespace {

// The first transform named `name` in the hierarchy of `root` (itself first, depth first,
// inactive descendants not searched).
std::shared_ptr<host::Transform> FindBone(const std::shared_ptr<host::Transform>& root,
                                          const std::string& name) {
  // An active flag is tested on children only, so an inactive root can still match, while an
  // inactive child hides its whole subtree. A match deep under the first child wins over a direct
  // child that comes later.
  const host::SceneObject* obj = root->sceneObject();
  if (obj && obj->name() == name) return root;
  for (const auto& child : root->children()) {
    if (!host::Alive(child) || !child->activeSelf()) continue;
    if (auto found = FindBone(child->transform(), name)) return found;
  }
  return nullptr;
}

}  // namespace

NoSkinObjectSpawn::NoSkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                                     bool rapidCreate)
    : ObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate) {
  // Virtual calls made while the base constructor runs do not reach this class, so its own fields
  // are reset here, before construction is finished.
  NoSkinObjectSpawn::Reset();
  FinishConstruction(rapidCreate);
}

void NoSkinObjectSpawn::Reset() {
  ObjectSpawn::Reset();
  mMeshFileName.clear();
  mMaterialFileName.clear();
  mBoneFileName.clear();
  mMeshObj.reset();
  mMaterialObj.reset();
}

void NoSkinObjectSpawn::CreateWithConfig(const VisualPropertyInfo& description) {
  SetTemplateKey(mTemplateKey);
  if (TryUseDummyRes(description)) return;
  // The lists are also tested for being empty because front() on an empty vector is undefined.
  // Only the first mesh and material are used.
  if (!description.CheckIsValidNoSkin() || description.meshName().empty() ||
      description.materialName().empty()) {
    QLog::LogWarning("Create NoSkinObjectSpawn failed:invalid VisualPropertyInfo");
    return;
  }
  LoadAsset(description.meshName().front(), description.materialName().front(),
            description.boneName());
}

void NoSkinObjectSpawn::LoadAsset(const std::string& meshName, const std::string& materialName,
                                  const std::string& boneName) {
  const std::string type = ModelDataManager::EntityTypeName(mEntityType);
  // An empty name is only logged; loading goes on with it.
  if (meshName.empty()) {
    QLog::LogWarning(
        "NoSkinObjectSpawn LoadAsset, meshName is null. sceneKey={0}, materialName={1}, "
        "type= {2}",
        mSceneKey, materialName, type);
  }
  if (materialName.empty()) {
    QLog::LogWarning(
        "NoSkinObjectSpawn LoadAsset, materialName is null. sceneKey={0}, meshName={1}, "
        "type= {2}",
        mSceneKey, meshName, type);
  }
  mMeshFileName = meshName;
  mMaterialFileName = materialName;
  mBoneFileName = boneName;
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  std::shared_ptr<MeshHolder> holder = cache ? cache->TryGetCacheMesh(meshName) : nullptr;
  mMaterialObj = cache ? cache->TryGetCacheMaterial(materialName) : nullptr;

  BatchManager* batches = BatchManager::instance();
  if (!batches) return;
  // The completion callback holds this reference and so keeps the spawn alive while assets load.
  // It needs a spawn that is already owned by a shared_ptr.
  auto self = std::static_pointer_cast<NoSkinObjectSpawn>(shared_from_this());
  auto batch =
      batches->CreateBatchLoader([self](const BatchPtr& b) { self->AssetLoadingComplete(b); },
                                 NotFoundHandler(), mRapidCreate);
  batch->SetBatchName("NoSkinObjectSpawn");
  // The order of the three requests is a contract with YieldletHandleLoadingComplete, which finds
  // them by index. With nothing cached the queue is mesh 0, skeleton 1, material 2; with the mesh
  // cached it is skeleton 0, material 1.
  if (holder) {
    LoadMesh(holder, meshName);
  } else {
    batches->AddDependentLoaderToBatch(batch, GetResPath(meshName), nullptr, LoaderPriority());
  }
  if (!boneName.empty()) {
    batches->AddDependentLoaderToBatch(batch, GetResPath(boneName), nullptr, LoaderPriority());
  }
  if (mMaterialObj) {
    CheckMaterialTextureHasInit(materialName, mMaterialObj);
  } else {
    batches->AddDependentLoaderToBatch(batch, GetResPath(materialName), nullptr, LoaderPriority());
  }
  // Nothing was queued, so no completion has to be waited for: the batch is cleared and the object
  // finished within this call.
  if (batch->totalDependentAssetNumInQueue() == 0) {
    WWWLoaderBatch::ClearBatch(batch);
    SetFinishedLoadAsset(true);
    FinishObject();
  } else {
    // Set before the batch is submitted, so that it cannot overwrite the finished state set on
    // completion.
    SetFinishedLoadAsset(false);
    batch->CmpInsertElementToBatch();
  }
}

bool NoSkinObjectSpawn::LoadMesh(const std::shared_ptr<MeshHolder>& holder,
                                 const std::string& meshName) {
  if (mAlreadyDestroyed || !holder || !host::Alive(holder->MeshContent)) return false;
  // The model gets its own instance, as the holder's content is shared through the cache. The
  // holder is kept because its bone names are needed when the skeleton arrives.
  mMeshObj = host::Object::Instantiate(holder->MeshContent);
  mCachedHolder = holder;
  AddDependResKey(ResCacheType::ObjectType, meshName);
  return true;
}

bool NoSkinObjectSpawn::LoadMaterial() {
  if (mAlreadyDestroyed || !host::Alive(mMeshObj) || !mMaterialObj) return false;
  // The shared material is assigned, not a copy, so a later change to it shows on other models
  // that use it. The root's renderer is set separately; the search below leaves out inactive
  // children.
  if (auto own = mMeshObj->GetComponent<host::Renderer>()) own->SetSharedMaterial(mMaterialObj);
  for (const auto& renderer : mMeshObj->GetComponentsInChildren<host::Renderer>(false)) {
    renderer->SetSharedMaterial(mMaterialObj);
  }
  AddDependResKey(ResCacheType::MaterialType, mMaterialFileName);
  return true;
}

void NoSkinObjectSpawn::AddBoneToScenode(const std::shared_ptr<host::SceneObject>& skeleton,
                                         const std::shared_ptr<MeshHolder>& holder) {
  if (!host::Alive(mMeshObj) || !host::Alive(skeleton) || !holder) return;
  const auto& root = skeleton->transform();
  std::vector<std::shared_ptr<host::Transform>> bones;
  bones.reserve(holder->BoneContent.size());
  // The list follows the holder's order, since the mesh's weights refer to bones by index.
  for (const std::string& name : holder->BoneContent) {
    auto bone = FindBone(root, name);
    if (!bone) {
      // A skipped name would shift every later bone onto the wrong weights.
      QLog::LogWarning(
          "NoSkinObjectSpawn bone {0} not found in skeleton {1}, using the root. sceneKey={2}",
          name, skeleton->name(), mSceneKey);
      bone = root;
    }
    bones.push_back(std::move(bone));
  }
  // False keeps the skeleton's local position, rotation and scale under its new parent.
  root->SetParent(mMeshObj->transform(), false);
  // Now that the skeleton hangs under the mesh object, its own renderer would be drawn with the
  // model and be given its material by LoadMaterial.
  if (auto own = skeleton->GetComponent<host::SkinnedMeshRenderer>())
    host::Object::DestroyImmediate(own);
  if (auto skinned = mMeshObj->GetComponent<host::SkinnedMeshRenderer>()) skinned->SetBones(bones);
}

void NoSkinObjectSpawn::AssetLoadingComplete(const BatchPtr& batch) {
  if (CheckAlreadyDestroyed(batch)) return;
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    // No build follows an invalid batch, so FinishObject will not mark the factory ready; it goes
    // back to EMPTY instead.
    if (mTemplateFactory) mTemplateFactory->SetFactoryStatus(FactoryStatus::EMPTY);
    return;
  }
  CommonProxy::StartYieldletFunc(YieldletHandleLoadingComplete(batch));
}

host::Routine NoSkinObjectSpawn::YieldletHandleLoadingComplete(BatchPtr batch) {
  // Keeps the spawn alive while the routine runs.
  auto self = shared_from_this();
  // A reference into the batch, which the by-value parameter keeps alive across the waits.
  const auto& queue = batch->dependentLoaderQueue();
  size_t index = 0;
  ModelResourceManager* cache = ModelResourceManager::GetInstance();

  if (!mMeshObj) {
    // Another spawn may have cached the mesh since it was queued; the bundle is opened only if
    // not.
    std::shared_ptr<MeshHolder> holder = cache ? cache->TryGetCacheMesh(mMeshFileName) : nullptr;
    bool fromBundle = false;
    if (!holder && index < queue.size()) {
      holder = std::dynamic_pointer_cast<MeshHolder>(queue[index]->Load("meshHolder"));
      if (holder && cache) {
        cache->SetResCache(holder, ResCacheType::ObjectType, mMeshFileName, mEntityType);
      }
      fromBundle = true;
    }
    LoadMesh(holder, mMeshFileName);
    if (fromBundle) co_await host::NextFrame();
    // Advances even when the cache supplied the mesh, because its request still holds a place in
    // the queue. Without this the skeleton would be read from the mesh's entry.
    ++index;
  }

  if (!mBoneFileName.empty()) {
    if (index < queue.size()) {
      auto skeleton = queue[index]->LoadByInstantiate("characterbase");
      AddBoneToScenode(skeleton, mCachedHolder);
    }
    ++index;
    co_await host::NextFrame();
  }

  if (!mMaterialObj) {
    if (cache) mMaterialObj = cache->TryGetCacheMaterial(mMaterialFileName);
    if (!mMaterialObj && index < queue.size()) {
      std::shared_ptr<host::Material> material;
      LoadMaterialFromBundle(material, *queue[index], mMaterialFileName);
      mMaterialObj = material;
      if (material && cache) {
        cache->SetResCache(material, ResCacheType::MaterialType, mMaterialFileName, mEntityType);
      }
      // The wait follows an attempt to load from the bundle; a material found in the cache costs
      // no extra frame.
      co_await host::NextFrame();
    }
    if (mMaterialObj) CheckMaterialTextureHasInit(mMaterialFileName, mMaterialObj);
    ++index;
  }

  FinishObject();
  // Given back last, after the final read from the queue.
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
}

void NoSkinObjectSpawn::FinishObject() {
  // Comes first because it needs both the mesh object and the material, which are let go below.
  // Without a material it changes nothing and the object is still handed over.
  LoadMaterial();
  KeepBuiltObject(mMeshObj);
  mMeshObj.reset();
  mMaterialObj.reset();
  mCachedHolder.reset();
  SetFinishedLoadAsset(true);
  SetTemplateFactoryReady();
}

}  // namespace orv
