/*
 * Checks ParticleInstance by wrapping small hand-built scene objects and reading the results back
 * from the host components. Most tests build an object with Effect, adjust its components, then
 * hand it to Cast, since casting is where the instance collects what the object holds. Later calls
 * such as Play, SetHideObject or LifeTime work on that collected set. Some results depend on state
 * outside the instance, such as sort orders numbered across instances and the camera component
 * behind the screen distortion.
 */
#include "engine/effects/particle_instance.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/foundation/common_const.h"
#include "engine/ui/ugui_root.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/particle_system_renderer.h"
#include "host/screen/screen.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using Obj = std::shared_ptr<host::SceneObject>;

class ParticleInstanceTest : public test::FxEnv {
 protected:
  // An effect object with one particle system per part name, inactive like a fresh clone.
  static Obj Effect(const std::vector<std::string>& parts) {
    auto root = host::SceneObject::Create("fx");
    for (const auto& name : parts) {
      auto part = host::SceneObject::Create(name);
      part->transform()->SetParent(root->transform(), false);
      part->AddComponent<host::ParticleSystem>();
      part->AddComponent<host::ParticleSystemRenderer>();
    }
    // The root goes inactive only after the parts are attached, and the parts keep their own
    // active flag, so Play can switch the whole effect on through the root alone.
    root->SetActive(false);
    return root;
  }
  static std::shared_ptr<ParticleInstance> Cast(const Obj& obj,
                                                FxHideStrategy s = FxHideStrategy::NotHide) {
    auto i = std::make_shared<ParticleInstance>();
    // The strategy has to be in place before Cast, because casting uses it to switch parts ahead
    // of collecting their systems.
    i->SetHideAdvanceEffect(s);
    i->Cast(obj, false);
    return i;
  }
};

// With the fake-object flag set, Play leaves IsPlaying false, yet SetHideObject still switches the
// object's active flag. The object starts out active because it does not come from Effect.
TEST_F(ParticleInstanceTest, APlaceholderNeverPlaysButHidingTogglesIt) {
  auto fake = host::SceneObject::Create("_tempFxObj");
  auto i = Cast(fake);
  i->SetIsUsingFakeObject(true);
  i->Play(0, false);
  EXPECT_FALSE(i->IsPlaying());
  EXPECT_TRUE(fake->activeSelf());
  i->SetHideObject(true);
  EXPECT_FALSE(fake->activeSelf());
  EXPECT_TRUE(i->IsHide());
  i->SetHideObject(false);
  EXPECT_TRUE(fake->activeSelf());
}

// Of three systems, NotHide and NotPlay collect all 3, HideHighLevel collects 2 and
// HideMiddleLevel only 1, so the middle setting cuts deeper than the high one. NotPlay does not
// shrink the collected set.
TEST_F(ParticleInstanceTest, HideStrategiesSwitchTheLevelPartsBeforeCollecting) {
  struct Case {
    FxHideStrategy strategy;
    int systems;
  };
  for (const Case& c :
       {Case{FxHideStrategy::NotHide, 3}, Case{FxHideStrategy::HideHighLevel, 2},
        Case{FxHideStrategy::HideMiddleLevel, 1}, Case{FxHideStrategy::NotPlay, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.strategy));
    auto obj = Effect({"base", "spark_gj", "glow_zj"});
    // A part left switched off by an earlier use must not lower the count: NotHide and NotPlay
    // still expect 3.
    obj->transform()->Find("glow_zj")->sceneObject()->SetActive(false);
    auto i = Cast(obj, c.strategy);
    EXPECT_EQ(i->ActiveParticleSystemCnt(), c.systems);
  }
}

// SetPlaySpeed stores the value and Play hands it to the systems, so a 2 set while stopped leaves
// them at 1 until Play. Once playing, a 3 arrives without another Play. With no animator on the
// object, Stop switches the root off.
TEST_F(ParticleInstanceTest, PlayActivatesAndAppliesTheStoredSpeed) {
  auto obj = Effect({"a", "b"});
  auto i = Cast(obj);
  i->SetPlaySpeed(2);  // while stopped: stored only
  for (const auto& ps : i->ParticleSystems()) EXPECT_EQ(ps->simulationSpeed(), 1);
  i->Play(0, false);
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_TRUE(i->IsPlaying());
  for (const auto& ps : i->ParticleSystems()) {
    EXPECT_EQ(ps->simulationSpeed(), 2);
    EXPECT_TRUE(ps->isPlaying());
  }
  i->SetPlaySpeed(3);  // while playing: at once
  for (const auto& ps : i->ParticleSystems()) EXPECT_EQ(ps->simulationSpeed(), 3);
  i->Stop();
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_FALSE(i->IsPlaying());
}

