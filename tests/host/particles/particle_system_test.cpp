// The particle system's data (curves, the maximum, the particle copy, the simulated time) and its
// playback on the stepped host clock.
#include "host/particles/particle_system.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// Between two keys the value is a straight blend, then multiplied by 2: at t 0.25, halfway from
// (0, 0) to (0.5, 2), the keys give 1 and the curve 2. Outside the keys the end values hold, so t
// -1 gives 0 and t 2 gives 4 x 2 = 8.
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

// The maximum limits what SetParticles stores, and lowering it trims particles that are already
// live. GetParticles returns how many it copied, the smaller of the target's size and the live
// count: 2 of 3 into two slots, 3 into eight.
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
  // x was set to the particle's index, so 2 here means the first three of the five were kept, in
  // order.
  EXPECT_EQ(big[2].position.x, 2);
  ps->SetMaxParticles(1);
  EXPECT_EQ(ps->particleCount(), 1);
  // The setter raises a negative maximum to 0, while a negative one read from data is refused and
  // the old maximum kept.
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
  // The second argument takes the children along, the third restarts from 0 before advancing.
  // Without a restart the calls add up: 0.5 + 0.25 = 0.75 for both systems.
  ps->Simulate(0.5f, true, false);
  ps->Simulate(0.25f, true, false);
  EXPECT_FLOAT_EQ(ps->time(), 0.75f);
  EXPECT_FLOAT_EQ(sub->time(), 0.75f);
  // A restart without children: the parent goes back to 0 and then forward 0.1, while the child
  // keeps its 0.75.
  ps->Simulate(0.1f, false, true);
  EXPECT_FLOAT_EQ(ps->time(), 0.1f);
  EXPECT_FLOAT_EQ(sub->time(), 0.75f);
  Host::Reset();
}

// Delay 0.5, lifetime 1, rate 10, bursts of 3 at 1 s and 5 at 2 s, a 2 s cycle.
std::shared_ptr<ParticleSystem> Timeline(SceneObject& go, bool loop) {
  auto ps = go.AddComponent<ParticleSystem>();
  ps->SetStartDelayMultiplier(0.5f);
  ps->SetStartLifetimeMultiplier(1);
  // The rate's first particle comes a full interval in, at 0.1 s and not at 0, so frame 2
  // (emission time 0) still shows none.
  ps->SetRateOverTimeMultiplier(10);
  // The burst at 2 s falls exactly on the end of the cycle and still fires, even without looping:
  // its five are among the 15 live at frame 10.
  ps->SetBursts({{1, 3}, {2, 5}});
  ps->SetDuration(2);
  ps->SetLoop(loop);
  return ps;
}

// Live counts after frames 1..14 of 0.25 s (emission time = 0.25 * frame - 0.5).
constexpr int kOnce[] = {0, 0, 2, 5, 7, 13, 13, 13, 13, 15, 13, 10, 8, 0};
// Same as kOnce up to frame 10, then the rate goes on. At frame 14 (emission time 3) ten from the
// rate, born at 2.1 to 3.0, and the second cycle's burst of 3 make 13; the five born at 2 s have
// just died.
constexpr int kLooping[] = {0, 0, 2, 5, 7, 13, 13, 13, 13, 15, 15, 15, 15, 13};

// A particle is gone once its age reaches the lifetime, so the count at emission time T is the
// births after T - 1 up to T. Frame 6 (T = 1): ten by rate and the burst of 3 make 13. Frame 10 (T
// = 2): ten by rate, 1.1 to 2.0, and the burst of 5 make 15.
TEST(ParticleSystemClock, EmitsByDelayRateAndBurstsAndDiesAfterDurationPlusLifetime) {
  struct Case {
    const char* name;
    bool loop;
    float speed;
    float dt;
    const int* want;
  };
  for (const Case c :
       {Case{"once", false, 1, 0.25f, kOnce}, Case{"looping", true, 1, 0.25f, kLooping},
        Case{"once, speed 2", false, 2, 0.125f, kOnce}}) {
    SCOPED_TRACE(c.name);
    Host::Reset();
    auto ps = Timeline(*SceneObject::Create("fx"), c.loop);
    // Speed scales the frame time, start delay included: 0.125 s at speed 2 is the same 0.25 s
    // step, so the third case must match kOnce frame for frame.
    ps->SetSimulationSpeed(c.speed);
    ps->Play();
    for (int f = 0; f < 14; ++f) {
      Host::Frame(c.dt);
      SCOPED_TRACE(f + 1);
      EXPECT_EQ(ps->particleCount(), c.want[f]);
      // Frame 14 is emission time 3: the 2 s cycle plus the 1 s life of what was born at its end.
      // Until then a system past its cycle still counts as playing, unlike one that was stopped.
      const bool over = !c.loop && f == 13;
      EXPECT_EQ(ps->IsAlive(), !over);
      EXPECT_EQ(ps->isPlaying(), !over);
    }
  }
  // Speed 2 on 0.25 s frames halves the times: frame f shows frame 2f.
  Host::Reset();
  auto fast = Timeline(*SceneObject::Create("fx"), false);
  fast->SetSimulationSpeed(2);
  fast->Play();
  for (int f = 1; f <= 7; ++f) {
    Host::Frame(0.25);
    // The table counts from 0, so frame 2f sits at index 2f - 1; f = 7 is frame 14, with nothing
    // left.
    EXPECT_EQ(fast->particleCount(), kOnce[2 * f - 1]) << f;
  }
  EXPECT_FALSE(fast->IsAlive());
  Host::Reset();
}

