// The particle system's data: curves, the maximum, the particle copy and the simulated time.
#include "host/particles/particle_system.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

TEST(MinMaxCurve, EvaluatesConstantsAndKeysLinearlyHeldAtTheEnds) {
  EXPECT_EQ(MinMaxCurve(2.5f).Evaluate(0.7f), 2.5f);
  // Keys out of order are sorted; the multiplier applies everywhere.
  const auto c = MinMaxCurve::Curve({{1, 4}, {0, 0}, {0.5f, 2}}, 2);
  struct Case {
    float t, want;
  };
  for (const Case k : {Case{-1, 0}, Case{0.25f, 2}, Case{0.5f, 4}, Case{0.75f, 6}, Case{2, 8}}) {
    SCOPED_TRACE(k.t);
    EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.want);
  }
}

TEST(ParticleSystem, KeepsAtMostTheMaximumAndCopiesWhatFits) {
  Host::Reset();
  auto ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
  ps->SetMaxParticles(3);
  std::vector<Particle> live(5);
  for (int i = 0; i < 5; ++i) live[i].position.x = static_cast<float>(i);
  ps->SetParticles(live);
  EXPECT_EQ(ps->particleCount(), 3);
  std::vector<Particle> small(2), big(8);
  EXPECT_EQ(ps->GetParticles(small), 2);
  EXPECT_EQ(ps->GetParticles(big), 3);
  EXPECT_EQ(big[2].position.x, 2);
  ps->SetMaxParticles(1);
  EXPECT_EQ(ps->particleCount(), 1);
  ps->SetMaxParticles(-4);
  EXPECT_EQ(ps->maxParticles(), 0);
  Host::Reset();
}

TEST(ParticleSystem, SimulateAdvancesChildrenAndRestartsOnRequest) {
  Host::Reset();
  auto root = SceneObject::Create("fx");
  auto child = SceneObject::Create("spark");
  child->transform()->SetParent(root->transform(), false);
  auto ps = root->AddComponent<ParticleSystem>();
  auto sub = child->AddComponent<ParticleSystem>();
  ps->Simulate(0.5f, true, false);
  ps->Simulate(0.25f, true, false);
  EXPECT_FLOAT_EQ(ps->time(), 0.75f);
  EXPECT_FLOAT_EQ(sub->time(), 0.75f);
  ps->Simulate(0.1f, false, true);
  EXPECT_FLOAT_EQ(ps->time(), 0.1f);
  EXPECT_FLOAT_EQ(sub->time(), 0.75f);
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
