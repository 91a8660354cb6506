/*
 * Exercises a list of download entries keyed by normalised path: what a copy shares with its
 * source, what order the paths keep, and how the list goes to JSON text and back.
 */
#include "engine/updater/diff_file_list.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DiffFileList, CopySharesEntriesAndKeepsOrder) {
  DiffFileList a;
  EXPECT_TRUE(a.Add("b/x", DataInfo{.priority = 1, .md5 = "m1", .version = 2, .size = 3}));
  EXPECT_TRUE(a.Add("//a", DataInfo{.size = 4}));
  EXPECT_FALSE(a.Add("/b/x", DataInfo{}));  // present
  a.size = 7;
  a.file_type = FileType::ZipFile;
  DiffFileList b = a;
  // Copying duplicates the path table but not the entries, so removing a path from b leaves it in
  // a.
  EXPECT_EQ(b.Find("b/x"), a.Find("/b/x"));  // the same DataInfo object
  EXPECT_TRUE(b.Remove("/b/x"));
  EXPECT_TRUE(a.Contains("/b/x"));
  EXPECT_EQ(b.size, 7);
  EXPECT_EQ(b.file_type, FileType::ZipFile);
  // Order is that of insertion, not alphabetical, and "//a" was stored as "/a".
  EXPECT_EQ(a.Paths(), (std::vector<std::string>{"/b/x", "/a"}));
  EXPECT_EQ(a.TakeFirst()->first, "/b/x");
  EXPECT_EQ(a.Count(), 1u);
}

TEST(DiffFileList, JsonRoundTripRefusesKeysLeavingTheRoot) {
  DiffFileList a;
  a.Add("/p", DataInfo{.priority = 2, .md5 = "abc", .version = 5, .size = 9});
  a.size = 9;
  std::string error;
  auto back = DiffFileList::FromJsonText(a.ToJsonText(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->Find("/p")->md5, "abc");
  EXPECT_EQ(back->Find("/p")->version, 5);
  EXPECT_EQ(back->size, 9);

  // A snapshot is a copy by value: later changes of the list leave its text alone.
  a.Add("/q", DataInfo{.priority = 0, .md5 = "def", .version = 6, .size = 1});
  a.file_type = FileType::ZipFile;
  const DiffFileList::Snapshot snap = a.TakeSnapshot();
  const std::string text = a.ToJsonText();
  // This edits the entry in place through the pointer, so a snapshot that merely shared entries
  // would show "changed" in its text.
  a.Find("/p")->md5 = "changed";
  a.Remove("/q");
  EXPECT_EQ(snap.ToJsonText(), text);

  // A bad key drops just its own entry and "/ok" survives, whereas a wrong top-level type or a
  // non-integer size refuses the whole text.
  auto hostile = DiffFileList::FromJsonText(
      R"({"list": {"../../etc/x": {"size": 1}, "a\\b": {}, "/ok": {"size": 2}}, "size": 3})",
      &error);
  ASSERT_TRUE(hostile) << error;
  EXPECT_EQ(hostile->Paths(), (std::vector<std::string>{"/ok"}));
  EXPECT_FALSE(DiffFileList::FromJsonText("[1]", &error));
  EXPECT_FALSE(DiffFileList::FromJsonText(R"({"list": {"/x": {"size": "big"}}})", &error));
}

}  // namespace
}  // namespace orv
