/*
 * Checks how a list of placement records is read from protobuf-style bytes. The tests build
 * records with the tool's writer and compare the fields that Parse returns, or hand it broken
 * bytes typed in directly. On failure Parse returns a null result and fills the error text, so the
 * tests check both.
 */
#include "engine/scene/kiton_transform_info_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/orv-scene/placement_writer.h"

namespace orv {
namespace {

using tools::PlacementSpec;

// Zero bytes are a valid message without records, so this is a success and not an error.
TEST(KitonTransformInfoList, EmptyAssetIsAnEmptyList) {
  std::string error;
  const auto list = KitonTransformInfoList::Parse({}, &error);
  ASSERT_TRUE(list) << error;
  EXPECT_TRUE(list->empty());
}

TEST(KitonTransformInfoList, ReadsRecordsInOrderSkippingUnknownFields) {
  std::vector<PlacementSpec> specs(3);
  auto& full = specs[0].record;
  full.set_hashkey(7);
  full.set_name("fx_fire");
  full.set_px(1.5f);
  full.set_pz(-2);
  full.set_rw(1);
  full.set_sx(2);
  full.set_sy(3);
  full.set_sz(4);
  // Each pair is a field number and a wire type. The four types need different ways of skipping,
  // so a wrong skip would garble the records that follow.
  specs[0].unknown = {{13, 0}, {14, 1}, {15, 2}, {16, 5}};
  // No name and no scale; the key negative, which takes a 10-byte varint.
  specs[1].record.set_hashkey(-1);
  specs[1].record.set_py(9);
  specs[1].unknown = {{99, 2}, {1000, 0}};
  specs[2].record.set_name("fx_last");
  const auto bytes = tools::WritePlacements(specs);
  const uint8_t minus_one[] = {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  // The key is sign-extended to 64 bits, and 64 bits in groups of 7 need 10 bytes. Searching the
  // output proves that the reader really met this long form.
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), std::begin(minus_one), std::end(minus_one)),
            bytes.end());

  std::string error;
  const auto list = KitonTransformInfoList::Parse(bytes, &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 3u);
  const auto& a = (*list)[0];
  EXPECT_EQ(a.hashkey(), 7);
  EXPECT_EQ(a.name(), "fx_fire");
  EXPECT_EQ(a.px(), 1.5f);
  EXPECT_EQ(a.py(), 0.0f);
  EXPECT_EQ(a.pz(), -2.0f);
  EXPECT_EQ(a.rw(), 1.0f);
  EXPECT_EQ(a.sz(), 4.0f);
  const auto& b = (*list)[1];
  EXPECT_EQ(b.hashkey(), -1);
  EXPECT_FALSE(b.has_name());
  EXPECT_EQ(b.py(), 9.0f);
  // A missing scale reads as 0, not 1.
  EXPECT_EQ(b.sx(), 0.0f);
  EXPECT_EQ(b.sy(), 0.0f);
  EXPECT_EQ(b.sz(), 0.0f);
  EXPECT_EQ((*list)[2].name(), "fx_last");
  EXPECT_EQ((*list)[2].hashkey(), 0);
}

TEST(KitonTransformInfoList, RefusesBytesThatAreNoMessage) {
  auto bytes = tools::WritePlacements(std::vector<PlacementSpec>(2));
  const std::vector<std::vector<uint8_t>> cases = {
      {0x0A, 0x05, 0x08},  // a record longer than the bytes left
      {0x0F},              // wire type 7
      {0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},  // varint of 11
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(KitonTransformInfoList::Parse(c, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace orv
