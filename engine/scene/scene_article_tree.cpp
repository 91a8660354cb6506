/*
 * Rebuilds the article tree from a generic object graph in two stages. Walk follows the child
 * lists from the root, and from the sky box if it was not met there, while Article turns each
 * object into one node and remembers it by id. Parent references are only noted on the way and
 * resolved by LinkParents once all nodes exist. The mapper's tables are shared by both walks,
 * which is how a child claimed twice is noticed. Any failure abandons the whole tree.
 */
#include "engine/scene/scene_article_tree.h"

#include <limits>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/foundation/object_graph_reader.h"

namespace orv {

namespace {

using Value = ObjectGraph::Value;
using ValueKind = ObjectGraph::ValueKind;
using ObjectKind = ObjectGraph::ObjectKind;

// Maps the graph's article objects onto nodes, each object once.
class ArticleMapper {
 public:
  ArticleMapper(const ObjectGraph& graph, std::string* error) : g_(graph), error_(error) {}

  // Keeps only the first message, so the most specific one wins: when Int32 rejects an article's
  // index, its text stays and Article's later "bad member index" is dropped. Returns false so that
  // a caller can report and fail in one statement.
  bool Fail(std::string message) {
    if (error_ != nullptr && error_->empty()) *error_ = std::move(message);
    return false;
  }

  // Accepts either integer kind if the value fits: 2147483647 passes, 2147483648 is refused and
  // not cut down. The unsigned case compares the raw bits, as a large unsigned value read as
  // signed could look negative and pass.
  bool Int32(const Value& v, std::string_view member, int32_t& out) {
    if (v.kind == ValueKind::Int || v.kind == ValueKind::UInt) {
      const bool fits = v.kind == ValueKind::Int
                            ? v.AsInt() >= std::numeric_limits<int32_t>::min() &&
                                  v.AsInt() <= std::numeric_limits<int32_t>::max()
                            : v.bits <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
      if (fits) {
        out = static_cast<int32_t>(v.AsInt());
        return true;
      }
    }
    return Fail("member " + std::string(member) + " is not a 32-bit integer");
  }

  // Text comes either directly in the value or through a string object; both end in the graph's
  // text table. A null reads as an empty string, so the two can't be told apart afterwards.
  bool String(const Value& v, std::string_view member, std::string& out) {
    out.clear();
    if (v.kind == ValueKind::Null) return true;
    if (v.kind == ValueKind::Text) {
      out = g_.texts[static_cast<size_t>(v.ref)];
      return true;
    }
    if (v.kind == ValueKind::Object) {
      const auto* o = g_.Find(v.ref);
      if (o->kind == ObjectKind::String) {
        out = g_.texts[o->first];
        return true;
      }
    }
    return Fail("member " + std::string(member) + " is not a string");
  }

  // Finds the components by name, so their stored order does not matter. A null, or a component
  // that is absent, leaves the default value; one that is present but not a number refuses the
  // vector.
  bool Vector(const Value& v, std::string_view member, DoubleVector& out) {
    out = {};
    if (v.kind == ValueKind::Null) return true;
    const ObjectGraph::Object* o = v.kind == ValueKind::Object ? g_.Find(v.ref) : nullptr;
    if (o == nullptr || o->kind != ObjectKind::Class) {
      return Fail("member " + std::string(member) + " is not a vector");
    }
    double* fields[] = {&out.x, &out.y, &out.z, &out.w};
    const char* names[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
      const Value* f = g_.Member(*o, names[i]);
      if (f == nullptr) continue;
      if (!f->IsNumber()) return Fail("member " + std::string(member) + " is not a vector");
      *fields[i] = f->Number();
    }
    return true;
  }

  // An enumeration: a primitive integer, or an object of one integer member.
  bool Enum(const Value& v, std::string_view member, int32_t& out) {
    if (v.kind == ValueKind::Object) {
      const auto* o = g_.Find(v.ref);
      // The member's name is not checked, only that there is exactly one.
      if (o->kind == ObjectKind::Class && o->count == 1)
        return Int32(g_.Values(*o)[0], member, out);
      return Fail("member " + std::string(member) + " is not an enumeration");
    }
    return Int32(v, member, out);
  }

