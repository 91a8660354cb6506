#pragma once
// KitonObjctSpawn: builds a model from a ready-made object stored whole in one bundle: the
// bundle's main asset is copied and used as it comes, as the template of the model's template
// factory. Takes nothing from the model cache and puts nothing into it.
//
// Main thread only.
#include <string>

#include "engine/models/object_spawn.h"

namespace orv {

class KitonObjctSpawn : public ObjectSpawn {
 public:
  KitonObjctSpawn(int id, int sceneKey, EntityType entityType, bool useDummy, bool rapidCreate);

  void Reset() override;
  void CreateWithConfig(const VisualPropertyInfo& description) override;

  void LoadAsset(const std::string& name);
  void AssetLoadingComplete(const BatchPtr& batch);

  const std::string& KitonName() const { return mKitonName; }

 private:
  std::string mKitonName;
};

}  // namespace orv
