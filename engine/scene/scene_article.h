#pragma once
// One static article of a scene: a node of the scene's article tree that stands for one scene
// object (its key is the object's name) with the bundles, materials and transform to build it
// from. Filled by the tree reader or from a scene object (InitData). `go` is the object built for
// it at run time; the article does not own it beyond the shared handle. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/double_vector.h"
#include "engine/foundation/object_node.h"
#include "engine/scene/article_object_type.h"

namespace orv {

namespace host {
class SceneObject;
class Transform;
}  // namespace host

// What InitData takes from a scene object's renderer.
struct ArticleRendererInfo {
  std::vector<std::string> shared_materials;  // slot order; "" for an empty slot
  int lightmap_index = -1;
  DoubleVector lightmap_scale_offset;
};

class SceneArticle : public ObjectNode<SceneArticle> {
 public:
  // Fills the article from `transform`'s object: its name as key, its local position, Euler angles
  // and scale (w = 0); with a renderer, its non-empty material names, its lightmap values when the
  // index is neither -1 nor 65535, and the type Model.
  void InitData(const host::Transform& transform, int index, const std::string& parentkey,
                const ArticleRendererInfo* renderer = nullptr);

  int32_t lightmappingIndex = 0;
  std::string assetbundle;      // "scene/component/{0}_mesh.assetpk", "..._chartlet.assetpk"
  std::string animAssetbundle;  // "scene/component/{0}_anim.assetpk", or empty
  std::string assetkey;         // the mesh's asset name in its mesh bundle
  DoubleVector lightmappingOffsets;
  DoubleVector position;
  DoubleVector rotate;  // Euler angles in degrees
  DoubleVector scale;
  std::vector<std::string> matList;
  std::vector<std::string> animList;
  std::map<std::string, std::string> materialDictionary;  // stored by the tools; not read
  ArticleObjectType articleObjectType = ArticleObjectType::Nomal;
  std::shared_ptr<host::SceneObject> go;
};

}  // namespace orv