  // A list: an object with one array member and an integer count (the first integer member), or a
  // bare array. The elements below the count.
  bool List(const Value& v, std::string_view member, std::span<const Value>& out) {
    out = {};
    if (v.kind == ValueKind::Null) return true;
    const ObjectGraph::Object* o = v.kind == ValueKind::Object ? g_.Find(v.ref) : nullptr;
    if (o != nullptr && o->kind == ObjectKind::Array) {
      out = g_.Values(*o);
      return true;
    }
    if (o == nullptr || o->kind != ObjectKind::Class) {
      return Fail("member " + std::string(member) + " is not a list");
    }
    const ObjectGraph::Object* array = nullptr;
    const Value* count = nullptr;
    int arrays = 0;
    for (const Value& m : g_.Values(*o)) {
      if (m.kind == ValueKind::Object && g_.Find(m.ref)->kind == ObjectKind::Array) {
        array = g_.Find(m.ref);
        ++arrays;
      } else if (count == nullptr && (m.kind == ValueKind::Int || m.kind == ValueKind::UInt)) {
        count = &m;
      }
    }
    // Two arrays would leave it open which one holds the items, and without a count the spare
    // slots could not be told from items.
    if (arrays != 1 || count == nullptr) {
      return Fail("member " + std::string(member) + " is not a list");
    }
    int32_t n = 0;
    if (!Int32(*count, member, n)) return false;
    // The negative test comes first, as the cast would turn -1 into a huge number. A count equal
    // to the array's length is allowed.
    if (n < 0 || static_cast<uint32_t>(n) > array->count) {
      return Fail("member " + std::string(member) + " counts " + std::to_string(n) +
                  " items in an array of " + std::to_string(array->count));
    }
    out = g_.Values(*array).first(static_cast<size_t>(n));
    return true;
  }

  bool StringList(const Value& v, std::string_view member, std::vector<std::string>& out) {
    std::span<const Value> items;
    if (!List(v, member, items)) return false;
    out.clear();
    out.reserve(items.size());
    for (const Value& item : items) {
      out.emplace_back();
      // A null item becomes an empty string and keeps its place, so positions in the list stay the
      // same.
      if (!String(item, member, out.back())) return false;
    }
    return true;
  }

  // The node of article object `id`, filled from its members on first sight.
  std::shared_ptr<SceneArticle> Article(int32_t id) {
    if (auto it = nodes_.find(id); it != nodes_.end()) return it->second.node;
    const auto* o = g_.Find(id);
    if (o->kind != ObjectKind::Class) {
      Fail("object " + std::to_string(id) + " is not an article");
      return nullptr;
    }
    auto node = std::make_shared<SceneArticle>();
    // The reference stays good through the loop, since nothing in it adds to nodes_. A node that
    // fails halfway remains in the table, which does no harm because FromGraph then returns no
    // tree.
    Mapped& mapped = nodes_[id];
    mapped.node = node;
    const auto values = g_.Values(*o);
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string_view name = g_.MemberName(*o, i);
      const Value& v = values[i];
      bool ok = true;
      int32_t type = 0;
      if (name == "index") {
        ok = Int32(v, name, node->index);
      } else if (name == "parentIndex") {
        ok = String(v, name, node->parentIndex);
      } else if (name == "key") {
        ok = String(v, name, node->key);
      } else if (name == "parent") {
        if (v.kind != ValueKind::Null && v.kind != ValueKind::Object) ok = Fail("bad parent");
        // Parent and child list are stored unresolved. Following them here would recurse through
        // the whole tree and could meet nodes that are not yet filled.
        mapped.parent = v;
      } else if (name == "childNodes") {
        mapped.children = v;
      } else if (name == "lightmappingIndex") {
        ok = Int32(v, name, node->lightmappingIndex);
      } else if (name == "assetbundle") {
        ok = String(v, name, node->assetbundle);
      } else if (name == "animAssetbundle") {
        ok = String(v, name, node->animAssetbundle);
      } else if (name == "assetkey") {
        ok = String(v, name, node->assetkey);
      } else if (name == "lightmappingOffsets") {
        ok = Vector(v, name, node->lightmappingOffsets);
      } else if (name == "position") {
        ok = Vector(v, name, node->position);
      } else if (name == "rotate") {
        ok = Vector(v, name, node->rotate);
      } else if (name == "scale") {
        ok = Vector(v, name, node->scale);
      } else if (name == "matList") {
        ok = StringList(v, name, node->matList);
      } else if (name == "animList") {
        ok = StringList(v, name, node->animList);
      } else if (name == "articleObjectType") {
        ok = Enum(v, name, type);
        // The number is taken over without a check against the named types. A member that matches
        // no name above falls through with ok still true and is skipped.
        node->articleObjectType = static_cast<ArticleObjectType>(type);
      }
      if (!ok) {
        Fail("article " + std::to_string(id) + ": bad member " + std::string(name));
        return nullptr;
      }
    }
    return node;
  }

