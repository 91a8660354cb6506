/*
 * Checks the chain that draws a jittered line from its object to a target, first alone and then
 * through ParticleInstance. SetChainTarget stores a point or a transform with an offset; Update
 * turns the distance into a number of points and writes them to the line renderer found by Start.
 * SetLightningEffect does the same for an effect, adding the chain and line where the object has
 * none. Start must run before Update, by hand in the tests that use Chain and by a frame where the
 * effect adds the component.
 */
#include "engine/effects/chain_lighting_fx.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/effects/particle_instance.h"
#include "host/anim/animator.h"
#include "host/math/random.h"
#include "host/render/line_renderer.h"
#include "host/scene/scene_object.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector3;

class ChainLightingFxTest : public test::FxEnv {
 protected:
  // A chain at the origin drawing through a line renderer on a child.
  std::shared_ptr<ChainLightingFx> Chain(bool withLine = true) {
    obj_ = host::SceneObject::Create("bolt");
    if (withLine) {
      auto child = host::SceneObject::Create("line");
      child->transform()->SetParent(obj_->transform(), false);
      // The line's object is inactive, so Start has to find the renderer on an inactive child too.
      child->SetActive(false);
      line_ = child->AddComponent<host::LineRenderer>();
    }
    auto chain = obj_->AddComponent<ChainLightingFx>();
    chain->Start();
    return chain;
  }
  std::shared_ptr<host::SceneObject> obj_;
  std::shared_ptr<host::LineRenderer> line_;
};

TEST_F(ChainLightingFxTest, PointCountFollowsDistanceTimesFactor) {
  struct Case {
    float distance;
    int factor;
    int points;
  };
  // Each chain first reaches 5 points at 1.0 with factor 5, then its target moves. Halves go to
  // the even neighbour; two points or fewer are raised to three; 15 at most.
  for (const Case& c : {Case{1.0f, 5, 5}, Case{20, 5, 15}, Case{0.05f, 5, 3}, Case{0.5f, 5, 3},
                        Case{2.5f, 1, 3}, Case{3.5f, 1, 4}}) {
    SCOPED_TRACE(c.distance * static_cast<float>(c.factor));
    auto chain = Chain();
    chain->noise = 0;
    chain->SetChainTarget(Vector3(1, 0, 0), nullptr, Vector3::zero());
    chain->Update();
    ASSERT_EQ(line_->positionCount(), 5);
    chain->segmentFactor = c.factor;
    chain->SetChainTarget(Vector3(c.distance, 0, 0), nullptr, Vector3::zero());
    chain->Update();
    ASSERT_EQ(line_->positionCount(), c.points);
    // n points enclose n - 1 sections, so 5 points over a distance of 1 give sections of 0.25.
    EXPECT_FLOAT_EQ(chain->sectionLen, c.distance / static_cast<float>(c.points - 1));
    EXPECT_EQ(line_->GetPosition(0), Vector3::zero());
    EXPECT_EQ(line_->GetPosition(c.points - 1), Vector3(c.distance, 0, 0));
  }
}

TEST_F(ChainLightingFxTest, AChainAddedAtRunTimeAimsItsInnerPointsAtTheTarget) {
  auto chain = Chain();
  chain->noise = 0;
  // The target is at distance 1, since 0.36 + 0.64 = 1, which gives five points with the inner
  // ones a quarter apart. The direction has not been set, so it is taken from the target.
  chain->SetChainTarget(Vector3(0, 0.6f, 0.8f), nullptr, Vector3::zero());
  chain->Update();
  ASSERT_EQ(line_->positionCount(), 5);
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(line_->GetPosition(i), Vector3(0, 0.6f, 0.8f) * (0.25f * static_cast<float>(i)));
  }
  // An asset's direction is kept.
  chain->dir = Vector3(1, 0, 0);
  chain->Update();
  EXPECT_EQ(line_->GetPosition(1), Vector3(0.25f, 0, 0));
}

