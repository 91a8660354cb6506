#pragma once
// Meshes and the components that show them, as data (nothing is drawn; tests read them back).
//   Mesh          a name, vertices (replaceable every frame), optional normals, uvs (the first
//                 set and three more: uv2, uv3, uv4) and colours, one index list per sub-mesh
//                 (triangles), bounds computed from the vertices or set, and for skinning the
//                 bone weights per vertex and the bind poses per bone; readable until its data
//                 is uploaded for good (UploadMeshData)
//   MeshFilter    the mesh of an object
//   MeshRenderer  a Renderer (materials, shadow and probe switches) with the lightmap index
//                 (-1: none) and scale-offset, and the static batch record
//                 StaticBatchingUtility::Combine leaves on it
//
// Ownership: meshes and materials are shared; an object owns its components. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/bounds.h"
#include "host/math/color.h"
#include "host/math/matrix4x4.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"
#include "host/render/material.h"
#include "host/render/renderer.h"
#include "host/scene/component.h"
#include "host/scene/object.h"

namespace orv::host {

class Mesh;

// The four bones that move a vertex and their weights (the weights of a vertex sum to 1).
struct BoneWeight {
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

// One entry of a mesh merge: a mesh and one of its sub-meshes.
struct CombineInstance {
  std::shared_ptr<Mesh> mesh;
  int subMeshIndex = 0;
};

class Mesh : public Object {
 public:
  static std::shared_ptr<Mesh> Create(std::string name = {});
  static std::shared_ptr<Mesh> Copy(const Mesh& other);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Replaces the vertices and recomputes the bounds.
  void SetVertices(std::vector<Vector3> vertices);
  // A per-frame update of the positions: copies them into the mesh's own array (no allocation
  // while the count stays) and, unless `recalculate_bounds`, keeps the bounds as set.
  void SetVertices(const std::vector<Vector3>& vertices, bool recalculate_bounds);
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::vector<Vector3> normals) { normals_ = std::move(normals); }
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::vector<Vector2> uv) { uv_ = std::move(uv); }
  // The uv set of `channel` 0..3 (0: uv, 1: uv2, ...); empty for a channel out of range.
  const std::vector<Vector2>& GetUVs(int channel) const;
  // False (nothing changed) for a channel out of range.
  bool SetUVs(int channel, std::vector<Vector2> uv);
  const std::vector<Vector2>& uv2() const { return GetUVs(1); }
  // The lists below are not checked against the vertex count: readers check.
  const std::vector<Color>& colors() const { return colors_; }
  void SetColors(std::vector<Color> colors) { colors_ = std::move(colors); }
  const std::vector<BoneWeight>& boneWeights() const { return bone_weights_; }
  void SetBoneWeights(std::vector<BoneWeight> w) { bone_weights_ = std::move(w); }
  // Per bone: the inverse of the bone's local-to-world matrix at bind time, relative to the mesh.
  const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
  void SetBindposes(std::vector<Matrix4x4> b) { bindposes_ = std::move(b); }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  int subMeshCount() const { return static_cast<int>(sub_meshes_.size()); }
  void SetSubMeshCount(int count);
  // Indices into the vertices, three per triangle. False (nothing changed) for a sub-mesh out of
  // range, a count not a multiple of three or an index past the vertices.
  bool SetTriangles(std::vector<int> indices, int sub_mesh = 0);
  // Empty for a sub-mesh out of range.
  const std::vector<int>& GetTriangles(int sub_mesh = 0) const;
  // Every sub-mesh's triangles in order.
  std::vector<int> triangles() const;
  int triangleCount() const;
  // Indices of one sub-mesh (0 for a sub-mesh out of range).
  int GetIndexCount(int sub_mesh = 0) const {
    return static_cast<int>(GetTriangles(sub_mesh).size());
  }

  // False once the data went to the device for good: scripts can no longer read it back. The
  // host keeps the data for its own readers (colliders, combining).
  bool isReadable() const { return readable_; }
  void UploadMeshData(bool mark_no_longer_readable) {
    if (mark_no_longer_readable) readable_ = false;
  }

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  void Clear();