  // Maps the subtree of article `start` through the child lists, linking each child under its
  // list's owner. A child already listed elsewhere, or the start itself met again, is refused.
  template <typename Link>
  std::shared_ptr<SceneArticle> Walk(int32_t start, Link link) {
    auto top = Article(start);
    if (!top) return nullptr;
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack. If an
    // article lists 5 and 6, both are linked in that order, but 6 has its own children read first.
    std::vector<int32_t> pending{start};
    while (!pending.empty()) {
      const int32_t id = pending.back();
      pending.pop_back();
      // References into an unordered_map survive insertions, so owner stays valid while Article
      // adds the children to nodes_.
      const Mapped& owner = nodes_[id];
      const std::shared_ptr<SceneArticle> parent = owner.node;
      std::span<const Value> children;
      if (!List(owner.children, "childNodes", children)) return nullptr;
      for (const Value& c : children) {
        if (c.kind == ValueKind::Null) continue;
        if (c.kind != ValueKind::Object) {
          Fail("article " + std::to_string(id) + " lists a child that is not an article");
          return nullptr;
        }
        // The start and the root are never entered in listed_, so they need tests of their own. If
        // 3 is the start and lists 4, and 4 lists 3, the first test stops it; if 4 and 5 both list
        // 6, the second insert of 6 fails.
        if (c.ref == start || c.ref == root_id_ || !listed_.insert(c.ref).second) {
          Fail("article " + std::to_string(c.ref) + " is a child twice or in a cycle");
          return nullptr;
        }
        auto child = Article(c.ref);
        if (!child) return nullptr;
        link(*parent, child);
        pending.push_back(c.ref);
      }
    }
    return top;
  }

  // Sets each node's `parent` from its stored reference when that names a node that was mapped.
  void LinkParents() {
    for (auto& [id, mapped] : nodes_) {
      mapped.node->parent = nullptr;
      if (mapped.parent.kind != ValueKind::Object) continue;
      if (auto it = nodes_.find(mapped.parent.ref); it != nodes_.end()) {
        mapped.node->parent = it->second.node.get();
      }
    }
  }

  bool IsMapped(int32_t id) const { return nodes_.contains(id); }
  void set_root_id(int32_t id) { root_id_ = id; }

 private:
  struct Mapped {
    std::shared_ptr<SceneArticle> node;
    Value parent;
    Value children;
  };

  const ObjectGraph& g_;
  std::string* error_;
  // One entry per object id, so repeated references give the same node.
  std::unordered_map<int32_t, Mapped> nodes_;
  // Ids that some child list has claimed, kept across both walks.
  std::unordered_set<int32_t> listed_;
  // Set before the first walk so that the sky box's subtree can't list the tree's root as a child.
  int32_t root_id_ = 0;
};

}  // namespace

std::shared_ptr<SceneArticleTree> SceneArticleTree::FromGraph(const ObjectGraph& graph,
                                                              std::string* error) {
  std::string scratch;
  // From here on error always points to a string, so the early exits can write to it unchecked.
  if (error == nullptr) error = &scratch;
  const ObjectGraph::Object* top = graph.Root();
  if (top == nullptr || top->kind != ObjectKind::Class) {
    *error = "the root object is not an article tree";
    return nullptr;
  }
  const Value* root = graph.Member(*top, "root");
  if (root == nullptr) {
    *error = "the root object has no member root: not an article tree";
    return nullptr;
  }
  auto tree = std::make_shared<SceneArticleTree>();
  ArticleMapper mapper(graph, error);
  const Value* count = graph.Member(*top, "nodeCount");
  const Value* sky = graph.Member(*top, "skyBoxNode");
  // The count is taken as stored and not compared with the number of articles mapped; without the
  // member it stays 0.
  if (count != nullptr && !mapper.Int32(*count, "nodeCount", tree->nodeCount)) return nullptr;
  const auto link = [](SceneArticle& parent, const std::shared_ptr<SceneArticle>& child) {
    LinkChild(parent, child);
  };
  // A null root is accepted and gives a tree without articles, unlike a missing root member, which
  // is refused above.
  if (root->kind != ValueKind::Null) {
    if (root->kind != ValueKind::Object) {
      mapper.Fail("member root is not an article");
      return nullptr;
    }
    mapper.set_root_id(root->ref);
    auto node = mapper.Walk(root->ref, link);
    if (!node) return nullptr;
    tree->SetRoot(node);
  }
  if (sky != nullptr && sky->kind != ValueKind::Null) {
    if (sky->kind != ValueKind::Object) {
      mapper.Fail("member skyBoxNode is not an article");
      return nullptr;
    }
    // When the sky box also stands in the tree, the existing node is shared. Walking it again
    // would fail, as its children are already in listed_.
    tree->skyBoxNode =
        mapper.IsMapped(sky->ref) ? mapper.Article(sky->ref) : mapper.Walk(sky->ref, link);
    if (!tree->skyBoxNode) return nullptr;
  }
  mapper.LinkParents();
  return tree;
}

}  // namespace orv
