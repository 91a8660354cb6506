// The tree written back in the binary object-graph format, in the layout the scene tools store:
// the tree object first, every article, list and array as an object of its own after the object
// that first names it, strings written once and referenced again, vectors and the type inline,
// one class record per class and class-with-id records after it. A tree the tools wrote reads
// and writes back to the same bytes.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/foundation/object_graph_writer.h"
#include "engine/scene/scene_article_tree.h"

namespace orv {

namespace {

using namespace object_graph;  // NOLINT: the format's codes
using Member = ObjectGraphWriter::Member;

constexpr const char* kLibrary = "SceneTools";
constexpr const char* kArticleClass = "SceneArticle";
// The class names are also the keys of ClassHeader's table, so lists of articles and lists of
// strings get separate class records.
constexpr const char* kArticleListClass =
    "System.Collections.Generic.List`1[[SceneArticle, SceneTools]]";
constexpr const char* kStringListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib]]";

// Jobs hold plain pointers into the tree, which must therefore stay alive and unchanged until
// Write returns.
struct ArticleJob {
  const SceneArticle* article;
  int32_t id;
};
struct ChildListJob {
  const std::vector<std::shared_ptr<SceneArticle>>* items;
  int32_t id;
  bool array;  // the list's array, else the list
};
struct StringListJob {
  const std::vector<std::string>* items;
  int32_t id;
  bool array;
};
struct DelegateJob {
  int32_t id;
};
using Job = std::variant<ArticleJob, ChildListJob, StringListJob, DelegateJob>;

class TreeWriter {
 public:
  explicit TreeWriter(const SceneArticleTree& tree) : tree_(tree) {}

  // Ids are given out in the order in which objects are first named, so moving a NextId call
  // changes the bytes. With a root and a separate sky box, the tree is 1, the library 2, the root
  // article 3, the visitor 4 and the sky box 5. Works once per TreeWriter, since ids and tables
  // are not reset.
  std::vector<uint8_t> Write() {
    const int32_t tree_id = NextId();
    w_.Header(tree_id);
    library_ = NextId();
    w_.Library(library_, kLibrary);
    w_.Class(tree_id, "SceneArticleTree",
             {ArticleMember("root"),
              Member{"assingNode", kSystemClass, 0, "ObjectTree`1+GetAssingNode", 0},
              Member{"nodeCount", kPrimitive, kInt32}, ArticleMember("skyBoxNode")},
             library_);
    // The values must follow in the member order declared just above: root, visitor, count, sky
    // box.
    ArticleRef(tree_.root.get());
    const int32_t visitor = NextId();
    w_.Reference(visitor);
    jobs_.push_back(DelegateJob{visitor});
    w_.Int32(tree_.nodeCount);
    ArticleRef(tree_.skyBoxNode.get());
    // First in, first out, so objects are written in the order they were first named. Jobs queue
    // more jobs as they run; the loop ends because an article is queued only once.
    while (!jobs_.empty()) {
      // A copy, as pop_front destroys the queued job before it is run.
      const Job job = jobs_.front();
      jobs_.pop_front();
      std::visit([&](const auto& j) { Run(j); }, job);
    }
    w_.End();
    return w_.Take();
  }

 private:
  int32_t NextId() { return next_id_++; }
  Member ArticleMember(const char* name) const {
    return Member{name, kClass, 0, kArticleClass, library_};
  }

  // A reference to an article, written later the first time; a null for none.
  void ArticleRef(const SceneArticle* a) {
    if (a == nullptr) {
      w_.Null();
      return;
    }
    // The id is entered before the article is written, so a child's reference back to its parent
    // finds it there and circular pointers do not queue anything again.
    auto [it, fresh] = article_ids_.emplace(a, 0);
    if (fresh) {
      it->second = NextId();
      jobs_.push_back(ArticleJob{a, it->second});
    }
    w_.Reference(it->second);
  }

  // Equal texts share one id over the whole output: a material named in two articles is one string
  // record and one reference. An empty text is written as a string as well, not as null.
  void StringValue(const std::string& text) {
    auto [it, fresh] = string_ids_.emplace(text, 0);
    if (fresh) {
      it->second = NextId();
      w_.String(it->second, text);
    } else {
      w_.Reference(it->second);
    }
  }

  // Only the first object of a class carries the member list; later ones point to that object's
  // id. The table goes by name alone, so calls with the same name must pass the same members, and
  // the caller must write the values in that order.
  void ClassHeader(int32_t id, const std::string& name, const std::vector<Member>& members,
                   int32_t library) {
    auto [it, fresh] = metadata_.emplace(name, id);
    if (fresh) {
      w_.Class(id, name, members, library);
    } else {
      w_.ClassWithId(id, it->second);
    }
  }

  void Vector(const DoubleVector& v) {
    // The vector takes an id although nothing refers to it; leaving that out would shift the ids
    // after it.
    ClassHeader(NextId(), "DoubleVector",
                {Member{"x", kPrimitive, kDouble}, Member{"y", kPrimitive, kDouble},
                 Member{"z", kPrimitive, kDouble}, Member{"w", kPrimitive, kDouble}},
                library_);
    for (double d : {v.x, v.y, v.z, v.w}) w_.Double(d);
  }

