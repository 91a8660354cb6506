// All hits along 10,000 downward rays against one mesh collider of 20,000 triangles (a 100 x 100
// grid of quads, gently waved so that triangles are not all coplanar), against the yardstick: a
// plain loop of the same ray-triangle test over a flat array of the same world-space triangles,
// keeping the nearest. After the timed loop both sides' hit counts and distance sums are checked
// against each other, so a broken road cannot report a fast time. The ratio is the cost of the
// query's bookkeeping (collider list, layer and state checks, the cache check, the bounds test,
// building the hit list).

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "host/loop/host.h"
#include "host/math/random.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv::host;

struct Tri {
  Vector3 v0, e1, e2;
};

struct World {
  int cells;
  std::shared_ptr<Mesh> mesh;
  std::vector<Tri> flat;
  std::vector<Ray> rays;
};

World Make() {
  World w;
  w.cells = orv::bench::SizeOr(100, 10);
  const int row = w.cells + 1;
  std::vector<Vector3> v;
  for (int z = 0; z <= w.cells; ++z)
    for (int x = 0; x <= w.cells; ++x)
      v.emplace_back(static_cast<float>(x), 0.3f * std::sin(0.37f * x) * std::cos(0.21f * z),
                     static_cast<float>(z));
  std::vector<int> idx;
  for (int z = 0; z < w.cells; ++z)
    for (int x = 0; x < w.cells; ++x) {
      const int a = z * row + x;
      idx.insert(idx.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
    }
  for (size_t i = 0; i < idx.size(); i += 3) {
    const Vector3 a = v[static_cast<size_t>(idx[i])], b = v[static_cast<size_t>(idx[i + 1])],
                  c = v[static_cast<size_t>(idx[i + 2])];
    w.flat.push_back({a, b - a, c - a});
  }
  w.mesh = Mesh::Create("bench");
  w.mesh->SetVertices(std::move(v));
  w.mesh->SetTriangles(std::move(idx));
  Random r(42);
  const int rays = orv::bench::SizeOr(10000, 50);
  const float span = static_cast<float>(w.cells);
  for (int i = 0; i < rays; ++i)
    w.rays.emplace_back(Vector3(r.Range(0.0f, span), 5, r.Range(0.0f, span)), Vector3::down());
  return w;
}

struct Sum {
  int hits = 0;
  double distance = 0;
};

Sum g_ours, g_bare;

void BM_RaycastAllMeshCollider(benchmark::State& state) {
  Host::Reset();
  World w = Make();
  auto o = SceneObject::Create("ground");
  o->AddComponent<MeshCollider>()->SetSharedMesh(w.mesh);
  Sum sum;
  for (auto _ : state) {
    sum = Sum();
    for (const Ray& ray : w.rays) {
      const auto hits = Physics::RaycastAll(ray, 100, Physics::AllLayers);
      sum.hits += static_cast<int>(hits.size());
      for (const auto& h : hits) sum.distance += h.distance;
    }
    benchmark::DoNotOptimize(sum);
  }
  g_ours = sum;
  orv::bench::Check(state, sum.hits == static_cast<int>(w.rays.size()), "a ray missed the mesh");
  Host::Reset();
}
BENCHMARK(BM_RaycastAllMeshCollider)->Unit(benchmark::kMillisecond);

void BM_BareLoop(benchmark::State& state) {
  World w = Make();
  Sum sum;
  for (auto _ : state) {
    sum = Sum();
    for (const Ray& ray : w.rays) {
      float best = 100;
      bool found = false;
      for (const Tri& t : w.flat) {
        float d;
        if (RayTriangle(ray.origin, ray.direction, t.v0, t.e1, t.e2, best, &d) &&
            (!found || d < best)) {
          best = d;
          found = true;
        }
      }
      if (found) {
        ++sum.hits;
        sum.distance += best;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  g_bare = sum;
  orv::bench::Check(state,
                    sum.hits == g_ours.hits && std::fabs(sum.distance - g_ours.distance) < 1e-2,
                    "the bare loop and the query disagree");
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

}  // namespace
