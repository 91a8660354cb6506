// 1,000 particle systems of 50 moving particles (each with its own start velocity, under gravity,
// with a long life so none dies) stepped one frame of 1/32 s at a time: by the host frame, which
// runs every system's per-frame step (BM_MovingParticleSystemsFrame), against a plain loop doing
// the same ageing, culling and semi-implicit Euler step over a vector of structs
// (BM_PlainMovingParticleLoop). Both check afterwards that every particle stands where a
// reference particle stepped the same number of frames stands.

#include <algorithm>
#include <cmath>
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
constexpr int kParticles = 50;
constexpr float kFrame = 1.0f / 32;
constexpr float kLifetime = 1e6f;
constexpr float kGravity = 9.81f;

Vector3 StartVelocity(int i) {
  return Vector3(0.1f * static_cast<float>(i % 5), 5, 0.2f * static_cast<float>(i % 3));
}

std::vector<Particle> StartParticles() {
  std::vector<Particle> out(kParticles);
  for (int i = 0; i < kParticles; ++i) {
    out[i].startLifetime = out[i].remainingLifetime = kLifetime;
    out[i].velocity = StartVelocity(i);
  }
  return out;
}

struct PlainParticle {
  Vector3 position, velocity;
  float remaining = kLifetime;
};

void PlainStep(std::vector<PlainParticle>& ps, float dt) {
  for (auto& p : ps) p.remaining -= dt;
  ps.erase(std::remove_if(ps.begin(), ps.end(), [](const PlainParticle& p) { return p.remaining <= 0; }),
           ps.end());
  const Vector3 g(0, -kGravity, 0);
  for (auto& p : ps) {
    p.velocity = p.velocity + g * dt;
    p.position = p.position + p.velocity * dt;
  }
}

std::vector<Vector3> Reference(int64_t frames) {
  std::vector<PlainParticle> ps(kParticles);
  for (int i = 0; i < kParticles; ++i) ps[i].velocity = StartVelocity(i);
  for (int64_t f = 0; f < frames; ++f) PlainStep(ps, kFrame);
  std::vector<Vector3> out;
  for (const auto& p : ps) out.push_back(p.position);
  return out;
}

bool Near(const Vector3& a, const Vector3& b) {
  return (a - b).magnitude() <= 1e-3f * std::max(1.0f, b.magnitude());
}

void BM_MovingParticleSystemsFrame(benchmark::State& state) {
  Host::Reset();
  std::vector<std::shared_ptr<ParticleSystem>> systems;
  for (int i = 0; i < kSystems; ++i) {
    auto ps = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->SetMaxParticles(kParticles);
    ps->SetSimulationSpace(ParticleSystemSimulationSpace::World);
    ps->SetGravityModifier(1);
    ps->SetParticles(StartParticles());
    systems.push_back(std::move(ps));
  }
  for (auto _ : state) Host::Frame(kFrame);
  const auto want = Reference(static_cast<int64_t>(state.iterations()));
  std::vector<Particle> got(kParticles);
  bool ok = true;
  for (const auto& ps : systems) {
    ok = ok && ps->GetParticles(got) == kParticles;
    for (int i = 0; ok && i < kParticles; ++i) ok = Near(got[i].position, want[i]);
  }
  orv::bench::Check(state, ok, "a particle is not where the reference's is");
  state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
  systems.clear();
  Host::Reset();
}
BENCHMARK(BM_MovingParticleSystemsFrame);

void BM_PlainMovingParticleLoop(benchmark::State& state) {
  std::vector<std::vector<PlainParticle>> systems(static_cast<size_t>(kSystems));
  for (auto& s : systems) {
    s.resize(kParticles);
    for (int i = 0; i < kParticles; ++i) s[i].velocity = StartVelocity(i);
  }
  for (auto _ : state) {
    for (auto& s : systems) PlainStep(s, kFrame);
    benchmark::DoNotOptimize(systems.data());
  }
  const auto want = Reference(static_cast<int64_t>(state.iterations()));
  bool ok = true;
  for (const auto& s : systems) {
    ok = ok && s.size() == static_cast<size_t>(kParticles);
    for (int i = 0; ok && i < kParticles; ++i) ok = Near(s[i].position, want[i]);
  }
  orv::bench::Check(state, ok, "a particle is not where the reference's is");
  state.SetItemsProcessed(state.iterations() * kSystems * kParticles);
}
BENCHMARK(BM_PlainMovingParticleLoop);

}  // namespace
}  // namespace orv::host
