#pragma once
// A stencil mask: the graphic on its object becomes the shape that bounds every maskable graphic
// below it (their rendered materials test the stencil bit the mask's graphic writes). With
// showMaskGraphic off the mask's graphic writes the stencil but no colour. Also a ray filter: a
// point outside its rect does not hit. Needs a graphic on its object to mask anything.
// Main thread only.

#include <memory>

#include "host/math/vector2.h"
#include "host/scene/component.h"
#include "host/ui/canvas_raycast_filter.h"

namespace orv::host {

class Graphic;

class Mask : public Component, public ICanvasRaycastFilter {
 public:
  Mask() = default;

  bool showMaskGraphic() const { return show_mask_graphic_; }
  void SetShowMaskGraphic(bool show);
  std::shared_ptr<Graphic> graphic() const;
  // Live and with a live graphic.
  bool MaskEnabled() const;

  bool IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const override;

  void OnEnable() override { DirtyBelow(); }
  void OnDisable() override { DirtyBelow(); }
  std::vector<RequiredComponent> RequiredComponents() const override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Mask>(*this); }

 private:
  void DirtyBelow() const;
  bool show_mask_graphic_ = true;
};

}  // namespace orv::host
