// The rain's running step against a plain loop over a vertex array.
//
// 2,000 drops (8,000 vertices): BM_RainRunningStep builds the rain from a bundle through the batch
// manager (the streak mesh, splashes and lightning as in a game) and then times the running step
// alone: the overlay camera following the main camera, every drop moved or respawned from the
// seeded random source, the mesh taking the vertices, the splash timers and the lightning timer.
// The yardstick BM_PlainDropLoop adds the same steps to a bare vertex array with the same respawn
// rule and random draws. Both check their vertices after the timed loop: every streak keeps its
// shape and lies inside the area above its spawn origin, and the drops have moved.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/resources/batch_manager.h"
#include "engine/scene/rain_manager.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/math/random.h"
#include "host/scene/scene_object.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace orv;
using host::Vector3;

const int kDrops = bench::SizeOr(2000, 50);
constexpr float kFrame = 1.0f / 30;
const Vector3 kShape[3] = {{0.02f, 0, 0}, {0, -0.8f, 0}, {0.02f, -0.8f, 0}};

// Streaks spread over the area above the origin, each vertex 0 then its shape.
std::vector<Vector3> StartVertices() {
  host::Random random(3);
  std::vector<Vector3> v;
  for (int i = 0; i < kDrops; ++i) {
    const Vector3 at(random.Range(-40.0f, 40.0f), random.Range(0.0f, 40.0f),
                     random.Range(0.0f, 80.0f));
    v.push_back(at);
    for (const auto& s : kShape) v.push_back(at + s);
  }
  return v;
}

bool Near(const Vector3& a, const Vector3& b) { return (a - b).magnitude() < 1e-2f; }

// Every streak keeps its shape and lies where the running step leaves it: inside the area above
// its origin, at most one step below it; and the vertices are not the starting ones.
bool DropsValid(const std::vector<Vector3>& v, const std::vector<Vector3>& origins,
                const std::vector<Vector3>& start) {
  if (v.size() != static_cast<size_t>(kDrops) * 4 || origins.size() != static_cast<size_t>(kDrops))
    return false;
  for (int i = 0; i < kDrops; ++i) {
    const Vector3* d = &v[4 * static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k)
      if (!Near(d[k + 1] - d[0], kShape[k])) return false;
    const Vector3 rel = d[0] - origins[static_cast<size_t>(i)];
    if (rel.x < -40.01f || rel.x > 40.01f || rel.y <= 0 || rel.y > 40.01f) return false;
  }
  return v != start;
}

struct RainWorld {
  RainWorld() {
    host::HostLog::SetConsoleEnabled(false);
    source = std::make_shared<test::ServedFileSource>();
    test::EnterBundleWorld(source);
    RainManager::ResetForTests();
    auto camera = host::SceneObject::Create("MainCamera");
    camera->SetTag("MainCamera");
    camera->AddComponent<host::Camera>();
    main_camera = camera->transform();

    std::string mesh = R"({"vertices": [)";
    for (const auto& p : StartVertices()) {
      mesh += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ",";
    }
    mesh.back() = ']';
    mesh += "}";
    std::vector<host::BundleAssetSource> assets{
        {"rain_LQ1", "mesh", "rain.json", {mesh.begin(), mesh.end()}}};
    for (int i = 0; i < 10; ++i) {
      const std::string name = "splash_LQ" + std::to_string(i);
      const std::string tri = R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 0, 1]})";
      assets.push_back({name, "mesh", name + ".json", {tri.begin(), tri.end()}});
    }
    const std::string file = (dir.path() / "rain.assetpk").string();
    std::string error;
    ok = host::WriteBundle(file, assets, &error);
    source->files[StringUtil::ToLower(Util::GetAssetPath("scene/weather/rain.assetpk"))] = file;

    host::Random::InitState(11);
    rain = RainManager::GetInstance();
    rain->OpenRain("scene/weather/rain.assetpk");
    for (int i = 0; i < 20 && rain->state() != eRainRunState::Update; ++i) {
      test::StepBundleWorld();
    }
    ok = ok && rain->state() == eRainRunState::Update && rain->rainMesh() &&
         rain->rainMesh()->vertexCount() == kDrops * 4;
  }
  ~RainWorld() {
    RainManager::ResetForTests();
    test::LeaveBundleWorld();
  }

  test::TempDir dir;
  std::shared_ptr<test::ServedFileSource> source;
  std::shared_ptr<host::Transform> main_camera;
  std::shared_ptr<RainManager> rain;
  bool ok = false;
};

void BM_RainRunningStep(benchmark::State& state) {
  RainWorld world;
  if (!bench::Check(state, world.ok, "the rain did not build from its bundle")) return;
  const std::vector<Vector3> start = world.rain->rainMesh()->vertices();
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;  // the main camera walks: the overlay camera follows
    world.main_camera->SetPosition({x, 0, 0});
    world.rain->ForUpdate(kFrame);
    benchmark::DoNotOptimize(world.rain->rainMesh()->vertices().data());
  }
  std::vector<Vector3> origins;
  for (const Rain& drop : world.rain->rainList()) origins.push_back(drop.birth_pos);
  bench::Check(state,
               world.rain->state() == eRainRunState::Update &&
                   DropsValid(world.rain->rainMesh()->vertices(), origins, start),
               "the running step left wrong vertices");
  state.SetItemsProcessed(state.iterations() * kDrops);
}
BENCHMARK(BM_RainRunningStep);

void BM_PlainDropLoop(benchmark::State& state) {
  host::Random::InitState(11);
  const std::vector<Vector3> start = StartVertices();
  std::vector<Vector3> v = start;
  std::vector<Vector3> dirs, births(static_cast<size_t>(kDrops));
  for (int i = 0; i < kDrops; ++i) {
    dirs.emplace_back(host::Random::RangeF(0, 0.1f) * 40, -host::Random::RangeF(1, 1.5f) * 40,
                      host::Random::RangeF(-0.1f, 0.1f) * 40);
  }
  Vector3 camera = RainManager::RAIN_CAMERA_POS;
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    camera.x = RainManager::RAIN_CAMERA_POS.x + x;
    const Vector3 origin = camera + RainManager::RAIN_OFFSET;
    for (size_t i = 0; i < static_cast<size_t>(kDrops); ++i) {
      Vector3* d = &v[4 * i];
      const Vector3 step = dirs[i] * kFrame;
      const Vector3 first = d[0] + step;
      if (first.x < births[i].x + 40 && first.y > births[i].y) {
        d[0] = first;
        d[1] += step;
        d[2] += step;
        d[3] += step;
      } else {
        births[i] = origin;
        const float u = host::Random::RangeF(0, 80), w = host::Random::RangeF(0, 80);
        d[0] = origin + Vector3(u - 40, 40, w);
        for (int k = 0; k < 3; ++k) d[k + 1] = d[0] + kShape[k];
      }
    }
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  bench::Check(state, DropsValid(v, births, start), "the plain loop left wrong vertices");
  state.SetItemsProcessed(state.iterations() * kDrops);
}
BENCHMARK(BM_PlainDropLoop);

}  // namespace
