/*
 * Checks how a quality level picks one of the tier records and how that record reaches the host,
 * and also the cached device facts and the remembered iOS memory answer. The code under test keeps
 * its state in statics, so the fixture resets them around each test and collects log lines through
 * an observer. A test first edits a tier record or installs a CommonProxy slot, then sets a level
 * or calls Init, and then reads the getters, the main camera, the host's quality settings or the
 * log.
 */
#include "engine/platform/hard_ware_quality.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/platform/x_device.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/quality_settings.h"
#include "host/scene/scene_object.h"
#include "host/system/system_info.h"

namespace orv {
namespace {

class HardWareQualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    HardWareQuality::Reset();
    CommonProxy::ClearSlots();
    // The observer holds this fixture's address, so TearDown has to remove it before the fixture
    // is destroyed.
    id_ = QLog::AddObserver([this](int, std::string_view t) { lines_.emplace_back(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(id_);
    CommonProxy::ClearSlots();
    // The platform name and the remembered answer (0 means not asked yet) are plain statics that
    // the last test writes, so they are put back by hand.
    CommonProxy::m_Platform.clear();
    XDevice::touchFunCnt = 0;
    HardWareQuality::Reset();
    // The layer lookup outlives a test, so the numbers installed by the camera tests are replaced
    // with one that answers 0 for each name.
    CommonConst::InitLayers([](std::string_view) { return 0; });
    host::Host::Reset();
  }
  // A main camera whose 32 layer distances are all 1.
  std::shared_ptr<host::Camera> MainCamera() {
    auto go = host::SceneObject::Create("MainCamera");
    go->SetTag("MainCamera");
    auto camera = go->AddComponent<host::Camera>();
    // The value 1 marks a layer that nobody wrote: the distances applied in these tests are 30 or
    // more, so an untouched entry can be told from a set one.
    host::Camera::LayerDistances ones;
    ones.fill(1);
    camera->SetLayerCullDistances(ones);
    return camera;
  }
  int id_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(HardWareQualityTest, LevelsAreClampedAndPickTheirTier) {
  // Before Lua sets anything every tier answers the defaults.
  for (int level : {0, 2, 5}) {
    // Writing the field directly applies nothing and logs nothing, which keeps the first collected
    // line for the setter call with level -3 below.
    HardWareQuality::mPlayerQualityLevel = static_cast<QualityLevelType>(level);
    const HardWareQualityInfo& info = HardWareQuality::GetQualityInfo();
    EXPECT_FLOAT_EQ(info.mCameraClipFar, 120);
    EXPECT_EQ(info.mParticleBalanceCount, 60);
    EXPECT_FLOAT_EQ(info.mSceneEffectAoiRadis.y, 80);
    EXPECT_EQ(info.mGCWeightThreshold, 400);
  }
  // Medium keeps its default of 30, so the frame rate alone tells which record was picked: 20 for
  // levels 0 and 1, 30 for level 2, 60 for levels 3 to 5.
  HardWareQuality::mLowQuality->mTargetFrameRate = 20;
  HardWareQuality::mHighQuality->mTargetFrameRate = 60;
  struct Case {
    int level;
    QualityLevelType stored;
    int frame_rate;
    int mat_per_frame;
  };
  // Levels outside 0 to 5 are clamped before they are stored, so -3 becomes VeryLow and 9 becomes
  // Fantastic. The material count depends on the level and not on the record: High and Beautiful
  // share the 60 of the high record, yet give 2 and 1.
  const Case cases[] = {
      {-3, QualityLevelType::VeryLow, 20, 1},  {0, QualityLevelType::VeryLow, 20, 1},
      {1, QualityLevelType::Low, 20, 1},       {2, QualityLevelType::Medium, 30, 2},
      {3, QualityLevelType::High, 60, 2},      {4, QualityLevelType::Beautiful, 60, 1},
      {5, QualityLevelType::Fantastic, 60, 1}, {9, QualityLevelType::Fantastic, 60, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    HardWareQuality::SetPlayerQualityLevel(c.level);
    EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), c.stored);
    EXPECT_EQ(HardWareQuality::GetTargetFrameRate(), c.frame_rate);
    EXPECT_EQ(HardWareQuality::GetParseSceneMatCntPerFrame(), c.mat_per_frame);
    // The host receives the clamped level as its index, so a request for 9 arrives as 5.
    EXPECT_EQ(host::QualitySettings::GetQualityLevel(), static_cast<int>(c.stored));
    // Set after the preset, which brings its own count.
    EXPECT_EQ(host::QualitySettings::pixelLightCount(), 2);
  }
  // The first level is stored apart from the player level, but it is clamped in the same way and
  // logs a line of its own.
  HardWareQuality::SetFirstQualityLevel(-1);
  EXPECT_EQ(HardWareQuality::GetFirstQualityLevel(), QualityLevelType::VeryLow);
  EXPECT_EQ(lines_.front(), "---------PlayerQualityLevel: VeryLow -level ---------------");
  EXPECT_EQ(lines_.back(), "---------FirstQualityLevel: VeryLow -level ---------------");
}

TEST_F(HardWareQualityTest, AFieldChangeIsReadAtOnceButCameraDistancesOnlyWhenApplied) {
  auto camera = MainCamera();
  // Water gets a valid number although no distance is applied to it, so layer 4 below must keep
  // its 1. Names outside this list answer -1, meaning there is no such layer.
  CommonConst::InitLayers([](std::string_view name) {
    if (name == "Terrain") return 8;
    if (name == "Effect") return 9;
    if (name == "Monster") return 10;
    if (name == "NPC") return 11;
    if (name == "ItemObject") return 12;
    if (name == "Water") return 4;
    return -1;
  });
  int threshold = 0;
  // The lambda refers to a local variable, so it must not be called once the test body has ended;
  // TearDown clears the slot.
  CommonProxy::SetGCWeightThresholdFun = [&threshold](int t) { threshold = t; };
  // This points at the tier's own record, so edits through it change what the getters answer.
  auto medium = HardWareQuality::mMediumQuality;
  medium->mCameraClipFar = 90;
  medium->mTerrainLayerCullDistance = 41;
  medium->mGCWeightThreshold = 777;
  HardWareQuality::SetPlayerQualityLevel(2);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 90);
  EXPECT_EQ(threshold, 777);
  const auto& d = camera->layerCullDistances();
  // Only the 41 was set by this test; 30 and 35 are the record's defaults.
  const std::vector<std::pair<int, float>> set = {{8, 41}, {9, 30}, {10, 35}, {11, 35}, {12, 35}};
  for (const auto& [layer, distance] : set) EXPECT_FLOAT_EQ(d[layer], distance) << layer;
  for (int layer : {0, 4, 7, 13, 31}) EXPECT_FLOAT_EQ(d[layer], 1) << layer;

  medium->mParticleBalanceCount = 12;
  medium->mTerrainLayerCullDistance = 50;
  // The getter reads the record at each call and sees 12 at once, while the camera holds a copy
  // made when the level was set and stays at 41 until SetCameraQuality copies again.
  EXPECT_EQ(HardWareQuality::GetParticleBalanceCount(), 12);
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[8], 41);
  HardWareQuality::SetCameraQuality();
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[8], 50);
}

