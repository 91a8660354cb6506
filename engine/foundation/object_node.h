#pragma once
// One node of a keyed tree: an integer index, its own key and the key of its parent. `T` is the
// derived node type (a scene article is an ObjectNode of scene articles). A node owns its children
// (shared, so a tree may hand nodes out); the `parent` link does not own. Main thread only.
//
// Attaching walks the subtree iteratively in depth-first pre-order, so deep trees cannot exhaust
// the stack, and a node is attached at most once: attaching it again would make a cycle or a
// second path to it.

#include <memory>
#include <string>
#include <vector>

#include "engine/log/q_log.h"

namespace orv {

template <typename T>
class ObjectNode {
 public:
  ObjectNode() = default;
  // Takes the subtree apart iteratively (a long chain would otherwise recurse once per node).
  // Nodes still held elsewhere survive with their own subtree, unlinked from the dying parent.
  virtual ~ObjectNode() {
    std::vector<std::shared_ptr<T>> pending = std::move(childNodes);
    while (!pending.empty()) {
      std::shared_ptr<T> n = std::move(pending.back());
      pending.pop_back();
      if (n.use_count() == 1) {
        for (auto& c : n->childNodes) pending.push_back(std::move(c));
        n->childNodes.clear();
      } else {
        n->parent = nullptr;
        n->attached_ = false;
      }
    }
  }
  ObjectNode(const ObjectNode&) = delete;
  ObjectNode& operator=(const ObjectNode&) = delete;

  const std::string& Key() const { return key; }
  const std::string& ParentIndex() const { return parentIndex; }
  int Index() const { return index; }
  bool IsAttached() const { return attached_; }

  // Attaches `appendChildNode` under the first node of this subtree, in pre-order, whose key equals
  // its parent key (directly under this node when its parent key is empty, leaving its `parent`
  // link as it was). 0 when attached; -1 when no node matches, or the node is missing, is this
  // node, or is already attached.
  int AppendByParentKey(const std::shared_ptr<T>& appendChildNode) {
    T* child = appendChildNode.get();
    if (child == nullptr) return -1;
    if (child->attached_ || child == Self()) {
      QLog::LogWarning("ObjectNode: node \"{0}\" is already in a tree; not attached again",
                       child->key);
      return -1;
    }
    if (child->parentIndex.empty()) {
      Adopt(appendChildNode);
      return 0;
    }
    std::vector<ObjectNode*> stack{this};
    while (!stack.empty()) {
      ObjectNode* n = stack.back();
      stack.pop_back();
      if (n->key == child->parentIndex) {
        child->parent = n->Self();
        n->Adopt(appendChildNode);
        return 0;
      }
      for (auto it = n->childNodes.rbegin(); it != n->childNodes.rend(); ++it) {
        stack.push_back(it->get());
      }
    }
    return -1;
  }

  int index = 0;
  std::string parentIndex;
  std::string key;
  T* parent = nullptr;
  std::vector<std::shared_ptr<T>> childNodes;

 private:
  template <typename>
  friend class ObjectTree;

  T* Self() { return static_cast<T*>(this); }
  void Adopt(const std::shared_ptr<T>& child) {
    child->attached_ = true;
    childNodes.push_back(child);
  }

  bool attached_ = false;
};

}  // namespace orv
