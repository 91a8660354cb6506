#pragma once
// A tree of ObjectNode items assembled from a flat sequence (each node names its parent by key; a
// node must be appended after its parent) and searched depth first, in pre-order, by a visitor.
// The tree owns its root, and through it every node. Searches are iterative. Main thread only.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/object_node.h"

namespace orv {

template <typename T>
class ObjectTree {
 public:
  // The visitor: a non-null answer accepts the node it was given.
  using PushNodeCallBack = std::function<T*(T&)>;
  // The search from `start`: `start` itself when the visitor accepts it, otherwise the child of
  // `start` on whose subtree the first accepted node lies (not that node itself), or null when
  // the visitor accepts none.
  using GetAssingNode =
      std::function<std::shared_ptr<T>(const PushNodeCallBack&, const std::shared_ptr<T>&)>;

  ObjectTree() : assingNode(&ObjectTree::Search) {}
  virtual ~ObjectTree() = default;

  // A missing node is ignored; the first node becomes the root. Otherwise the node's `parent` is
  // set to the root and it is offered to the root; a node whose parent key names no node of the
  // tree is not attached.
  void Append(const std::shared_ptr<T>& apNode) {
    if (!apNode) return;
    if (!root) {
      if (apNode->attached_) return;
      apNode->attached_ = true;
      root = apNode;
      return;
    }
    if (apNode->attached_ || apNode == root) {
      root->AppendByParentKey(apNode);  // Logs the refusal.
      return;
    }
    apNode->parent = root.get();
    root->AppendByParentKey(apNode);
  }

  // Searches from `iteratorStart`, or from the root when it is null.
  std::shared_ptr<T> Iterator(const PushNodeCallBack& pushNodeCallBack,
                              const std::shared_ptr<T>& iteratorStart = nullptr) {
    return assingNode(pushNodeCallBack, iteratorStart ? iteratorStart : root);
  }

  std::shared_ptr<T> root;
  GetAssingNode assingNode;

 protected:
  // For readers that rebuild a stored tree whose links are settled already: `node` becomes the
  // root, and `child` goes last under `parent`, each marked attached.
  void SetRoot(const std::shared_ptr<T>& node) {
    node->attached_ = true;
    root = node;
  }
  static void LinkChild(T& parent, const std::shared_ptr<T>& child) { parent.Adopt(child); }

 private:
  static std::shared_ptr<T> Search(const PushNodeCallBack& visit, const std::shared_ptr<T>& start) {
    if (!start || !visit) return nullptr;
    if (visit(*start) != nullptr) return start;
    // Each entry carries the child of `start` whose subtree it is in.
    std::vector<std::pair<std::shared_ptr<T>, std::shared_ptr<T>>> stack;
    for (auto it = start->childNodes.rbegin(); it != start->childNodes.rend(); ++it)
      stack.emplace_back(*it, *it);
    while (!stack.empty()) {
      auto [n, top] = std::move(stack.back());
      stack.pop_back();
      if (visit(*n) != nullptr) return top;
      for (auto it = n->childNodes.rbegin(); it != n->childNodes.rend(); ++it)
        stack.emplace_back(*it, top);
    }
    return nullptr;
  }
};

}  // namespace orv