TEST_F(HardWareQualityTest, UndefinedLayersAndAMissingCameraAreSkipped) {
  HardWareQuality::SetPlayerQualityLevel(3);  // no camera: the other steps still run
  EXPECT_EQ(host::QualitySettings::pixelLightCount(), 2);
  auto camera = MainCamera();
  // Only NPC has a layer here. The -1 of the other names must be skipped and not used as an index
  // into the 32 distances, so layer 3 alone changes to 35.
  CommonConst::InitLayers([](std::string_view name) { return name == "NPC" ? 3 : -1; });
  HardWareQuality::SetCameraQuality();
  for (int layer = 0; layer < 32; ++layer) {
    EXPECT_FLOAT_EQ(camera->layerCullDistances()[layer], layer == 3 ? 35 : 1) << layer;
  }
}

TEST_F(HardWareQualityTest, AFailingStepIsAWarningAndTheLevelStays) {
  // The exception must not leave SetPlayerQualityLevel: it is caught there and its text becomes
  // the last log line. The level is stored before the steps run, so it stays at Beautiful.
  CommonProxy::SetGCWeightThresholdFun = [](int) { throw std::runtime_error("driver gone"); };
  HardWareQuality::SetPlayerQualityLevel(4);
  EXPECT_EQ(HardWareQuality::GetPlayerQualityLevel(), QualityLevelType::Beautiful);
  EXPECT_EQ(lines_.back(), "driver gone");
  EXPECT_NE(host::QualitySettings::pixelLightCount(), 2);  // the steps after it did not run
}

