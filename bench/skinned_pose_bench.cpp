// 200 models of 30 bones (a spine of 6 with four limbs of 6), each playing a looping clip that
// moves every bone (local position x and the rotation quaternion's z and w, three keys each), and
// skinned (400 vertices, two bones each) in the same frame: by the host frame, whose step samples
// the clips into the bones, then every skinned renderer's CPU skinning (BM_SampleAndSkin),
// against a plain loop doing the same key evaluation, the same local and world matrices and the
// same vertex blend over flat arrays (BM_PlainSampleAndSkin). Both check afterwards that their
// skinned vertices match a reference computed once, so a road that skipped work cannot pass.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/anim/animation.h"
#include "host/loop/host.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

const int kModels = orv::bench::SizeOr(200, 2);
constexpr int kBones = 30;
constexpr int kVertices = 400;
constexpr float kFrame = 1.0f / 32;
constexpr float kClipLength = 1;

// Bone b's parent: -1 for the root; a spine 0..5, then limbs of six hanging off spine bones.
int ParentOf(int b) {
  if (b == 0) return -1;
  if (b < 6) return b - 1;
  const int limb = (b - 6) / 6, at = (b - 6) % 6;
  return at == 0 ? 1 + limb : b - 1;
}

// Bone b's three curves, as keys (time, value, in, out).
std::vector<Keyframe> Keys(int b, int channel) {
  const float phase = 0.01f * static_cast<float>(b);
  switch (channel) {
    case 0:  // position x
      return {{0, 0.5f + phase, 1, 1}, {0.5f, 1.0f + phase, 0, 0}, {1, 0.5f + phase, -1, -1}};
    case 1:  // rotation z: 0 to 20 degrees and back
      return {{0, 0, 0, 0}, {0.5f, 0.17365f, 0, 0}, {1, 0, 0, 0}};
    default:  // rotation w
      return {{0, 1, 0, 0}, {0.5f, 0.98481f, 0, 0}, {1, 1, 0, 0}};
  }
}

struct Vertex {
  Vector3 p;
  int b0, b1;
  float w0, w1;
};

std::vector<Vertex> MakeVertices() {
  std::vector<Vertex> v;
  for (int i = 0; i < kVertices; ++i) {
    const int b = i % kBones;
    const int other = std::max(ParentOf(b), 0);
    v.push_back({Vector3(0.1f * static_cast<float>(i % 7), 0.05f * static_cast<float>(i), 0), b,
                 other, 0.75f, 0.25f});
  }
  return v;
}

// The plain road: one model's bones as flat arrays.
struct PlainModel {
  float time = 0;
  Matrix4x4 local[kBones];
  Matrix4x4 world[kBones];
  std::vector<Vector3> skinned;
};

struct PlainData {
  std::vector<AnimationCurve> curves;  // kBones x 3
  std::vector<Matrix4x4> binds;
  std::vector<Vertex> vertices;
  std::vector<Vector3> base;  // local position y of each bone (kept, not animated)
};

PlainData MakePlainData() {
  PlainData d;
  for (int b = 0; b < kBones; ++b)
    for (int c = 0; c < 3; ++c) d.curves.emplace_back(Keys(b, c));
  d.vertices = MakeVertices();
  // Bind pose: each bone's world at rest (x 0.5 + phase, y 1 along its parent) inverted.
  std::vector<Matrix4x4> rest(kBones);
  for (int b = 0; b < kBones; ++b) {
    const Matrix4x4 local = Matrix4x4::TRS(Vector3(0, 1, 0), Quaternion::identity(), Vector3::one());
    rest[b] = ParentOf(b) < 0 ? local : rest[ParentOf(b)] * local;
    d.binds.push_back(rest[b].inverse());
  }
  return d;
}

void PlainFrame(PlainModel& m, const PlainData& d) {
  m.time += kFrame;
  const float at = m.time - std::floor(m.time / kClipLength) * kClipLength;
  for (int b = 0; b < kBones; ++b) {
    const float x = d.curves[b * 3].Evaluate(at);
    float qz = d.curves[b * 3 + 1].Evaluate(at), qw = d.curves[b * 3 + 2].Evaluate(at);
    const float n = std::sqrt(qz * qz + qw * qw);
    qz /= n;
    qw /= n;
    m.local[b] = Matrix4x4::TRS(Vector3(x, 1, 0), Quaternion(0, 0, qz, qw), Vector3::one());
    m.world[b] = ParentOf(b) < 0 ? m.local[b] : m.world[ParentOf(b)] * m.local[b];
  }
  Matrix4x4 skin[kBones];
  for (int b = 0; b < kBones; ++b) skin[b] = m.world[b] * d.binds[b];
  m.skinned.resize(d.vertices.size());
  for (size_t i = 0; i < d.vertices.size(); ++i) {
    const Vertex& v = d.vertices[i];
    m.skinned[i] =
        skin[v.b0].MultiplyPoint3x4(v.p) * v.w0 + skin[v.b1].MultiplyPoint3x4(v.p) * v.w1;
  }
}

