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

// The node of that key itself, taken from the visitor (the search answers the start's child).
Article* Find(ObjectTree<Article>& tree, const std::string& key) {
  Article* found = nullptr;
  tree.Iterator([&](Article& a) -> Article* {
    if (a.key == key) found = &a;
    return found;
  });
  return found;
}
std::shared_ptr<Article> FindShared(ObjectTree<Article>& tree, const std::string& key) {
  Article* a = Find(tree, key);
  if (!a || a == tree.root.get()) return a ? tree.root : nullptr;
  for (const auto& c : a->parent->childNodes)
    if (c.get() == a) return c;
  return nullptr;
}

TEST(ObjectTree, BuildsFromAFlatSequenceAndVisitsInPreOrder) {
  ObjectTree<Article> tree;
  EXPECT_EQ(tree.Iterator(Accept("A")), nullptr);  // Empty tree.
  for (auto n : {Node("A", ""), Node("B", "A"), Node("C", "B"), Node("D", "A"), Node("E", "B"),
                 Node("F", "")}) {
    tree.Append(n);
  }
  EXPECT_EQ(Visit(tree), "ABCEDF");
  Article* c = Find(tree, "C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent->key, "B");
  EXPECT_EQ(c->parent->parent, tree.root.get());
  // An empty parent key attaches under the root, with the root as parent.
  Article* f = Find(tree, "F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent, tree.root.get());

  // A visitor that accepts the start node returns it without visiting its children.
  auto b = tree.Iterator(Accept("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->key, "B");
  EXPECT_EQ(tree.Iterator([](Article& a) { return &a; }, b), b);
  // A start node limits the search to its subtree.
  EXPECT_EQ(Visit(tree, b), "BCE");
  EXPECT_EQ(tree.Iterator(Accept("D"), b), nullptr);
}

// The search answers the start node, or the start's child whose subtree holds the accepted node,
// never a deeper node: the code used to answer the accepted node itself.
TEST(ObjectTree, ASearchAnswersTheStartsChildOnWhoseSubtreeItStopped) {
  ObjectTree<Article> tree;
  for (auto n : {Node("A", ""), Node("B", "A"), Node("C", "B"), Node("E", "C"), Node("D", "A")})
    tree.Append(n);
  auto b = tree.root->childNodes.front();
  struct Case {
    const char* key;
    const char* from;    // empty: the root
    const char* answer;  // empty: none
  };
  for (const Case& c : {Case{"A", "", "A"}, Case{"B", "", "B"}, Case{"C", "", "B"},
                        Case{"E", "", "B"}, Case{"D", "", "D"}, Case{"E", "B", "C"},
                        Case{"C", "B", "C"}, Case{"D", "B", ""}, Case{"Z", "", ""}}) {
    SCOPED_TRACE(std::string(c.key) + " from " + c.from);
    auto found = tree.Iterator(Accept(c.key), std::string(c.from).empty() ? nullptr : b);
    EXPECT_EQ(found ? found->key : std::string(), c.answer);
  }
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
  Article* k = Find(tree, "K");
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
    Article* found = Find(tree, "tail");
    ASSERT_EQ(found, tail.get());
    EXPECT_EQ(found->parent, prev.get());
    EXPECT_EQ(tree.Iterator(Accept("tail")), tree.root->childNodes.front());
    survivor = FindShared(tree, "5");
    survivor_parent = FindShared(tree, "4");
    prev.reset();
  }
  // The tree is gone; a node held elsewhere survives, unlinked.
  EXPECT_TRUE(survivor_parent.expired());
  EXPECT_EQ(survivor->parent, nullptr);
  EXPECT_FALSE(survivor->IsAttached());
}

}  // namespace
}  // namespace orv
