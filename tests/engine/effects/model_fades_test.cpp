// The model's alpha fade and wave fade, stepped at 30 frames a second on a fixture model.
#include <memory>

#include <gtest/gtest.h>

#include "engine/models/fade_out_object.h"
#include "engine/models/wave_fade_object.h"
#include "host/loop/time.h"
#include "tests/engine/effects/model_look_env.h"

namespace orv {
namespace {

using host::Color;
// At this step a fade of 2 s takes 60 frames and one of 1 s takes 30.
constexpr double kFrame = 1.0 / 30;

class ModelFadesTest : public test::ModelLookEnv {
 public:
  void SetUp() override {
    ModelLookEnv::SetUp();
    Frame(kFrame);  // the frame time the fade's step is taken from
  }
  // Starts a fade, or restarts the one already on the object, since SetArg alone sets it going. It
  // is public because a Lua callback below calls it through a ModelFadesTest pointer, which a
  // protected member wouldn't allow.
  std::shared_ptr<FadeOutObject> Fade(float begin, float end, float duration) {
    auto fade = obj_->GetComponent<FadeOutObject>();
    if (!fade) fade = obj_->AddComponent<FadeOutObject>();
    fade->SetArg(model_, begin, end, duration, Callback());
    return fade;
  }

 protected:
  // Reads what the renderer shows, not Copies(): the alpha fade runs on transparent materials of
  // its own.
  float Alpha() { return skin_->sharedMaterials().front()->GetColor(ShaderManager::ColorId).a; }
};

TEST_F(ModelFadesTest, FadeStepsItsAlphaEachFrameThenRestoresTheCopiesAndCallsBackOnce) {
  auto fade = Fade(1, 0, 2);
  const auto copies = Copies();
  const auto own = skin_->sharedMaterials();
  ASSERT_EQ(own.size(), 2u);
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_NE(own[i], copies[i]);
    EXPECT_EQ(own[i]->shader(), transparent_);
    EXPECT_EQ(own[i]->GetColor(ShaderManager::ColorId), Color(0.2f, 0.4f, 0.6f, 1));
  }
  int frames = 0;
  float previous = 1;
  // The end shows as the renderer dropping the fade's own materials; the cap stops a fade that
  // never ends.
  while (skin_->sharedMaterials() == own && frames < 100) {
    Frame(kFrame);
    ++frames;
    // On the last frame the copies are back with alpha 1, so the step check below would fail on
    // them.
    if (skin_->sharedMaterials() != own) break;
    EXPECT_NEAR(previous - Alpha(), 1.0f / 60, 1e-5f) << frames;
    previous = Alpha();
  }
  EXPECT_NEAR(frames, 60, 1);  // 2 s
  EXPECT_EQ(skin_->sharedMaterials(), copies);
  EXPECT_EQ(Calls(), 1);
  EXPECT_FALSE(fade->enabled());
  // Destruction takes effect at the end of a frame, so one more must pass. `own` still holds the
  // pointers, hence Alive and not a null check.
  Frame(kFrame);
  EXPECT_FALSE(host::Alive(own.front()));  // its own materials are gone
  EXPECT_EQ(Calls(), 1);
}

TEST_F(ModelFadesTest, RestartKeepsTheTransparentMaterialsAndDropsTheFirstCallback) {
  // A separate counter, so a call to the first fade's callback can't be mistaken for one to the
  // second's.
  lua_.Run("first = 0; function cb1() first = first + 1 end");
  lua_getglobal(lua_.L(), "cb1");
  auto first = host::lua::FunctionRef::FromStack(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  auto fade = obj_->AddComponent<FadeOutObject>();
  fade->SetArg(model_, 1, 0, 2, first);
  first = {};
  const auto own = skin_->sharedMaterials();
  for (int i = 0; i < 10; ++i) Frame(kFrame);
  // Finds the same component and restarts it at 0.8. The first fade had reached 1 - 10 / 60 =
  // 0.833, and the new step is 0.8 / 30 = 0.0267, so the next frame shows 0.773.
  Fade(0.8f, 0, 1);
  EXPECT_EQ(skin_->sharedMaterials(), own);
  Frame(kFrame);
  EXPECT_NEAR(Alpha(), 0.8f - 0.8f / 30, 1e-5f);
  for (int i = 0; i < 40 && fade->enabled(); ++i) Frame(kFrame);
  EXPECT_FALSE(fade->enabled());
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(lua_.Eval("first"), "0");
}

TEST_F(ModelFadesTest, DisablingAFadeRestoresTheCopiesAndDropsTheCallback) {
  auto fade = Fade(1, 0, 2);
  const auto own = skin_->sharedMaterials();
  Frame(kFrame);
  fade->SetEnabled(false);
  EXPECT_EQ(skin_->sharedMaterials(), Copies());
  EXPECT_TRUE(fade->mMaterials.empty());
  // Runs past the 60 frames the fade would have needed, so a callback that was merely delayed
  // would show up.
  for (int i = 0; i < 70; ++i) Frame(kFrame);
  EXPECT_EQ(Calls(), 0);
  EXPECT_FALSE(host::Alive(own.front()));
}

// A refused start used to leave the fade marked running, so no later fade could start.
TEST_F(ModelFadesTest, ARefusedFadeLeavesNothingRunning) {
  auto bare = host::Material::Create(model_shader_, "bare");
  skin_->SetSharedMaterials({bare});
  auto fade = Fade(1, 0, 2);
  EXPECT_FALSE(fade->enabled());
  EXPECT_FALSE(fade->mOpened);
  // Gives the model's copy the colour it lacked, so the same component can now start.
  model_->GetCopyMaterials().front()->SetColor(ShaderManager::ColorId, Color::white());
  Fade(1, 0, 2);
  EXPECT_TRUE(fade->enabled());
  EXPECT_EQ(skin_->sharedMaterials().front()->shader(), transparent_);
  for (int i = 0; i < 70; ++i) Frame(kFrame);
  EXPECT_EQ(Calls(), 1);  // the refused one's callback was dropped
}

TEST_F(ModelFadesTest, WaveFadeLowersAlphaThenRestoresTheNormalMaterials) {
  auto wave = obj_->AddComponent<WaveFadeObject>();
  wave->SetArg(model_, 0.5f, 3, 1, Callback());
  // The wave fade changes the shader and alpha on the model's copies themselves, so these pointers
  // stay valid for reading throughout.
  const auto copies = Copies();
  ASSERT_EQ(skin_->sharedMaterials(), copies);
  for (const auto& m : copies) {
    EXPECT_EQ(m->shader()->name(), kWaveShader);
    EXPECT_FLOAT_EQ(m->GetFloat(WaveFadeObject::WavePowerId), 0.5f);
    EXPECT_FLOAT_EQ(m->GetFloat(WaveFadeObject::WaveFreqId), 3);
  }
  for (int i = 0; i < 15; ++i) Frame(kFrame);
  // 15 of the 30 frames in one second bring alpha from 1 to 0.5.
  EXPECT_NEAR(copies[1]->GetColor(ShaderManager::ColorId).a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(copies[1]->GetColor(ShaderManager::ColorId).b, 0.6f);
  wave->SetArg(model_, 0.5f, 3, 1, Callback());  // a restart keeps the shader
  // The restart begins at full alpha again, so 29 frames stop one short of the end. Had it gone on
  // from 0.5, it would be over by now.
  for (int i = 0; i < 29; ++i) Frame(kFrame);
  EXPECT_TRUE(wave->enabled());
  EXPECT_EQ(Calls(), 0);
  // One frame should finish it; the spare ones absorb rounding.
  for (int i = 0; i < 3 && wave->enabled(); ++i) Frame(kFrame);
  EXPECT_FALSE(wave->enabled());
  EXPECT_EQ(skin_->sharedMaterials(), raw_);
  EXPECT_EQ(Calls(), 1);
}

// A fade of no duration used to divide by it.
TEST_F(ModelFadesTest, AFadeOfNoDurationEndsAtOnceWithItsCallback) {
  // The whole fade, callback included, happens inside SetArg, so no frame is stepped before the
  // checks.
  auto fade = Fade(1, 0, 0);
  EXPECT_FALSE(fade->enabled());
  EXPECT_FLOAT_EQ(fade->mCurAlpha, 0);
  EXPECT_EQ(fade->mDeltaAlpha, 0);
  EXPECT_EQ(skin_->sharedMaterials(), Copies());
  EXPECT_EQ(Calls(), 1);
  auto wave = obj_->AddComponent<WaveFadeObject>();
  wave->SetArg(model_, 0.5f, 3, 0, Callback());
  EXPECT_FALSE(wave->enabled());
  EXPECT_EQ(wave->mDeltaAlpha, 0);
  EXPECT_EQ(skin_->sharedMaterials(), raw_);
  EXPECT_EQ(Calls(), 2);
  // Later frames must not run either callback a second time.
  for (int i = 0; i < 5; ++i) Frame(kFrame);
  EXPECT_EQ(Calls(), 2);
}

// The callback runs once the fade is over, so a fade it starts is not cut off by the old one.
TEST_F(ModelFadesTest, ACallbackMayStartTheNextFade) {
  // A Lua C function can't capture, so the fixture travels as an upvalue of the closure.
  lua_pushlightuserdata(lua_.L(), this);
  lua_pushcclosure(
      lua_.L(),
      [](lua_State* L) -> int {
        static_cast<ModelFadesTest*>(lua_touserdata(L, lua_upvalueindex(1)))->Fade(1, 0, 0.1f);
        return 0;
      },
      1);
  lua_setglobal(lua_.L(), "start_again");
  // Must come before Fade, whose Callback() looks up the global `cb` at that moment. The test on
  // `calls` lets only the first end start another fade, or the chain would never stop.
  lua_.Run("function cb() calls = calls + 1; if calls == 1 then start_again() end end");
  auto fade = Fade(1, 0, 0.1f);
  for (int i = 0; i < 10 && Calls() == 0; ++i) Frame(kFrame);
  ASSERT_EQ(Calls(), 1);
  // `fade` is the component that has just ended and was restarted from its own callback, so
  // cleanup done after the call would switch it off here.
  EXPECT_TRUE(fade->enabled());
  EXPECT_EQ(skin_->sharedMaterials().front()->shader(), transparent_);
  for (int i = 0; i < 10 && fade->enabled(); ++i) Frame(kFrame);
  EXPECT_EQ(Calls(), 2);
  EXPECT_EQ(skin_->sharedMaterials(), Copies());
}

}  // namespace
}  // namespace orv
