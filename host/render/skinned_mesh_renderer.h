#pragma once
// A renderer of a mesh skinned to bones, as data (no pose is computed, nothing is drawn):
//   shared mesh, bones (transforms, in bone order; a missing bone stays a null slot), materials
//   (shared, and own copies made on the first access of materials()), skinning quality (bones
//   per vertex), update while off screen, local bounds, shadow casting and receiving, light and
//   reflection probe switches, and a visible flag that tests set (a camera would).
// Enabled is the component's own flag.
//
// In an object template the bones are paths of names below the template root ("Bip/Spine";
// an empty path is the root itself), resolved once the whole template is built; Instantiate
// re-points bones inside the copied tree to the copy's transforms.
//
// Ownership: the mesh and the shared materials are shared; bones are transforms held strongly
// (a destroyed bone answers as null). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/math/bounds.h"
#include "host/render/mesh.h"
#include "host/render/renderer_materials.h"
#include "host/scene/component.h"

namespace orv::host {

// How many bones move each vertex; Auto follows the quality settings.
enum class SkinQuality : int { Auto = 0, Bone1 = 1, Bones2 = 2, Bones4 = 4 };

// Whether a renderer takes light from light probes / reflections from reflection probes.
enum class LightProbeUsage : int { Off = 0, BlendProbes = 1 };
enum class ReflectionProbeUsage : int { Off = 0, BlendProbes = 1 };

class SkinnedMeshRenderer : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  const std::vector<std::shared_ptr<Transform>>& bones() const { return bones_; }
  void SetBones(std::vector<std::shared_ptr<Transform>> bones) { bones_ = std::move(bones); }

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const {
    return materials_.shared();
  }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    materials_.SetShared(std::move(m));
  }
  std::shared_ptr<Material> sharedMaterial() const { return materials_.sharedFirst(); }
  void SetSharedMaterial(std::shared_ptr<Material> m) { materials_.SetSharedFirst(std::move(m)); }
  const std::vector<std::shared_ptr<Material>>& materials() { return materials_.Own(); }
  std::shared_ptr<Material> material() { return materials_.OwnFirst(); }
  void SetMaterials(std::vector<std::shared_ptr<Material>> m) { materials_.SetOwn(std::move(m)); }

  SkinQuality quality() const { return quality_; }
  // Values other than 0, 1, 2 and 4 are refused with a warning.
  void SetQuality(SkinQuality q);
  bool updateWhenOffscreen() const { return update_when_offscreen_; }
  void SetUpdateWhenOffscreen(bool v) { update_when_offscreen_ = v; }
  const Bounds& localBounds() const { return local_bounds_; }
  void SetLocalBounds(const Bounds& b) { local_bounds_ = b; }

  ShadowCastingMode shadowCastingMode() const { return shadow_casting_; }
  void SetShadowCastingMode(ShadowCastingMode m) { shadow_casting_ = m; }
  bool receiveShadows() const { return receive_shadows_; }
  void SetReceiveShadows(bool v) { receive_shadows_ = v; }
  LightProbeUsage lightProbeUsage() const { return light_probes_; }
  void SetLightProbeUsage(LightProbeUsage u) { light_probes_ = u; }
  ReflectionProbeUsage reflectionProbeUsage() const { return reflection_probes_; }
  void SetReflectionProbeUsage(ReflectionProbeUsage u) { reflection_probes_ = u; }

  // Seen by a camera in the last frame: set by tests (nothing is drawn here).
  bool isVisible() const { return visible_; }
  void SetIsVisible(bool v) { visible_ = v; }

  // "OnDeserialize": {"mesh": "<mesh asset>", "materials": ["<material asset>", ...],
  //                   "bones": ["<path below the template root>", ...], "quality": 0,
  //                   "updateWhenOffscreen": false, "castShadows": true, "receiveShadows": true,
  //                   "localBounds": {"center": [x, y, z], "size": [x, y, z]}}.
  // "OnTemplateBuilt": resolves the bone paths against the template root (a path the template
  // lacks is logged and leaves a null slot).
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Transform>> bones_;
  std::vector<std::string> bone_paths_;  // from template data, until the template is built
  RendererMaterials materials_;
  SkinQuality quality_ = SkinQuality::Auto;
  bool update_when_offscreen_ = false;
  Bounds local_bounds_;
  ShadowCastingMode shadow_casting_ = ShadowCastingMode::On;
  bool receive_shadows_ = true;
  LightProbeUsage light_probes_ = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage reflection_probes_ = ReflectionProbeUsage::BlendProbes;
  bool visible_ = false;
};

}  // namespace orv::host