  // Replaces this mesh (its name stays) with the entries merged in order: each entry appends its
  // mesh's vertices and becomes a sub-mesh of its own, its indices offset by the vertices before
  // it; no transform is applied. Normals and uvs are kept when every entry's mesh has them. An
  // entry without a mesh or with a sub-mesh out of range is left out with a warning.
  // Colours are kept when some entry's mesh has them (white for the others), each further uv set
  // when every entry's mesh has it. Skinning is kept when some entry's mesh has bone weights: the
  // bind poses of each distinct mesh are appended once, in the order the meshes first appear,
  // and each vertex's bone indices are moved past the bind poses of the meshes before its own,
  // so that they index the merged bone list made the same way (every renderer's bones in
  // order); the vertices of a mesh without weights get weight 0 (they stay where they are).
  void CombineMeshes(const std::vector<CombineInstance>& entries);

  // The bundle mesh a template component's data names as {"mesh": "<name>"}: `found` is false
  // when the data names none, and the mesh null (logged) when the bundle lacks it.
  static std::shared_ptr<Mesh> NamedInTemplateData(const std::string& data, bool* found);

  // Every vertex stream, the bind poses and the indices.
  int64_t GetRuntimeMemorySize() const override;

  // Grows on every change of vertices or triangles (colliders cache by it).
  uint64_t version() const { return version_; }

 private:
  explicit Mesh(std::string name) : Object(std::move(name)) {}
  void DropSubMeshesPastVertices();
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Vector2> extra_uv_[3];  // uv2, uv3, uv4
  std::vector<Color> colors_;
  std::vector<BoneWeight> bone_weights_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<std::vector<int>> sub_meshes_{std::vector<int>()};
  Bounds bounds_;
  uint64_t version_ = 0;
  bool readable_ = true;
};

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  // The filter's own copy, made on first access (null when there is no mesh).
  std::shared_ptr<Mesh> mesh();

  // "OnDeserialize": {"mesh": "<mesh asset of the bundle>"}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  bool own_copy_ = false;
};

class MeshRenderer : public Renderer {
 public:
  int lightmapIndex() const { return lightmap_index_; }
  void SetLightmapIndex(int i) { lightmap_index_ = i; }
  const Vector4& lightmapScaleOffset() const { return lightmap_scale_offset_; }
  void SetLightmapScaleOffset(const Vector4& v) { lightmap_scale_offset_ = v; }

  // The world bounds of the filter's mesh (an empty box at the object when none).
  Bounds bounds() const override;

  bool isPartOfStaticBatch() const { return static_batch_index_ >= 0; }
  // The root the batch was made under; null when not batched or the root is gone.
  std::shared_ptr<SceneObject> staticBatchRoot() const { return static_batch_root_.lock(); }
  int staticBatchIndex() const { return static_batch_index_; }

  // "OnDeserialize": {"materials": ["<material asset>", ...], "lightmapIndex": -1,
  //                   "lightmapScaleOffset": [x, y, z, w], "castShadows": true,
  //                   "receiveShadows": true}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  friend class StaticBatchingUtility;
  int lightmap_index_ = -1;
  Vector4 lightmap_scale_offset_{1, 1, 0, 0};
  std::weak_ptr<SceneObject> static_batch_root_;
  int static_batch_index_ = -1;
};

class StaticBatchingUtility {
 public:
  // Marks every mesh renderer with a mesh under `root` (root included, inactive ones too) as part
  // of one static batch, in hierarchy order. Renderers already batched keep their record. Returns
  // how many joined.
  static int Combine(const std::shared_ptr<SceneObject>& root);
  // Marks the mesh renderers of the listed objects themselves (not their children) as one static
  // batch made under `staticBatchRoot` (none when it is null or gone), in list order, with the
  // same rules. Returns how many joined.
  static int Combine(const std::vector<std::shared_ptr<SceneObject>>& objects,
                     const std::shared_ptr<SceneObject>& staticBatchRoot);

 private:
  static int Join(const std::vector<std::shared_ptr<MeshRenderer>>& renderers,
                  const std::shared_ptr<SceneObject>& root);
};

}  // namespace orv::host
