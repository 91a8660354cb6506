#pragma once
// Base of the components that draw a scene object (MeshRenderer, SkinnedMeshRenderer), as data:
// the materials, the shadow and probe switches, where it sorts among 2D drawing (sorting layer and
// order), its world bounds, and whether a camera sees it (isVisible, kept by the render step,
// which raises OnBecameVisible/OnBecameInvisible on the object's components when it changes;
// nothing is drawn). An object holds one renderer. Enabled is the component's own flag.
//
// Materials: the shared ones are assets, shared with other renderers; the first access of
// materials() replaces them with the renderer's own copies, kept from then on, so that changing
// them leaves the shared ones untouched. A copy of the renderer (Instantiate) copies own copies
// again.
//
// Ownership: materials are shared. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/math/bounds.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv::host {

enum class ShadowCastingMode : int { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
// Whether a renderer takes light from light probes / reflections from reflection probes.
enum class LightProbeUsage : int { Off = 0, BlendProbes = 1 };
enum class ReflectionProbeUsage : int { Off = 0, BlendProbes = 1 };

class Renderer : public Component {
 public:
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // The renderer's own copies, made on the first access and kept (null slots stay null).
  const std::vector<std::shared_ptr<Material>>& materials();
  std::shared_ptr<Material> material();
  void SetMaterials(std::vector<std::shared_ptr<Material>> m);

  ShadowCastingMode shadowCastingMode() const { return shadow_casting_; }
  void SetShadowCastingMode(ShadowCastingMode m) { shadow_casting_ = m; }
  bool receiveShadows() const { return receive_shadows_; }
  void SetReceiveShadows(bool v) { receive_shadows_ = v; }
  LightProbeUsage lightProbeUsage() const { return light_probes_; }
  void SetLightProbeUsage(LightProbeUsage u) { light_probes_ = u; }
  ReflectionProbeUsage reflectionProbeUsage() const { return reflection_probes_; }
  void SetReflectionProbeUsage(ReflectionProbeUsage u) { reflection_probes_ = u; }
  // Seen by at least one enabled camera in the last render step.
  bool isVisible() const { return visible_; }
  // The world box the renderer draws in; the base (and a renderer with nothing to draw) answers an
  // empty box at the object's position.
  virtual Bounds bounds() const;

  // Every renderer that exists, in creation order (the render step's visibility pass walks them).
  static std::vector<Renderer*> All();

  int sortingLayerID() const { return sorting_layer_id_; }
  // An id that names no sorting layer is refused (the layer stays).
  void SetSortingLayerID(int id);
  std::string sortingLayerName() const;
  // An unknown name is refused (the layer stays).
  void SetSortingLayerName(const std::string& name);
  int sortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int v) { sorting_order_ = v; }

  bool ConflictsWith(const Component& existing) const override;
  // Clip curves on the renderer's own materials (every slot): "material.<name>" a float,
  // "material.<name>.r|g|b|a" one channel of a colour.
  bool SetAnimatedFloat(std::string_view property, float value) override;

 protected:
  Renderer();
  Renderer(const Renderer& other);
  ~Renderer() override;
  // The members every renderer reads from its template data: "materials": ["<material asset>",
  // ...] (resolved through TemplateAssets; a missing one leaves its slot empty), "castShadows"
  // and "receiveShadows" (booleans), "sortingLayer" (a layer name) or "sortingLayerID", and
  // "sortingOrder". An unknown sorting layer is logged and the layer stays.
  void ReadRendererData(const nlohmann::json& data);

 private:
  friend class RenderStep;
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_copies_ = false;
  ShadowCastingMode shadow_casting_ = ShadowCastingMode::On;
  bool receive_shadows_ = true;
  LightProbeUsage light_probes_ = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage reflection_probes_ = ReflectionProbeUsage::BlendProbes;
  bool visible_ = false;
  int sorting_layer_id_ = 0;
  int sorting_order_ = 0;
};

}  // namespace orv::host
