// The base of the blit effects: the start check and the material that lives only while enabled.
#include "engine/effects/image_effect_base.h"

#include <memory>

#include <gtest/gtest.h>

#include "host/render/graphics.h"
#include "host/render/render_image_handler.h"
#include "tests/engine/screen_effects/screen_effect_env.h"

namespace orv {
namespace {

// Copies the frame through its material.
class PassEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override {
    host::Graphics::Blit(source, destination, material());
  }
};

class ImageEffectBaseTest : public test::ScreenEffectEnv {};

TEST_F(ImageEffectBaseTest, TheStartCheckSwitchesOffWhatCannotRun) {
  struct Case {
    const char* what;
    bool imageEffects;
    bool shader;
    bool supported;
    bool enabled;
    int warnings;
  };
  for (const Case& c : {Case{"runs", true, true, true, true, 0},
                        Case{"no image effects", false, true, true, false, 0},
                        Case{"no shader", true, false, true, false, 0},
                        Case{"shader not supported", true, true, false, false, 1}}) {
    SCOPED_TRACE(c.what);
    logs_.clear();
    HardWareQuality::supportImageEffects = c.imageEffects;
    auto shader = Shader("K7/ScreenEffect/BlurScreen_Effect_Shader");
    shader->SetSupported(c.supported);
    auto effect = camera_object_->AddComponent<PassEffect>();
    if (c.shader) effect->shader = shader;
    Frame();
    EXPECT_EQ(effect->enabled(), c.enabled);
    EXPECT_EQ(
        Logged("Shader is not supported !!! shader = K7/ScreenEffect/BlurScreen_Effect_Shader"),
        c.warnings);
    // A switched-off effect is left out of the chain: the camera draws straight to the screen.
    EXPECT_EQ(Blits().size(), c.enabled ? 1u : 0u);
    host::Object::DestroyImmediate(effect);
    shader->SetSupported(true);
  }
}

TEST_F(ImageEffectBaseTest, TheMaterialLivesOnlyWhileEnabled) {
  auto effect = camera_object_->AddComponent<PassEffect>();
  effect->shader = Shader("K7/ScreenEffect/GrayScreen_Effect_Shader");
  Frame();
  auto blits = Blits();
  ASSERT_EQ(blits.size(), 1u);
  const auto first = blits[0]->material;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->shader(), effect->shader);
  EXPECT_EQ(first->hideFlags(), host::HideFlags::HideAndDontSave);
  EXPECT_EQ(static_cast<int>(first->hideFlags()), 61);
  Frame();
  EXPECT_EQ(Blits()[0]->material, first);  // made once

  effect->SetEnabled(false);
  EXPECT_FALSE(host::Alive(first));
  // Asked for while disabled (a switch configuring it), then enabled: a new one.
  const auto second = effect->material();
  ASSERT_TRUE(host::Alive(second));
  EXPECT_NE(second, first);
  // Destroyed while disabled: the material goes with it.
  host::Object::Destroy(effect);
  Frame();
  EXPECT_FALSE(host::Alive(second));
}

TEST_F(ImageEffectBaseTest, AMaterialDestroyedElsewhereIsMadeAgain) {
  auto effect = camera_object_->AddComponent<PassEffect>();
  effect->shader = Shader("K7/ScreenEffect/GrayScreen_Effect_Shader");
  auto first = effect->material();
  host::Object::DestroyImmediate(first);
  EXPECT_TRUE(host::Alive(effect->material()));
  effect->shader = nullptr;
  effect->SetEnabled(false);
  EXPECT_EQ(effect->material(), nullptr);
}

}  // namespace
}  // namespace orv
