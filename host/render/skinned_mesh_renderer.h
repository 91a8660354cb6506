#pragma once
// A renderer of a mesh skinned to bones: a Renderer (materials, shadow and probe switches,
// visible flag) with its shared mesh, bones (transforms, in bone order; a missing bone stays a
// null slot), skinning quality (bones per vertex), update while off screen and local bounds.
//
// The skinned vertices are computed on demand, on the CPU, from the bones as they stand: each
// vertex is the sum over its bone weights of weight x (bone's local-to-world x bind pose) x the
// mesh vertex. Quality Bone1 takes the heaviest bone alone, Bones2 the two heaviest with their
// weights scaled to sum 1, Auto and Bones4 all four. A vertex whose weights sum to 0, a bone
// index past the bones, and a null or destroyed bone slot leave (that share of) the vertex
// where the renderer's own transform puts it, unskinned; a bone without a bind pose binds with
// the identity. Normals are skinned the same way (directions, normalised).
//
// In an object template the bones are paths of names below the template root ("Bip/Spine";
// an empty path is the root itself), resolved once the whole template is built; Instantiate
// re-points bones inside the copied tree to the copy's transforms.
//
// Ownership: the mesh and the shared materials are shared; bones are held weakly (they are
// usually the renderer's own ancestors, which own it). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/math/bounds.h"
#include "host/render/mesh.h"
#include "host/render/renderer.h"
#include "host/scene/component.h"

namespace orv::host {

// How many bones move each vertex; Auto follows the quality settings.
enum class SkinQuality : int { Auto = 0, Bone1 = 1, Bones2 = 2, Bones4 = 4 };

class SkinnedMeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  // The bones as they are now (a bone gone since stays a null slot).
  std::vector<std::shared_ptr<Transform>> bones() const;
  void SetBones(const std::vector<std::shared_ptr<Transform>>& bones);

  SkinQuality quality() const { return quality_; }
  // Values other than 0, 1, 2 and 4 are refused with a warning.
  void SetQuality(SkinQuality q);
  bool updateWhenOffscreen() const { return update_when_offscreen_; }
  void SetUpdateWhenOffscreen(bool v) { update_when_offscreen_ = v; }
  const Bounds& localBounds() const { return local_bounds_; }
  void SetLocalBounds(const Bounds& b) { local_bounds_ = b; }

  // The skinned vertices (and normals, when `normals` is given and the mesh has them) in world
  // space; empty without a mesh.
  void GetSkinnedVertices(std::vector<Vector3>* vertices,
                          std::vector<Vector3>* normals = nullptr) const;
  // A snapshot of the skinned mesh relative to the renderer's transform (what a camera would draw
  // this frame): vertices and normals skinned, the other streams and the sub-meshes copied.
  void BakeMesh(Mesh& mesh) const;
  // The world box of the skinned vertices; an empty box at the renderer without a mesh.
  Bounds bounds() const override;

  // "OnDeserialize": {"mesh": "<mesh asset>", "materials": ["<material asset>", ...],
  //                   "bones": ["<path below the template root>", ...], "quality": 0,
  //                   "updateWhenOffscreen": false, "castShadows": true, "receiveShadows": true,
  //                   "localBounds": {"center": [x, y, z], "size": [x, y, z]}}.
  // "OnTemplateBuilt": resolves the bone paths against the template root (a path the template
  // lacks is logged and leaves a null slot).
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::weak_ptr<Transform>> bones_;
  std::vector<std::string> bone_paths_;  // from template data, until the template is built
  SkinQuality quality_ = SkinQuality::Auto;
  bool update_when_offscreen_ = false;
  Bounds local_bounds_;
};

}  // namespace orv::host
