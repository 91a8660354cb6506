/*
 * Serialises a tree of articles, described in JSON or as an ArticleTreeSpec, into the byte stream
 * of a .NET object graph. ArticleTreeSpecFromJson fills the spec, and WriteArticleTree hands it to
 * a one-shot TreeWriter. The writer emits the tree record, then drains a queue of jobs: a record
 * refers to another object by id, and the job queued with that id writes the object later. Member
 * values carry no names in the stream, so the order of the writes has to follow the order of the
 * declared member list.
 */
#include "tools/orv-scene/article_tree_writer.h"

#include <deque>
#include <map>
#include <stdexcept>
#include <variant>

#include "engine/foundation/object_graph_writer.h"

namespace orv::tools {

namespace {

using namespace object_graph;  // NOLINT: the format's codes
using Member = ObjectGraphWriter::Member;

constexpr const char* kArticleClass = "SceneArticle";
constexpr const char* kArticleListClass =
    "System.Collections.Generic.List`1[[SceneArticle, SceneTools]]";
constexpr const char* kStringListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib]]";

// The id was handed out when the first reference was written; the job has to write its object
// under exactly that id.
struct ArticleJob {
  const ArticleSpec* article;
  int32_t id;
};
// `items` points into the spec, so the spec's vectors must stay unchanged until the queue is
// empty.
struct ListJob {
  bool of_articles;
  const std::vector<std::string>* items;
  int32_t id;
};
struct ArrayJob {
  bool of_articles;
  const std::vector<std::string>* items;
  int32_t id;
};
struct DelegateJob {
  int32_t id;
};
using Job = std::variant<ArticleJob, ListJob, ArrayJob, DelegateJob>;

// Serves for one Write() only: ids, the maps of written objects and the queue carry on from their
// last state and are not reset. The spec is held by reference and must outlive the writer.
class TreeWriter {
 public:
  explicit TreeWriter(const ArticleTreeSpec& spec) : spec_(spec) {
    // With a repeated key the last article wins; the earlier one can no longer be referenced,
    // though it still counts in the default nodeCount.
    for (const auto& a : spec.articles) by_key_[a.key] = &a;
  }

  // Ids follow the order of the calls: tree 1, library 2, root article 3, visitor 4. A sky box
  // with another key than the root gets 5; one with the same key reuses 3.
  std::vector<uint8_t> Write() {
    const int32_t tree_id = NextId();
    w_.Header(tree_id);
    library_ = NextId();
    w_.Library(library_, spec_.library);
    const auto article_member = [&](const std::string& name) {
      return Member{name, kClass, 0, kArticleClass, library_};
    };
    w_.Class(tree_id, "SceneArticleTree",
             {article_member(Base("ObjectTree`1", "root")),
              Member{Base("ObjectTree`1", "assingNode"), kSystemClass, 0,
                     "ObjectTree`1+GetAssingNode", 0},
              Member{"nodeCount", kPrimitive, kInt32}, article_member("skyBoxNode")},
             library_);
    ArticleRef(spec_.root);
    const int32_t visitor = NextId();
    w_.Reference(visitor);
    jobs_.push_back(DelegateJob{visitor});
    // The default counts the articles listed in the spec, not those written: an article that no
    // root, sky box, parent or child entry leads to is counted but has no record.
    w_.Int32(spec_.node_count.value_or(static_cast<int32_t>(spec_.articles.size())));
    if (spec_.sky_box) {
      ArticleRef(*spec_.sky_box);
    } else {
      w_.Null();
    }
    while (!jobs_.empty()) {
      // Copied before the pop, which destroys the queue's element; Run may then append further
      // jobs, and the loop goes on until none are left.
      Job job = jobs_.front();
      jobs_.pop_front();
      std::visit([&](const auto& j) { Run(j); }, job);
    }
    w_.End();
    return w_.Take();
  }

 private:
  int32_t NextId() { return next_id_++; }
  std::string Base(const char* base, const char* member) const {
    return spec_.prefixed ? std::string(base) + "+" + member : std::string(member);
  }

  const ArticleSpec& Find(const std::string& key) const {
    const auto it = by_key_.find(key);
    if (it == by_key_.end()) throw std::runtime_error("no article has the key \"" + key + "\"");
    return *it->second;
  }

  // A reference to an article; a new one is written later.
  void ArticleRef(const std::string& key) {
    // Looked up before an id is taken, so an unknown key throws instead of leaving a reference to
    // an object that is never written.
    const ArticleSpec& a = Find(key);
    // The id is recorded at the first reference, not when the article is written. That ends the
    // parent and child cycle: a child pointing back to its parent finds the id and queues nothing.
    auto [it, fresh] = article_ids_.emplace(key, 0);
    if (fresh) {
      it->second = NextId();
      jobs_.push_back(ArticleJob{&a, it->second});
    }
    w_.Reference(it->second);
  }

