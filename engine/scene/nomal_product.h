#pragma once
// The plain product: one scene object per article of a scene's Main tree (named after the
// article's key, with its local transform), then the hierarchy. Only `Nomal` articles act as
// parents; the first `Nomal` article of a key is the one registered. An article whose parent key
// names no registered `Nomal` article keeps its object at the top of the scene. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/scene/base_product.h"
#include "engine/scene/scene_article.h"
#include "engine/scene/scene_article_tree.h"

namespace orv {

class NomalProduct : public BaseProduct<std::shared_ptr<SceneArticleTree>> {
 public:
  NomalProduct() {
    initlizedComplate = [this] { InitData(); };
  }

  void Execute() override;
  // Destroys the scene object of every article of the tree.
  void Release();

  // The parent registry of the last Execute: key -> the first `Nomal` article of that key.
  std::map<std::string, std::shared_ptr<SceneArticle>> partents;

 private:
  void InitData() {}
};

}  // namespace orv
