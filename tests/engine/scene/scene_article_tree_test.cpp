/*
 * Checks that scene article trees survive a trip through the object graph format, and that damaged
 * or hostile streams are refused with an error naming the cause. The tree tests describe a scene
 * as a spec, turn it into bytes with the tool's writer and read it through the engine's
 * deserializer, which first builds a generic graph and then the linked articles. The reader tests
 * stay one layer lower: they put records together one at a time, so they can form streams the tree
 * writer would not make. The error text is compared as well as the failure, which ties each case
 * to the check it is meant for.
 */
#include "engine/scene/scene_article_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/object_graph_reader.h"
#include "engine/foundation/object_graph_writer.h"
#include "engine/resources/file_helper_ex.h"
#include "tools/orv-scene/article_tree_writer.h"

namespace orv {
namespace {

using tools::ArticleSpec;
using tools::ArticleTreeSpec;
namespace fmt = object_graph;

std::shared_ptr<SceneArticleTree> Read(const std::vector<uint8_t>& bytes, std::string* error) {
  return FileHelperEx::DeSerializeObject<SceneArticleTree>(bytes, error);
}

// Fills in only the links. Other members keep the spec's defaults, so a test sets just the ones it
// checks.
ArticleSpec Article(std::string key, std::optional<std::string> parent,
                    std::vector<std::string> children) {
  ArticleSpec a;
  a.key = std::move(key);
  a.parent = std::move(parent);
  a.children = std::move(children);
  return a;
}

// Root -> (Hall -> (Lamp), Sky); the sky box is also Root's child, so it is stored once and
// referenced twice. Every article is written after the object that first names it, so the tree's
// root member and every child list point forward; `parent` points back.
ArticleTreeSpec Scene() {
  ArticleTreeSpec spec;
  spec.root = "Root";
  spec.sky_box = "Sky";
  // Later tests edit these articles by position: 0 is Root, 1 is Hall, 2 is Lamp and 3 is Sky.
  // Append new ones at the end to keep those edits valid.
  spec.articles = {Article("Root", std::nullopt, {"Hall", "Sky"}),
                   Article("Hall", "Root", {"Lamp"}), Article("Lamp", "Hall", {}),
                   Article("Sky", "Root", {})};
  ArticleSpec& lamp = spec.articles[2];
  lamp.index = 2;
  lamp.type = 2;
  lamp.assetbundle = "lamp_c";
  lamp.assetkey = "lamp_mesh";
  lamp.lightmappingIndex = 3;
  lamp.lightmappingOffsets = {0.5, 0.25, 0.125, 1};
  lamp.position = {1, 2, 3, 0};
  lamp.rotate = {0, 90, 0, 0};
  lamp.scale = {2, 2, 2, 0};
  lamp.matList = {"glass", "iron", "glass", "wood", "stone"};  // a repeated string is a reference
  lamp.animList = {"sway"};
  spec.articles[1].index = 1;
  spec.articles[3].index = 3;
  spec.articles[3].type = 3;
  return spec;
}

TEST(SceneArticleTree, ReadsSharedArticlesReferencesAndEveryForm) {
  // The member names may be plain or prefixed and the article type an object or a bare integer.
  // All four combinations must give the same tree.
  struct Case {
    bool prefixed, enum_as_class;
  } cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prefixed ? "prefixed" : "plain") + " names, enum as " +
                 (c.enum_as_class ? "object" : "integer"));
    ArticleTreeSpec spec = Scene();
    spec.prefixed = c.prefixed;
    spec.enum_as_class = c.enum_as_class;
    std::string error;
    const auto tree = Read(tools::WriteArticleTree(spec), &error);
    ASSERT_TRUE(tree) << error;
    // Sky is named both as Root's child and as the sky box, but counts once: Root, Hall, Lamp and
    // Sky make four.
    EXPECT_EQ(tree->nodeCount, 4);
    const auto& root = tree->root;
    ASSERT_TRUE(root);
    EXPECT_EQ(root->key, "Root");
    EXPECT_EQ(root->parentIndex, "");
    EXPECT_EQ(root->parent, nullptr);
    ASSERT_EQ(root->childNodes.size(), 2u);
    const auto& hall = root->childNodes[0];
    EXPECT_EQ(hall->key, "Hall");
    // The parent is a plain pointer to a node that the tree holds, so it is usable only as long as
    // the tree is kept.
    EXPECT_EQ(hall->parent, root.get());
    EXPECT_EQ(hall->parentIndex, "Root");
    EXPECT_TRUE(hall->IsAttached());
    EXPECT_EQ(tree->skyBoxNode, root->childNodes[1]);  // one node for the shared article
    // Type 3 in the spec reads as MTE, the lamp's 2 as Model, and the root's default as Nomal.
    EXPECT_EQ(tree->skyBoxNode->articleObjectType, ArticleObjectType::MTE);
    ASSERT_EQ(hall->childNodes.size(), 1u);
    const SceneArticle& lamp = *hall->childNodes[0];
    EXPECT_EQ(lamp.parent, hall.get());
    EXPECT_EQ(lamp.index, 2);
    EXPECT_EQ(lamp.articleObjectType, ArticleObjectType::Model);
    EXPECT_EQ(lamp.assetbundle, "lamp_c");
    // A bundle name left unset in the spec reads back as an empty string.
    EXPECT_EQ(lamp.animAssetbundle, "");
    EXPECT_EQ(lamp.assetkey, "lamp_mesh");
    EXPECT_EQ(lamp.lightmappingIndex, 3);
    EXPECT_EQ(lamp.lightmappingOffsets.z, 0.125);
    EXPECT_EQ(lamp.position.y, 2);
    EXPECT_EQ(lamp.rotate.y, 90);
    EXPECT_EQ(lamp.scale.x, 2);
    EXPECT_EQ(lamp.matList, (std::vector<std::string>{"glass", "iron", "glass", "wood", "stone"}));
    EXPECT_EQ(lamp.animList, std::vector<std::string>{"sway"});
    EXPECT_EQ(root->articleObjectType, ArticleObjectType::Nomal);
  }
}