  // A string object the first time, a reference to it afterwards.
  void StringValue(const std::string& text) {
    // Unlike articles, strings are written in place, so the id is recorded as the text goes out.
    // For a parentless root without a sky box, the empty parentIndex becomes string 5 and the key
    // string 6; an empty assetbundle then is a reference to 5.
    auto [it, fresh] = string_ids_.emplace(text, 0);
    if (fresh) {
      it->second = NextId();
      w_.String(it->second, text);
    } else {
      w_.Reference(it->second);
    }
  }

  // A class record the first time a class is written, a class-with-id record after.
  void ClassHeader(int32_t id, const std::string& name, const std::vector<Member>& members,
                   int32_t library) {
    // Keyed by class name alone: after the first record `members` is ignored, and later objects
    // take the layout of the object whose id is stored. Each class name therefore needs one fixed
    // member list per stream.
    auto [it, fresh] = metadata_.emplace(name, id);
    if (fresh) {
      w_.Class(id, name, members, library);
    } else {
      w_.ClassWithId(id, it->second);
    }
  }

  void Vector(const DoubleVector& v) {
    // The vector is nested in its owner's record rather than referenced and queued, so its four
    // doubles must follow the header at once.
    ClassHeader(NextId(), "DoubleVector",
                {Member{"x", kPrimitive, kDouble}, Member{"y", kPrimitive, kDouble},
                 Member{"z", kPrimitive, kDouble}, Member{"w", kPrimitive, kDouble}},
                library_);
    for (double d : {v.x, v.y, v.z, v.w}) w_.Double(d);
  }

  // Keeps the address of `items`; pass a vector of the spec, not a temporary.
  void ListRef(bool of_articles, const std::vector<std::string>& items) {
    const int32_t id = NextId();
    w_.Reference(id);
    jobs_.push_back(ListJob{of_articles, &items, id});
  }

  // The writes below the header match `members` entry by entry. Adding, removing or moving a
  // member means changing both places, or the values after it are read as the wrong fields.
  void Run(const ArticleJob& job) {
    const ArticleSpec& a = *job.article;
    const Member vector{"", kClass, 0, "DoubleVector", library_};
    const auto named = [](Member m, std::string name) {
      m.name = std::move(name);
      return m;
    };
    std::vector<Member> members = {
        Member{Base("ObjectNode`1", "index"), kPrimitive, kInt32},
        Member{Base("ObjectNode`1", "parentIndex"), kString},
        Member{Base("ObjectNode`1", "key"), kString},
        Member{Base("ObjectNode`1", "parent"), kClass, 0, kArticleClass, library_},
        Member{Base("ObjectNode`1", "childNodes"), kSystemClass, 0, kArticleListClass},
        Member{"lightmappingIndex", kPrimitive, kInt32},
        Member{"assetbundle", kString},
        Member{"animAssetbundle", kString},
        Member{"assetkey", kString},
        named(vector, "lightmappingOffsets"),
        named(vector, "position"),
        named(vector, "rotate"),
        named(vector, "scale"),
        Member{"matList", kSystemClass, 0, kStringListClass},
        Member{"animList", kSystemClass, 0, kStringListClass},
        Member{"materialDictionary", kSystemClass, 0, "System.Collections.Generic.Dictionary`2"},
        spec_.enum_as_class ? Member{"articleObjectType", kClass, 0, "ArticleObjectType", library_}
                            : Member{"articleObjectType", kPrimitive, kInt32},
        Member{"go", kClass, 0, "GameObject", library_},
    };
    ClassHeader(job.id, kArticleClass, members, library_);
    w_.Int32(a.index);
    StringValue(a.parent.value_or(""));
    StringValue(a.key);
    // An absent parent gives an empty parentIndex and a null parent. A parent that is present,
    // even as an empty string, must be the key of an article.
    if (a.parent) {
      ArticleRef(*a.parent);
    } else {
      w_.Null();
    }
    ListRef(true, a.children);
    w_.Int32(a.lightmappingIndex);
    StringValue(a.assetbundle);
    StringValue(a.animAssetbundle);
    StringValue(a.assetkey);
    for (const DoubleVector* v : {&a.lightmappingOffsets, &a.position, &a.rotate, &a.scale}) {
      Vector(*v);
    }
    ListRef(false, a.matList);
    ListRef(false, a.animList);
    // The dictionary as the tools store it: an object the engine skips.
    ClassHeader(NextId(), "System.Collections.Generic.Dictionary`2",
                {Member{"Version", kPrimitive, kInt32}, Member{"HashSize", kPrimitive, kInt32}}, 0);
    w_.Int32(0);
    w_.Int32(0);
    // As a class the enum needs a nested header before its number; as an int the member is the
    // number itself. The same Int32 serves both forms.
    if (spec_.enum_as_class) {
      ClassHeader(NextId(), "ArticleObjectType", {Member{"value__", kPrimitive, kInt32}}, library_);
    }
    w_.Int32(a.type);
    w_.Null();  // go
  }

  // The list record holds only a reference to its backing array and the counts. Three items give
  // _size 3 here, while the array job allocates four slots.
  void Run(const ListJob& job) {
    ClassHeader(job.id, job.of_articles ? kArticleListClass : kStringListClass,
                {Member{"_items", job.of_articles ? kObjectArray : kStringArray},
                 Member{"_size", kPrimitive, kInt32}, Member{"_version", kPrimitive, kInt32}},
                0);
    const int32_t array = NextId();
    w_.Reference(array);
    jobs_.push_back(ArrayJob{job.of_articles, job.items, array});
    w_.Int32(static_cast<int32_t>(job.items->size()));
    w_.Int32(static_cast<int32_t>(job.items->size()));
  }

