/*
 * Turns the live canvases into a sorted list of draw batches and rasterises them in that order.
 * Collector walks each root's hierarchy and fills batches with items, starting a new batch where a
 * nested canvas sorts on its own. Paint then sorts the batches, and Draw converts each item's
 * vertices to pixels and its material to raster state. Items point at renderers owned by the
 * scene, so batches are valid only during the Paint call that collected them.
 */
#include "host/ui/canvas_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/assets/font.h"
#include "host/math/matrix4x4.h"
#include "host/math/rect.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/software_rasterizer.h"
#include "host/render/sorting_layer.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/graphic.h"
#include "host/ui/mask.h"

namespace orv::host {
namespace {

constexpr const char* kGreyShader = "UI/ImageGreyShader";

// Where a root canvas's world positions land on the screen.
struct ScreenMap {
  const Camera* camera = nullptr;  // null: world x, y are pixels (overlay)

  // The z of the result is not used for drawing; Draw and ClipOf read x and y only.
  Vector3 operator()(const Vector3& world) const {
    return camera ? camera->WorldToScreenPoint(world) : world;
  }
};

struct Item {
  const CanvasRenderer* renderer = nullptr;
  Matrix4x4 local_to_world;
  float alpha = 1;
  // Clears the stencil bit the renderer's mask wrote, over the mask's own shape.
  bool unmask = false;
};

// The first four fields are the sort key, compared in this order by Paint. Items inside a batch
// are never sorted, so the order in which Visit adds them is the order they are drawn.
struct Batch {
  int tier = 0;  // 0: drawn by a camera, 1: overlay
  float camera_depth = 0;
  int layer = 0;
  int order = 0;
  ScreenMap map;
  Matrix4x4 root_to_world;  // the root canvas's space, where rect-mask clips are given
  std::vector<Item> items;
};

class Collector {
 public:
  std::vector<Batch> batches;

  void AddRoot(const Canvas& canvas) {
    SceneObject* o = canvas.sceneObject();
    if (!o) return;
    Batch b;
    const auto camera = canvas.worldCamera();
    const bool through_camera = canvas.renderMode() != RenderMode::ScreenSpaceOverlay;
    if (through_camera && camera) {
      // A camera with a target texture does not draw to the screen, so its canvas is left out
      // together with everything below it.
      if (!camera->isActiveAndEnabled() || camera->targetTexture()) return;
      // The mask holds one bit per layer: an object on layer 5 needs bit 32 set.
      if ((camera->cullingMask() & (1 << o->layer())) == 0) return;
      b.tier = 0;
      b.camera_depth = camera->depth();
      b.map.camera = camera.get();
    } else if (canvas.renderMode() == RenderMode::WorldSpace) {
      return;  // a world-space canvas needs its camera
    } else {
      // A camera-mode canvas without a camera also ends up here, matching its placement as an
      // overlay.
      b.tier = 1;
    }
    b.layer = SortingLayer::GetLayerValueFromID(canvas.sortingLayerID());
    b.order = canvas.sortingOrder();
    b.root_to_world = o->transform()->localToWorldMatrix();
    batches.push_back(std::move(b));
    Visit(*o, batches.size() - 1, true);
  }

 private:
  // Adds the object's own item, then its children, then the item that undoes its mask, so the
  // mask's stencil covers exactly the subtree. An inactive object ends the walk for everything
  // below it.
  void Visit(const SceneObject& o, size_t batch, bool root) {
    if (!o.activeInHierarchy()) return;
    const Graphic* graphic = nullptr;
    bool masks = false;
    for (const auto& c : o.components()) {
      if (c->destroyed()) continue;
      if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
        if (!root && canvas->isActiveAndEnabled() && canvas->overrideSorting()) {
          // The copy inherits tier, camera depth, map and root space from the enclosing batch;
          // only the sorting values differ. It is a copy and not a reference because push_back may
          // move the vector's storage.
          Batch nested = batches[batch];
          nested.items.clear();
          nested.layer = SortingLayer::GetLayerValueFromID(canvas->sortingLayerID());
          nested.order = canvas->sortingOrder();
          batches.push_back(std::move(nested));
          // From here on this object's graphic and all its descendants go into the new batch. The
          // graphic is added after the component loop, so it lands there even if it precedes the
          // canvas in the component list.
          batch = batches.size() - 1;
        }
      } else if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
        graphic = g;
      } else if (auto* m = dynamic_cast<const Mask*>(c.get())) {
        masks = masks || m->MaskEnabled();
      }
    }
    Item item;
    if (graphic && graphic->isActiveAndEnabled()) {
      const auto r = graphic->canvasRenderer();
      if (r && !r->cull() && r->vertexCount() > 0) {
        item.renderer = r.get();
        item.local_to_world = o.transform()->localToWorldMatrix();
        item.alpha = CanvasGroup::GroupAlpha(o);
        if (item.alpha > 0) batches[batch].items.push_back(item);
      }
    }
    for (const auto& child : o.transform()->children()) Visit(*child, batch, false);
    // A mask that drew nothing (culled, without vertices or at zero group alpha) wrote no stencil,
    // so there is nothing to clear.
    if (masks && item.renderer && item.alpha > 0) {
      item.unmask = true;
      batches[batch].items.push_back(item);
    }
  }
};

