/*
 * Parses a small JSON dependency list with AssetsDependencies::Parse and checks what its records
 * answer, then builds records by hand through Get and ApendDependencies. A record's map is
 * optional, so the tests tell apart no map, a type without names and a filled list. The last test
 * turns type names into values and back.
 */
#include "engine/resources/assets_dependencies.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Three record shapes: two known types, a null map, and the unknown type "Sprite" listed before a
// known one.
constexpr const char* kList = R"({"dependenciesDictionary": {
  "UILogin": {"dependenciesinfoDic": {"Atlas": ["atlas/common", "atlas/login"], "Icon": ["icon/a"]}},
  "UIEmpty": {"dependenciesinfoDic": null},
  "UIOdd": {"dependenciesinfoDic": {"Sprite": ["x"], "Atlas": ["atlas/odd"]}}
}})";

TEST(AssetsDependencies, ParsesRecordsByType) {
  auto deps = AssetsDependencies::Parse(kList);
  ASSERT_TRUE(deps);
  auto& login = deps->Get("UILogin");
  EXPECT_EQ(login.GetDependencies(DependenciesType::Atlas),
            (std::vector<std::string>{"atlas/common", "atlas/login"}));
  EXPECT_EQ(login.GetDependencies(DependenciesType::Icon), (std::vector<std::string>{"icon/a"}));
  EXPECT_TRUE(login.GetDependencies(DependenciesType::Model).empty());
  // No map: an empty list, not none.
  EXPECT_FALSE(deps->Get("UIEmpty").dependenciesinfoDic);
  EXPECT_TRUE(deps->Get("UIEmpty").GetDependencies(DependenciesType::Atlas).empty());
  // A key that names no type is skipped (and logged); the others still answer.
  EXPECT_EQ(deps->Get("UIOdd").GetDependencies(DependenciesType::Atlas),
            (std::vector<std::string>{"atlas/odd"}));
}

TEST(AssetsDependencies, GetOfAnUnknownNameStoresOneEmptyRecord) {
  AssetsDependencies deps;
  DependenciesInfo& first = deps.Get("scene/a.unity");
  EXPECT_FALSE(first.dependenciesinfoDic);
  first.ApendDependencies(DependenciesType::Scene, "shared");
  // Same address: the second Get returns the stored record instead of adding one, so the size
  // below stays 1.
  EXPECT_EQ(&deps.Get("scene/a.unity"), &first);
  EXPECT_EQ(deps.dependenciesDictionary.size(), 1u);
}

TEST(AssetsDependencies, BadTextGivesNone) {
  // The texts break at different depths, down to a number inside a name list. Unlike an unknown
  // type key, a wrong value shape rejects the whole text.
  for (const char* text :
       {"", "[1,2]", "not json", R"({"dependenciesDictionary": 3})",
        R"({"dependenciesDictionary": {"a": {"dependenciesinfoDic": {"Atlas": 1}}}})",
        R"({"dependenciesDictionary": {"a": {"dependenciesinfoDic": {"Atlas": [1]}}}})"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(AssetsDependencies::Parse(text));
  }
}

TEST(DependenciesInfo, AppendListsANameOncePerType) {
  DependenciesInfo info;
  info.ApendDependencies(DependenciesType::Atlas, "a");
  info.ApendDependencies(DependenciesType::Atlas, "a");
  // Duplicates are judged within one type, so "a" may also stand under Icon.
  info.ApendDependencies(DependenciesType::Icon, "a");
  EXPECT_EQ(info.GetDependencies(DependenciesType::Atlas), (std::vector<std::string>{"a"}));
  EXPECT_EQ(info.GetDependencies(DependenciesType::Icon), (std::vector<std::string>{"a"}));
  info.ClearDependencies();
  EXPECT_FALSE(info.dependenciesinfoDic);
  EXPECT_TRUE(info.GetDependencies(DependenciesType::Atlas).empty());
}

TEST(DependenciesType, NamesRoundTrip) {
  for (int i = 0; i <= 6; ++i) {
    auto t = static_cast<DependenciesType>(i);
    EXPECT_EQ(ParseDependenciesType(DependenciesTypeName(t)), t);
  }
  // Names match by case: "Atlas" parses, "atlas" does not.
  EXPECT_FALSE(ParseDependenciesType("atlas"));
}

}  // namespace
}  // namespace orv
