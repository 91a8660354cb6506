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

// Each builder is one shared object: what one user leaves in it, the next user sees (and so must
// empty it first); the two are separate, so a log line built in one does not disturb the other.
TEST(CommonConst, SharedBuildersAreOneObjectEachAndSeparate) {
  std::string& text = CommonConst::StringBuffer();
  std::string& log = CommonConst::LogStringBuffer();
  EXPECT_GE(text.capacity(), 400u);
  EXPECT_GE(log.capacity(), 400u);
  text.clear();
  log.clear();
  text += "/scriptspak/android/";
  log += "line";
  EXPECT_EQ(CommonConst::StringBuffer(), "/scriptspak/android/");
  EXPECT_EQ(CommonConst::LogStringBuffer(), "line");
  EXPECT_EQ(&CommonConst::StringBuffer(), &text);
  text.clear();
  log.clear();
}

}  // namespace
}  // namespace orv
