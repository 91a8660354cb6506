#include "engine/foundation/object_tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

class Article : public ObjectNode<Article> {};

std::shared_ptr<Article> Node(const std::string& key, const std::string& parent, int index = 0) {
  auto n = std::make_shared<Article>();
  n->key = key;
  n->parentIndex = parent;
  n->index = index;
  return n;
}

// Pre-order keys of every node the search visits (the visitor never accepts).
std::string Visit(ObjectTree<Article>& tree, const std::shared_ptr<Article>& start = nullptr) {
  std::string order;
  EXPECT_EQ(tree.Iterator(
                [&](Article& a) -> Article* {
                  order += a.key;
                  return nullptr;
                },
                start),
            nullptr);
  return order;
}

auto Accept(const std::string& key) {
  return [key](Article& a) -> Article* { return a.key == key ? &a : nullptr; };
}

TEST(ObjectTree, BuildsFromAFlatSequenceAndVisitsInPreOrder) {
  ObjectTree<Article> tree;
  EXPECT_EQ(tree.Iterator(Accept("A")), nullptr);  // Empty tree.
  for (auto n : {Node("A", ""), Node("B", "A"), Node("C", "B"), Node("D", "A"), Node("E", "B"),
                 Node("F", "")}) {
    tree.Append(n);
  }
  EXPECT_EQ(Visit(tree), "ABCEDF");
  auto c = tree.Iterator(Accept("C"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent->key, "B");
  EXPECT_EQ(c->parent->parent, tree.root.get());
  // An empty parent key attaches under the root, with the root as parent.
  auto f = tree.Iterator(Accept("F"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent, tree.root.get());

  // A visitor that accepts the start node returns it without visiting its children.
  auto b = tree.Iterator(Accept("B"));
  EXPECT_EQ(tree.Iterator([](Article& a) { return &a; }, b), b);
  // A start node limits the search to its subtree.
  EXPECT_EQ(Visit(tree, b), "BCE");
  EXPECT_EQ(tree.Iterator(Accept("D"), b), nullptr);
}

TEST(ObjectTree, SharedKeysAttachToTheFirstInPreOrderAndOrphansStayOut) {
  ObjectTree<Article> tree;
  tree.Append(nullptr);
  tree.Append(Node("R", ""));
  tree.Append(Node("X", "R", 1));
  tree.Append(Node("Y", "R"));
  tree.Append(Node("X", "Y", 2));
  tree.Append(Node("K", "X"));
  auto orphan = Node("O", "nobody");
  tree.Append(orphan);
  EXPECT_EQ(Visit(tree), "RXKYX");
  auto k = tree.Iterator(Accept("K"));
  EXPECT_EQ(k->parent->index, 1);
  EXPECT_EQ(orphan->parent, tree.root.get());
  EXPECT_FALSE(orphan->IsAttached());
}

// Regression: re-attaching a node made a cycle that the recursive search never left.
TEST(ObjectTree, RefusesANodeThatIsAlreadyAttached) {
  test::LogCapture log;
  ObjectTree<Article> tree;
  auto a = Node("A", "");
  auto b = Node("B", "A");
  tree.Append(a);
  tree.Append(b);
  b->parentIndex = "B";
  tree.Append(b);  // Would hang b under itself.
  a->parentIndex = "B";
  tree.Append(a);  // Would hang the root under its child.
  EXPECT_EQ(b->AppendByParentKey(b), -1);
  EXPECT_EQ(Visit(tree), "AB");
  EXPECT_EQ(log.Count("already in a tree"), 3);
}

// Regression: attach, search and teardown recursed once per level and overflowed the stack.
TEST(ObjectTree, DeepChainsNeedNoRecursion) {
  constexpr int kDepth = 300000;
  std::weak_ptr<Article> survivor_parent;
  std::shared_ptr<Article> survivor;
  {
    ObjectTree<Article> tree;
    auto prev = Node("0", "");
    tree.Append(prev);
    for (int i = 1; i < kDepth; ++i) {
      auto n = Node(std::to_string(i), std::to_string(i - 1));
      ASSERT_EQ(prev->AppendByParentKey(n), 0);
      prev = n;
    }
    // A deep attach through the root walks the whole chain.
    auto tail = Node("tail", std::to_string(kDepth - 1));
    tree.Append(tail);
    auto found = tree.Iterator(Accept("tail"));
    ASSERT_EQ(found, tail);
    EXPECT_EQ(found->parent, prev.get());
    survivor = tree.Iterator(Accept("5"));
    survivor_parent = tree.Iterator(Accept("4"));
    prev.reset();
  }
  // The tree is gone; a node held elsewhere survives, unlinked.
  EXPECT_TRUE(survivor_parent.expired());
  EXPECT_EQ(survivor->parent, nullptr);
  EXPECT_FALSE(survivor->IsAttached());
}

}  // namespace
}  // namespace orv
