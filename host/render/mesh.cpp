/*
 * Keeps mesh data in parallel per-vertex arrays with index lists per sub-mesh, and connects it to
 * scene objects through filters and renderers. Vertices must be set before triangles, because
 * indices are checked against the current vertex count; shrinking the vertices later empties the
 * sub-meshes that no longer fit. Changes to vertices or triangles raise version_. A filter shares
 * its mesh until its own copy is asked for, and renderers measure the shared one. Static batching
 * here only marks renderers with a root and an index; it merges no geometry.
 */
#include "host/render/mesh.h"

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

using nlohmann::json;

// A missing, short or non-numeric entry gives the fallback, so callers need not check the array's
// length.
float Num(const json& a, size_t i, float fallback) {
  return a.is_array() && i < a.size() && a[i].is_number() ? a[i].get<float>() : fallback;
}

// Depth first, an object's own renderers before those of its children. This order later decides
// the batch indices that Join hands out.
void Collect(const std::shared_ptr<SceneObject>& o,
             std::vector<std::shared_ptr<MeshRenderer>>* out) {
  for (const auto& r : o->GetComponents<MeshRenderer>()) out->push_back(r);
  for (const auto& child : o->transform()->children()) Collect(child, out);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
  return std::shared_ptr<Mesh>(new Mesh(std::move(name)));
}

// Arrays are copied in full, so editing the copy leaves the source alone. version_ is not carried
// over.
std::shared_ptr<Mesh> Mesh::Copy(const Mesh& other) {
  std::shared_ptr<Mesh> m(new Mesh(other.name()));
  m->vertices_ = other.vertices_;
  m->normals_ = other.normals_;
  m->uv_ = other.uv_;
  for (int i = 0; i < 3; ++i) m->extra_uv_[i] = other.extra_uv_[i];
  m->colors_ = other.colors_;
  m->bone_weights_ = other.bone_weights_;
  m->bindposes_ = other.bindposes_;
  m->sub_meshes_ = other.sub_meshes_;
  m->bounds_ = other.bounds_;
  m->readable_ = other.readable_;
  return m;
}

// Channel 0 lives in uv_ and channels 1 to 3 in extra_uv_[0] to [2]. Another channel gives a
// shared empty list, so the returned reference stays valid.
const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  static const std::vector<Vector2> none;
  if (channel == 0) return uv_;
  return channel >= 1 && channel <= 3 ? extra_uv_[channel - 1] : none;
}

// The length is not compared with the vertex count here; CombineMeshes makes that test when it
// decides which streams to keep.
bool Mesh::SetUVs(int channel, std::vector<Vector2> uv) {
  if (channel < 0 || channel > 3) return false;
  (channel == 0 ? uv_ : extra_uv_[channel - 1]) = std::move(uv);
  return true;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  DropSubMeshesPastVertices();
  RecalculateBounds();
  ++version_;
}

void Mesh::SetVertices(const std::vector<Vector3>& vertices, bool recalculate_bounds) {
  // Must be worked out before the assign replaces the old size. Stored indices already fit the old
  // count, so only a smaller one can invalidate them.
  const bool shrinks = vertices.size() < vertices_.size();
  // Copying into the existing vector reuses its storage when the capacity suffices, which helps a
  // mesh updated often.
  vertices_.assign(vertices.begin(), vertices.end());
  if (shrinks) DropSubMeshesPastVertices();
  // When skipped, the old bounds stay, and MeshRenderer::bounds goes on using them until they are
  // recalculated.
  if (recalculate_bounds) RecalculateBounds();
  ++version_;
}

// A sub-mesh is emptied whole but keeps its slot, so the numbers of the others do not shift. Going
// from 4 vertices to 3 keeps {0, 1, 2} and empties {0, 2, 3}.
void Mesh::DropSubMeshesPastVertices() {
  // Indices past the vertex count would point nowhere: such sub-meshes are emptied.
  for (auto& sub : sub_meshes_)
    for (int i : sub)
      if (i >= static_cast<int>(vertices_.size())) {
        // Clearing invalidates the iterators of the loop over this list, so the break must follow
        // at once.
        sub.clear();
        break;
      }
}