TEST(SceneArticleTree, SkyBoxMayBeNoneOrStandOutsideTheTree) {
  ArticleTreeSpec spec = Scene();
  spec.sky_box.reset();
  std::string error;
  auto tree = Read(tools::WriteArticleTree(spec), &error);
  ASSERT_TRUE(tree) << error;
  EXPECT_EQ(tree->skyBoxNode, nullptr);

  spec = Scene();
  // Dome has no parent and no child list names it, so it is reached through the sky box member
  // alone. Its own subtree must still be linked, with Stars pointing back to it.
  spec.articles.push_back(Article("Dome", std::nullopt, {"Stars"}));
  spec.articles.push_back(Article("Stars", "Dome", {}));
  spec.sky_box = "Dome";
  tree = Read(tools::WriteArticleTree(spec), &error);
  ASSERT_TRUE(tree) << error;
  ASSERT_TRUE(tree->skyBoxNode);
  EXPECT_EQ(tree->skyBoxNode->key, "Dome");
  ASSERT_EQ(tree->skyBoxNode->childNodes.size(), 1u);
  EXPECT_EQ(tree->skyBoxNode->childNodes[0]->parent, tree->skyBoxNode.get());
}

TEST(SceneArticleTree, RefusesChildListsGivingTwoParentsOrACycle) {
  // Each edit breaks the rule that an article appears in at most one child list, and once there.
  // Sky ends up under Root and Hall, Lamp twice under Hall, and Root below its own descendant
  // Lamp.
  struct Case {
    const char* name;
    void (*edit)(ArticleTreeSpec&);
  } cases[] = {
      {"a child of two articles",
       [](ArticleTreeSpec& s) { s.articles[1].children.push_back("Sky"); }},
      {"listed twice by one article",
       [](ArticleTreeSpec& s) { s.articles[1].children.push_back("Lamp"); }},
      {"the root as a child", [](ArticleTreeSpec& s) { s.articles[2].children = {"Root"}; }},
      {"a cycle below the sky box",
       [](ArticleTreeSpec& s) {
         // Root stops listing Sky, which leaves the loop Sky, Moon, Sky reachable only from the
         // sky box. A check that walked from the root alone would miss it.
         s.articles[0].children = {"Hall"};
         s.articles.push_back(Article("Moon", "Sky", {"Sky"}));
         s.articles[3].children = {"Moon"};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArticleTreeSpec spec = Scene();
    c.edit(spec);
    std::string error;
    EXPECT_FALSE(Read(tools::WriteArticleTree(spec), &error));
    EXPECT_NE(error.find("a child twice or in a cycle"), std::string::npos) << error;
  }
}

// Every prefix of a good stream is refused cleanly, and so is the stream with any one byte
// changed to 0xFF: no crash and no half-read tree.
TEST(SceneArticleTree, RefusesEveryTruncationAndSurvivesCorruption) {
  const auto bytes = tools::WriteArticleTree(Scene());
  // n stops one short of the full size, so the complete stream is not among the prefixes.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    ASSERT_FALSE(Read({bytes.begin(), bytes.begin() + long(n)}, &error)) << n;
    ASSERT_FALSE(error.empty());
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto damaged = bytes;
    damaged[i] = 0xFF;
    std::string error;
    // The result is ignored on purpose: a changed byte inside a number or a string may still leave
    // a readable stream. What counts is that the call returns.
    Read(damaged, &error);
  }
}

// A hand-made stream: the header and the library (id 2), then the test's records.
struct Stream {
  ObjectGraphWriter w;
  // The header names object 1 as the root, so a case gives its main record id 1 unless a missing
  // root is the point. Library 2 is the one its classes refer to.
  Stream() {
    w.Header(1);
    w.Library(2, "SceneTools");
  }
  // Writes the closing record and hands the bytes over, so it is called once, after the last
  // record.
  std::vector<uint8_t> End() {
    w.End();
    return w.Take();
  }
};

TEST(ObjectGraphReader, RefusesHostileStreamsInBoundedTime) {
  using M = ObjectGraphWriter::Member;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The low-level writer puts down what it is told without checking it, which is what makes these
  // malformed streams possible.
  std::vector<Case> cases;
  {
    Stream s;
    s.w.ClassWithoutTypes(1, "SceneArticleTree", {"root"}, 2);
    s.w.Null();
    cases.push_back({"class without member types", s.End(), "without member types"});
  }
  {
    Stream s;
    s.w.Class(1, "T", {M{"root", fmt::kObject}}, 2);
    s.w.Reference(99);
    cases.push_back({"dangling reference", s.End(), "not there"});
  }
  {
    Stream s;
    s.w.Class(1, "T", {M{"a", fmt::kString}, M{"b", fmt::kString}}, 2);
    s.w.String(5, "x");
    s.w.String(5, "y");
    cases.push_back({"id used twice", s.End(), "used twice"});
  }
  {
    Stream s;
    s.w.ArrayOfObjects(1, 3);
    // The array has three elements and the run claims four, so accepting it would fill past the
    // array's end.
    s.w.NullRun(4);
    cases.push_back({"null run past the array", s.End(), "null run"});
  }
  {
    Stream s;
    // The count alone has to be refused, since reserving space for 2,147,483,647 elements before
    // reading them would exhaust memory.
    s.w.ArrayOfObjects(1, 0x7FFFFFFF);
    cases.push_back({"array longer than the budget", s.End(), "does not fit"});
  }
  {
    Stream s;
    // 900,000 is below the budget of 1,000,000, so this must be caught by comparing with the bytes
    // left: the elements need 7,200,000 bytes and just one double follows.
    s.w.ArrayOfPrimitives(1, 900000, fmt::kDouble);
    s.w.Double(1);
    cases.push_back({"primitive array longer than the bytes", s.End(), "does not fit"});
  }
  {
    // 999,990 nulls in 11 bytes, then records past the 1,000,000 budget.
    Stream s;
    s.w.ArrayOfObjects(1, 999990);
    s.w.NullRun(999990);
    for (int i = 0; i < 20; ++i) s.w.String(10 + i, "x");
    cases.push_back({"null runs count against the budget", s.End(), "more than 1000000"});
  }
  {
    Stream s;
    s.w.Byte(fmt::kObjectString);
    s.w.Int32(1);
    // The length is stored in groups of seven bits, low group first. Four times 0xFF gives 28 set
    // bits and 0x07 adds three more, which makes 2,147,483,647.
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x07}) s.w.Byte(b);
    cases.push_back({"string longer than the bytes left", s.End(), "longer than the bytes left"});
  }
  {
    Stream s;
    s.w.Byte(fmt::kClassWithMembersAndTypes);
    s.w.Int32(1);
    s.w.Text("T");
    // A class this wide would need at least a name per member, so the count can be refused before
    // any list is allocated.
    s.w.Int32(50000000);
    cases.push_back({"member count over the bytes left", s.End(), "member count"});
  }
  {
    Stream s;
    s.w.ClassWithId(1, 7);
    cases.push_back({"class with id of unknown metadata", s.End(), "not defined before"});
  }
  {
    Stream s;
    s.w.Class(1, "T", {M{"a", fmt::kPrimitive, fmt::kInt32}}, 9);
    cases.push_back({"class of an unknown library", s.End(), "not defined before"});
  }
  {
    ObjectGraphWriter w;
    // Uses a bare writer, because Stream would already have written a normal header.
    w.Header(1, 2, 0);
    w.End();
    cases.push_back({"another format version", w.Take(), "version"});
  }
  {
    Stream s;
    s.w.Byte(21);  // a remoting call
    cases.push_back({"a remoting message", s.End(), "record type 21"});
  }
  {
    Stream s;
    // The header promises a root with id 1, but the stream's one object has id 4.
    s.w.String(4, "lonely");
    cases.push_back({"no root object", s.End(), "root object"});
  }
  {
    // 300 boxes, each inline in the one before.
    Stream s;
    // The first box defines the class as id 10, and each later record reuses that definition with
    // a new id. Its member value is the next box itself, so a reader that recurses goes one level
    // deeper per record.
    s.w.Class(10, "Box", {M{"inner", fmt::kClass, 0, "Box", 2}}, 2);
    for (int i = 1; i < 300; ++i) s.w.ClassWithId(10 + i, 10);
    s.w.Null();
    cases.push_back({"inline nesting over 256", s.End(), "deeper than 256"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Matching the message as well keeps a case from passing because some other check refused the
    // stream first.
    EXPECT_FALSE(ObjectGraphReader::Read(c.bytes, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(ObjectGraphReader, BudgetCountsRecordsAndElementsExactly) {
  // The header, the array record and its elements: 1,000,000 in all is allowed, one more is not.
  for (int32_t extra : {0, 1}) {
    SCOPED_TRACE(extra);
    ObjectGraphWriter w;
    w.Header(1);
    // Header and array record count one each, and 2 + 999,998 = 1,000,000. The null run and the
    // end record do not count by themselves, or the first case would already fail.
    const int32_t n = 999998 + extra;
    w.ArrayOfObjects(1, n);
    w.NullRun(n);
    w.End();
    std::string error;
    const auto graph = ObjectGraphReader::Read(w.bytes(), &error);
    EXPECT_EQ(graph.has_value(), extra == 0) << error;
  }
  // 256 levels of inline nesting below the root are allowed.
  using M = ObjectGraphWriter::Member;
  ObjectGraphWriter w;
  w.Header(10);
  w.Library(2, "SceneTools");
  w.Class(10, "Box", {M{"inner", fmt::kClass, 0, "Box", 2}}, 2);
  // The outermost box is the root and the loop adds exactly 256 below it, which is the deepest
  // nesting still accepted.
  for (int i = 1; i <= 256; ++i) w.ClassWithId(10 + i, 10);
  w.Null();
  w.End();
  std::string error;
  EXPECT_TRUE(ObjectGraphReader::Read(w.bytes(), &error)) << error;
}

TEST(SceneArticleTree, RefusesMembersOfTheWrongKind) {
  using M = ObjectGraphWriter::Member;
  struct Case {
    const char* name;
    void (*value)(ObjectGraphWriter&);
  } cases[] = {
      {"key as a number", [](ObjectGraphWriter& w) { w.BoxedInt32(5); }},
      {"key as an article", [](ObjectGraphWriter& w) { w.Reference(1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.w.Class(1, "T", {M{"root", fmt::kClass, 0, "A", 2}}, 2);
    // The key is declared as a plain object, so both values are well formed for the graph reader.
    // The refusal has to come from the step that builds the articles.
    s.w.Class(3, "A", {M{"key", fmt::kObject}}, 2);
    c.value(s.w);
    std::string error;
    EXPECT_FALSE(Read(s.End(), &error));
    EXPECT_NE(error.find("key"), std::string::npos) << error;
  }
  // A graph of another type: its root has no tree members.
  for (bool is_class : {true, false}) {
    Stream s;
    if (is_class) {
      s.w.Class(1, "Other", {M{"name", fmt::kString}}, 2);
      s.w.String(3, "x");
    } else {
      s.w.String(1, "just a string");
    }
    std::string error;
    EXPECT_FALSE(Read(s.End(), &error));
    EXPECT_NE(error.find("not an article tree"), std::string::npos) << error;
  }
}

// Each primitive code has its own width; one read too short or too long would shift the string
// member after them.
TEST(ObjectGraphReader, ReadsEveryPrimitiveWithItsWidth) {
  using M = ObjectGraphWriter::Member;
  // The bytes are the value as it stands in the stream, little-endian for the wider numbers: FE FF
  // is the 16-bit -2. Characters and decimals are kept as text, so their number is just a
  // placeholder.
  struct Prim {
    uint8_t code;
    std::vector<uint8_t> bytes;
    double number;
  };
  const std::vector<Prim> prims = {
      {fmt::kBoolean, {1}, 1},
      {fmt::kByte, {200}, 200},
      {fmt::kChar, {0xE2, 0x82, 0xAC}, 0},  // a three-byte character
      {fmt::kDecimal, {3, '1', '.', '5'}, 0},
      {fmt::kDouble, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
      {fmt::kInt16, {0xFE, 0xFF}, -2},
      {fmt::kInt32, {0xFD, 0xFF, 0xFF, 0xFF}, -3},
      {fmt::kInt64, {0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -4},
      {fmt::kSByte, {0xFB}, -5},
      {fmt::kSingle, {0, 0, 0x20, 0x40}, 2.5},
      {fmt::kTimeSpan, {6, 0, 0, 0, 0, 0, 0, 0}, 6},
      {fmt::kDateTime, {7, 0, 0, 0, 0, 0, 0, 0}, 7},
      {fmt::kUInt16, {8, 0}, 8},
      {fmt::kUInt32, {9, 0, 0, 0}, 9},
      {fmt::kUInt64, {10, 0, 0, 0, 0, 0, 0, 0}, 10},
  };
  std::vector<M> members;
  for (size_t i = 0; i < prims.size(); ++i) {
    members.push_back(M{"p" + std::to_string(i), fmt::kPrimitive, prims[i].code});
  }
  members.push_back(M{"tail", fmt::kString});
  ObjectGraphWriter w;
  w.Header(1);
  w.Library(2, "L");
  w.Class(1, "AllPrimitives", members, 2);
  for (const auto& p : prims) {
    // Member values follow the class record in member order with no tag or length between them, so
    // the declared code is all the reader has to find the next one.
    for (uint8_t b : p.bytes) w.Byte(b);
  }
  w.String(3, "end");
  // The same primitives boxed in an object array, and as a typed array of doubles.
  w.ArrayOfObjects(4, 1);
  w.BoxedInt32(42);
  w.ArrayOfPrimitives(5, 2, fmt::kDouble);
  w.Double(0.25);
  w.Double(-8);
  w.End();
  std::string error;
  const auto graph = ObjectGraphReader::Read(w.bytes(), &error);
  ASSERT_TRUE(graph) << error;
  const auto* o = graph->Root();
  const auto values = graph->Values(*o);
  ASSERT_EQ(values.size(), prims.size() + 1);
  for (size_t i = 0; i < prims.size(); ++i) {
    SCOPED_TRACE(int(prims[i].code));
    // The character and the decimal are not numbers and are compared as text after the loop.
    if (values[i].IsNumber()) {
      EXPECT_EQ(values[i].Number(), prims[i].number);
    }
  }
  // Positions 2 and 3 are the character and the decimal in the table above. Their ref indexes the
  // texts directly, so inserting an entry before them shifts these lines.
  EXPECT_EQ(graph->texts[size_t(values[2].ref)], "\xE2\x82\xAC");
  EXPECT_EQ(graph->texts[size_t(values[3].ref)], "1.5");
  // The tail is a string object with its own id, so its ref goes through Find first, and the
  // object found gives the index of its text.
  EXPECT_EQ(graph->texts[graph->Find(values.back().ref)->first], "end");
  EXPECT_EQ(graph->Values(*graph->Find(4))[0].Number(), 42);
  EXPECT_EQ(graph->Values(*graph->Find(5))[1].Number(), -8);
}

}  // namespace
}  // namespace orv
