#pragma once
// A renderer of a mesh skinned to bones, as data (no pose is computed, nothing is drawn): a
// Renderer (materials, shadow and probe switches, visible flag) with its shared mesh, bones
// (transforms, in bone order; a missing bone stays a null slot), skinning quality (bones per
// vertex), update while off screen and local bounds.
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
