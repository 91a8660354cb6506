#pragma once
// MultiSkinObjectSpawn: builds a model of two or more parts (one skeleton, one clip set, for each
// part a skinned mesh and a material) and merges every part into one skinned renderer on the
// skeleton. Skeletons and clip sets come from the model cache whenever it has them. Parts can be
// changed at run time (fashion changes): ChangeElement loads only what changed and the model then
// rebuilds its object.
//
// Merged meshes are named after their owner: "<key>_newMesh" for the template's (released with
// the template), "<key>_changeElement" for a model's own after a part change (released with the
// model's object). An in-place rebuild refills the renderer of the previous merge, which is never
// taken as a source again; the root is never destroyed.
//
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/models/skin_object_spawn.h"

namespace orv {

class MultiSkinObjectSpawn : public SkinObjectSpawn {
 public:
  // One merge source: the bone names a renderer is skinned to, and the renderer.
  using Source =
      std::pair<const std::vector<std::string>*, std::shared_ptr<host::SkinnedMeshRenderer>>;

  static inline const std::string ChangeElemetMeshName = "_changeElement";
  static inline const std::string NewMeshName = "_newMesh";

  // The material-combine flag has no effect.
  MultiSkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy, bool rapidCreate,
                       bool materialCombine = false);

  void CreateWithConfig(const VisualPropertyInfo& description) override;
  void ChangeElement(const VisualPropertyInfo& description) override;
  std::shared_ptr<host::SceneObject> CombineScenode(const std::shared_ptr<host::SceneObject>& root,
                                                    bool changeElement) override;
  void LoadBoneAsset(WWWLoader& loader, int position) override;
  void LoadAnimAsset(WWWLoader& loader, const ObjectPtr& target, int position) override;
  host::Routine YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> loader, ObjectPtr target,
                                      int position) override;

  void LoadBoneElement(const BatchPtr& batch);
  void ChangeAssetLoadingComplete(const BatchPtr& batch);
  // Merges the sources onto the skeleton; their objects (never the skeleton) are destroyed at the
  // end of the frame.
  void Combine(const std::shared_ptr<host::SceneObject>& skeleton,
               const std::vector<Source>& sources);

  bool HaveCreatedRes() const { return mHaveCreatedRes; }
  bool CombineEnabled() const { return combine; }
  const std::vector<std::string>& RootBonesNames() const { return rootBonesNames; }
  // A mesh one of the merges made.
  static bool IsMergedMesh(const std::shared_ptr<host::Mesh>& mesh);

 private:
  bool mHaveCreatedRes = false;
  bool combine = false;
  std::vector<std::string> rootBonesNames;
};

}  // namespace orv
