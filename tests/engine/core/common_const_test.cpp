#include "engine/foundation/common_const.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CommonConst, InitLayersLooksEachNameUpAndUnknownNamesGiveMinusOne) {
  std::map<std::string, int, std::less<>> host_layers = {
      {"UI", 5}, {"Terrain", 8}, {"Effect", 12}, {"Water", 4}};
  CommonConst::InitLayers([&](std::string_view name) {
    auto it = host_layers.find(name);
    return it == host_layers.end() ? -1 : it->second;
  });
  EXPECT_EQ(CommonConst::UILayer, 5);
  EXPECT_EQ(CommonConst::TerrainLayer, 8);
  EXPECT_EQ(CommonConst::EffectLayer, 12);
  EXPECT_EQ(CommonConst::WaterLayer, 4);
  EXPECT_EQ(CommonConst::NpcLayer, -1);
  EXPECT_EQ(CommonConst::AirWallLayer, -1);
}

TEST(CommonConst, SharedBuildersHaveTheirCapacity) {
  EXPECT_GE(CommonConst::StringBuffer().capacity(), 400u);
  EXPECT_GE(CommonConst::LogStringBuffer().capacity(), 400u);
  EXPECT_NE(&CommonConst::StringBuffer(), &CommonConst::LogStringBuffer());
}

}  // namespace
}  // namespace orv
