/*
 * Computes the deformed vertices of a mesh on the CPU from the current pose of its bones. Template
 * data arrives in two steps: OnDeserialize stores bone paths, and OnTemplateBuilt turns them into
 * transforms once the tree exists. GetSkinnedVertices does the skinning in world space; BakeMesh
 * brings its result back to local space and bounds() boxes it, so both pay for a full skinning
 * pass on each call. Static scratch buffers are reused between calls, which ties the code to one
 * thread.
 */
#include "host/render/skinned_mesh_renderer.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

using nlohmann::json;

// The check is needed because the enum has int as its underlying type, so a cast from template
// data can carry a value such as 3.
bool ValidQuality(int q) { return q == 0 || q == 1 || q == 2 || q == 4; }

}  // namespace

void SkinnedMeshRenderer::SetQuality(SkinQuality q) {
  if (!ValidQuality(static_cast<int>(q))) {
    HostLog::LogWarning("SkinnedMeshRenderer.quality: " + std::to_string(static_cast<int>(q)) +
                        " is not 0, 1, 2 or 4; kept " + std::to_string(static_cast<int>(quality_)));
    return;
  }
  quality_ = q;
}

std::vector<std::shared_ptr<Transform>> SkinnedMeshRenderer::bones() const {
  std::vector<std::shared_ptr<Transform>> out;
  out.reserve(bones_.size());
  // A bone that is gone yields null instead of being skipped, because bone weights refer to bones
  // by position in this list.
  for (const auto& b : bones_) out.push_back(b.lock());
  return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<std::shared_ptr<Transform>>& bones) {
  bones_.assign(bones.begin(), bones.end());
}

bool SkinnedMeshRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method == "OnTemplateBuilt") {
    // Without pending paths the current bones stay, so bones set by SetBones are not wiped by this
    // message.
    if (bone_paths_.empty()) return true;
    bones_.clear();
    for (const auto& path : bone_paths_)
      bones_.push_back(TemplateAssets::FindBelowRoot(*this, path, "SkinnedMeshRenderer", "bone"));
    // Clearing the paths makes a repeated OnTemplateBuilt do nothing.
    bone_paths_.clear();
    return true;
  }
  if (method != "OnDeserialize") return false;
  bool named = false;
  auto mesh = Mesh::NamedInTemplateData(arg, &named);
  // The mesh is replaced only when the data names one, even if the result is null; otherwise the
  // present mesh stays.
  if (named) mesh_ = std::move(mesh);
  const json j = TemplateAssets::ParseData(arg, "SkinnedMeshRenderer");
  ReadRendererData(j);
  if (auto it = j.find("bones"); it != j.end() && it->is_array()) {
    bone_paths_.clear();
    // An entry that is not a string still takes a slot, so that the bones after it keep their
    // index.
    for (const auto& p : *it) bone_paths_.push_back(p.is_string() ? p.get<std::string>() : "?");
  }
  if (auto it = j.find("quality"); it != j.end() && it->is_number_integer())
    SetQuality(static_cast<SkinQuality>(it->get<int>()));
  if (auto it = j.find("updateWhenOffscreen"); it != j.end() && it->is_boolean())
    update_when_offscreen_ = it->get<bool>();
  if (auto it = j.find("localBounds"); it != j.end() && it->is_object())
    local_bounds_ = Bounds(TemplateAssets::ReadVector3(it->value("center", json())),
                           TemplateAssets::ReadVector3(it->value("size", json())));
  return true;
}

