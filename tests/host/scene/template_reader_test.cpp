/*
 * Checks the reader that turns a component's JSON data into typed values. Each Read takes a field
 * name and a variable, fills the variable if the field is present and well formed, and otherwise
 * leaves it as it was. A missing field is no fault, a malformed one is, and the reader keeps only
 * the first fault, with the object and component named in the text. CheckUnread comes after the
 * reads, because it reports fields that were not asked for. Paths to other objects are resolved
 * from a root transform given to the constructor.
 */
#include "host/scene/template_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// The object path and component name are fixed, so the tests can expect the same prefix in each
// error.
TemplateReader Reader(const char* json) {
  return TemplateReader(nlohmann::json::parse(json), "root/part", "Thing");
}

TEST(TemplateReader, ReadsEachKindAndKeepsWhatIsMissing) {
  auto r = Reader(R"({"b": true, "i": 3.0, "f": 2, "s": "x", "v2": [1, 2], "v3": [1, 2],
                      "c": [1, 0.5, 0], "c32": [1, 2, 3], "l": ["a", "b"], "p": [[1, 2]]})");
  bool b = false;
  int i = 0, missing = 7;
  float f = 0;
  std::string s;
  Vector2 v2;
  // z starts at 9 because "v3" holds only two numbers; the 9 shows that the third part is left
  // untouched.
  Vector3 v3(0, 0, 9);
  Color c;
  Color32 c32;
  std::vector<std::string> l;
  std::vector<Vector2> p;
  // The && chain stops at the first failed read, and later fields then keep their initial values.
  EXPECT_TRUE(r.Read("b", b) && r.Read("i", i) && r.Read("f", f) && r.Read("s", s));
  EXPECT_TRUE(r.Read("v2", v2) && r.Read("v3", v3) && r.Read("c", c) && r.Read("c32", c32));
  EXPECT_TRUE(r.Read("l", l) && r.Read("p", p));
  EXPECT_FALSE(r.Read("none", missing));
  r.CheckUnread();
  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(b);
  EXPECT_EQ(i, 3) << "a whole number written as 3.0 is an integer";
  EXPECT_EQ(f, 2);
  EXPECT_EQ(s, "x");
  EXPECT_EQ(v2, Vector2(1, 2));
  EXPECT_EQ(v3, Vector3(1, 2, 9)) << "two numbers keep z";
  EXPECT_EQ(c, Color(1, 0.5f, 0, 1)) << "alpha 1 when left out";
  EXPECT_EQ(c32, (Color32{1, 2, 3, 255}));
  EXPECT_EQ(l, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p, std::vector<Vector2>{Vector2(1, 2)});
  EXPECT_EQ(missing, 7);
}

TEST(TemplateReader, NamesTheFirstFaultAndKeepsTheValue) {
  // Most rows hold one field of the wrong kind or range. The last one holds two, to show that the
  // second fault does not replace the first.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"i": 1.5})", "field 'i': not a whole number"},
      {R"({"i": 1e12})", "field 'i': outside"},
      {R"({"f": "1"})", "field 'f': not a number"},
      {R"({"b": 1})", "field 'b': not true or false"},
      {R"({"s": null})", "field 's': not a text"},
      {R"({"c": [1, 1]})", "field 'c': not a colour [r, g, b, a]"},
      {R"({"c32": [256, 0, 0]})", "field 'c32': not a colour [r, g, b, a] of 0..255"},
      {R"({"v2": [1, 2, 3]})", "field 'v2': not [x, y]"},
      {R"({"p": [[1]]})", "field 'p': not a list of [x, y]"},
      {R"({"i": "x", "f": "y"})", "field 'i': not a whole number"},  // the first one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = Reader(c.json);
    int i = 4;
    float f = 5;
    bool b = true;
    std::string s = "kept";
    Color col = Color::white();
    Color32 c32;
    Vector2 v2(6, 6);
    std::vector<Vector2> p;
    // Each case runs the full set of reads in this order. Fields absent from its JSON return
    // without a fault, and `i` is read before `f`, which decides the error in the last case.
    r.Read("i", i);
    r.Read("f", f);
    r.Read("b", b);
    r.Read("s", s);
    r.Read("c", col);
    r.Read("c32", c32);
    r.Read("v2", v2);
    r.Read("p", p);
    ASSERT_FALSE(r.ok());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.error().rfind("object 'root/part', component 'Thing', ", 0), 0u) << r.error();
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    EXPECT_EQ(i, 4);
    EXPECT_EQ(f, 5);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(col, Color::white());
    EXPECT_EQ(v2, Vector2(6, 6));
  }
}

TEST(TemplateReader, AFieldNoReaderAskedForIsUnknown) {
  auto r = Reader(R"({"known": 1, "typo": 2})");
  int known = 0;
  r.Read("known", known);
  r.CheckUnread();
  EXPECT_EQ(r.error(), "object 'root/part', component 'Thing', field 'typo': unknown field");
  auto whole = Reader(R"({"anything": 1})");
  // Marks the fields as used without reading them, for a component that handles its data in its
  // own way, so CheckUnread has nothing to report.
  whole.MarkAllRead();
  whole.CheckUnread();
  EXPECT_TRUE(whole.ok());
  // The fault is found in the constructor, before any read, and is reported under the name 'data'.
  TemplateReader not_object(nlohmann::json::parse("[1]"), "o", "T");
  EXPECT_EQ(not_object.error(), "object 'o', component 'T', field 'data': not a JSON object");
}

TEST(TemplateReader, FindsPathsBelowTheRoot) {
  auto root = SceneObject::Create("root");
  auto child = SceneObject::Create("child");
  child->transform()->SetParent(root->transform(), false);
  // The root transform is where path searches start, so "child" is given without the root's own
  // name.
  TemplateReader r(nlohmann::json::object(), "root", "Thing", root->transform());
  EXPECT_EQ(r.FindTransform("target", "child"), child->transform());
  EXPECT_FALSE(r.FindTransform("target", ""));
  EXPECT_TRUE(r.ok());
  // The first step exists and the second does not; the error quotes the whole path.
  EXPECT_FALSE(r.FindTransform("target", "child/none"));
  EXPECT_EQ(r.error(),
            "object 'root', component 'Thing', field 'target': no object 'child/none' below the "
            "template root");
  // These tests have no fixture to reset the host, so the tree is removed here; the child goes
  // with its root.
  Object::DestroyImmediate(root);
}

}  // namespace
}  // namespace orv::host
