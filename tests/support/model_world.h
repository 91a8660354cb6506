#pragma once
// The model side the template and spawn tests drive: a registry of test models (id -> spawn)
// standing in for the model manager, and a small spawn standing in for the later kinds.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/models/model_registry.h"
#include "engine/models/object_spawn.h"

namespace orv::test {

class TestModels : public ModelRegistry {
 public:
  TestModels() { Install(this); }
  ~TestModels() override { Install(nullptr); }

  bool HasModelData(int id) const override { return spawns.contains(id); }
  ObjectSpawn* GetObjectSpawn(int id) const override {
    auto it = spawns.find(id);
    return it == spawns.end() ? nullptr : it->second.get();
  }
  void CreateWithConfig(int id) override { rebuilt.push_back(id); }
  int GetModelDataCount() const override { return static_cast<int>(spawns.size()); }

  std::map<int, std::shared_ptr<ObjectSpawn>> spawns;
  std::vector<int> rebuilt;  // ids asked to assemble again
};

// A kind of its own: its constructor resets like the real kinds, its combine step is scripted,
// and it exposes what the tests look at.
class TestSpawn : public ObjectSpawn {
 public:
  TestSpawn(int id, int sceneKey, EntityType type, bool useDummy = false, bool rapid = false)
      : ObjectSpawn(id, sceneKey, type, useDummy, rapid) {
    Reset();
    FinishConstruction(rapid);
  }

  std::shared_ptr<host::SceneObject> CombineScenode(const std::shared_ptr<host::SceneObject>& root,
                                                    bool changeElement) override {
    ++combines;
    if (combine) return combine(root, changeElement);
    return root;
  }
  void CreateWithConfig(const VisualPropertyInfo& description) override {
    SetTemplateKey(mTemplateKey);
    TryUseDummyRes(description);
  }

  using ObjectSpawn::mCompleteThreadTextureCount;
  using ObjectSpawn::mDependResKeyList;
  using ObjectSpawn::mFinishedLoadAsset;
  using ObjectSpawn::mIsChangedElement;
  using ObjectSpawn::mScenode;
  using ObjectSpawn::mTotalThreadTextureCount;

  int combines = 0;
  std::function<std::shared_ptr<host::SceneObject>(const std::shared_ptr<host::SceneObject>&, bool)>
      combine;
};

}  // namespace orv::test