  // Capacity rounded up to four, the spare slots null (as a run when more than one).
  void Run(const ArrayJob& job) {
    const auto size = static_cast<int32_t>(job.items->size());
    // No items give 0, 3 give 4 with a single null, and 5 give 8 with a run of three nulls. Items
    // and nulls together must fill the declared capacity exactly.
    const int32_t capacity = (size + 3) / 4 * 4;
    if (job.of_articles) {
      w_.ArrayOfClass(job.id, capacity, kArticleClass, library_);
    } else {
      w_.ArrayOfStrings(job.id, capacity);
    }
    for (const auto& item : *job.items) {
      if (job.of_articles) {
        // Child keys are taken as given: an unknown one throws, but nothing compares the list with
        // the children's own `parent` entries.
        ArticleRef(item);
      } else {
        StringValue(item);
      }
    }
    if (capacity - size == 1) w_.Null();
    if (capacity - size > 1) w_.NullRun(capacity - size);
  }

  void Run(const DelegateJob& job) {
    ClassHeader(job.id, "System.DelegateSerializationHolder", {Member{"Method", kString}}, 0);
    StringValue("Search");
  }

  const ArticleTreeSpec& spec_;
  ObjectGraphWriter w_;
  int32_t next_id_ = 1;
  int32_t library_ = 0;
  std::map<std::string, const ArticleSpec*> by_key_;
  std::map<std::string, int32_t> article_ids_;
  std::map<std::string, int32_t> string_ids_;
  std::map<std::string, int32_t> metadata_;
  std::deque<Job> jobs_;
};

// The fallback replaces a missing or null vector as a whole, not single components: an absent
// scale is (1, 1, 1, 0), but [2] becomes (2, 0, 0, 0).
DoubleVector VectorFromJson(const nlohmann::json& j, DoubleVector fallback) {
  if (j.is_null()) return fallback;
  if (!j.is_array() || j.size() > 4) throw std::runtime_error("a vector is up to four numbers");
  double v[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < j.size(); ++i) v[i] = j[i].get<double>();
  return {v[0], v[1], v[2], v[3]};
}

// A missing list is an empty one; an element that is not a string makes get throw.
std::vector<std::string> Strings(const nlohmann::json& j, const char* name) {
  std::vector<std::string> out;
  for (const auto& s : j.value(name, nlohmann::json::array())) out.push_back(s.get<std::string>());
  return out;
}

}  // namespace

std::vector<uint8_t> WriteArticleTree(const ArticleTreeSpec& spec) {
  return TreeWriter(spec).Write();
}

// `key` and `root` are required, and at() throws without them. References between articles are not
// checked here; a wrong key shows up when the tree is written.
ArticleTreeSpec ArticleTreeSpecFromJson(const nlohmann::json& doc) {
  if (!doc.is_object()) throw std::runtime_error("the article tree is not a JSON object");
  ArticleTreeSpec spec;
  for (const auto& j : doc.value("articles", nlohmann::json::array())) {
    ArticleSpec a;
    a.key = j.at("key").get<std::string>();
    a.index = j.value("index", 0);
    if (j.contains("parent") && !j["parent"].is_null()) a.parent = j["parent"].get<std::string>();
    a.children = Strings(j, "children");
    a.type = j.value("type", 1);
    a.assetbundle = j.value("assetbundle", "");
    a.animAssetbundle = j.value("animAssetbundle", "");
    a.assetkey = j.value("assetkey", "");
    a.lightmappingIndex = j.value("lightmappingIndex", 0);
    a.lightmappingOffsets = VectorFromJson(j.value("lightmappingOffsets", nlohmann::json()), {});
    a.position = VectorFromJson(j.value("position", nlohmann::json()), {});
    a.rotate = VectorFromJson(j.value("rotate", nlohmann::json()), {});
    a.scale = VectorFromJson(j.value("scale", nlohmann::json()), {1, 1, 1, 0});
    a.matList = Strings(j, "matList");
    a.animList = Strings(j, "animList");
    spec.articles.push_back(std::move(a));
  }
  spec.root = doc.at("root").get<std::string>();
  if (doc.contains("sky_box") && !doc["sky_box"].is_null()) {
    spec.sky_box = doc["sky_box"].get<std::string>();
  }
  // Overrides the count taken from the article list, so the stream can state a number that differs
  // from it.
  if (doc.contains("node_count")) spec.node_count = doc["node_count"].get<int32_t>();
  spec.prefixed = doc.value("prefixed", false);
  const std::string form = doc.value("enum_form", "class");
  if (form != "class" && form != "int") throw std::runtime_error("enum_form is class or int");
  spec.enum_as_class = form == "class";
  spec.library = doc.value("library", "SceneTools");
  return spec;
}

}  // namespace orv::tools
