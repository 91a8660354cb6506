// The two blooms: the switchboard's, configured by SetArg, and the one camera assets carry, with
// its values read from the asset's data.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/effects/asset_component_types.h"
#include "engine/effects/bloom_effect.h"
#include "engine/effects/bloom_optimized.h"
#include "host/assets/bundle_writer.h"
#include "host/physics/world_component_types.h"
#include "tests/engine/screen_effects/screen_effect_env.h"

namespace orv {
namespace {

class BloomTest : public test::ScreenEffectEnv {
 protected:
  // Keeps the order in which the frame issued its blits, so a test can compare the whole chain at
  // once.
  static std::vector<int> Passes() {
    std::vector<int> passes;
    for (const auto* b : Blits()) passes.push_back(b->pass);
    return passes;
  }
};

// The chain is one shrinking blit with pass 1, two blur blits per iteration (passes 2 and 3 for
// blurType 0, 4 and 5 for blurType 1), then pass 0 for the final image. Two iterations of type 1
// therefore give 1, 4, 5, 4, 5, 0, and no iterations give 1, 0.
TEST_F(BloomTest, TheOptimizedBloomWorksOnReducedTemporaries) {
  struct Case {
    int resolution, blurType, iterations;
    int width, height;
    std::vector<int> passes;
    // The size passed in is 1 at resolution 0 and 2 at resolution 1. The expected 0.5 fits half of
    // the first, and 3 fits the second plus one for the second iteration.
    float lastBlurSize;
  };
  for (const Case& c :
       {Case{0, 0, 1, 320, 180, {1, 2, 3, 0}, 0.5f},
        Case{1, 1, 2, 640, 360, {1, 4, 5, 4, 5, 0}, 3.0f}, Case{0, 0, 0, 320, 180, {1, 0}, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.resolution << " " << c.blurType << " " << c.iterations);
    auto bloom = camera_object_->AddComponent<BloomOptimized>();
    bloom->SetArg(c.resolution, c.blurType, 0.4f, 0.9f, 1.0f * (c.resolution + 1), c.iterations);
    // The second cycle checks that the effect comes back whole after being switched off.
    for (int cycle = 0; cycle < 2; ++cycle) {
      bloom->SetEnabled(true);
      Frame();
      const auto frame = CameraFrame();
      const auto blits = Blits();
      ASSERT_EQ(Passes(), c.passes);
      const auto& m = blits.back()->material;
      ASSERT_TRUE(m);
      EXPECT_EQ(m->shader()->name(), BloomOptimized::kShaderName);
      EXPECT_EQ(blits[0]->source, frame);
      // Leaves out the last blit, which draws to a null target and takes the camera frame as its
      // source, not the previous target.
      for (size_t i = 0; i + 1 < blits.size(); ++i) {
        const auto& t = blits[i]->target;
        EXPECT_EQ(t->width(), c.width);
        EXPECT_EQ(t->height(), c.height);
        EXPECT_EQ(t->renderFormat(), frame->renderFormat());
        EXPECT_EQ(t->depth(), 0);
        if (i > 0) {
          EXPECT_EQ(blits[i]->source, blits[i - 1]->target);
        }
      }
      EXPECT_EQ(blits.back()->source, frame);
      EXPECT_EQ(blits.back()->target, nullptr);
      // The blurred image reaches the last pass as a texture, not as its source. With no
      // iterations blits.size() - 2 is 0, so it is the shrunken frame itself.
      EXPECT_EQ(m->GetTexture("_Bloom"), blits[blits.size() - 2]->target);
      const host::Vector4 p = m->GetVector("_Parameter");
      EXPECT_FLOAT_EQ(p.x, c.lastBlurSize);
      EXPECT_FLOAT_EQ(p.z, 0.4f);
      EXPECT_FLOAT_EQ(p.w, 0.9f);
      EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
      bloom->SetEnabled(false);
      Frame();
      EXPECT_TRUE(Blits().empty());
    }
    // Each case adds its own component; without this they would pile up on the shared camera
    // object.
    host::Object::DestroyImmediate(bloom);
  }
}

// A camera asset carrying the bloom, as a bundle holds it.
class CameraAssetBloomTest : public BloomTest {
 protected:
  // Packs a JSON camera template into a bundle on disk and loads it back, so the component values
  // really pass through asset data. The component types are registered ahead of the load, which
  // meets them by name. A fatal assert here makes gtest skip the test body.
  void SetUp() override {
    BloomTest::SetUp();
    host::RegisterWorldComponentTypes();
    RegisterAssetComponentTypes();
    // Leaves the asset's camera as the one whose blits the tests look at.
    camera_->SetEnabled(false);
    // The string in _Offsets checks that one bad element keeps its own default and spares its
    // neighbours: y still arrives as 2 while z stays 0.
    const nlohmann::json data = {{"_FilterValue", {0.5, 0.6, 0.7, 0.8}},
                                 {"_Offsets", {1, 2, "x"}},
                                 {"_StretchWidth", 0.25},
                                 {"_AlphaMask", 0.5},
                                 {"_Combine", 1.5}};
    const nlohmann::json tmpl = {
        {"name", "BloomCamera"},
        {"tag", "MainCamera"},
        {"components", {{{"type", "Camera"}}, {{"type", "BloomEffect"}, {"data", data}}}}};
    const std::string text = tmpl.dump();
    const std::string file = dir_.str() + "/camera.assetpk";
    std::string error;
    ASSERT_TRUE(host::WriteBundle(
        file, {{"BloomCamera", "template", "camera.json", {text.begin(), text.end()}}}, &error))
        << error;
    bundle_ = host::AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(bundle_);
    tmpl_ = bundle_->LoadAsset<host::SceneObject>("BloomCamera");
    ASSERT_TRUE(tmpl_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so the bundle may never have been loaded.
    if (bundle_) bundle_->Unload(true);
    BloomTest::TearDown();
  }
  static void ExpectValues(const host::Material& m) {
    const host::Vector4 f = m.GetVector("_FilterValue");
    EXPECT_FLOAT_EQ(f.x, 0.5f);
    EXPECT_FLOAT_EQ(f.w, 0.8f);
    const host::Vector4 o = m.GetVector("_Offsets");
    EXPECT_FLOAT_EQ(o.y, 2);
    EXPECT_FLOAT_EQ(o.z, 0);  // not a number: kept
    EXPECT_FLOAT_EQ(m.GetFloat("_StretchWidth"), 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_AlphaMask"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Combine"), 1.5f);
  }

  std::shared_ptr<host::AssetBundle> bundle_;
  std::shared_ptr<host::SceneObject> tmpl_;
};

TEST_F(CameraAssetBloomTest, BloomsWithTheAssetsValues) {
  auto camera = host::Object::Instantiate(tmpl_);
  auto bloom = camera->GetComponent<BloomEffect>();
  ASSERT_TRUE(bloom);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Frame();
    const auto frame = CameraFrame();
    const auto blits = Blits();
    ASSERT_EQ(Passes(), (std::vector<int>{0, 1, 2, 3}));
    const auto& m = blits.back()->material;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader()->name(), BloomEffect::kShaderName);
    ExpectValues(*m);
    EXPECT_EQ(blits[0]->source, frame);
    EXPECT_EQ(blits[1]->source, blits[0]->target);
    EXPECT_EQ(blits[2]->source, blits[1]->target);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(blits[i]->target->width(), 320);
      EXPECT_EQ(blits[i]->target->height(), 180);
      EXPECT_EQ(blits[i]->target->renderFormat(), host::RenderTextureFormat::Default);
    }
    EXPECT_EQ(m->GetTexture("_Bloom"), blits[2]->target);
    EXPECT_EQ(blits[3]->source, frame);
    EXPECT_EQ(blits[3]->target, nullptr);
    EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
    // Its material went with the camera's switch-off; the new one gets the values again (they
    // used to reach only the first).
    camera->SetActive(false);
    camera->SetActive(true);
  }
  // A copy of the camera has the values and a material of its own.
  auto copy = host::Object::Instantiate(camera);
  auto copied = copy->GetComponent<BloomEffect>();
  ASSERT_TRUE(copied);
  EXPECT_FLOAT_EQ(copied->_Combine, 1.5f);
  // With a shared material, values set on one camera would show on the other.
  EXPECT_NE(copied->material(), bloom->material());
}

TEST_F(CameraAssetBloomTest, SetArgsReachesTheMaterialAtTheNextFrame) {
  auto camera = host::Object::Instantiate(tmpl_);
  auto bloom = camera->GetComponent<BloomEffect>();
  Frame();
  // The last three numbers differ so that swapped arguments would show: they are stretch width,
  // combine and alpha mask, in that order. The frame before has already given the material the
  // asset's values, so this checks that they are replaced.
  bloom->SetArgs({1, 1, 1, 1}, {2, 2, 2, 2}, 3, 4, 5);
  Frame();
  const auto& m = Blits().back()->material;
  EXPECT_FLOAT_EQ(m->GetVector("_Offsets").x, 2);
  EXPECT_FLOAT_EQ(m->GetFloat("_StretchWidth"), 3);
  EXPECT_FLOAT_EQ(m->GetFloat("_Combine"), 4);
  EXPECT_FLOAT_EQ(m->GetFloat("_AlphaMask"), 5);
}

}  // namespace
}  // namespace orv
