#pragma once
// Base of the interface toolkit's drawn elements. A graphic keeps a colour (with a write counter
// that tweens and tests read), a raycast-target switch, a material (by default the shared
// "UI/Default" one) and a main texture (white by default), and builds its mesh at the canvas
// update: a dirty call queues it for the graphic step, which refills the mesh over the vertex
// helper (OnPopulateMesh, by default the rect quad in the graphic's colour), runs the mesh
// effects of its object in component order and hands the result to its canvas renderer. After
// the rebuilds the step gives every drawn graphic its depth, the draw order in its canvas
// (parents before children, siblings in order; -1 while not drawn).
//
// One per object; needs a rect transform and a canvas renderer on its object (added with it).
// Main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/rect.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/ui/canvas_update_registry.h"

namespace orv::host {

class Canvas;
class CanvasRenderer;
class RectTransform;
class VertexHelper;

class Graphic : public Component, public ICanvasElement {
 public:
  Graphic() = default;

  const Color& color() const { return color_; }
  // Every write counts; only a change dirties the mesh.
  void SetColor(const Color& color);
  // How many times the colour was written (lets callers and tests see a skipped write).
  int colorWrites() const { return color_writes_; }

  bool raycastTarget() const { return raycast_target_; }
  void SetRaycastTarget(bool on) { raycast_target_ = on; }

  // The material set on the graphic, else its default material.
  std::shared_ptr<Material> material() const;
  // Null returns to the default material.
  void SetMaterial(std::shared_ptr<Material> material);
  virtual std::shared_ptr<Material> defaultMaterial() const;
  bool hasOwnMaterial() const { return material_ != nullptr; }
  // The material handed to the canvas renderer (masks give a stencil variant).
  virtual std::shared_ptr<Material> materialForRendering() const { return material(); }
  // The material's "_MainTex" when set, else the white texture.
  virtual std::shared_ptr<Texture2D> mainTexture() const;

  // Draw order in its canvas; -1 while not drawn.
  int depth() const;
  // The nearest live canvas at or above the object; null when none.
  std::shared_ptr<Canvas> canvas() const;
  std::shared_ptr<CanvasRenderer> canvasRenderer() const;
  // The same renderer without taking a reference, for the per-frame passes; valid while nothing
  // destroys it (do not keep it across calls that may run component code).
  CanvasRenderer* canvasRendererPtr() const;
  RectTransform* rectTransform() const;
  // The rect in the object's own space.
  Rect GetPixelAdjustedRect() const;

  void SetAllDirty();
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  virtual void SetLayoutDirty();
  bool verticesDirty() const { return vertices_dirty_; }
  bool materialDirty() const { return material_dirty_; }

  // The graphic step (CanvasUpdateRegistry).
  void Rebuild(CanvasUpdate stage) override;
  bool IsDestroyed() const override { return destroyed(); }

  // The mesh fill: clears `vh` and adds this graphic's own vertices.
  virtual void OnPopulateMesh(VertexHelper& vh);

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  std::vector<RequiredComponent> RequiredComponents() const override;
  // One graphic per object.
  bool ConflictsWith(const Component& existing) const override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Graphic>(*this); }

  // The enabled graphics on active objects, in enable order.
  static std::vector<std::shared_ptr<Graphic>> liveGraphics();
  // Gives every live graphic its depth (the end of the graphic step).
  static void UpdateDrawOrder();

 protected:
  // Refills the mesh and hands it to the canvas renderer.
  virtual void UpdateGeometry();
  virtual void UpdateMaterial();
  // Adds the rect quad of `r` with the uv rectangle `uv` in the graphic's colour.
  void AddRectQuad(VertexHelper& vh, const Rect& r, const Rect& uv) const;
  // Queues this graphic for the next graphic step.
  void QueueRebuild();

 private:
  Color color_ = Color::white();
  int color_writes_ = 0;
  bool raycast_target_ = true;
  std::shared_ptr<Material> material_;
  bool vertices_dirty_ = false;
  bool material_dirty_ = false;
  // The renderer found last; it stays the answer while it is alive on this object (components
  // are only appended, so none before it can have come alive since).
  mutable std::weak_ptr<CanvasRenderer> renderer_;
  mutable CanvasRenderer* renderer_ptr_ = nullptr;
};

}  // namespace orv::host