// A scale within a tiny distance of 1 is ignored: 1.00001 leaves the parts at exactly 1 and the
// object cacheable, while 1.0001 is applied. An applied scale changes the parts themselves, so
// ObjectCanBeCache turns false.
TEST_F(ParticleInstanceTest, ScaleOutsideTheDeadBandScalesEverySystemAndStopsCaching) {
  auto obj = Effect({"a", "b"});
  auto i = Cast(obj);
  i->SetScale(1.00001f);
  EXPECT_TRUE(i->ObjectCanBeCache());
  EXPECT_EQ(obj->transform()->Find("a")->localScale().x, 1);
  i->SetScale(1.0001f);
  EXPECT_FALSE(i->ObjectCanBeCache());
  for (const char* part : {"a", "b"})
    EXPECT_FLOAT_EQ(obj->transform()->Find(part)->localScale().y, 1.0001f) << part;
}

// The base value is start delay plus lifetime, 0.5 + 3 = 3.5. A non-looping system whose rate is
// at least 0.01 adds its duration of 2, giving 5.5, while 0.009 stays at 3.5. Each burst adds its
// time plus the lifetime and one lifetime is taken off again: 3.5 + 4 + 5 - 3 = 9.5. The play
// speed divides the result, so speed 2 gives 1.75.
TEST_F(ParticleInstanceTest, LifeTimes) {
  struct Case {
    const char* what;
    bool loop;
    float rate;
    std::vector<host::ParticleSystemBurst> bursts;
    float speed;
    float expected;  // delay 0.5, lifetime 3, duration 2
  };
  for (const Case& c :
       {Case{"looping", true, 10, {}, 1, 0.5f + 3},
        Case{"non-looping with rate", false, 0.01f, {}, 1, 0.5f + 3 + 2},
        Case{"non-looping below the rate", false, 0.009f, {}, 1, 0.5f + 3},
        Case{"two bursts", true, 0, {{1, 5}, {2, 5}}, 1, 0.5f + 3 + (1 + 3) + (2 + 3) - 3},
        Case{"double speed", true, 0, {}, 2, (0.5f + 3) / 2}}) {
    SCOPED_TRACE(c.what);
    auto obj = Effect({"a"});
    auto ps = obj->transform()->Find("a")->sceneObject()->GetComponent<host::ParticleSystem>();
    ps->SetStartDelayMultiplier(0.5f);
    ps->SetStartLifetimeMultiplier(3);
    ps->SetDuration(2);
    ps->SetLoop(c.loop);
    ps->SetRateOverTimeMultiplier(c.rate);
    ps->SetBursts(c.bursts);
    auto i = Cast(obj);
    // The speed must be set before the first LifeTime call, because that call fixes the result;
    // the lifetime of 10 set below no longer changes it.
    i->SetPlaySpeed(c.speed);
    EXPECT_FLOAT_EQ(i->LifeTime(), c.expected);
    ps->SetStartLifetimeMultiplier(10);  // computed once
    EXPECT_FLOAT_EQ(i->LifeTime(), c.expected);
  }
}

// Sort orders belong to materials, not to instances: a material gets the next number when it is
// first sorted and keeps it afterwards. The literal 1 and 2 expected here need the numbering to be
// fresh when the test starts.
TEST_F(ParticleInstanceTest, ParticleMaterialsShareProcessWideSortOrders) {
  auto shared = host::Material::Create(nullptr, "smoke");
  auto other = host::Material::Create(nullptr, "fire");
  auto order = [](const Obj& obj, const char* part) {
    return obj->transform()
        ->Find(part)
        ->sceneObject()
        ->GetComponent<host::ParticleSystemRenderer>()
        ->sortingOrder();
  };
  auto first = Effect({"a", "b"});
  auto second = Effect({"c", "d"});
  auto set = [](const Obj& obj, const char* part, const std::shared_ptr<host::Material>& m) {
    obj->transform()
        ->Find(part)
        ->sceneObject()
        ->GetComponent<host::ParticleSystemRenderer>()
        ->SetSharedMaterial(m);
  };
  set(first, "a", shared);
  set(second, "c", other);
  set(second, "d", shared);
  // This order of calls matters. Sorting the first effect gives "smoke" the 1, so in the second
  // effect "d" reuses that 1 and "c", with "fire", gets the 2 although it is the earlier child.
  EXPECT_TRUE(Cast(first)->SortLayer());
  EXPECT_TRUE(Cast(second)->SortLayer());
  EXPECT_EQ(order(first, "a"), 1);
  EXPECT_EQ(order(first, "b"), 0);  // no material
  EXPECT_EQ(order(second, "d"), 1);
  EXPECT_EQ(order(second, "c"), 2);
  // An instance that was never cast has nothing to sort and reports false.
  EXPECT_FALSE(std::make_shared<ParticleInstance>()->SortLayer());
}

