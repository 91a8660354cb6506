#pragma once
// The terrain product: holds the batch that loaded the scene's data bundle (set when its assets
// are read). It builds nothing. Main thread only.

#include <memory>

#include "engine/resources/www_loader_batch.h"
#include "engine/scene/base_product.h"
#include "host/scene/scene_object.h"

namespace orv {

class MTEModelProduct : public BaseProduct<std::shared_ptr<WWWLoaderBatch>> {
 public:
  MTEModelProduct() {
    initlizedComplate = [this] { InitData(); };
  }

  void Execute() override {}

  // Kept with the batch; nothing sets it.
  std::shared_ptr<host::SceneObject> terrainScenode;

 private:
  void InitData() {}
};

}  // namespace orv