TEST(ParticleSystemClock, LiveParticlesCarryTheirLifetimeAgedFromBirth) {
  Host::Reset();
  auto ps = Timeline(*SceneObject::Create("fx"), false);
  ps->Play();
  for (int f = 0; f < 4; ++f) Host::Frame(0.25);  // emission time 0.5: born at 0.1 .. 0.5
  std::vector<Particle> live(8);
  ASSERT_EQ(ps->GetParticles(live), 5);
  // Particles come back in order of birth. The first, born at 0.1, is 0.4 s old and has 0.6 left;
  // the fifth, born at 0.5, has its whole second. Age runs from the exact birth time, not from the
  // frame that emitted it.
  EXPECT_NEAR(live[0].remainingLifetime, 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(live[4].remainingLifetime, 1);
  EXPECT_FLOAT_EQ(live[0].startLifetime, 1);
  // Five are live, so one more fits, and the rate fills that place by emission time 0.75. The
  // oldest lives until 1.1, so no place is free again when the burst comes.
  ps->SetMaxParticles(6);
  Host::Frame(0.25);
  Host::Frame(0.25);  // the burst of 3 at 1 s finds no room
  EXPECT_EQ(ps->particleCount(), 6);
  Host::Reset();
}

TEST(ParticleSystemClock, EmissionOffStopClearAndPause) {
  Host::Reset();
  {
    auto ps = Timeline(*SceneObject::Create("fx"), false);
    ps->SetEmissionEnabled(false);
    ps->Play();
    // Turning emission off does not stop the clock: the system stays alive without particles
    // through the delay and the cycle. Frame 10 is emission time 10 x 0.25 - 0.5 = 2.
    for (int f = 1; f <= 10; ++f) {
      Host::Frame(0.25);
      EXPECT_EQ(ps->particleCount(), 0);
      EXPECT_EQ(ps->IsAlive(), f < 10) << f;  // over once the cycle ends at emission time 2
    }
  }
  {
    auto ps = Timeline(*SceneObject::Create("fx"), true);
    ps->Play();
    for (int f = 0; f < 8; ++f) Host::Frame(0.25);
    // Clear drops the live particles but neither stops nor rewinds the system; emission goes on
    // from 1.5.
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Host::Frame(0.25);  // emission time 1.75: born at 1.6 and 1.7
    EXPECT_EQ(ps->particleCount(), 2);
    // Stop ends playing at once, yet IsAlive holds until the last particle dies: the one born at
    // 1.7 goes at 2.7, before the fourth frame reaches 2.75.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    for (int f = 0; f < 4; ++f) Host::Frame(0.25);  // no more emission; the two die
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();  // from the start again: the delay first
    Host::Frame(0.25);
    Host::Frame(0.25);
    EXPECT_EQ(ps->particleCount(), 0);
    Host::Frame(0.25);
    EXPECT_EQ(ps->particleCount(), 2);
  }
  Host::Reset();
}

TEST(ParticleSystemClock, PauseFreezesAndPlayResumesWithOrWithoutChildren) {
  for (bool with_children : {false, true}) {
    SCOPED_TRACE(with_children ? "with children" : "alone");
    Host::Reset();
    auto root = SceneObject::Create("fx");
    auto child = SceneObject::Create("spark");
    child->transform()->SetParent(root->transform(), false);
    auto ps = Timeline(*root, false);
    auto sub = Timeline(*child, false);
    ps->Play(true);
    for (int f = 0; f < 8; ++f) Host::Frame(0.25);
    ps->Pause(with_children);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(sub->isPaused(), with_children);
    for (int f = 0; f < 3; ++f) Host::Frame(0.25);
    EXPECT_EQ(ps->particleCount(), 13);
    EXPECT_TRUE(ps->IsAlive(false));
    // Unpaused, the child went on: three frames past frame 8 is frame 11.
    EXPECT_EQ(sub->particleCount(), with_children ? 13 : kOnce[10]);
    // Play after Pause resumes where the clock stood; after Stop it begins with the delay again.
    ps->Play(with_children);
    EXPECT_FALSE(ps->isPaused());
    Host::Frame(0.25);
    Host::Frame(0.25);
    EXPECT_EQ(ps->particleCount(), kOnce[9]);  // frame 10: the burst at 2 s
    // A child paused with its parent is at frame 10 too, with 15 live; one that ran on has had 8 +
    // 3 + 2 = 13 frames and has 8 left.
    EXPECT_EQ(sub->particleCount(), with_children ? kOnce[9] : kOnce[12]);
  }
  Host::Reset();
}

TEST(ParticleSystemClock, PlayStopAndClearReachTheChildrenOnlyWhenAsked) {
  for (bool with_children : {false, true}) {
    SCOPED_TRACE(with_children ? "with children" : "alone");
    Host::Reset();
    auto root = SceneObject::Create("fx");
    auto child = SceneObject::Create("spark");
    child->transform()->SetParent(root->transform(), false);
    auto ps = Timeline(*root, true);
    auto sub = Timeline(*child, true);
    ps->Play(with_children);
    EXPECT_EQ(sub->isPlaying(), with_children);
    // Starts the child in the "alone" case. No frame has run yet, so in both cases it reaches
    // frame 4 with 5 live.
    sub->Play(false);
    for (int f = 0; f < 4; ++f) Host::Frame(0.25);
    ASSERT_EQ(sub->particleCount(), kLooping[3]);
    ps->Clear(with_children);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(sub->particleCount(), with_children ? 0 : kLooping[3]);
    ps->Stop(with_children);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(sub->isPlaying(), !with_children);
    for (int f = 0; f < 4; ++f) Host::Frame(0.25);
    // Stopped, the child emitted nothing more and its last particles died; playing, it went on.
    EXPECT_EQ(sub->particleCount(), with_children ? 0 : kLooping[7]);
    // IsAlive(true) asks the children as well, so a running child keeps it true although the
    // parent is stopped and empty.
    EXPECT_EQ(ps->IsAlive(true), !with_children);
    EXPECT_FALSE(ps->IsAlive(false));
  }
  Host::Reset();
}

TEST(ParticleSystemClock, ReadsItsSettingsFromDataAndRefusesBadValues) {
  Host::Reset();
  auto ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
  // The burst entry 7 is no object and is skipped; the negative time and count become 0. Bursts
  // keep the data's order, so the one at 0 stays second.
  ASSERT_TRUE(ps->OnMessage("OnDeserialize", R"({"duration": 2, "loop": false, "startDelay": 0.5,
      "startLifetime": 1, "simulationSpeed": 2, "emission": false, "rateOverTime": 10,
      "bursts": [{"time": 1, "count": 3}, {"time": -1, "count": -2}, 7], "playing": true})"));
  EXPECT_FLOAT_EQ(ps->duration(), 2);
  EXPECT_FALSE(ps->loop());
  EXPECT_FLOAT_EQ(ps->startDelayMultiplier(), 0.5f);
  EXPECT_FLOAT_EQ(ps->startLifetimeMultiplier(), 1);
  EXPECT_FLOAT_EQ(ps->simulationSpeed(), 2);
  EXPECT_FALSE(ps->emissionEnabled());
  EXPECT_FLOAT_EQ(ps->rateOverTimeMultiplier(), 10);
  ASSERT_EQ(ps->burstCount(), 2);
  EXPECT_EQ(ps->bursts()[1].time, 0);
  EXPECT_EQ(ps->bursts()[1].count, 0);
  EXPECT_TRUE(ps->isPlaying());
  // Refused values keep the last good ones.
  ps->SetDuration(0);
  ps->SetStartLifetimeMultiplier(-1);
  ps->SetSimulationSpeed(-3);
  EXPECT_FLOAT_EQ(ps->duration(), 2);
  EXPECT_FLOAT_EQ(ps->startLifetimeMultiplier(), 1);
  EXPECT_FLOAT_EQ(ps->simulationSpeed(), 2);
  auto copy = std::static_pointer_cast<ParticleSystem>(ps->Clone());
  EXPECT_FLOAT_EQ(copy->rateOverTimeMultiplier(), 10);
  EXPECT_EQ(copy->burstCount(), 2);
  Host::Reset();
}

// Template data could ask for a rate whose particle count left the integers (no particle came
// out), and for a maximum the live particles could grow to until memory ran out.
TEST(ParticleSystemClock, HugeRatesFillTheMaximumAndDataMaximaPastTheLimitAreRefused) {
  Host::Reset();
  auto ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
  ps->OnMessage(
      "OnDeserialize",
      R"({"maxParticles": 2000000000, "rateOverTime": 1e30, "loop": true, "playing": true})");
  EXPECT_EQ(ps->maxParticles(), 1000);
  // One frame at this rate asks for 0.25 x 1e30 particles, far past any int, so the number must be
  // cut to the free room before it is converted.
  Host::Frame(0.25);
  EXPECT_EQ(ps->particleCount(), 1000);
  ps->OnMessage("OnDeserialize", R"({"maxParticles": -1})");
  EXPECT_EQ(ps->maxParticles(), 1000);
  // The limit itself is accepted. A value past it is refused, not clamped: 2000000000 above left
  // the 1000 in place.
  ps->OnMessage("OnDeserialize", R"({"maxParticles": 100000})");
  EXPECT_EQ(ps->maxParticles(), ParticleSystem::kMaxDataParticles);
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
