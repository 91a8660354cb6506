// Feeds arbitrary bytes to the article tree reader (the object-graph parser and the mapping onto
// articles). A tree that is read must be a tree: every node met once from the root and from the
// sky box, and every `parent` link pointing at a node of the tree or at none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/resources/file_helper_ex.h"
#include "engine/scene/scene_article_tree.h"

namespace {

void Collect(const std::shared_ptr<orv::SceneArticle>& start,
             std::unordered_set<const orv::SceneArticle*>& seen) {
  if (!start || seen.contains(start.get())) return;
  std::vector<const orv::SceneArticle*> pending{start.get()};
  seen.insert(start.get());
  while (!pending.empty()) {
    const orv::SceneArticle* n = pending.back();
    pending.pop_back();
    for (const auto& c : n->childNodes) {
      if (!c || !seen.insert(c.get()).second) std::abort();  // two parents or a cycle
      pending.push_back(c.get());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto tree = orv::FileHelperEx::DeSerializeObject<orv::SceneArticleTree>(
      std::span<const uint8_t>(data, size), &error);
  if (!tree) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::unordered_set<const orv::SceneArticle*> seen;
  Collect(tree->root, seen);
  Collect(tree->skyBoxNode, seen);
  for (const orv::SceneArticle* n : seen) {
    if (n->parent != nullptr && !seen.contains(n->parent)) std::abort();
  }
  return 0;
}
