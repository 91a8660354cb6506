// One afterimage snapshot in the steady state of a motion ghost (four live, the faded one parked
// and taken again): GhostSnapshots reuses the parked copy (placed, posed, made a ghost), against
// a fresh copy of the model's object for each snapshot (copied, stripped of its attachments,
// posed, made a ghost, the oldest destroyed). The model: a 40-bone skeleton, a skinned body with
// two materials, bound wings and a cape, an effect on a bone and clips. Checked: every snapshot
// lacks the bound objects, is posed and dressed; the reuse road made only five copies.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/attached_fx.h"
#include "engine/effects/particle_instance.h"
#include "engine/models/ghost_snapshots.h"
#include "engine/models/model_data.h"
#include "engine/models/model_hierarchy_manager.h"
#include "host/anim/animation.h"
#include "host/loop/host.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/support/model_world.h"

namespace {

using orv::GhostSnapshots;
using orv::host::SceneObject;
using ObjectPtr = std::shared_ptr<SceneObject>;

constexpr int kLive = 4;

class BenchModel : public orv::ModelData {
 public:
  using ModelData::mObjectSpawn;
  using ModelData::mStaticFx;
};

ObjectPtr Child(const ObjectPtr& parent, const std::string& name) {
  auto obj = SceneObject::Create(name);
  obj->transform()->SetParent(parent->transform(), false);
  return obj;
}

// A fresh host first: a reset destroys what lives in the scene.
bool FreshHost() {
  orv::host::Host::Reset();
  orv::ModelHierarchyManager::DestroyInstance();
  return true;
}

struct World {
  bool fresh = FreshHost();
  std::shared_ptr<BenchModel> model = std::make_shared<BenchModel>();
  ObjectPtr hero = SceneObject::Create("hero");

  World() {
    auto shader = orv::host::Shader::Create("Bench/Model");
    auto body = Child(hero, "body");
    body->AddComponent<orv::host::SkinnedMeshRenderer>()->SetSharedMaterials(
        {orv::host::Material::Create(shader, "skin"),
         orv::host::Material::Create(shader, "cloth")});
    ObjectPtr bone = Child(hero, "Bip01");
    for (int i = 0; i < 40; ++i)
      bone = Child(i % 8 == 0 ? hero : bone, "Bip01_" + std::to_string(i));
    Child(bone, "wing");
    Child(bone, "fx_hit");
    Child(hero, "pf");
    auto animation = hero->AddComponent<orv::host::Animation>();
    animation->SetPlayAutomatically(false);
    for (const char* clip : {"run", "attack"})
      animation->AddClip(orv::host::AnimationClip::Create(clip, 1, orv::host::WrapMode::Loop),
                         clip);
    model->InstallObject(hero);
    auto spawn = std::make_shared<orv::test::TestSpawn>(1, 501, orv::EntityType::MainRole);
    spawn->mScenode = hero;
    spawn->mIsChangedElement = true;
    model->mObjectSpawn = spawn;
    auto fx = std::make_shared<orv::AttachedFX>();
    fx->FX = std::make_shared<orv::ParticleInstance>();
    fx->FX->SetPSName("fx_hit");
    fx->GetStickMode()->Mode = orv::TStickMode::UserBone;
    model->mStaticFx.push_back(fx);
  }
};

void Dress(orv::host::Material& m) { m.SetColor("_Color", orv::host::Color(1, 1, 1, 0.5f)); }

bool IsGhost(const ObjectPtr& g) {
  const auto& sample = g->GetComponent<orv::host::Animation>()->lastSample();
  return !g->transform()->Find("Bip01_39/wing") && !g->transform()->Find("pf") && !sample.empty() &&
         sample.front().normalizedTime == 0.5f &&
         g->GetComponentInChildren<orv::host::SkinnedMeshRenderer>(true)
                 ->materials()
                 .front()
                 ->GetColor("_Color")
                 .a == 0.5f;
}

void BM_GhostSnapshotReused(benchmark::State& state) {
  World w;
  GhostSnapshots snapshots(8, 8, true, false);
  std::set<SceneObject*> made;
  bool ok = true;
  for (auto _ : state) {
    if (static_cast<int>(snapshots.live().size()) >= kLive) snapshots.ShrinkOldGhostByCount(1, 1);
    bool carries_pose = false;
    auto g = snapshots.Take(*w.model, orv::host::Vector3(1, 0, 1),
                            orv::host::Quaternion::identity(), carries_pose);
    GhostSnapshots::SampleAnimationForGhost(g, "attack", 0.5f);
    snapshots.GrabRender(g, Dress);
    made.insert(g.get());
  }
  for (const auto& g : snapshots.live()) ok = ok && IsGhost(g);
  orv::bench::Check(state, ok && made.size() <= kLive + 1, "a reused snapshot was not a ghost");
  snapshots.DestroyScenode();
  orv::host::Host::Reset();
}
BENCHMARK(BM_GhostSnapshotReused)->Unit(benchmark::kMicrosecond);

void BM_FreshModelCopyPerSnapshot(benchmark::State& state) {
  World w;
  std::vector<ObjectPtr> live;
  bool ok = true;
  for (auto _ : state) {
    if (static_cast<int>(live.size()) >= kLive) {
      orv::host::Object::DestroyImmediate(live.front());
      live.erase(live.begin());
    }
    auto g = orv::host::Object::Instantiate(w.hero);
    g->transform()->SetPositionAndRotation(orv::host::Vector3(1, 0, 1),
                                           orv::host::Quaternion::identity());
    GhostSnapshots::RemoveAttachedScenode(*w.model, g);
    orv::ModelHierarchyManager::Instance().AddtoTempScenodeRoot(g);
    GhostSnapshots::SampleAnimationForGhost(g, "attack", 0.5f);
    for (const auto& r : g->GetComponentsInChildren<orv::host::SkinnedMeshRenderer>(true)) {
      r->SetEnabled(true);
      for (const auto& m : r->materials()) Dress(*m);
    }
    live.push_back(g);
  }
  for (const auto& g : live) ok = ok && IsGhost(g);
  orv::bench::Check(state, ok, "a fresh copy was not a ghost");
  for (const auto& g : live) orv::host::Object::DestroyImmediate(g);
  orv::host::Host::Reset();
}
BENCHMARK(BM_FreshModelCopyPerSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
