// The per-frame step of 1,000 created models that are turning and playing a looping clip (the
// model manager's step: yaw smoothing and the clip-callback check, then the clip states' advance),
// against a bare loop making the same yaw steps on the same transforms and the same state
// advances. The road is checked: every model reaches its wanted yaw each round.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/model_bench_world.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/models/mesh_holder.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/template_factory_manager.h"
#include "host/anim/animation.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"

namespace {

const int kModels = orv::bench::SizeOr(1000, 10);
// Tied to the yaw step: with fewer frames the half turn would be unfinished when the round's check
// compares the yaw with the target.
constexpr int kFramesPerRound = 12;  // 180 degrees at 15 a frame

struct World {
  std::vector<orv::ModelDataManager::ModelPtr> models;
};

std::shared_ptr<orv::host::SceneObject> AnimatedTemplate() {
  auto root = orv::host::SceneObject::CreateTemplate("walker");
  root->AddComponent<orv::host::MeshFilter>();
  root->AddComponent<orv::host::MeshRenderer>();
  auto anim = root->AddComponent<orv::host::Animation>();
  anim->AddClip(orv::host::AnimationClip::Create("run", 1, orv::host::WrapMode::Loop), "run");
  return root;
}

// Fills the cache before any model is created, so the mesh and material are found there by name.
// The names given to addPartElement must match the cache keys "walker" and "walker_mat".
World MakeWorld() {
  orv::bench::EnterModelWorld();
  auto* cache = orv::ModelResourceManager::GetInstance();
  cache->SetResCache(std::make_shared<orv::MeshHolder>("meshHolder", std::vector<std::string>{},
                                                       AnimatedTemplate()),
                     orv::ModelResourceManager::ResCacheType::ObjectType, "walker",
                     orv::EntityType::Monster);
  cache->SetResCache(orv::host::Material::Create(orv::host::Shader::Create("K7/Default"), "walker"),
                     orv::ModelResourceManager::ResCacheType::MaterialType, "walker_mat",
                     orv::EntityType::Monster);
  auto vpi = std::make_shared<orv::VisualPropertyInfo>();
  vpi->addPartElement("body", "walker", "walker_mat");
  World w;
  auto& manager = orv::ModelDataManager::Instance();
  for (int i = 0; i < kModels; ++i)
    w.models.push_back(manager.CreateModelData(i, orv::EntityType::Monster, {}, vpi, nullptr));
  orv::TemplateFactoryManager::GetInstance()->UpdateFactory(60);
  manager.OnLateUpdate();
  // Comes after the factory and the late update, when the models have their objects and with them
  // the Animation that holds the "run" clip.
  for (const auto& m : w.models)
    m->SetAnimation("run", orv::host::WrapMode::Loop, orv::EAnimCrossFadeType::False, 0);
  return w;
}

void BM_TurnAndAnimateModels(benchmark::State& state) {
  World w = MakeWorld();
  auto& manager = orv::ModelDataManager::Instance();
  // The emptiness test guards front(); the first model stands for the rest as proof that the setup
  // installed objects.
  bool ok = !w.models.empty() && w.models.front()->IsInstanceObjValid();
  float want = 180;
  for (auto _ : state) {
    // The target is set once a round; the OnUpdate calls below then work it off frame by frame.
    for (const auto& m : w.models) m->SmoothDir(want);
    for (int f = 0; f < kFramesPerRound; ++f) {
      manager.OnUpdate();
      orv::host::Animation::StepAll(0.033f);
    }
    // The check and the change of target stay outside the timing. The target alternates between
    // 180 and 0, so each round is again a half turn and never starts at its goal.
    state.PauseTiming();
    for (const auto& m : w.models) ok = ok && m->GetOrg() == want;
    want = want == 180 ? 0 : 180;
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok, "a model did not reach its wanted yaw");
  state.counters["models"] = kModels;
  // The models are released before the world that made them is taken down.
  w.models.clear();
  orv::bench::LeaveModelWorld();
}
BENCHMARK(BM_TurnAndAnimateModels)->Unit(benchmark::kMillisecond);

// The same yaw steps on the same transforms and the same clip advances, without the models.
void BM_BareTurnAndAdvance(benchmark::State& state) {
  World w = MakeWorld();
  // The current yaw, the target and the signed turn still to make, all in degrees. The shared
  // pointer keeps the transform alive until the function returns, even after the models are
  // cleared.
  struct Yaw {
    float org = 0, want = 0, ro = 0;
    std::shared_ptr<orv::host::Transform> t;
  };
  std::vector<Yaw> yaws;
  for (const auto& m : w.models) yaws.push_back({0, 0, 0, m->GetInstance()->GetTransform()});
  bool ok = !yaws.empty() && yaws.front().t;
  float want = 180;
  for (auto _ : state) {
    for (auto& y : yaws) {
      y.want = want;
      // Brings the turn into the range -180 up to but not including 180, the shorter way round. A
      // half turn therefore always goes downwards: from 0 to 180 gives 180, which becomes -180,
      // and from 180 to 0 gives -180 at once.
      float d = y.want - y.org;
      if (d >= 180) d -= 360;
      if (d < -180) d += 360;
      y.ro = d;
    }
    for (int f = 0; f < kFramesPerRound; ++f) {
      for (auto& y : yaws) {
        if (std::fabs(y.ro) <= 0.001f) continue;
        const float rest = y.ro;
        float step = rest > 0 ? 15.0f : -15.0f;
        y.org += step;
        y.ro -= step;
        // Keeps the yaw within 0 to 360. In the first round 0 - 15 becomes 345, and eleven more
        // steps of 15 end at 180.
        if (y.org > 360) y.org -= 360;
        if (y.org < 0) y.org += 360;
        // A change of sign means the step reached or passed the target. With 10 degrees left, a
        // step of 15 leaves -5, so only the 10 are turned and the yaw is set to the target
        // exactly. The half turns here divide evenly by 15 and end on the target without it.
        if ((rest > 0) != (y.ro > 0)) {
          step = rest;
          y.org = y.want;
          y.ro = 0;
        }
        // Uses the step after the correction above, so the transform turns by the same amount as
        // the recorded yaw.
        y.t->Rotate(orv::host::Vector3::up(), step, orv::host::Space::Self);
      }
      orv::host::Animation::StepAll(0.033f);
    }
    state.PauseTiming();
    for (const auto& y : yaws) ok = ok && y.org == want;
    want = want == 180 ? 0 : 180;
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok, "a transform did not reach its wanted yaw");
  state.counters["models"] = kModels;
  // Same order as in the model benchmark: models first, then the world.
  w.models.clear();
  orv::bench::LeaveModelWorld();
}
BENCHMARK(BM_BareTurnAndAdvance)->Unit(benchmark::kMillisecond);

}  // namespace