namespace {

// The bones that move a vertex at a quality: indices and weights, the weights scaled to sum 1
// when fewer than four are kept.
int Influences(const BoneWeight& w, SkinQuality q, int* index, float* weight) {
  index[0] = w.boneIndex0, index[1] = w.boneIndex1, index[2] = w.boneIndex2,
  index[3] = w.boneIndex3;
  weight[0] = w.weight0, weight[1] = w.weight1, weight[2] = w.weight2, weight[3] = w.weight3;
  const int keep = q == SkinQuality::Bone1 ? 1 : q == SkinQuality::Bones2 ? 2 : 4;
  // All four weights are returned unsorted and unscaled; the caller gives any shortfall from 1 to
  // the renderer's own transform.
  if (keep == 4) return 4;
  // Heaviest first (four items: a small insertion sort).
  for (int i = 1; i < 4; ++i)
    for (int j = i; j > 0 && weight[j] > weight[j - 1]; --j) {
      std::swap(weight[j], weight[j - 1]);
      std::swap(index[j], index[j - 1]);
    }
  float sum = 0;
  // With Bones2, weights 0.1, 0.6, 0.3, 0 sort to 0.6, 0.3, 0.1, 0; the kept sum is 0.9 and the
  // results are about 0.667 and 0.333. A sum of 0 gives zero weights, so the vertex falls back to
  // the own transform.
  for (int i = 0; i < keep; ++i) sum += weight[i];
  for (int i = 0; i < keep; ++i) weight[i] = sum > 0 ? weight[i] / sum : 0;
  return keep;
}

}  // namespace