// The reference: the plain road's vertices after `frames` frames.
std::vector<Vector3> Reference(int64_t frames) {
  static const PlainData d = MakePlainData();
  PlainModel m;
  for (int64_t f = 0; f < frames; ++f) PlainFrame(m, d);
  return m.skinned;
}

bool Matches(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
  if (got.size() != want.size() || got.empty()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if ((got[i] - want[i]).magnitude() > 2e-3f) return false;
  return true;
}

void BM_SampleAndSkin(benchmark::State& state) {
  Host::Reset();
  auto clip = AnimationClip::Create("walk", kClipLength, WrapMode::Loop);
  std::vector<std::string> paths(kBones);
  for (int b = 0; b < kBones; ++b) {
    paths[b] = (ParentOf(b) < 0 ? std::string() : paths[ParentOf(b)] + "/") + "b" + std::to_string(b);
    clip->SetCurve<Transform>(paths[b], "m_LocalPosition.x", AnimationCurve(Keys(b, 0)));
    clip->SetCurve<Transform>(paths[b], "m_LocalRotation.z", AnimationCurve(Keys(b, 1)));
    clip->SetCurve<Transform>(paths[b], "m_LocalRotation.w", AnimationCurve(Keys(b, 2)));
  }
  const PlainData plain = MakePlainData();
  auto mesh = Mesh::Create("body");
  std::vector<Vector3> positions;
  std::vector<BoneWeight> weights;
  for (const Vertex& v : plain.vertices) {
    positions.push_back(v.p);
    BoneWeight w;
    w.boneIndex0 = v.b0, w.boneIndex1 = v.b1, w.weight0 = v.w0, w.weight1 = v.w1;
    weights.push_back(w);
  }
  mesh->SetVertices(std::move(positions));
  mesh->SetBoneWeights(std::move(weights));
  mesh->SetBindposes(plain.binds);
  std::vector<std::shared_ptr<SceneObject>> models;
  std::vector<std::shared_ptr<SkinnedMeshRenderer>> skins;
  for (int i = 0; i < kModels; ++i) {
    auto model = SceneObject::Create("model");
    std::vector<std::shared_ptr<Transform>> bones;
    for (int b = 0; b < kBones; ++b) {
      auto bone = SceneObject::Create("b" + std::to_string(b));
      bone->transform()->SetParent(ParentOf(b) < 0 ? model->transform() : bones[ParentOf(b)],
                                   false);
      bone->transform()->SetLocalPosition({0, 1, 0});
      bones.push_back(bone->transform());
    }
    auto skin = model->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetBones(bones);
    auto anim = model->AddComponent<Animation>();
    anim->AddClip(clip, "walk");
    anim->Play("walk");
    models.push_back(model);
    skins.push_back(skin);
  }
  std::vector<Vector3> out;
  for (auto _ : state) {
    Host::Frame(kFrame);
    for (const auto& s : skins) {
      s->GetSkinnedVertices(&out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  const auto want = Reference(static_cast<int64_t>(state.iterations()));
  bool ok = true;
  for (const auto& s : skins) {
    s->GetSkinnedVertices(&out);
    ok = ok && Matches(out, want);
  }
  orv::bench::Check(state, ok, "the skinned vertices are not the reference's");
  state.SetItemsProcessed(state.iterations() * kModels);
  skins.clear();
  models.clear();
  Host::Reset();
}
BENCHMARK(BM_SampleAndSkin);

void BM_PlainSampleAndSkin(benchmark::State& state) {
  const PlainData d = MakePlainData();
  std::vector<PlainModel> models(static_cast<size_t>(kModels));
  for (auto _ : state) {
    for (auto& m : models) PlainFrame(m, d);
    benchmark::DoNotOptimize(models.data());
  }
  const auto want = Reference(static_cast<int64_t>(state.iterations()));
  orv::bench::Check(state,
                    std::all_of(models.begin(), models.end(),
                                [&](const PlainModel& m) { return Matches(m.skinned, want); }),
                    "the skinned vertices are not the reference's");
  state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_PlainSampleAndSkin);

}  // namespace
}  // namespace orv::host
