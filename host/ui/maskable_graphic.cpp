/*
 * Applies two kinds of masking to graphics. Stencil masks are counted up the parent chain, and the
 * count decides the settings on a copy of the material. Rect masks are handled by a pass over the
 * live graphics, which intersects the rects of the masks above each one, then hands the result to
 * the canvas renderer as a clip rect and a cull flag. Clip and graphic rects are compared in the
 * root canvas's space.
 */
#include "host/ui/maskable_graphic.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/mask.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_cast.h"

namespace orv::host {
namespace {

// The corners of `rt`'s rect in the space of `root` (null: world space), as a bounding rect.
Rect BoundsIn(const RectTransform& rt, const Transform* root) {
  const auto corners = rt.GetWorldCorners();
  // Starts inverted, so the first corner sets all four bounds.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Vector3& w : corners) {
    const Vector3 p = root ? root->InverseTransformPoint(w) : w;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

const Transform* RootOf(const Graphic& g) {
  const auto c = g.canvas();
  const auto root = c ? c->rootCanvas() : nullptr;
  // Without a canvas the result is null, which BoundsIn takes as world space.
  return root ? root->transform().get() : nullptr;
}

}  // namespace

void MaskableGraphic::SetMaskable(bool maskable) {
  if (maskable == maskable_) return;
  maskable_ = maskable;
  SetMaterialDirty();
}

int MaskableGraphic::stencilDepth() const {
  if (!maskable_) return 0;
  int depth = 0;
  // Starts at the graphic's own object, so a mask's graphic counts its own mask and has at least
  // depth 1 while that mask is enabled.
  for (Transform* t = transform().get(); t; t = t->parentRaw()) {
    for (const auto& m : t->sceneObject()->GetComponents<Mask>())
      if (m->MaskEnabled()) ++depth;
  }
  return depth;
}

std::shared_ptr<Material> MaskableGraphic::materialForRendering() const {
  auto base = material();
  const int depth = stencilDepth();
  if (depth == 0 || !base) return base;
  // The mask's own graphic writes its bit; the graphics below test every bit above them.
  const bool is_mask = static_cast<bool>(GetComponent<Mask>());
  // Each masked call makes a new copy, so the shared base material keeps its own settings.
  auto m = Material::Copy(*base);
  // One bit per depth. At depth 2 the bit is 2: a mask's graphic gets reference 2, read mask 1 and
  // write mask 2, while a plain graphic gets reference 3, read mask 3 and write mask 0, so it
  // needs both bits set.
  const int bit = 1 << (depth - 1);
  m->SetFloat("_Stencil", static_cast<float>(is_mask ? bit : (bit << 1) - 1));
  m->SetFloat("_StencilComp", is_mask ? 8.0f : 3.0f);  // always / equal
  m->SetFloat("_StencilOp", is_mask ? 2.0f : 0.0f);    // replace / keep
  m->SetFloat("_StencilReadMask", static_cast<float>(is_mask ? bit - 1 : (bit << 1) - 1));
  m->SetFloat("_StencilWriteMask", static_cast<float>(is_mask ? bit : 0));
  if (is_mask && !GetComponent<Mask>()->showMaskGraphic()) m->SetFloat("_ColorMask", 0);
  return m;
}

void MaskableGraphic::SetClipRect(const Rect& clip, bool valid) {
  CanvasRenderer* r = canvasRendererPtr();
  if (!r) return;
  if (valid)
    r->EnableRectClipping(clip);
  else
    r->DisableRectClipping();
}

void MaskableGraphic::Cull(const Rect& clip, bool valid) {
  CanvasRenderer* r = canvasRendererPtr();
  if (!r) return;
  // With no valid clip the graphic is never culled, and its rect is not computed.
  const bool cull = valid && !clip.Overlaps(canvasRect());
  if (cull == r->cull()) return;
  r->SetCull(cull);
  // Rebuilds skipped while culled are due now.
  if (!cull && (verticesDirty() || materialDirty())) QueueRebuild();
}

Rect MaskableGraphic::canvasRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? BoundsIn(*rt, RootOf(*this)) : Rect();
}

void MaskableGraphic::PerformClipping() {
  // With no rect masks the parent walks are skipped, but the calls at the end still run and clear
  // earlier clipping and culling.
  const bool masks_exist = RectMask2D::instances() > 0;
  for (const auto& g : liveGraphics()) {
    MaskableGraphic* mg = UiCast<MaskableGraphic>(g.get());
    if (!mg) continue;
    Rect clip;
    bool valid = false;
    if (mg->maskable_ && masks_exist) {
      const Transform* root = nullptr;
      bool root_known = false;
      for (Transform* t = mg->transform().get(); t; t = t->parentRaw()) {
        // One rect mask per object.
        const auto m = t->sceneObject()->GetComponent<RectMask2D>();
        if (m && m->isActiveAndEnabled()) {
          const RectTransform* mrt = RectTransform::Of(t);
          if (!mrt) continue;
          // Looked up at the first mask found and reused for the rest, as all the rects must be in
          // one space to intersect.
          if (!root_known) root = RootOf(*mg), root_known = true;
          const Rect own = BoundsIn(*mrt, root);
          if (!valid) {
            clip = own;
            valid = true;
          } else {
            const float x0 = std::max(clip.xMin(), own.xMin());
            const float y0 = std::max(clip.yMin(), own.yMin());
            // Keeps the far edge from falling below the near one. Masks spanning 0 to 10 and 20 to
            // 30 give x0 = 20 and x1 = max(20, 10) = 20, an empty width instead of an inverted
            // rect.
            const float x1 = std::max(x0, std::min(clip.xMax(), own.xMax()));
            const float y1 = std::max(y0, std::min(clip.yMax(), own.yMax()));
            clip = Rect::MinMaxRect(x0, y0, x1, y1);
          }
        }
      }
    }
    mg->SetClipRect(clip, valid);
    mg->Cull(clip, valid);
  }
}

}  // namespace orv::host
