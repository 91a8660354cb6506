/*
 * Covers parsing JSON into an untyped tree or a C++ struct, and writing a struct back as indented
 * text. Both parse forms return an optional that is empty on failure, so callers test the result
 * instead of catching exceptions. The struct takes part through the nlohmann macro, which
 * generates its conversions.
 */
#include "engine/foundation/json_helper.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Point {
  int x = 0;
  std::string name;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Point, x, name)

TEST(JsonHelper, UntypedDataKeepsDocumentOrder) {
  auto data = JsonHelper::ToObject(R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->dump(), R"({"z":1,"a":2,"m":{"y":1,"b":2}})");
  EXPECT_TRUE(JsonHelper::JsonDataContainsKey(data, "a"));
  // "y" exists only inside "m"; the lookup covers the top level and does not descend.
  EXPECT_FALSE(JsonHelper::JsonDataContainsKey(data, "y"));
}

TEST(JsonHelper, ContainsKeyNeedsAnObject) {
  EXPECT_FALSE(JsonHelper::JsonDataContainsKey(std::optional<JsonHelper::JsonData>{}, "a"));
  // The array holds the text "a" as an element, which must not count as a key.
  EXPECT_FALSE(JsonHelper::JsonDataContainsKey(JsonHelper::ToObject(R"(["a"])"), "a"));
  EXPECT_FALSE(JsonHelper::JsonDataContainsKey(JsonHelper::ToObject(R"("a")"), "a"));
}

TEST(JsonHelper, TypedRoundTripAndMalformedInput) {
  std::string text = JsonHelper::ToJson(Point{3, "p"});
  EXPECT_NE(text.find("\n    \"name\""), std::string::npos);  // indented
  auto p = JsonHelper::ToObject<Point>(text);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 3);
  std::istringstream reader(R"({"x":5,"name":"r"})");
  EXPECT_EQ(JsonHelper::ToObject<Point>(reader)->name, "r");
  // Well-formed JSON with a wrongly typed field fails just as broken syntax does.
  EXPECT_FALSE(JsonHelper::ToObject<Point>(R"({"x":"no"})"));
  EXPECT_FALSE(JsonHelper::ToObject<Point>("{broken"));
  EXPECT_FALSE(JsonHelper::ToObject("{broken"));
}

}  // namespace
}  // namespace orv