// Copies the material's stencil settings into the state and returns false, leaving the state
// untouched, when the material has none. Compare values other than 3 become Always and operations
// other than 2 become Keep.
bool StencilOf(const Material* m, RasterState& s) {
  if (!m || !m->HasProperty("_StencilComp")) return false;
  s.stencil_ref = static_cast<uint8_t>(m->GetInt("_Stencil"));
  s.stencil_comp = m->GetInt("_StencilComp") == 3 ? StencilComp::Equal : StencilComp::Always;
  s.stencil_op = m->GetInt("_StencilOp") == 2 ? StencilOp::Replace : StencilOp::Keep;
  s.stencil_read_mask = static_cast<uint8_t>(m->GetInt("_StencilReadMask"));
  s.stencil_write_mask = static_cast<uint8_t>(m->GetInt("_StencilWriteMask"));
  if (m->HasProperty("_ColorMask") && m->GetInt("_ColorMask") == 0) s.color_write = false;
  return true;
}

// The clip rect (root canvas space) as whole pixels whose centres it holds.
void ClipOf(const Batch& b, const Rect& clip, RasterState& s) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  // All four corners are mapped because a rotated canvas can have its extremes at any of them; the
  // clip is the upright box around the result.
  const Vector3 corners[] = {{clip.x, clip.y, 0},
                             {clip.x + clip.width, clip.y, 0},
                             {clip.x, clip.y + clip.height, 0},
                             {clip.x + clip.width, clip.y + clip.height, 0}};
  for (const auto& c : corners) {
    const Vector3 p = b.map(b.root_to_world.MultiplyPoint3x4(c));
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Edges at 10.2 and 20.7 become ceil(9.7) = 10 and ceil(20.2) = 21, which takes in the centres
  // 10.5 to 20.5 with the upper bound exclusive. The clamp keeps huge values within the range of
  // int before the cast.
  auto px = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e9f, 1e9f)); };
  s.clip = true;
  s.clip_x0 = px(x0), s.clip_x1 = px(x1);
  s.clip_y0 = px(y0), s.clip_y1 = px(y1);
}

Color32 Tinted(const Color32& c, const Color& tint) {
  auto mul = [](uint8_t v, float t) {
    // Adding 0.5 after the clamp rounds to nearest: 255 at a tint of 0.5 is 127.5 and becomes 128,
    // while the maximum of 255.5 still truncates to 255.
    return static_cast<uint8_t>(std::clamp(v * t, 0.0f, 255.0f) + 0.5f);
  };
  return {mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a)};
}

void Draw(SoftwareRasterizer& raster, const Batch& b, const Item& item,
          std::vector<RasterVertex>& scratch) {
  const CanvasRenderer& r = *item.renderer;
  // Nothing draws into a render texture here, so what a camera would have left in it is unknown:
  // the graphic shows nothing rather than a blank white face over what lies beneath.
  if (auto* rt = dynamic_cast<const RenderTexture*>(r.texture().get());
      rt && rt->devicePixels().empty())
    return;
  RasterState s;
  const Material* m = r.material().get();
  const bool stencil = StencilOf(m, s);
  if (item.unmask) {
    // The mask's shape is drawn again with the same reference and write mask, but invisibly and
    // writing zero. A material that does not replace stencil values left nothing to undo.
    if (!stencil || s.stencil_op != StencilOp::Replace) return;
    s.stencil_comp = StencilComp::Always;
    s.stencil_op = StencilOp::Zero;
    s.color_write = false;
  }
  s.texture = r.texture().get();
  s.grey = m && m->shader() && m->shader()->name() == kGreyShader;
  s.alpha = item.alpha;
  if (r.hasRectClipping()) ClipOf(b, r.clipRect(), s);

  const auto& verts = r.vertices();
  scratch.resize(verts.size());
  const Color& tint = r.GetColor();
  const bool tinted = !(tint == Color::white());
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vector3 p = b.map(item.local_to_world.MultiplyPoint3x4(verts[i].position));
    RasterVertex& v = scratch[i];
    v.x = p.x, v.y = p.y;
    v.u = verts[i].uv0.x, v.v = verts[i].uv0.y;
    v.color = tinted ? Tinted(verts[i].color, tint) : verts[i].color;
  }
  raster.DrawTriangles(scratch, r.indices(), s);
}

}  // namespace

void CanvasPainter::Paint(SoftwareRasterizer& raster) {
  // Must come before any drawing, since text meshes sample these bitmaps.
  Font::UpdateAllGlyphBitmaps();
  Collector collector;
  for (const auto& canvas : Canvas::liveRootCanvases()) collector.AddRoot(*canvas);
  auto& batches = collector.batches;
  // The sort has to be stable: batches with equal keys keep the order they were collected in,
  // which puts a nested canvas after its root.
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.camera_depth != b.camera_depth) return a.camera_depth < b.camera_depth;
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.order < b.order;
  });
  std::vector<RasterVertex> scratch;
  for (const auto& b : batches)
    for (const auto& item : b.items) Draw(raster, b, item, scratch);
}

void CanvasPainter::PaintScreen() {
  // Kept for the life of the process, so one rasteriser serves every frame.
  static auto* raster = new SoftwareRasterizer();
  raster->Begin(Screen::width(), Screen::height(), Color32(0, 0, 0, 255));
  Paint(*raster);
  ScreenPixels::SetPixels(raster->TakeRgb());
}

void CanvasPainter::Install() { ScreenPixels::SetPainter(&CanvasPainter::PaintScreen); }

}  // namespace orv::host
