#pragma once
// The animated-article product: builds an animated scene article as a model when the article
// comes into view. onSceneArticleEnter finds the article by its index, describes it (its own and
// its `Model` descendants' meshes and first materials) and creates a scene-article model (scene
// key 1010, type SceneAnimArticle); once built, the model is parented under the tree root's
// object, placed from the article and plays the article's first clip, or is handed to
// `aoiObjctCallBackLua` when that is set. Nothing in the engine drives it yet: its tree, its Lua
// function and its handlers are set by whoever connects it.
//
// Ownership: the model manager owns the models made here. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/models/model_data.h"
#include "engine/scene/base_product.h"
#include "engine/scene/scene_article.h"
#include "engine/scene/scene_article_tree.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/render/mesh.h"

namespace orv {

class ModelAnimProduct : public BaseProduct<std::shared_ptr<SceneArticleTree>> {
 public:
  using AoiHandle = std::function<void(int type, int type_id)>;

  static constexpr int kSceneKey = 1010;

  ModelAnimProduct() {
    initlizedComplate = [this] { InitData(); };
  }

  void Execute() override {}
  const std::shared_ptr<SceneArticleTree>& Data() const { return data; }

  // The article whose `index` is type_id becomes a model; nothing without a tree or article.
  void onSceneArticleEnter(int type, int type_id);
  void onSceneArticleLeave(int /*type*/, int /*typeid*/) {}

  host::lua::FunctionRef aoiObjctCallBackLua;
  std::map<std::string, std::shared_ptr<host::Mesh>> meshMap;
  AoiHandle aoiEnterHandle;
  AoiHandle aoiLeaveHandle;
  host::Vector2 aoiPos;

 private:
  void InitData() {}
  void OnModelCreated(const std::shared_ptr<ModelData>& model, const SceneArticle& article);
};

}  // namespace orv
