#pragma once
// The model product: gives the `Model` articles of a scene's Main tree their meshes, materials,
// textures and lightmap values, then combines them for static batching under the tree root's
// object. It runs after the plain product made the articles' objects. Meshes are loaded once per
// asset key per scene (`meshMap`, emptied by Clear); materials once per name (the article
// loader's `mSceneMatDic`); textures and cube maps once per name (its `sceneArticleTextures`).
// Every `Model` article sets up its own materials, also when another article loaded its mesh.
//
// Ownership: the meshes are the bundles' assets; the objects belong to the engine scene. Main
// thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/base_product.h"
#include "engine/scene/scene_article.h"
#include "engine/scene/scene_article_tree.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"

namespace orv {

class WWWLoader;

class ModelProduct : public BaseProduct<std::shared_ptr<SceneArticleTree>> {
 public:
  ModelProduct() {
    initlizedComplate = [this] { InitData(); };
  }

  void Clear() override;
  void Execute() override;
  const std::shared_ptr<SceneArticleTree>& Data() const { return data; }

  std::vector<std::shared_ptr<host::SceneObject>> combineScenode;
  std::map<std::string, std::shared_ptr<host::Mesh>> meshMap;

 private:
  void InitData() {}
  // The article's materials from their descriptions, each made once per scene; textures come
  // from `chartlet` (the article's texture bundle; may be null).
  static void SetMaterials(const SceneArticle& node, WWWLoader* chartlet);
  // Lightmap values and materials on the object's renderer; the object joins `combine`.
  void SetMeshNode(const SceneArticle* node, const std::shared_ptr<host::SceneObject>& object,
                   std::vector<std::shared_ptr<host::SceneObject>>& combine);

  // Shared scratch list for the renderer's materials.
  std::vector<std::shared_ptr<host::Material>> materials_;
};

}  // namespace orv
