#pragma once
// SingleSkinObjectSpawn: builds a skinned model of exactly one part, stored under "body" whatever
// the description calls it. The skeleton bundle is always loaded (never taken from the cache);
// the clip set comes from the cache when it has it. With the model's sub-animation flag only the
// clips of the sub-animation name list are kept, cached apart under "<set>_subAnim". The material
// can be changed at run time (not on the dummy object).
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/models/skin_object_spawn.h"

namespace orv {

class SingleSkinObjectSpawn : public SkinObjectSpawn {
 public:
  static inline const std::string partName = "body";

  SingleSkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                        bool rapidCreate);

  void CreateWithConfig(const VisualPropertyInfo& description) override;
  bool ChangeMaterial(const std::string& materialName) override;
  std::shared_ptr<host::SceneObject> CombineScenode(const std::shared_ptr<host::SceneObject>& root,
                                                    bool changeElement) override;
  void LoadBoneAsset(WWWLoader& loader, int position) override;
  void LoadAnimAsset(WWWLoader& loader, const ObjectPtr& target, int position) override;
  host::Routine YieldletLoadAnimAsset(std::shared_ptr<WWWLoader> loader, ObjectPtr target,
                                      int position) override;

  void LoadBoneElement(const BatchPtr& batch);
  // The cached clip set of the name (empty: the spawn's own), the name gaining "_subAnim" when
  // the model uses sub-animations; `name` receives the name looked up.
  std::optional<ClipSet> TryGetCacheAnim(std::string& name, bool& useSubAnimRes) const;
  // The clips named in the sub-animation list, in set order.
  static ClipSet GetSubAnimList(const ClipSet& clips);
  void ChangeMaterialInternal(const std::shared_ptr<host::Material>& material,
                              const std::string& materialName);
  void ChangeMaterialLoadingComplete(const BatchPtr& batch);
};

}  // namespace orv
