/*
 * Drives a TweenFloatEffect component through the host's frame loop and checks the shader floats
 * it writes and the play flags it keeps. The tween manager and the host are process-wide state, so
 * the fixture clears both around each test. Actions are put straight into the component's list and
 * the first frame starts them, so a test spends one short frame on that before it measures
 * progress.
 */
#include "engine/foundation/tween_float_effect.h"

#include <gtest/gtest.h>

#include "host/render/shader.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"

namespace orv {
namespace {

class TweenFloatEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
    material = host::Material::Create(host::Shader::Create("Standard"));
    effect = host::SceneObject::Create("fx")->AddComponent<TweenFloatEffect>();
  }
  void TearDown() override {
    host::tween::TweenManager::Default().Clear();
    host::Host::Reset();
  }
  // Runs from 0 to 1 in one second, so with the default ease the expected material value is simply
  // the seconds the action has been moving.
  TweenAction Action(const char* property, bool loop) {
    TweenAction a;
    a.material = material;
    a.propertyString = property;
    a.form = 0;
    a.to = 1;
    a.duration = 1;
    a.loop = loop;
    return a;
  }
  std::shared_ptr<host::Material> material;
  std::shared_ptr<TweenFloatEffect> effect;
};

TEST_F(TweenFloatEffectTest, OneShotRunsOnceAndLoopsNeverEnd) {
  effect->tweenActions = {Action("_Once", false), Action("_Loop", true), Action("", false)};
  effect->tweenActions[0].delay = 0.5f;
  TweenAction no_material = Action("_None", false);
  no_material.material = nullptr;
  effect->tweenActions.push_back(no_material);

  host::Host::Frame(0.1);  // starts the actions; the tweens advance from the next frame
  // The delayed action has moved for 0.75 - 0.5 = 0.25 s, the loop for the full 0.75 s.
  host::Host::Frame(0.75);
  EXPECT_FLOAT_EQ(material->GetFloat("_Once"), 0.25f);
  EXPECT_FLOAT_EQ(material->GetFloat("_Loop"), 0.75f);
  host::Host::Frame(1.0);
  EXPECT_TRUE(effect->tweenActions[0].isOver);
  EXPECT_FALSE(effect->tweenActions[0].isPlaying);
  EXPECT_EQ(material->GetFloat("_Once"), 1);
  EXPECT_FALSE(effect->tweenActions[1].isOver);
  EXPECT_TRUE(effect->tweenActions[1].isPlaying);
  EXPECT_FALSE(effect->tweenActions[2].isPlaying);
  EXPECT_FALSE(effect->tweenActions[3].isPlaying);

  // An action that is over never runs again, even with new values.
  effect->tweenActions[0].to = 5;
  // With isPlaying cleared, isOver is the one flag left to hold the action back from a restart.
  effect->tweenActions[0].isPlaying = false;
  host::Host::Frame(0.5);
  host::Host::Frame(0.5);
  EXPECT_EQ(material->GetFloat("_Once"), 1);
  EXPECT_EQ(host::tween::TweenManager::Default().Count(), 1);  // the loop only
}

TEST_F(TweenFloatEffectTest, ADestroyedMaterialEndsItsRunQuietly) {
  effect->tweenActions = {Action("_Loop", true)};
  host::Host::Frame(0.1);
  EXPECT_EQ(host::tween::TweenManager::Default().Count(), 1);
  host::Object::DestroyImmediate(material);
  // The count is read after one more frame, so the test leaves open whether the tween goes at the
  // destruction or at the next update.
  host::Host::Frame(0.1);
  EXPECT_EQ(host::tween::TweenManager::Default().Count(), 0);
}

}  // namespace
}  // namespace orv
