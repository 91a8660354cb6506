// Billboards of the interface particle graphic against a plain loop.
//
// 10,000 live particles: BM_UIParticlesBillboards runs the graphic's mesh fill (particles read
// into its buffer, a rotated, scaled quad with uvs and colour per particle into the vertex
// helper); BM_PlainQuadLoop is the yardstick, a loop writing each particle's four corner vertices
// and six indices into reserved arrays. Both check their output after the timed loop.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/ui/ui_particles.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/scene/scene_object.h"
#include "host/ui/vertex_helper.h"

namespace {

using namespace orv::host;

constexpr int kParticles = 10000;

std::vector<Particle> Particles() {
  std::vector<Particle> out(kParticles);
  for (int i = 0; i < kParticles; ++i) {
    out[i].position = {static_cast<float>(i % 100), static_cast<float>(i / 100), 0};
    out[i].size3D = {1, 1, 1};
  }
  return out;
}

void BM_UIParticlesBillboards(benchmark::State& state) {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  auto go = SceneObject::Create("fx");
  auto system = go->AddComponent<ParticleSystem>();
  system->SetMaxParticles(kParticles);
  system->SetParticles(Particles());
  auto graphic = go->AddComponent<orv::UIParticles>();
  VertexHelper vh;
  for (auto _ : state) {
    graphic->OnPopulateMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  const auto& v = vh.vertices();
  orv::bench::Check(state,
                    vh.currentVertCount() == 4 * kParticles &&
                        vh.currentIndexCount() == 6 * kParticles && v[4 * 150].position.x == 48 &&
                        v[4 * 150 + 2].position.y == 3,
                    "the graphic built the wrong quads");
  state.SetItemsProcessed(state.iterations() * kParticles);
  Host::Reset();
}
BENCHMARK(BM_UIParticlesBillboards);

void BM_PlainQuadLoop(benchmark::State& state) {
  const auto particles = Particles();
  std::vector<UIVertex> out(4 * kParticles);
  std::vector<int> idx(6 * kParticles);
  for (auto _ : state) {
    for (int i = 0; i < kParticles; ++i) {
      const Particle& p = particles[i];
      const float w = 2 * p.size3D.x, h = 2 * p.size3D.y;
      UIVertex* q = &out[4 * i];
      q[0].position = p.position + Vector3(-w, -h, 0), q[0].uv0 = {0, 0};
      q[1].position = p.position + Vector3(-w, h, 0), q[1].uv0 = {0, 1};
      q[2].position = p.position + Vector3(w, h, 0), q[2].uv0 = {1, 1};
      q[3].position = p.position + Vector3(w, -h, 0), q[3].uv0 = {1, 0};
      for (int k = 0; k < 4; ++k) q[k].color = p.color;
      const int b = 4 * i;
      int* t = &idx[6 * i];
      t[0] = b, t[1] = b + 1, t[2] = b + 2, t[3] = b + 2, t[4] = b + 3, t[5] = b;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(idx.data());
  }
  orv::bench::Check(state, out[4 * 150].position.x == 48 && out[4 * 150 + 2].position.y == 3,
                    "the plain loop built the wrong quads");
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainQuadLoop);

}  // namespace