TEST_F(ChainLightingFxTest, JitterStaysWithinTheNoiseAndRepeatsForASeed) {
  auto chain = Chain();
  chain->noise = 0.1f;
  chain->SetChainTarget(Vector3(1, 0, 0), nullptr, Vector3::zero());
  // The jitter comes from the shared random generator, so it is seeded right before each Update
  // that is compared.
  host::Random::InitState(7);
  chain->Update();
  // This is a copy, so the second Update cannot overwrite what it is compared with.
  const auto first = line_->positions();
  for (int i = 1; i < 4; ++i) {
    const Vector3 d = first[i] - Vector3(0.25f * static_cast<float>(i), 0, 0);
    EXPECT_LE(std::fabs(d.x), 0.1f);
    EXPECT_LE(std::fabs(d.y), 0.1f);
    EXPECT_LE(std::fabs(d.z), 0.1f);
  }
  host::Random::InitState(7);
  chain->Update();
  EXPECT_EQ(line_->positions(), first);
}

TEST_F(ChainLightingFxTest, ALengthThatStaysZeroDrawsNothing) {
  auto chain = Chain();
  chain->SetChainTarget(Vector3(0.05f, 0, 0), nullptr, Vector3::zero());
  // 0.05 x 1 rounds to 0, the length a new chain already has, so no points are laid out. The same
  // rounding after a longer chain is a change, and is raised to three points.
  chain->segmentFactor = 1;
  chain->Update();
  EXPECT_EQ(line_->positionCount(), 0);
}

TEST_F(ChainLightingFxTest, FollowsATargetTransformPlusOffset) {
  auto chain = Chain();
  chain->noise = 0;
  auto target = host::SceneObject::Create("target");
  target->transform()->SetPosition(Vector3(0, 0, 1));
  // With a transform given, the target is its position plus the offset, (0, 0, 1) + (0, 1, 0), and
  // the point passed first has no effect.
  chain->SetChainTarget(Vector3::zero(), target->transform(), Vector3(0, 1, 0));
  chain->Update();
  EXPECT_EQ(chain->targetPos, Vector3(0, 1, 1));
  EXPECT_EQ(line_->positions().back(), Vector3(0, 1, 1));
}

TEST_F(ChainLightingFxTest, WithoutALineRendererItWarnsAndStaysIdle) {
  auto chain = Chain(false);
  EXPECT_EQ(Logged("ChainLightingFx need a lineRender on scenode, no lineRender found!!"), 1);
  chain->SetChainTarget(Vector3(1, 0, 0), nullptr, Vector3::zero());
  // Update returns before measuring the distance, so the length stays 0 although a target was set.
  chain->Update();
  EXPECT_EQ(chain->length, 0);
}

TEST_F(ChainLightingFxTest, AnEffectGetsItsChainThroughSetLightningEffect) {
  auto chain = Chain();
  line_->sceneObject()->SetActive(true);
  ParticleInstance instance;
  instance.Cast(obj_, false);
  instance.SetIsCreateComplete(true);
  instance.SetLightningEffect(Vector3(1, 0, 0), nullptr, Vector3::zero(), host::Color::red(), 0.5f,
                              0.25f, 4, 0);
  EXPECT_EQ(chain->targetPos, Vector3(1, 0, 0));
  EXPECT_EQ(line_->startWidth(), 0.5f);
  EXPECT_EQ(line_->endWidth(), 0.25f);
  EXPECT_EQ(line_->startColor(), host::Color::red());
  EXPECT_EQ(obj_->GetComponents<host::LineRenderer>().size(), 0u) << "its own line is listed";
  // A segment factor of 0 or below keeps the look.
  for (int factor : {0, -2}) {
    instance.SetLightningEffect(Vector3(2, 0, 0), nullptr, Vector3::zero(), host::Color::clear(), 0,
                                0, factor, 0);
    EXPECT_EQ(chain->targetPos, Vector3(2, 0, 0));
    EXPECT_EQ(chain->segmentFactor, 4);
    EXPECT_EQ(line_->startWidth(), 0.5f);
  }
  instance.UnCast();
}