// At least one sub-mesh remains, even for 0 or a negative count. Added ones are empty, and
// lowering the count discards the last ones with their triangles.
void Mesh::SetSubMeshCount(int count) {
  sub_meshes_.resize(static_cast<size_t>(count < 1 ? 1 : count));
  ++version_;
}

// Everything is checked before anything is stored, so a false result leaves the mesh unchanged.
// The sub-mesh must already exist (SetSubMeshCount), and a single index outside the vertices
// refuses the whole list.
bool Mesh::SetTriangles(std::vector<int> indices, int sub_mesh) {
  if (sub_mesh < 0 || sub_mesh >= subMeshCount() || indices.size() % 3 != 0) return false;
  for (int i : indices)
    if (i < 0 || i >= static_cast<int>(vertices_.size())) return false;
  sub_meshes_[static_cast<size_t>(sub_mesh)] = std::move(indices);
  ++version_;
  return true;
}

const std::vector<int>& Mesh::GetTriangles(int sub_mesh) const {
  static const std::vector<int> none;
  return sub_mesh >= 0 && sub_mesh < subMeshCount() ? sub_meshes_[static_cast<size_t>(sub_mesh)]
                                                    : none;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& s : sub_meshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

int Mesh::triangleCount() const {
  size_t n = 0;
  for (const auto& s : sub_meshes_) n += s.size() / 3;
  return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from the first vertex rather than zero keeps the origin out of the box: points (1, 1,
  // 1) and (3, 2, 1) give exactly those corners.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const auto& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  for (auto& set : extra_uv_) set.clear();
  colors_.clear();
  bone_weights_.clear();
  bindposes_.clear();
  // One empty sub-mesh is left, so triangles can be set for sub-mesh 0 again as soon as there are
  // vertices.
  sub_meshes_.assign(1, {});
  bounds_ = Bounds();
  ++version_;
}

// Works in two passes over the usable entries: the first decides which streams the result has and
// how large it gets, the second appends each entry's vertices and shifts its indices. Each entry
// becomes one sub-mesh, in order. Results are built in locals and moved in at the end, because an
// entry may refer to this very mesh and must be read unchanged.
void Mesh::CombineMeshes(const std::vector<CombineInstance>& entries) {
  std::vector<const CombineInstance*> used;
  for (const auto& e : entries) {
    if (!e.mesh || e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->subMeshCount()) {
      HostLog::LogWarning("Mesh.CombineMeshes: an entry has no mesh or sub-mesh " +
                          std::to_string(e.subMeshIndex) + "; left out");
      continue;
    }
    used.push_back(&e);
  }
  // Which streams survive: a stream is whole only when it matches its mesh's vertices.
  auto whole = [](const auto& stream, const Mesh& m) { return stream.size() == m.vertices_.size(); };
  // Normals and each UV channel survive only if every used mesh has them whole, as there is no
  // filler for them. Colours and bone weights need just one mesh that has them, since the rest can
  // be filled.
  bool normals = !used.empty();
  bool uvs[4] = {!used.empty(), !used.empty(), !used.empty(), !used.empty()};
  bool colors = false, skinned = false;
  size_t total = 0;
  for (const auto* e : used) {
    const Mesh& m = *e->mesh;
    normals = normals && whole(m.normals_, m);
    for (int c = 0; c < 4; ++c) uvs[c] = uvs[c] && whole(m.GetUVs(c), m);
    colors = colors || (!m.colors_.empty() && whole(m.colors_, m));
    skinned = skinned || (!m.bone_weights_.empty() && whole(m.bone_weights_, m));
    total += m.vertices_.size();
  }
  std::vector<Vector3> vertices, merged_normals;
  std::vector<Vector2> merged_uv[4];
  std::vector<Color> merged_colors;
  std::vector<BoneWeight> merged_weights;
  std::vector<Matrix4x4> merged_bindposes;
  std::vector<std::pair<const Mesh*, int>> bone_base;  // per distinct mesh, its first bone
  std::vector<std::vector<int>> subs;
  vertices.reserve(total);
  if (normals) merged_normals.reserve(total);
  for (int c = 0; c < 4; ++c)
    if (uvs[c]) merged_uv[c].reserve(total);
  if (colors) merged_colors.reserve(total);
  if (skinned) merged_weights.reserve(total);
  subs.reserve(used.size());
  for (const auto* e : used) {
    const Mesh& m = *e->mesh;
    // The entry's indices move up by the vertices already placed: after a mesh of 4 vertices, the
    // next one's triangle 0, 1, 2 becomes 4, 5, 6. All the mesh's vertices are appended, even when
    // the chosen sub-mesh uses few of them.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), m.vertices_.begin(), m.vertices_.end());
    if (normals) merged_normals.insert(merged_normals.end(), m.normals_.begin(), m.normals_.end());
    for (int c = 0; c < 4; ++c)
      if (uvs[c]) merged_uv[c].insert(merged_uv[c].end(), m.GetUVs(c).begin(), m.GetUVs(c).end());
    if (colors) {
      // A mesh without whole colours gets white for each vertex, which keeps the colour list in
      // step with the vertices.
      if (whole(m.colors_, m) && !m.colors_.empty())
        merged_colors.insert(merged_colors.end(), m.colors_.begin(), m.colors_.end());
      else
        merged_colors.insert(merged_colors.end(), m.vertices_.size(), Color(1, 1, 1, 1));
    }
    if (skinned) {
      // Bind poses are added once per distinct mesh, so two entries of one mesh share its bones.
      // If the first mesh brought 2 bind poses, the second starts at bone 2 and its bone index 1
      // becomes 3.
      int first_bone = -1;
      for (const auto& [mesh, at] : bone_base)
        if (mesh == &m) first_bone = at;
      if (first_bone < 0) {
        first_bone = static_cast<int>(merged_bindposes.size());
        bone_base.emplace_back(&m, first_bone);
        merged_bindposes.insert(merged_bindposes.end(), m.bindposes_.begin(), m.bindposes_.end());
      }
      if (whole(m.bone_weights_, m) && !m.bone_weights_.empty()) {
        // Taken by value, so the shift does not touch the source mesh's weights.
        for (BoneWeight w : m.bone_weights_) {
          w.boneIndex0 += first_bone;
          w.boneIndex1 += first_bone;
          w.boneIndex2 += first_bone;
          w.boneIndex3 += first_bone;
          merged_weights.push_back(w);
        }
      } else {
        merged_weights.insert(merged_weights.end(), m.vertices_.size(), BoneWeight());
      }
    }
    std::vector<int> sub = m.GetTriangles(e->subMeshIndex);
    for (int& i : sub) i += base;
    subs.push_back(std::move(sub));
  }
  vertices_ = std::move(vertices);
  normals_ = std::move(merged_normals);
  uv_ = std::move(merged_uv[0]);
  for (int c = 1; c < 4; ++c) extra_uv_[c - 1] = std::move(merged_uv[c]);
  colors_ = std::move(merged_colors);
  bone_weights_ = std::move(merged_weights);
  bindposes_ = std::move(merged_bindposes);
  // With no usable entry the result is an empty mesh, still with one sub-mesh as SetSubMeshCount
  // also ensures.
  if (subs.empty()) subs.emplace_back();
  sub_meshes_ = std::move(subs);
  RecalculateBounds();
  ++version_;
}

// The first call on a shared mesh replaces it with a copy, so edits do not reach other users of
// the original; later calls return that same copy. Code that only reads should use sharedMesh to
// avoid the copy.
std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (mesh_ && !own_copy_) {
    mesh_ = Mesh::Copy(*mesh_);
    own_copy_ = true;
  }
  return mesh_;
}

// The flag separates a missing field from a named mesh, which a null result alone could not do.
// MeshFilter::OnMessage relies on it to keep its current mesh when the field is absent or not a
// string.
std::shared_ptr<Mesh> Mesh::NamedInTemplateData(const std::string& data, bool* found) {
  const json j = TemplateAssets::ParseData(data, "Mesh");
  auto it = j.find("mesh");
  *found = it != j.end() && it->is_string();
  return *found ? TemplateAssets::Resolve<Mesh>(it->get<std::string>(), "mesh") : nullptr;
}

bool MeshFilter::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  bool named = false;
  auto mesh = Mesh::NamedInTemplateData(arg, &named);
  if (named) SetSharedMesh(std::move(mesh));
  return true;
}

