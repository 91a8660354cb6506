#pragma once
// The mesh asset of a mesh bundle ("meshHolder"): the names of the bones the mesh is skinned to,
// in bone order, and the mesh's object template (carrying its skinned or plain renderer). In our
// bundles it is a data asset of type word "meshholder":
//   {"BoneContent": ["Bip_Hips", "Bip_Spine"], "MeshContent": "<template asset of the bundle>"}
// RegisterDecoder adds the word to the host's data-asset registry; the driver calls it at
// start-up (and the bundle tool, so that it can write such entries).
//
// Shared like every asset; the template belongs to the bundle. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/assets/data_assets.h"
#include "host/scene/scene_object.h"

namespace orv {

class MeshHolder : public host::DataAsset {
 public:
  static constexpr const char* kTypeWord = "meshholder";

  MeshHolder(std::string name, std::vector<std::string> bones,
             std::shared_ptr<host::SceneObject> content)
      : DataAsset(std::move(name), kTypeWord),
        BoneContent(std::move(bones)),
        MeshContent(std::move(content)) {}

  // False when the registry refused the word.
  static bool RegisterDecoder();

  std::vector<std::string> BoneContent;
  std::shared_ptr<host::SceneObject> MeshContent;
};

}  // namespace orv