void SkinnedMeshRenderer::GetSkinnedVertices(std::vector<Vector3>* vertices,
                                             std::vector<Vector3>* normals) const {
  vertices->clear();
  if (normals) normals->clear();
  if (!mesh_) return;
  const Mesh& m = *mesh_;
  auto t = transform();
  const Matrix4x4 own = t ? t->localToWorldMatrix() : Matrix4x4::identity();
  // Per bone: its local-to-world times its bind pose; an absent bone moves nothing.
  static std::vector<Matrix4x4> skin;
  // Each bone's local-to-world, from its parent's when that is a bone met before (bones usually
  // come parent first), so that a skeleton costs one matrix product a bone.
  static std::vector<std::pair<const Transform*, Matrix4x4>> world;
  const auto& binds = m.bindposes();
  // Old contents need no clearing, since the loop below writes every entry.
  skin.resize(bones_.size());
  world.clear();
  for (size_t b = 0; b < bones_.size(); ++b) {
    auto bone = bones_[b].lock();
    if (!Alive(bone)) {
      skin[b] = own;
      continue;
    }
    const auto parent = bone->parent();
    const Matrix4x4* above = nullptr;
    // Searching from the back finds the parent quickly when it was added just before its child.
    for (auto it = world.rbegin(); it != world.rend() && parent; ++it)
      if (it->first == parent.get()) {
        above = &it->second;
        break;
      }
    const Matrix4x4 local =
        Matrix4x4::TRS(bone->localPosition(), bone->localRotation(), bone->localScale());
    // The product is computed before emplace_back runs, so growth of the vector cannot invalidate
    // the matrix that above points to. A bone whose parent was not met earlier in the list asks
    // its transform for the full matrix.
    world.emplace_back(bone.get(), above ? *above * local : bone->localToWorldMatrix());
    skin[b] = b < binds.size() ? world.back().second * binds[b] : world.back().second;
  }
  const auto& in = m.vertices();
  const auto& in_normals = m.normals();
  const auto& weights = m.boneWeights();
  // Weights must match the vertices one to one; otherwise the whole mesh is treated as unskinned.
  const bool skinned = weights.size() == in.size();
  // When the normal count differs from the vertex count, the output normals stay empty.
  const bool with_normals = normals && in_normals.size() == in.size();
  vertices->resize(in.size());
  if (with_normals) normals->resize(in.size());
  const int bone_count = static_cast<int>(skin.size());
  const Matrix4x4* mats = skin.data();
  const Vector3* src = in.data();
  Vector3* dst = vertices->data();
  const size_t count = in.size();
  // The common road (four bones a vertex, no normals) in registers, without the copies.
  if (skinned && !with_normals &&
      (quality_ == SkinQuality::Auto || quality_ == SkinQuality::Bones4)) {
    const BoneWeight* bw = weights.data();
    for (size_t i = 0; i < count; ++i) {
      const Vector3 v = src[i];
      const BoneWeight& w = bw[i];
      float x = 0, y = 0, z = 0, rest = 1;
      auto add = [&](int b, float weight) {
        if (weight == 0) return;
        const Matrix4x4& bone = b >= 0 && b < bone_count ? mats[b] : own;
        const float* e = bone.m;
        // The matrix is stored column by column, so elements 12 to 14 are the translation.
        x += (e[0] * v.x + e[4] * v.y + e[8] * v.z + e[12]) * weight;
        y += (e[1] * v.x + e[5] * v.y + e[9] * v.z + e[13]) * weight;
        z += (e[2] * v.x + e[6] * v.y + e[10] * v.z + e[14]) * weight;
        rest -= weight;
      };
      add(w.boneIndex0, w.weight0);
      add(w.boneIndex1, w.weight1);
      add(w.boneIndex2, w.weight2);
      add(w.boneIndex3, w.weight3);
      // The -1 index selects the own matrix. Weights 0.5 and 0.25 leave a rest of 0.25 for it,
      // while the threshold ignores rounding error in weights that sum to 1.
      if (rest > 1e-4f) add(-1, rest);
      dst[i] = Vector3(x, y, z);
    }
    return;
  }
  // Handles reduced qualities, requested normals and unskinned meshes. Without skinning n is 0, so
  // rest stays 1 and the own matrix places the whole vertex.
  for (size_t i = 0; i < in.size(); ++i) {
    int index[4];
    float weight[4];
    const int n = skinned ? Influences(weights[i], quality_, index, weight) : 0;
    Vector3 p(0, 0, 0), d(0, 0, 0);
    float rest = 1;
    for (int k = 0; k < n; ++k) {
      if (weight[k] == 0) continue;
      const Matrix4x4& mat =
          index[k] >= 0 && index[k] < bone_count ? skin[static_cast<size_t>(index[k])] : own;
      p = p + mat.MultiplyPoint3x4(in[i]) * weight[k];
      if (with_normals) d = d + mat.MultiplyVector(in_normals[i]) * weight[k];
      rest -= weight[k];
    }
    // Weights that sum below 1 (none at all for an unskinned vertex) leave the rest in place.
    if (rest > 1e-4f) {
      p = p + own.MultiplyPoint3x4(in[i]) * rest;
      if (with_normals) d = d + own.MultiplyVector(in_normals[i]) * rest;
    }
    (*vertices)[i] = p;
    // Blending directions from several bones shortens them, and scale changes their length, hence
    // the normalising.
    if (with_normals) (*normals)[i] = d.normalized();
  }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  std::vector<Vector3> vertices, normals;
  GetSkinnedVertices(&vertices, &normals);
  auto t = transform();
  // Without a transform the skinning used the identity as the own matrix, so there is nothing to
  // undo.
  if (t) {
    const Matrix4x4 back = t->worldToLocalMatrix();
    for (auto& v : vertices) v = back.MultiplyPoint3x4(v);
    for (auto& n : normals) n = back.MultiplyVector(n).normalized();
  }
  // The target is cleared before the mesh test, so a renderer without a mesh bakes to an empty
  // one. Bone weights and bind poses are not carried over, as the vertices are already posed.
  out.Clear();
  if (!mesh_) return;
  out.SetVertices(std::move(vertices));
  out.SetNormals(std::move(normals));
  for (int c = 0; c < 4; ++c) out.SetUVs(c, mesh_->GetUVs(c));
  out.SetColors(mesh_->colors());
  out.SetSubMeshCount(mesh_->subMeshCount());
  for (int s = 0; s < mesh_->subMeshCount(); ++s) out.SetTriangles(mesh_->GetTriangles(s), s);
}

Bounds SkinnedMeshRenderer::bounds() const {
  static std::vector<Vector3> vertices;
  GetSkinnedVertices(&vertices);
  auto t = transform();
  if (vertices.empty()) return Bounds(t ? t->position() : Vector3::zero(), Vector3::zero());
  // Starting from the first vertex rather than zero keeps the world origin out of the box.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const auto& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  Bounds b;
  b.SetMinMax(mn, mx);
  return b;
}

std::shared_ptr<Component> SkinnedMeshRenderer::Clone() const {
  return std::make_shared<SkinnedMeshRenderer>(*this);
}

// After Clone the weak references still point to the source's bones; this pass replaces them
// through the map. Slots whose bone has expired are left as they are.
void SkinnedMeshRenderer::RemapCopiedReferences(const TransformCopyMap& map) {
  for (auto& bone : bones_)
    if (auto b = bone.lock()) bone = map.Map(b);
}

}  // namespace orv::host