TEST_F(ParticleInstanceTest, AutoAdaptiveShrinksOnlyOnNarrowerScreens) {
  struct Case {
    int w, h;
    float scale;
  };
  const float design = 640.0f / 1138.0f;
  for (const Case& c : {Case{1080, 1920, 1}, Case{1080, 2400, (1080.0f / 2400.0f) / design}}) {
    SCOPED_TRACE(c.h);
    ASSERT_TRUE(host::Screen::SetResolution(c.w, c.h, true));
    auto obj = Effect({"a"});
    Cast(obj)->AutoAdaptive();
    EXPECT_FLOAT_EQ(obj->transform()->Find("a")->localScale().x, c.scale);
  }
}

// An effect with a trail and no particle systems takes its remove delay from the trail's time,
// here 1.5. Recasting the same object must also empty the trail.
TEST_F(ParticleInstanceTest, TrailsRaiseTheDelayAndGetARectTransform) {
  auto obj = Effect({});
  auto trail = host::SceneObject::Create("trail");
  trail->transform()->SetParent(obj->transform(), false);
  trail->AddComponent<host::TrailRenderer>()->SetTime(1.5f);
  auto i = Cast(obj);
  // A pooled copy comes back without the trail it left where it was last shown.
  obj->SetActive(true);
  // The trail needs an active object, a move and a frame on each side of it to record points; the
  // assertion below makes sure there is something for the recast to clear.
  host::Host::Frame(0.1);
  trail->transform()->SetPosition(host::Vector3(3, 0, 0));
  host::Host::Frame(0.1);
  ASSERT_GT(trail->GetComponent<host::TrailRenderer>()->positionCount(), 0);
  i->UnCast();
  i->Cast(obj, false);
  EXPECT_EQ(trail->GetComponent<host::TrailRenderer>()->positionCount(), 0);
  EXPECT_EQ(i->TrailRenders().size(), 1u);
  EXPECT_FLOAT_EQ(i->DelayRemoveTime(), 1.5f);
  // The move above left z at 0, so this 1 was set again while the object was recast.
  EXPECT_EQ(trail->transform()->localPosition().z, 1);
  i->UpdateFiexdSortingOrder(7, 0);
  EXPECT_EQ(trail->GetComponent<host::TrailRenderer>()->sortingOrder(), 7);
}

// An animator changes how hiding and stopping work. The root stays active in both: hiding disables
// the animator and the emission and leaves the position alone, while Stop sends the object from x
// = 5 back to 0. Without an animator both would switch the root off.
TEST_F(ParticleInstanceTest, WithAnimatorsHidingSwitchesPartsAndStopGoesToTheOrigin) {
  auto obj = Effect({"a"});
  auto animator = obj->AddComponent<host::Animator>();
  animator->SetLayers({host::AnimatorLayer{{{"idle", 1.5f}}}});
  obj->transform()->SetPosition(host::Vector3(5, 0, 5));
  auto i = Cast(obj);
  EXPECT_FLOAT_EQ(std::make_shared<ParticleInstance>()->LifeTime(), 0);
  i->SetPlaySpeed(2);
  i->Play(0, false);
  EXPECT_EQ(animator->speed(), 2);
  ASSERT_FALSE(animator->playCalls().empty());
  // Play restarts the animator's state from its beginning instead of resuming it.
  EXPECT_EQ(animator->playCalls().back().normalizedTime, 0);
  const auto& ps = i->ParticleSystems().front();
  i->SetHideObject(true);
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(ps->emissionEnabled());
  EXPECT_EQ(obj->transform()->position().x, 5);  // hidden in place
  i->SetHideObject(false);
  EXPECT_TRUE(animator->enabled() && ps->emissionEnabled());
  i->Stop();
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_EQ(obj->transform()->position().x, 0);

  // Without systems or clips the life time is the animator's current state.
  auto only = host::SceneObject::Create("anim");
  only->AddComponent<host::Animator>()->SetLayers({host::AnimatorLayer{{{"idle", 1.5f}}}});
  EXPECT_FLOAT_EQ(Cast(only)->LifeTime(), 1.5f);
  auto empty = host::SceneObject::Create("no controller");
  // An animator without layers has no state to measure, so the life time falls back to 0 and one
  // error is logged.
  empty->AddComponent<host::Animator>();
  EXPECT_FLOAT_EQ(Cast(empty)->LifeTime(), 0);
  EXPECT_EQ(Logged("Get Animator length failed !!! fx = "), 1);
}