TEST_F(HardWareQualityTest, ALuaRecordReplacesTheTierAndARefusedOneKeepsIt) {
  auto mine = std::make_shared<HardWareQualityInfo>();
  HardWareQuality::SetMediumQualityInfo(mine);
  // A null record is refused, so the tier keeps the one set just before and GetQualityInfo has a
  // record to refer to.
  HardWareQuality::SetMediumQualityInfo(nullptr);
  HardWareQuality::mPlayerQualityLevel = QualityLevelType::Medium;
  // Edited after it was handed over: the tier shares the object and does not copy it, so the 5
  // shows up in the getter.
  mine->mWornTime = 5;
  EXPECT_FLOAT_EQ(HardWareQuality::GetQualityInfo().mWornTime, 5);
}

TEST_F(HardWareQualityTest, DeviceFactsAndTheirLines) {
  host::SystemInfoValues v;
  v.processorType = "Kryo 585";
  v.processorCount = 8;
  v.systemMemorySize = 5731;
  v.deviceModel = "Phone X";
  host::SystemInfo::Set(v);
  CommonProxy::getNumberOfCPUCoresFun = [] { return 4; };
  CommonProxy::getCPUMaxFreqKHzFun = [] { return 2841600; };
  HardWareQuality::Init();
  // The kHz figure is divided by 1024 and not by 1000: 2841600 / 1024 = 2775, printed below as
  // 2775.00(MHz).
  EXPECT_DOUBLE_EQ(HardWareQuality::processorFreq, 2841600.0f * (1.0f / 1024.0f));
  HardWareQuality::PrintDeviceInfo();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0],
            "This Device's cpuName = Kryo 585, devcieModel = Phone X processorCount = 8, "
            "cpuCores = 4, processorFreq = 2775.00(MHz)");
  EXPECT_EQ(lines_[1],
            "graphicsDeviceName = headless, graphicsDeviceVersion = Headless 1.0 "
            "systemMemorySize = 5731, graphicsMemorySize = 1024 SupportImmageEffct = True, "
            "SupportRenderTexture = True, SupportStencilBuffer = 1, SupportsInstancing = False");
  EXPECT_EQ(HardWareQuality::GetDeviceHareWareInfo(),
            "This Device's cpuName = Kryo 585, devcieModel = Phone X\n"
            "processorCount = 8, cpuCores = 4, processorFreq = 2775.00(MHz)\n"
            "graphicsDeviceName = headless, graphicsDeviceVersion = Headless 1.0"
            "systemMemorySize = 5731, graphicsMemorySize = 1024");
  // No services installed: the CPU forwarders answer 1.
  CommonProxy::ClearSlots();
  // The facts are cached by Init, so clearing the slots has no effect on them until it runs again.
  HardWareQuality::Init();
  EXPECT_EQ(HardWareQuality::cpuCores, 1);
  EXPECT_DOUBLE_EQ(HardWareQuality::processorFreq, 1.0f / 1024.0f);
  // Image effects depend on render texture support, and the cached flag is what gets asked.
  HardWareQuality::supportRenderTexture = false;
  EXPECT_FALSE(HardWareQuality::SupportImageEffects());
}

TEST_F(HardWareQualityTest, IsIos512MLogsOnceAndRemembers) {
  struct Case {
    const char* platform;
    int memory;
    bool answer;
    int cached;
  };
  // The limit is inclusive: 512 on iOS is a yes and 513 a no, while Android is a no even with 256.
  // The last column is the remembered state, 1 for yes and 3 for no.
  const Case cases[] = {{"ios", 512, true, 1}, {"ios", 513, false, 3}, {"android", 256, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.memory));
    lines_.clear();
    XDevice::touchFunCnt = 0;
    CommonProxy::m_Platform = c.platform;
    HardWareQuality::systemMemorySize = c.memory;
    EXPECT_EQ(XDevice::Instance().IsIos512M(), c.answer);
    EXPECT_EQ(XDevice::touchFunCnt, c.cached);
    // Asked afresh, 4096 would turn the first case into a no, so an unchanged answer shows that
    // the remembered state was used. The single log line expected below covers both calls.
    HardWareQuality::systemMemorySize = 4096;  // not asked again
    EXPECT_EQ(XDevice::Instance().IsIos512M(), c.answer);
    const std::vector<std::string> want =
        c.answer ? std::vector<std::string>{"Device is iOS 512M ,platform = ios, "
                                            "systemMemorySize = 512"}
                 : std::vector<std::string>{};
    EXPECT_EQ(lines_, want);
  }
}

}  // namespace
}  // namespace orv
