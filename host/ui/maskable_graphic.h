#pragma once
// A graphic that masks can clip: the kind images, raw images and texts are. A rect mask
// (RectMask2D) above it gives it a clip rect (nested masks intersect) and culls it when it lies
// wholly outside; stencil masks (Mask) above it raise its stencil depth, and its rendered material
// then tests the stencil. The clipping pass runs at each canvas update before the graphic step.
// Main thread only.

#include <memory>

#include "host/math/rect.h"
#include "host/ui/graphic.h"

namespace orv::host {

class MaskableGraphic : public Graphic {
 public:
  MaskableGraphic() = default;

  bool maskable() const { return maskable_; }
  void SetMaskable(bool maskable);

  // The number of live stencil masks at and above the object (0 when unmasked).
  int stencilDepth() const;
  // The material with the stencil settings of its depth ("_Stencil", "_StencilComp", ...) when
  // masked by a stencil; else the material itself.
  std::shared_ptr<Material> materialForRendering() const override;

  // From the rect masks: the clip rect in the root canvas's space, or none.
  void SetClipRect(const Rect& clip, bool valid);
  // Culls when the graphic's rect lies wholly outside the clip (rect in the same space).
  void Cull(const Rect& clip, bool valid);
  // The graphic's rect in the root canvas's space (the clipping pass compares it).
  Rect canvasRect() const;

  // The clipping pass over every live maskable graphic (CanvasUpdateRegistry).
  static void PerformClipping();

  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<MaskableGraphic>(*this);
  }

 private:
  bool maskable_ = true;
};

}  // namespace orv::host
