// The model's colour flash and its three blinks, stepped frame by frame on a fixture model.
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "engine/models/blink_object.h"
#include "engine/models/blink_object_custom_frame.h"
#include "engine/models/blink_object_rim_light.h"
#include "engine/models/flash_object.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/effects/model_look_env.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv {
namespace {

using host::Color;
using Table = BlinkObjectCustomFrame;

// The frame table is static, shared by each BlinkObjectCustomFrame and not owned by a component.
// ModelLookEnv::SetUp empties it, so a table set in one test doesn't reach the next.
class ModelBlinksTest : public test::ModelLookEnv {
 protected:
  // Runs the frame-table blink until it ends (at most `limit` frames); the intensity after each.
  std::vector<float> RunTable(const std::vector<int>& frames, const std::vector<float>& values,
                              int limit = 100) {
    // The table goes in before the blink is enabled, because a blink without entries refuses to
    // start.
    Table::SetCustomeFrameList(frames, values);
    auto blink = obj_->AddComponent<BlinkObjectCustomFrame>();
    blink->SetArg(model_);
    blink->SetEnable(true);
    EXPECT_TRUE(blink->enabled());
    std::vector<float> seen;
    for (int i = 0; i < limit && blink->enabled(); ++i) {
      // Checked before the frame runs, so a step that is infinite or NaN is caught before it
      // reaches the material.
      EXPECT_TRUE(std::isfinite(blink->curDeltaIntensity) && std::isfinite(blink->curIntensity));
      Frame(1.0 / 30);
      seen.push_back(Intensity());
    }
    // Tells a blink that ended by itself from one cut off by `limit`.
    EXPECT_FALSE(blink->enabled());
    return seen;
  }
};

TEST_F(ModelBlinksTest, IntensityBlinkStartsAtOnePeaksAndIsPutBack) {
  auto blink = obj_->AddComponent<BlinkObject>();
  // The intensity follows 1 + (6 - 1) * sin(elapsed seconds), and the blink ends after 0.3 s.
  blink->SetArg(model_, 0.3f, 6);
  blink->SetEnable(true);
  std::vector<float> seen;
  for (int i = 0; i < 100 && blink->enabled(); ++i) {
    Frame(0.01);
    seen.push_back(Intensity());
  }
  ASSERT_FALSE(blink->enabled());
  // 0.3 s in steps of 0.01 is about 30 frames; 29 leaves room for rounding in the summed time.
  ASSERT_GE(seen.size(), 29u);
  EXPECT_FLOAT_EQ(seen.front(), 1);
  // The sine is still climbing at 0.3, so the peak comes at the end of the run: 1 + 5 * sin(0.3) =
  // 2.478. If the last running frame is at 0.29 the peak is 2.430, still inside the 0.06 margin.
  const float peak = *std::max_element(seen.begin(), seen.end());
  EXPECT_NEAR(peak, 2.48f, 0.06f);
  EXPECT_LE(peak, 1 + 5 * std::sin(0.3f) + 1e-4f);
  for (const auto& m : Copies()) EXPECT_FLOAT_EQ(m->GetFloat(ShaderManager::IntensityId), 1);
  EXPECT_EQ(raw_.front()->GetFloat(ShaderManager::IntensityId), 1);  // the template's untouched
}

TEST_F(ModelBlinksTest, FrameTableRisesAndFallsOverItsFramesThenEnds) {
  // Each entry gives the frame by which an intensity is reached, starting from 1. Here 1 to 3 over
  // 10 frames is +0.2 a frame, then 3 to 1 over the next 10 is -0.2, so frames 5 and 15 both read
  // 2.0.
  const auto seen = RunTable({10, 20}, {3, 1});
  ASSERT_EQ(seen.size(), 20u);
  for (auto [frame, want] :
       {std::pair{1, 1.2f}, {5, 2.0f}, {9, 2.8f}, {10, 3.0f}, {15, 2.0f}, {19, 1.2f}, {20, 1.0f}}) {
    SCOPED_TRACE(frame);
    // Frames are counted from 1, while `seen` holds the value after the first frame at index 0.
    EXPECT_NEAR(seen[frame - 1], want, 1e-4f);
  }
  // Intensity() reads the first copy alone, so the second is checked here.
  EXPECT_FLOAT_EQ(Copies()[1]->GetFloat(ShaderManager::IntensityId), 1);
}

// A segment of no frames used to divide by zero: its step became infinite or NaN.
TEST_F(ModelBlinksTest, ASegmentOfNoFramesJumpsToItsIntensity) {
  // The middle segment runs from frame 10 to frame 10. The value is 3 after frame 10, 5 after
  // frame 11, then falls by (5 - 1) / 10 = 0.4 a frame, which gives 4.6 after frame 12.
  auto equal = RunTable({10, 10, 20}, {3, 5, 1});
  for (float v : equal) ASSERT_TRUE(std::isfinite(v));
  EXPECT_NEAR(equal[9], 3, 1e-4f);
  EXPECT_NEAR(equal[10], 5, 1e-4f);     // the jump
  EXPECT_NEAR(equal[11], 4.6f, 1e-4f);  // and on toward the last entry from there
  // With a first entry at frame 0 there is no climb from 1: the first frame already shows 4.
  auto fromZero = RunTable({0, 10}, {4, 1});
  for (float v : fromZero) ASSERT_TRUE(std::isfinite(v));
  EXPECT_NEAR(fromZero.front(), 4, 1e-4f);
}

TEST_F(ModelBlinksTest, FrameTableRefusesBadTablesAndKeepsTheOldOne) {
  // A valid table to start from; each refused call below must leave it as it is.
  Table::SetCustomeFrameList(std::vector<int>{10, 20}, std::vector<float>{3, 1});
  struct Case {
    const char* what;
    // An empty optional stands for a list that wasn't given, which differs from a list with no
    // entries.
    std::optional<std::vector<int>> frames;
    std::optional<std::vector<float>> values;
  };
  for (const Case& c :
       {Case{"decreasing frames", std::vector<int>{5, 3}, std::vector<float>{1, 1}},
        Case{"negative intensity", std::vector<int>{5, 6}, std::vector<float>{1, -1}},
        Case{"negative first frame", std::vector<int>{-1, 6}, std::vector<float>{1, 1}},
        Case{"lengths differ", std::vector<int>{5}, std::vector<float>{1, 2}},
        Case{"no frames", std::nullopt, std::vector<float>{1}},
        Case{"no intensities", std::vector<int>{5}, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    Table::SetCustomeFrameList(c.frames, c.values);
    EXPECT_EQ(Table::frameList, (std::vector<int>{10, 20}));
    EXPECT_EQ(Table::frameToIntensityList, (std::vector<float>{3, 1}));
    // The count is checked along with both lists, since a refusal halfway through could leave the
    // three out of step.
    EXPECT_EQ(Table::frameCount, 2);
  }
}

TEST_F(ModelBlinksTest, FrameTableBlinkDoesNotStartWithoutEntries) {
  auto blink = obj_->AddComponent<BlinkObjectCustomFrame>();
  blink->SetArg(model_);
  blink->SetEnable(true);
  EXPECT_FALSE(blink->enabled());  // no table yet
  // Two empty lists have equal lengths and are accepted as a table, so hasInit turns true. That
  // flag alone doesn't let a blink start; it needs an entry as well.
  Table::SetCustomeFrameList(std::vector<int>{}, std::vector<float>{});
  EXPECT_TRUE(Table::hasInit);
  blink->SetArg(model_);
  blink->SetEnable(true);
  EXPECT_FALSE(blink->enabled());
}

TEST_F(ModelBlinksTest, RimLightBlinkEndsWithTheNormalMaterials) {
  auto blink = obj_->AddComponent<BlinkObjectRimLight>();
  blink->SetArg(model_, 0.4f, 2.5f, Color::black(), Color::yellow());
  blink->SetEnable(true);
  // Held from here on, because the renderer stops showing the copies when the blink ends.
  const auto copies = Copies();
  ASSERT_EQ(skin_->sharedMaterials(), copies);
  for (const auto& m : copies) {
    EXPECT_EQ(m->shader()->name(), kRimShader);
    EXPECT_FLOAT_EQ(m->GetFloat(ShaderManager::RimPower), 2.5f);
  }
  Color peak = Color::black();
  for (int i = 0; i < 100 && blink->enabled(); ++i) {
    Frame(0.02);
    // Holds the latest colour seen while running, not a maximum. It is read only while enabled, so
    // the state after the end can't overwrite it.
    if (blink->enabled()) peak = copies.front()->GetColor(ShaderManager::RimColorId);
    // Half of 0.4 s is 0.2 s, or ten steps of 0.02. Index 10 is the eleventh frame, so the first
    // one counts as time zero.
    if (i == 10) {  // at half the duration
      EXPECT_NEAR(peak.g, Color::yellow().g, 0.01f);
    }
  }
  EXPECT_FALSE(blink->enabled());
  // Unlike the intensity blink, which resets a value on the copies, this one hands the renderer
  // its original materials again.
  EXPECT_EQ(skin_->sharedMaterials(), raw_);
  for (const auto& m : skin_->sharedMaterials()) EXPECT_EQ(m->shader(), model_shader_);
}

TEST_F(ModelBlinksTest, FlashSwingsBetweenItsColoursAndPutsTheRawColourBack) {
  const Color raw(0.2f, 0.4f, 0.6f, 1);
  auto flash = obj_->AddComponent<FlashObject>();
  flash->SetArg(model_, Color::white(), Color::red(), -3);
  EXPECT_EQ(flash->frequency, 0);  // never negative
  flash->SetArg(model_, Color::white(), Color::red(), 2);
  EXPECT_EQ(flash->rawColor, raw);
  flash->SetEnable(true);
  ASSERT_TRUE(flash->enabled());
  // Each starts at the far end of its range, so the first sample replaces both unless it lies at
  // that end.
  float lowest = 1, highest = 0;
  for (int i = 0; i < 10; ++i) {
    Frame(0.1);
    for (const auto& m : Copies()) {
      const Color c = m->GetColor(ShaderManager::ColorId);
      EXPECT_FLOAT_EQ(c.r, 1);  // white to red: only green and blue move
      lowest = std::min(lowest, c.g);
      highest = std::max(highest, c.g);
    }
  }
  EXPECT_LT(lowest, 0.1f);
  EXPECT_GT(highest, 0.9f);
  EXPECT_TRUE(flash->enabled());  // runs until switched off
  flash->SetEnable(false);
  EXPECT_FALSE(flash->enabled());
  // Both copies must return to the colour that SetArg stored in rawColor, whatever point the swing
  // had reached.
  for (const auto& m : Copies()) EXPECT_EQ(m->GetColor(ShaderManager::ColorId), raw);
  flash->SetEnable(true);  // the model is forgotten: nothing happens
  EXPECT_FALSE(flash->enabled());
}

TEST_F(ModelBlinksTest, EffectsStayOffWhenTheFirstMaterialLacksTheirProperty) {
  // Has neither the colour nor the intensity set. The second material has both, which shows that
  // the first one decides.
  auto bare = host::Material::Create(model_shader_, "bare");
  skin_->SetSharedMaterials({bare, raw_[1]});
  int warnings = 0;
  const int observer = QLog::AddObserver([&](int, std::string_view text) {
    warnings += text.find("can't use flashobject") != std::string_view::npos;
  });
  // Without a table the frame blink would stay off for that reason, and the test would prove
  // nothing about the missing property.
  Table::SetCustomeFrameList(std::vector<int>{5}, std::vector<float>{2});
  auto flash = obj_->AddComponent<FlashObject>();
  flash->SetArg(model_, Color::white(), Color::red(), 2);
  EXPECT_FALSE(flash->enabled());
  EXPECT_EQ(warnings, 1);
  flash->SetEnable(true);
  auto blink = obj_->AddComponent<BlinkObject>();
  blink->SetArg(model_, 0.3f, 6);
  blink->SetEnable(true);
  auto table = obj_->AddComponent<BlinkObjectCustomFrame>();
  table->SetArg(model_);
  table->SetEnable(true);
  // The observer writes to the local `warnings` by reference, so it must go before the test
  // returns.
  QLog::RemoveObserver(observer);
  EXPECT_FALSE(flash->enabled());
  EXPECT_FALSE(blink->enabled());
  EXPECT_FALSE(table->enabled());
}

TEST_F(ModelBlinksTest, ClearStopsABlinkAndForgetsTheModel) {
  auto blink = obj_->AddComponent<BlinkObject>();
  blink->SetArg(model_, 1, 6);
  blink->SetEnable(true);
  Frame(0.1);
  Frame(0.1);
  blink->Clear();
  EXPECT_FALSE(blink->enabled());
  // The fixture still holds the model, so an expired pointer means the blink itself let go of it.
  EXPECT_TRUE(blink->modelData.expired());
  blink->SetEnable(true);  // nothing without a model
  EXPECT_FALSE(blink->enabled());
}

TEST_F(ModelBlinksTest, ABlinkFollowsTheModelsNewCopies) {
  auto blink = obj_->AddComponent<BlinkObject>();
  blink->SetArg(model_, 1, 6);
  blink->SetEnable(true);
  Frame(0.1);
  // Holding the old copies keeps their addresses from being reused, so the comparison with the new
  // ones means something.
  const auto old = Copies();
  model_->SetNormalEffect();  // the copies are dropped (destroyed at the end of the frame)
  Frame(0.1);
  Frame(0.1);
  const auto fresh = Copies();
  ASSERT_NE(fresh.front(), old.front());
  // Three frames of 0.1 with the first at time zero give 0.2 s, so 1 + 5 * sin(0.2) = 1.993. The
  // blink's clock ran on through the change of copies.
  EXPECT_NEAR(Intensity(), 1 + 5 * std::sin(0.2f), 1e-4f);
  EXPECT_EQ(raw_.front()->GetFloat(ShaderManager::IntensityId), 1);
}

TEST_F(ModelBlinksTest, ScriptsSetTheFrameTable) {
  test::LuaTestState lua;
  // Makes BlinkObjectCustomFrame known to this Lua state; the scripts below need it.
  test::RegisterBindingList(lua.L());
  host::lua::StackGuard guard(lua.L());
  lua.Run("BlinkObjectCustomFrame.SetCustomeFrameList({10, 20}, {3, 1})");
  EXPECT_EQ(Table::frameList, (std::vector<int>{10, 20}));
  lua.Run(R"(
    BlinkObjectCustomFrame.SetCustomeFrameList({5, 3}, {1, 1})
    BlinkObjectCustomFrame.SetCustomeFrameList(nil, {1})
  )");
  // The decreasing frames and the nil list are both refused, so the table from the first script
  // remains.
  EXPECT_EQ(Table::frameToIntensityList, (std::vector<float>{3, 1}));
}

}  // namespace
}  // namespace orv
