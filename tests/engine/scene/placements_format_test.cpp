// Effect placements typed in from their description, wire byte by wire byte, not made by protobuf
// or by our writer: the list message's repeated field 1 holds the records, each a message of tags
// 1 to 12. The reader reads them to the values; the writer makes the same bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/kiton_transform_info_list.h"
#include "tools/orv-scene/placement_writer.h"

namespace orv {
namespace {

const std::vector<uint8_t> kPlacements = {
    // Record 1: field 1 of the list, length-delimited, 44 bytes.
    0x0A, 0x2C,
    0x08, 0x96, 0x01,                       // 1 hashkey, varint 150
    0x12, 0x04, 'f', 'i', 'r', 'e',         // 2 name "fire"
    0x1D, 0x00, 0x00, 0xC0, 0x3F,           // 3 px 1.5
    0x25, 0x00, 0x00, 0x00, 0xC0,           // 4 py -2.0
    0x2D, 0x00, 0x00, 0x20, 0x41,           // 5 pz 10.0
    0x35, 0x00, 0x00, 0x80, 0x3F,           // 6 rw 1.0
    0x55, 0x00, 0x00, 0x00, 0x40,           // 10 sx 2.0
    0x5D, 0x00, 0x00, 0x40, 0x40,           // 11 sy 3.0
    0x65, 0x00, 0x00, 0x80, 0x40,           // 12 sz 4.0
    // Record 2, 23 bytes: no name, no scale; an unknown varint field 15 before the rotation.
    0x0A, 0x17,
    0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,  // 1 hashkey -1, 10 bytes
    0x78, 0x05,                                                      // 15, unknown: varint 5
    0x3D, 0x00, 0x00, 0x00, 0x3F,                                    // 7 rx 0.5
    0x4D, 0x00, 0x00, 0x80, 0xBF,                                    // 9 rz -1.0
    // Record 3: an empty record, every field missing.
    0x0A, 0x00,
};

TEST(PlacementsFormat, ReadsPlacementsWrittenFromTheDescription) {
  std::string error;
  const auto list = KitonTransformInfoList::Parse(kPlacements, &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->size(), 3u);
  const KitonTransformInfoProto& a = (*list)[0];
  EXPECT_EQ(a.hashkey(), 150);
  ASSERT_TRUE(a.has_name());
  EXPECT_EQ(a.name(), "fire");
  EXPECT_EQ(a.px(), 1.5f);
  EXPECT_EQ(a.py(), -2.0f);
  EXPECT_EQ(a.pz(), 10.0f);
  EXPECT_EQ(a.rw(), 1.0f);
  EXPECT_EQ(a.rx(), 0.0f);
  EXPECT_EQ(a.sx(), 2.0f);
  EXPECT_EQ(a.sy(), 3.0f);
  EXPECT_EQ(a.sz(), 4.0f);
  const KitonTransformInfoProto& b = (*list)[1];
  EXPECT_EQ(b.hashkey(), -1);
  EXPECT_FALSE(b.has_name());
  EXPECT_EQ(b.rx(), 0.5f);
  EXPECT_EQ(b.rz(), -1.0f);
  EXPECT_EQ(b.sx(), 0.0f);
  const KitonTransformInfoProto& c = (*list)[2];
  EXPECT_EQ(c.hashkey(), 0);
  EXPECT_FALSE(c.has_name());
  EXPECT_EQ(c.px(), 0.0f);
}

TEST(PlacementsFormat, TheWriterMakesTheSameBytes) {
  std::vector<tools::PlacementSpec> specs(3);
  auto& a = specs[0].record;
  a.set_hashkey(150);
  a.set_name("fire");
  a.set_px(1.5f);
  a.set_py(-2.0f);
  a.set_pz(10.0f);
  a.set_rw(1.0f);
  a.set_sx(2.0f);
  a.set_sy(3.0f);
  a.set_sz(4.0f);
  specs[1].record.set_hashkey(-1);
  specs[1].record.set_rx(0.5f);
  specs[1].record.set_rz(-1.0f);
  auto bytes = tools::WritePlacements(specs);
  // The writer puts its unknown fields after the record's own, so compare record 2 without the
  // unknown field of the fixture.
  std::vector<uint8_t> expect = kPlacements;
  const size_t second = 2 + 0x2C;
  expect.erase(expect.begin() + second + 2 + 11, expect.begin() + second + 2 + 13);  // the 0x78 05
  expect[second + 1] = 0x15;
  EXPECT_EQ(bytes, expect);
}

}  // namespace
}  // namespace orv