bool MeshFilter::ConflictsWith(const Component& existing) const {
  return IsKind<MeshFilter>(existing);
}

std::shared_ptr<Component> MeshFilter::Clone() const {
  auto c = std::make_shared<MeshFilter>(*this);
  c->own_copy_ = false;  // a copy shares the mesh until it asks for its own
  return c;
}

Bounds MeshRenderer::bounds() const {
  auto t = transform();
  const Vector3 at = t ? t->position() : Vector3::zero();
  // Reads sharedMesh, as mesh() would give the filter its own copy merely for being measured. With
  // nothing to measure, the result is a zero-size box at the object's position.
  auto filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh() || filter->sharedMesh()->vertices().empty())
    return Bounds(at, Vector3::zero());
  const Bounds local = filter->sharedMesh()->bounds();
  const Vector3 mn = local.min(), mx = local.max();
  // All eight corners are transformed, since under rotation any of them may end up outermost. The
  // minimum corner seeds the box, hence the loop from 1; each bit of i picks the maximum on one
  // axis, so i = 5 (binary 101) is max x, min y, max z.
  Bounds out(t ? t->TransformPoint(mn) : mn, Vector3::zero());
  for (int i = 1; i < 8; ++i) {
    const Vector3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    out.Encapsulate(t ? t->TransformPoint(corner) : corner);
  }
  return out;
}

