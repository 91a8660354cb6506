/*
 * Builds the scene objects of an article tree and links them into a hierarchy. Execute walks the
 * tree twice: the first pass creates the objects and fills `partents`, the second looks up each
 * article's parent key there and attaches its object. Release walks the same tree and destroys the
 * objects still alive.
 */
#include "engine/scene/nomal_product.h"

#include <vector>

#include "engine/scene/scene_load_article.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

// Every article from `root`, depth first in pre-order.
template <typename F>
void Walk(const std::shared_ptr<SceneArticle>& root, F&& visit) {
  if (!root) return;
  std::vector<std::shared_ptr<SceneArticle>> stack{root};
  while (!stack.empty()) {
    std::shared_ptr<SceneArticle> node = std::move(stack.back());
    stack.pop_back();
    visit(node);
    // Children are pushed in reverse so that the first is popped first; among equal keys this
    // order decides which article is registered.
    for (auto it = node->childNodes.rbegin(); it != node->childNodes.rend(); ++it) {
      stack.push_back(*it);
    }
  }
}

}  // namespace

void NomalProduct::Execute() {
  partents.clear();
  if (!data) return;
  SceneLoadArticle& loader = SceneLoadArticle::Instance();
  Walk(data->root, [&](const std::shared_ptr<SceneArticle>& node) {
    loader.CreateNode(*node);
    if (node->articleObjectType == ArticleObjectType::Nomal) {
      partents.try_emplace(node->Key(), node);
    }
  });
  // Parents are found by key and may come later in the walk than their children, hence the second
  // pass.
  Walk(data->root, [&](const std::shared_ptr<SceneArticle>& node) {
    auto found = partents.find(node->ParentIndex());
    if (found == partents.end()) return;
    const SceneArticle& parent = *found->second;
    std::shared_ptr<host::SceneObject> parent_object =
        host::Alive(parent.go) ? parent.go : host::SceneObject::Find("models");
    if (!host::Alive(node->go) || !host::Alive(parent_object)) return;
    node->go->transform()->SetParent(parent_object->transform(), false);
    SceneLoadArticle::ResetInfo(*node->go, *node);
    SceneLoadArticle::ResetInfo(*parent_object, parent);
  });
}

void NomalProduct::Release() {
  if (!data) return;
  Walk(data->root, [](const std::shared_ptr<SceneArticle>& node) {
    if (host::Alive(node->go)) host::Object::Destroy(node->go);
  });
}

}  // namespace orv
