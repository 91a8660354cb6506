#pragma once
// SkinObjectSpawn: the common base of the skinned spawns. A skinned model is a skeleton object
// (bones and a clip animation component, the asset "characterbase" of a skeleton bundle), a clip
// set and one or more parts, each a skinned mesh ("meshHolder" of a mesh bundle) with a material.
// The base keeps the parts (keyed by lower-cased part name), requests each part's mesh and
// material from the cache or through the build's batch, walks the completed batch in queue order
// (one entry per loader at assetParams[batchParams[i]]), attaches the clips and finishes the build.
//
// A rapid-create model walks its batch inside the completion call; any other walks it on a
// routine that spends one frame per material and per clip set (the clip set loaded asynchronously
// on a nested routine unless CommonConst::OpenAsyncLoadAnimation is off).
//
// The scratch lists are class-wide and used by one finishing step at a time. Main thread only.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/insertion_ordered_map.h"
#include "engine/models/object_spawn.h"
#include "engine/models/part_element.h"
#include "host/loop/routine.h"
#include "host/render/mesh.h"
#include "host/scene/transform.h"

namespace orv {

class SkinObjectSpawn : public ObjectSpawn {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;
  using ClipSet = std::vector<std::shared_ptr<host::Object>>;
  using Configuration = InsertionOrderedMap<std::string, std::shared_ptr<PartElement>>;

  static constexpr int mMaxPartCount = 10;

  // The shared scratch of the finishing steps.
  struct ScratchLists {
    std::vector<host::CombineInstance> mDiffMatCombineIns;
    std::vector<std::vector<host::CombineInstance>> mSameMatCombineIns;
    std::vector<TransformPtr> mDiffMatBones;
    std::vector<std::vector<TransformPtr>> mSameMatBones;
    std::vector<std::shared_ptr<host::Material>> mTmpMaterials;
    std::vector<host::CombineInstance> mTmpCombineIns;
  };
  static ScratchLists& Scratch();

  SkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy, bool rapidCreate);

  void Reset() override;
  void Destroy() override;

  // The skeleton from a completed skeleton bundle; the base does nothing.
  virtual void LoadBoneAsset(WWWLoader& loader, int position);
  // The clips of a completed clip bundle onto the target; the base does nothing.
  virtual void LoadAnimAsset(WWWLoader& loader, const ObjectPtr& target, int position);
  // The same as a routine; the base waits one frame.
  virtual host::Routine YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> loader, ObjectPtr target,
                                              int position);

  // A new part (replacing one of that name) and its asset requests; false (warning) when the mesh
  // or the material name is empty.
  bool LoadElement(const std::string& part, const std::string& meshName,
                   const std::string& materialName, const BatchPtr& batch);
  // Cached assets go into the part at once; the others get a loader entry in the batch.
  bool CreateElementAsset(const std::string& part, const std::string& meshName,
                          const std::string& materialName, const BatchPtr& batch);
  bool LoadMesh(const std::string& part, const std::shared_ptr<host::Object>& mesh,
                const std::string& meshName);
  bool LoadMaterial(const std::string& part, const std::shared_ptr<host::Material>& material,
                    const std::string& materialName);
  // Takes the object as this model's skeleton (offered to the factory as its template).
  void LoadBone(const ObjectPtr& obj, const std::string& boneName, bool needCache);
  // Adds the clips to the object's animation component unless it already holds clips.
  void AddAnimClip(const ObjectPtr& obj, const std::optional<ClipSet>& clips,
                   const std::string& animName);
  // One cache reference per clip set and spawn.
  void AddAnimDependResKey(const std::string& animName);

  void AssetLoadingComplete(const BatchPtr& batch);
  void HandleLoadingComplete(const BatchPtr& batch, bool changeElement);
  host::Routine YieldletHandleLoadingComplete(BatchPtr batch, bool changeElement);
  void LoadMeshAsset(WWWLoader& loader, int position);
  void LoadMaterialAsset(WWWLoader& loader, int position);
  // Every part back to its pool.
  void ClearConfiguration();

  const std::string& BoneName() const { return mBoneName; }
  const std::string& AnimName() const { return mAnimName; }
  // The parts; none after Destroy.
  const Configuration* CurrentConfiguration() const {
    return mCurrentConfiguration ? &*mCurrentConfiguration : nullptr;
  }
  const std::shared_ptr<PartElement>* FindPart(const std::string& part) const;

 protected:
  // Adds a loader for the path with this spawn's priority, records the entry's position in the
  // batch and appends the entry to the loader's parameters.
  std::shared_ptr<WWWLoader> AddEntryLoader(const BatchPtr& batch, const std::string& path,
                                            bool loadAll, std::vector<std::any> entry);
  // The batch of a build: completion AssetLoadingComplete, immediate when rapid-create.
  BatchPtr CreateBuildBatch(const std::string& name);
  // The string at that index of a loader's parameters; empty when there is none.
  static std::string EntryString(const std::vector<std::any>& params, size_t index);
  // The cached material of the name (`cached` true), or else the one made from the loader's
  // bundle, then cached.
  std::shared_ptr<host::Material> MaterialFromLoader(WWWLoader& loader, const std::string& name,
                                                     bool& cached);
  // After the requests: a batch with loaders is closed (load unfinished); an empty one is
  // cleared and the build (or the part change) completes at once.
  void CloseRequests(const BatchPtr& batch, bool changeElement);
  // Every clip of the loader's bundle, asynchronously; a failed request (warning) falls back to
  // a synchronous load.
  host::Routine LoadAllClipsAsync(std::shared_ptr<WWWLoader> loader, std::shared_ptr<ClipSet> out);
  // The bone bound to each name: the transform `pick` finds, or (warning) the skeleton root, so
  // that no later bone shifts onto another's weights.
  void BindBones(const std::vector<std::string>& names, const TransformPtr& root,
                 const std::function<TransformPtr(const std::string&)>& pick,
                 std::vector<TransformPtr>& bones) const;
  // Every transform under the root, the root first, depth first, inactive descendants skipped.
  static std::vector<TransformPtr> CollectTransforms(const ObjectPtr& root);

  std::string mBoneName;
  std::string mAnimName;
  std::optional<std::vector<TransformPtr>> mAllBones;
  std::optional<std::vector<std::string>> mAlreadyAddAnimDependList;
  std::optional<Configuration> mCurrentConfiguration;

 private:
  struct WalkEntry {
    std::shared_ptr<WWWLoader> loader;
    int position = 0;
    ModelAssetType type{};
  };
  // The batch's i-th loader with its entry; none (the batch's count lowered) ends the walk.
  static std::optional<WalkEntry> EntryAt(const BatchPtr& batch, size_t i);
  void FinishWalk(const BatchPtr& batch, bool changeElement);
  // One entry of the walk, clips loaded at once.
  void ApplyEntry(const WalkEntry& entry);
  PartElement* Part(const std::string& part);
};

}  // namespace orv
