// 1,000 looping particle systems (rate 32 a second, a burst of 4 at half a cycle, lifetime and
// cycle 1 s: about 36 live particles each) advanced one frame of 1/32 s at a time: by the host
// frame, which runs every system's per-frame step (BM_ParticleSystemsFrame), against a plain loop
// doing the same ageing, culling and emission over a vector of structs (BM_PlainParticleLoop).
// Both check afterwards that every system holds the live count of a reference system advanced
// the same number of frames.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

const int kSystems = orv::bench::SizeOr(1000, 10);
constexpr double kFrame = 1.0 / 32;  // exact in binary: both roads see the same birth times
constexpr double kRate = 32;
constexpr double kLifetime = 1;
constexpr double kCycle = 1;
constexpr double kBurstTime = 0.5;
constexpr int kBurstCount = 4;
constexpr int kWarmFrames = 64;

struct PlainSystem {
  std::vector<Particle> particles;
  double playback = 0;
  double emitted_through = -1;
};

// Ages, culls, then emits the particles born since the last frame by rate and by the cycle's
// burst, each aged from its birth.
void PlainStep(PlainSystem& s, double dt) {
  for (auto& p : s.particles) p.remainingLifetime -= static_cast<float>(dt);
  s.particles.erase(std::remove_if(s.particles.begin(), s.particles.end(),
                                   [](const Particle& p) { return p.remainingLifetime <= 0; }),
                    s.particles.end());
  s.playback += dt;
  const double now = s.playback;
  if (!(now > s.emitted_through)) return;
  const double lo = std::max(s.emitted_through, now - kLifetime);
  const auto emit = [&](double t, int count) {
    for (int i = 0; i < count; ++i) {
      Particle p;
      p.startLifetime = static_cast<float>(kLifetime);
      p.remainingLifetime = static_cast<float>(kLifetime - (now - t));
      s.particles.push_back(p);
    }
  };
  const auto last = static_cast<int64_t>(std::floor(now * kRate + 1e-9));
  for (int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::floor(lo * kRate + 1e-9)) + 1);
       n <= last; ++n)
    emit(static_cast<double>(n) / kRate, 1);
  for (auto k = std::max<int64_t>(0, static_cast<int64_t>(std::floor((lo - kBurstTime) / kCycle)));
       k <= static_cast<int64_t>(std::floor((now - kBurstTime) / kCycle)); ++k) {
    const double t = static_cast<double>(k) * kCycle + kBurstTime;
    if (t > lo && t <= now) emit(t, kBurstCount);
  }
  s.emitted_through = now;
}

// The live count of one system after `frames` frames.
int ReferenceCount(int64_t frames) {
  PlainSystem s;
  for (int64_t f = 0; f < frames; ++f) PlainStep(s, kFrame);
  return static_cast<int>(s.particles.size());
}

void BM_ParticleSystemsFrame(benchmark::State& state) {
  Host::Reset();
  std::vector<std::shared_ptr<ParticleSystem>> systems;
  for (int i = 0; i < kSystems; ++i) {
    auto ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->SetDuration(static_cast<float>(kCycle));
    ps->SetStartLifetimeMultiplier(static_cast<float>(kLifetime));
    ps->SetRateOverTimeMultiplier(static_cast<float>(kRate));
    ps->SetBursts({{static_cast<float>(kBurstTime), kBurstCount}});
    ps->Play(false);
    systems.push_back(std::move(ps));
  }
  for (int f = 0; f < kWarmFrames; ++f) Host::Frame(kFrame);
  for (auto _ : state) Host::Frame(kFrame);
  const int want = ReferenceCount(kWarmFrames + static_cast<int64_t>(state.iterations()));
  orv::bench::Check(
      state,
      want > 30 && std::all_of(systems.begin(), systems.end(),
                               [want](const auto& ps) { return ps->particleCount() == want; }),
      "a system's live count is not the reference's");
  state.SetItemsProcessed(state.iterations() * kSystems);
  systems.clear();
  Host::Reset();
}
BENCHMARK(BM_ParticleSystemsFrame);

void BM_PlainParticleLoop(benchmark::State& state) {
  std::vector<PlainSystem> systems(static_cast<size_t>(kSystems));
  const auto frame = [&systems] {
    for (auto& s : systems) PlainStep(s, kFrame);
  };
  for (int f = 0; f < kWarmFrames; ++f) frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(systems.data());
  }
  const int want = ReferenceCount(kWarmFrames + static_cast<int64_t>(state.iterations()));
  orv::bench::Check(state,
                    want > 30 && std::all_of(systems.begin(), systems.end(),
                                             [want](const PlainSystem& s) {
                                               return static_cast<int>(s.particles.size()) == want;
                                             }),
                    "a system's live count is not the reference's");
  state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(BM_PlainParticleLoop);

}  // namespace
}  // namespace orv::host