// A legacy animation used to play, speed up and measure its first state, not its default clip.
TEST_F(ParticleInstanceTest, ALegacyAnimationPlaysItsDefaultClip) {
  auto obj = host::SceneObject::Create("fx");
  auto anim = obj->AddComponent<host::Animation>();
  // "intro" is added first and is longer, so using the first clip would show up as a life time of
  // 4 instead of 1.5.
  anim->AddClip(host::AnimationClip::Create("intro", 4), "intro");
  anim->AddClip(host::AnimationClip::Create("burst", 1.5f), "burst");
  anim->SetClip(anim->GetClip("burst"));
  auto i = Cast(obj);
  EXPECT_FLOAT_EQ(i->LifeTime(), 1.5f);
  i->SetPlaySpeed(2);
  i->Play(0, false);
  EXPECT_TRUE(anim->IsPlaying("burst"));
  EXPECT_FALSE(anim->IsPlaying("intro"));
  EXPECT_EQ(anim->state("burst")->speed(), 2);
  // Only the default clip's state takes the play speed; the other states keep theirs.
  EXPECT_EQ(anim->state("intro")->speed(), 1);

  // Without a default clip nothing plays.
  auto none = host::SceneObject::Create("fx2");
  auto bare = none->AddComponent<host::Animation>();
  bare->AddClip(host::AnimationClip::Create("intro", 4), "intro");
  auto j = Cast(none);
  j->Play(0, false);
  EXPECT_FALSE(bare->isPlaying());
  EXPECT_FLOAT_EQ(j->LifeTime(), 0);
}

// PSKey makes a key on demand and repeats it until Reset, whereas CurrentPSKey only reads, so it
// shows -1 after a Reset. The next key is larger than the old one, so a key from before the Reset
// cannot match it.
TEST_F(ParticleInstanceTest, TheLoadKeyIsNewAfterEachReset) {
  auto i = std::make_shared<ParticleInstance>();
  const int first = i->PSKey();
  EXPECT_EQ(i->PSKey(), first);
  i->Reset();
  EXPECT_EQ(i->CurrentPSKey(), -1);
  EXPECT_GT(i->PSKey(), first);
}

// The call takes effect only when creation is complete, the object is no placeholder and a direct
// child has the given name. It then moves each such child to the air wall layer and adds or
// enables the effect on the main camera.
TEST_F(ParticleInstanceTest, MaskDistortionMovesTheNamedChildrenAndOpensTheScreenEffect) {
  ImageEffectManager::ResetForTests();
  // A value other than the default layer 0, so that moved and untouched children can be told
  // apart.
  CommonConst::AirWallLayer = 9;
  auto camera = host::SceneObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<host::Camera>();
  auto mask = [&] { return camera->GetComponent<MaskScreenDistortionEffect>(); };
  auto open = [](ParticleInstance& i, const std::string& node) {
    i.SetMaskDistortionEffect(node, 0.2f, 0.03f, 0.5f, 2, false, "noise", 4, 1);
  };

  // Two children share the name to show that the search does not stop at the first match; the
  // nested one added below must stay untouched.
  auto obj = Effect({"distort", "glow", "distort"});
  auto deep = host::SceneObject::Create("distort");
  deep->transform()->SetParent(obj->transform()->Find("glow"), false);
  auto i = Cast(obj);
  open(*i, "distort");
  EXPECT_FALSE(mask()) << "not complete yet";
  i->SetIsCreateComplete(true);
  open(*i, "missing");
  EXPECT_FALSE(mask()) << "no child of that name";
  open(*i, "distort");
  ASSERT_TRUE(mask());
  EXPECT_TRUE(mask()->enabled());
  EXPECT_FLOAT_EQ(mask()->mDelayTime, 0.5f);
  EXPECT_FLOAT_EQ(mask()->mDistortStrength, 0.03f);
  std::vector<int> layers;
  for (const auto& child : obj->transform()->children()) layers.push_back(child->layer());
  EXPECT_EQ(layers, (std::vector<int>{9, 0, 9}));
  EXPECT_EQ(deep->layer(), 0) << "direct children only";

  auto fake = Cast(host::SceneObject::Create("_tempFxObj"));
  fake->SetIsCreateComplete(true);
  fake->SetIsUsingFakeObject(true);
  // The component stays on the camera from the calls above, so it is disabled first; a placeholder
  // that wrongly got through would show as enabled again.
  mask()->SetEnabled(false);
  open(*fake, "distort");
  EXPECT_FALSE(mask()->enabled()) << "placeholders do nothing";
  ImageEffectManager::ResetForTests();
}

}  // namespace
}  // namespace orv