  void Run(const ArticleJob& job) {
    const SceneArticle& a = *job.article;
    const auto vector = [&](const char* name) {
      return Member{name, kClass, 0, "DoubleVector", library_};
    };
    // This list and the writes below must be changed together: the format carries values without
    // names, so a swap would put one member's value under another's name.
    ClassHeader(job.id, kArticleClass,
                {Member{"index", kPrimitive, kInt32}, Member{"parentIndex", kString},
                 Member{"key", kString}, ArticleMember("parent"),
                 Member{"childNodes", kSystemClass, 0, kArticleListClass},
                 Member{"lightmappingIndex", kPrimitive, kInt32}, Member{"assetbundle", kString},
                 Member{"animAssetbundle", kString}, Member{"assetkey", kString},
                 vector("lightmappingOffsets"), vector("position"), vector("rotate"),
                 vector("scale"), Member{"matList", kSystemClass, 0, kStringListClass},
                 Member{"animList", kSystemClass, 0, kStringListClass},
                 Member{"materialDictionary", kSystemClass, 0,
                        "System.Collections.Generic.Dictionary`2"},
                 Member{"articleObjectType", kClass, 0, "ArticleObjectType", library_},
                 Member{"go", kClass, 0, "GameObject", library_}},
                library_);
    w_.Int32(a.index);
    StringValue(a.parentIndex);
    StringValue(a.key);
    ArticleRef(a.parent);
    const int32_t children = NextId();
    w_.Reference(children);
    // Only the reference is written here. The list follows as an object of its own, and later its
    // array as another.
    jobs_.push_back(ChildListJob{&a.childNodes, children, false});
    w_.Int32(a.lightmappingIndex);
    StringValue(a.assetbundle);
    StringValue(a.animAssetbundle);
    StringValue(a.assetkey);
    for (const DoubleVector* v : {&a.lightmappingOffsets, &a.position, &a.rotate, &a.scale}) {
      Vector(*v);
    }
    for (const auto* list : {&a.matList, &a.animList}) {
      const int32_t id = NextId();
      w_.Reference(id);
      jobs_.push_back(StringListJob{list, id, false});
    }
    // The material dictionary is not read back; it is stored empty, as the tools do.
    ClassHeader(NextId(), "System.Collections.Generic.Dictionary`2",
                {Member{"Version", kPrimitive, kInt32}, Member{"HashSize", kPrimitive, kInt32}}, 0);
    w_.Int32(0);
    w_.Int32(0);
    // An object with a single integer member, the form that ArticleMapper::Enum unwraps.
    ClassHeader(NextId(), "ArticleObjectType", {Member{"value__", kPrimitive, kInt32}}, library_);
    w_.Int32(static_cast<int32_t>(a.articleObjectType));
    w_.Null();  // go: a built object is never stored
  }

  // A list object: its array by reference, its count and version.
  template <typename J>
  void ListObject(const J& job, bool of_articles, size_t size) {
    ClassHeader(job.id, of_articles ? kArticleListClass : kStringListClass,
                {Member{"_items", of_articles ? kObjectArray : kStringArray},
                 Member{"_size", kPrimitive, kInt32}, Member{"_version", kPrimitive, kInt32}},
                0);
    const int32_t array = NextId();
    w_.Reference(array);
    jobs_.push_back(J{job.items, array, true});
    w_.Int32(static_cast<int32_t>(size));
    w_.Int32(static_cast<int32_t>(size));
  }

  // The array's capacity is the size rounded up to four; the spare slots are null.
  void SpareSlots(int32_t size, int32_t capacity) {
    // A single gap takes a plain null, a longer one a run: 7 items in 8 slots give one null, 5
    // items give a run of 3, and 4 items give nothing.
    if (capacity - size == 1) w_.Null();
    if (capacity - size > 1) w_.NullRun(capacity - size);
  }
  // 0 stays 0, 1 becomes 4, 4 stays 4 and 5 becomes 8.
  static int32_t Capacity(size_t size) { return static_cast<int32_t>((size + 3) / 4 * 4); }

  void Run(const ChildListJob& job) {
    if (!job.array) {
      ListObject(job, true, job.items->size());
      return;
    }
    w_.ArrayOfClass(job.id, Capacity(job.items->size()), kArticleClass, library_);
    // A null child is written as a null, so it keeps its slot and still counts in the size.
    for (const auto& child : *job.items) ArticleRef(child.get());
    SpareSlots(static_cast<int32_t>(job.items->size()), Capacity(job.items->size()));
  }

  void Run(const StringListJob& job) {
    if (!job.array) {
      ListObject(job, false, job.items->size());
      return;
    }
    w_.ArrayOfStrings(job.id, Capacity(job.items->size()));
    for (const auto& s : *job.items) StringValue(s);
    SpareSlots(static_cast<int32_t>(job.items->size()), Capacity(job.items->size()));
  }

  // The visitor is reduced to one method name; FromGraph does not read the member it belongs to.
  void Run(const DelegateJob& job) {
    ClassHeader(job.id, "System.DelegateSerializationHolder", {Member{"Method", kString}}, 0);
    StringValue("Search");
  }

  const SceneArticleTree& tree_;
  ObjectGraphWriter w_;
  int32_t next_id_ = 1;
  int32_t library_ = 0;
  // Keyed by address, so two articles with equal contents remain two objects.
  std::unordered_map<const SceneArticle*, int32_t> article_ids_;
  std::map<std::string, int32_t> string_ids_;
  // Class name to the id of the first object written with it.
  std::map<std::string, int32_t> metadata_;
  std::deque<Job> jobs_;
};

}  // namespace

std::vector<uint8_t> SceneArticleTree::ToGraph() const { return TreeWriter(*this).Write(); }

}  // namespace orv