bool MeshRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const json j = TemplateAssets::ParseData(arg, "MeshRenderer");
  ReadRendererData(j);
  if (auto it = j.find("lightmapIndex"); it != j.end() && it->is_number_integer())
    lightmap_index_ = it->get<int>();
  // Entries left out take scale 1 and offset 0 rather than their current values: [2] gives (2, 1,
  // 0, 0).
  if (auto it = j.find("lightmapScaleOffset"); it != j.end() && it->is_array())
    lightmap_scale_offset_ =
        Vector4(Num(*it, 0, 1), Num(*it, 1, 1), Num(*it, 2, 0), Num(*it, 3, 0));
  return true;
}

std::shared_ptr<Component> MeshRenderer::Clone() const {
  return std::make_shared<MeshRenderer>(*this);
}

// Renderers that are destroyed, already batched or without a mesh are passed over and use up no
// index, so those joined are numbered 0, 1, 2 and so on in list order. The numbering starts again
// at each call.
int StaticBatchingUtility::Join(const std::vector<std::shared_ptr<MeshRenderer>>& renderers,
                                const std::shared_ptr<SceneObject>& root) {
  int joined = 0;
  for (const auto& r : renderers) {
    if (!r || r->destroyed() || r->isPartOfStaticBatch()) continue;
    auto filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) continue;
    r->static_batch_root_ = root;
    r->static_batch_index_ = joined++;
  }
  return joined;
}

int StaticBatchingUtility::Combine(const std::shared_ptr<SceneObject>& root) {
  if (!root) return 0;
  std::vector<std::shared_ptr<MeshRenderer>> renderers;
  Collect(root, &renderers);
  return Join(renderers, root);
}

// Takes only the renderers on the listed objects themselves, not on their children, unlike the
// overload for a root. A root that is not alive is passed on as null.
int StaticBatchingUtility::Combine(const std::vector<std::shared_ptr<SceneObject>>& objects,
                                   const std::shared_ptr<SceneObject>& staticBatchRoot) {
  std::vector<std::shared_ptr<MeshRenderer>> renderers;
  for (const auto& o : objects) {
    if (!Alive(o)) continue;
    for (const auto& r : o->GetComponents<MeshRenderer>()) renderers.push_back(r);
  }
  return Join(renderers, Alive(staticBatchRoot) ? staticBatchRoot : nullptr);
}

// Counts the elements in use, not the vectors' spare capacity, on top of what Object reports.
int64_t Mesh::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  bytes += static_cast<int64_t>(
      vertices_.size() * sizeof(Vector3) + normals_.size() * sizeof(Vector3) +
      (uv_.size() + extra_uv_[0].size() + extra_uv_[1].size() + extra_uv_[2].size()) *
          sizeof(Vector2) +
      colors_.size() * sizeof(Color) +
      bone_weights_.size() * sizeof(BoneWeight) + bindposes_.size() * sizeof(Matrix4x4));
  for (const auto& sub : sub_meshes_) bytes += static_cast<int64_t>(sub.size() * sizeof(int));
  return bytes;
}

}  // namespace orv::host
