// Merging a character of 6 skinned parts of 5,000 vertices each onto its skeleton (a part copy per
// part, the bone bind by name, the materials, one merged mesh of one sub-mesh per part), against a
// plain concatenation of the same vertex and index arrays. Each iteration ends with the frame that
// destroys the part copies (outside the timing). The road is checked: the merged mesh has every
// vertex and sub-mesh, and every bone is bound.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/model_bench_world.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/multi_skin_object_spawn.h"
#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/anim/animation.h"
#include "host/loop/host.h"
#include "host/render/shader.h"

namespace {

using orv::host::Vector3;

constexpr int kParts = 6;
const int kVertices = orv::bench::SizeOr(5000, 30);
constexpr int kBones = 30;

std::string BoneName(int i) { return "Bip_" + std::to_string(i); }

std::shared_ptr<orv::host::Mesh> PartMesh(int part) {
  std::vector<Vector3> vertices;
  vertices.reserve(kVertices);
  for (int v = 0; v < kVertices; ++v)
    vertices.emplace_back(static_cast<float>(v % 97), static_cast<float>(part), v * 0.01f);
  std::vector<int> indices;
  for (int t = 0; t + 2 < kVertices; t += 3) indices.insert(indices.end(), {t, t + 1, t + 2});
  auto mesh = orv::host::Mesh::Create("part_" + std::to_string(part));
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

// A skeleton chain of kBones transforms with a clip animation component.
std::shared_ptr<orv::host::SceneObject> Skeleton() {
  auto root = orv::host::SceneObject::Create("characterbase");
  root->AddComponent<orv::host::Animation>();
  auto parent = root->transform();
  for (int i = 0; i < kBones; ++i) {
    auto bone = orv::host::SceneObject::Create(BoneName(i));
    bone->transform()->SetParent(parent, false);
    parent = bone->transform();
  }
  return root;
}

void BM_MergeSixParts(benchmark::State& state) {
  orv::bench::EnterModelWorld();
  using Cache = orv::ModelResourceManager::ResCacheType;
  auto* cache = orv::ModelResourceManager::GetInstance();
  auto shader = orv::host::Shader::Create("K7/Default");
  auto vpi = std::make_shared<orv::VisualPropertyInfo>();
  for (int p = 0; p < kParts; ++p) {
    const std::string name = "part" + std::to_string(p);
    auto content = orv::host::SceneObject::CreateTemplate(name);
    content->AddComponent<orv::host::SkinnedMeshRenderer>()->SetSharedMesh(PartMesh(p));
    std::vector<std::string> bones;
    for (int b = 0; b < kBones; b += 2) bones.push_back(BoneName((b + p) % kBones));
    cache->SetResCache(std::make_shared<orv::MeshHolder>("meshHolder", bones, content),
                       Cache::ObjectType, name, orv::EntityType::Monster);
    cache->SetResCache(orv::host::Material::Create(shader, name), Cache::MaterialType,
                       name + "_mat", orv::EntityType::Monster);
    vpi->addPartElement(name, name, name + "_mat");
  }
  auto skeleton = Skeleton();
  skeleton->SetActive(false);
  cache->SetResCache(skeleton, Cache::ScenodeType, "bone", orv::EntityType::Monster);
  cache->SetResCache(std::vector<std::shared_ptr<orv::host::Object>>{}, Cache::AnimationType,
                     "anim", orv::EntityType::Monster);
  vpi->setBoneAndAnim("bone", "anim");

  // Everything cached and no factory: the build ends inside CreateWithConfig.
  auto spawn =
      std::make_shared<orv::MultiSkinObjectSpawn>(1, 1, orv::EntityType::Monster, false, true);
  spawn->CreateWithConfig(*vpi);
  auto root = spawn->GetObject();
  bool ok = orv::host::Alive(root);
  for (auto _ : state) {
    ok = ok && spawn->CombineScenode(root, true) == root;
    state.PauseTiming();
    orv::host::Host::Frame(0.033);
    state.ResumeTiming();
  }
  auto skin = ok ? root->GetComponent<orv::host::SkinnedMeshRenderer>() : nullptr;
  ok = skin && skin->sharedMesh()->vertices().size() == static_cast<size_t>(kParts * kVertices) &&
       skin->sharedMesh()->subMeshCount() == kParts &&
       skin->bones().size() == static_cast<size_t>(kParts * kBones / 2) &&
       skin->sharedMaterials().size() == static_cast<size_t>(kParts);
  for (const auto& bone : ok ? skin->bones() : std::vector<std::shared_ptr<orv::host::Transform>>{})
    ok = ok && bone && bone != root->transform();
  orv::bench::Check(state, ok, "the merged mesh lost vertices, sub-meshes, bones or materials");
  state.counters["vertices"] = kParts * kVertices;
  spawn->Destroy();
  orv::bench::LeaveModelWorld();
}
BENCHMARK(BM_MergeSixParts)->Unit(benchmark::kMicrosecond);

// The yardstick: the same six vertex arrays and index lists concatenated into arrays reserved
// up front, indices offset.
void BM_ConcatenateArrays(benchmark::State& state) {
  std::vector<std::shared_ptr<orv::host::Mesh>> parts;
  for (int p = 0; p < kParts; ++p) parts.push_back(PartMesh(p));
  size_t total = 0;
  for (auto _ : state) {
    std::vector<Vector3> vertices;
    vertices.reserve(static_cast<size_t>(kParts) * kVertices);
    std::vector<std::vector<int>> subs;
    subs.reserve(kParts);
    for (const auto& part : parts) {
      const int base = static_cast<int>(vertices.size());
      vertices.insert(vertices.end(), part->vertices().begin(), part->vertices().end());
      std::vector<int> sub = part->GetTriangles(0);
      for (int& i : sub) i += base;
      subs.push_back(std::move(sub));
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(subs.data());
    total = vertices.size();
  }
  orv::bench::Check(state, total == static_cast<size_t>(kParts * kVertices),
                    "the concatenation lost vertices");
  state.counters["vertices"] = kParts * kVertices;
}
BENCHMARK(BM_ConcatenateArrays)->Unit(benchmark::kMicrosecond);

}  // namespace