// The chain used to go onto placeholders (which the next effects borrow from their pool) and onto
// objects without a line renderer, where it never drew; hiding left it running.
TEST_F(ChainLightingFxTest, OnlyACompleteRealEffectGetsAChainThatDrawsAndHides) {
  auto bare = [] {
    auto obj = host::SceneObject::Create("bare");
    obj->AddComponent<host::Animator>();  // hiding then switches the parts
    return obj;
  };
  auto fake = bare();
  ParticleInstance waiting;
  waiting.Cast(fake, false);
  // Marked complete as well, so that being a placeholder is the one reason left for refusing the
  // chain.
  waiting.SetIsUsingFakeObject(true);
  waiting.SetIsCreateComplete(true);
  waiting.SetLightningEffect(Vector3(1, 0, 0), nullptr, Vector3::zero(), host::Color::red(), 0.1f,
                             0.1f, 5, 0);
  ParticleInstance incomplete;
  auto early = bare();
  incomplete.Cast(early, false);
  // The opposite case: a real object whose creation has not been marked complete.
  incomplete.SetLightningEffect(Vector3(1, 0, 0), nullptr, Vector3::zero(), host::Color::red(),
                                0.1f, 0.1f, 5, 0);
  for (const auto& obj : {fake, early}) {
    EXPECT_FALSE(obj->GetComponent<ChainLightingFx>());
    EXPECT_FALSE(obj->GetComponent<host::LineRenderer>());
  }

  auto obj = bare();
  ParticleInstance instance;
  instance.Cast(obj, false);
  instance.SetIsCreateComplete(true);
  instance.SetLightningEffect(Vector3(1, 0, 0), nullptr, Vector3::zero(), host::Color::red(), 0.1f,
                              0.1f, 5, 0);
  auto chain = obj->GetComponent<ChainLightingFx>();
  auto line = obj->GetComponent<host::LineRenderer>();
  ASSERT_TRUE(chain && line);
  // The chain was added at run time, so its Start has not run yet and nothing is drawn before this
  // frame. 1 x 5 then gives five points, the last one on the target.
  Frame();  // the chain starts on its new line renderer and draws
  EXPECT_EQ(line->positionCount(), 5);
  EXPECT_EQ(line->GetPosition(4), Vector3(1, 0, 0));
  EXPECT_EQ(line->startColor(), host::Color::red());
  // A second call reuses both.
  instance.SetLightningEffect(Vector3(2, 0, 0), nullptr, Vector3::zero(), host::Color::red(), 0.1f,
                              0.1f, 5, 0);
  EXPECT_EQ(obj->GetComponents<ChainLightingFx>().size(), 1u);
  EXPECT_EQ(obj->GetComponents<host::LineRenderer>().size(), 1u);
  // Hiding must disable both parts: with just the chain off, the line would keep showing its last
  // points.
  instance.SetHideObject(true);
  EXPECT_FALSE(chain->enabled());
  EXPECT_FALSE(line->enabled());
  instance.SetHideObject(false);
  EXPECT_TRUE(chain->enabled());

  // Cast again onto the object, the chain is collected, not added twice.
  ParticleInstance again;
  again.Cast(obj, false);
  again.SetIsCreateComplete(true);
  again.SetLightningEffect(Vector3(3, 0, 0), nullptr, Vector3::zero(), host::Color::red(), 0.1f,
                           0.1f, 5, 0);
  EXPECT_EQ(obj->GetComponents<ChainLightingFx>().size(), 1u);
  // The pointer taken from the first instance sees the new target, so the second instance works on
  // the same chain.
  EXPECT_EQ(chain->targetPos, Vector3(3, 0, 0));
}

}  // namespace
}  // namespace orv
