/*
 * Turns property changes into queued work and carries that work out. The setters and the rect
 * callback raise a vertex or material mark and queue the graphic; Rebuild later takes the marks
 * down and sends the mesh or material to the canvas renderer on the same object. The graphics
 * share one VertexHelper, so a mesh must be handed over before the next one is started. They also
 * share a list of weak references, extended in OnEnable and pruned in OnDisable, which
 * UpdateDrawOrder and liveGraphics walk.
 */
#include "host/ui/graphic.h"

#include <algorithm>
#include <array>

#include "host/scene/scene_object.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_cast.h"
#include "host/ui/vertex_helper.h"

namespace orv::host {
namespace {

// Allocated once and not deleted, so the list stays usable while other statics are torn down. Weak
// entries keep it from prolonging a graphic's life.
std::vector<std::weak_ptr<Graphic>>& Live() {
  static auto* list = new std::vector<std::weak_ptr<Graphic>>();
  return *list;
}

// One mesh under construction at a time (main thread), reused so a rebuild does not allocate.
VertexHelper& SharedVertexHelper() {
  static auto* vh = new VertexHelper();
  return *vh;
}

}  // namespace

void Graphic::SetColor(const Color& color) {
  ++color_writes_;
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const {
  return material_ ? material_ : defaultMaterial();
}

// Compares pointers only: editing the current material in place and setting it again marks
// nothing.
void Graphic::SetMaterial(std::shared_ptr<Material> material) {
  if (material == material_) return;
  material_ = std::move(material);
  SetMaterialDirty();
}

std::shared_ptr<Material> Graphic::defaultMaterial() const { return Material::defaultUIMaterial(); }

std::shared_ptr<Texture2D> Graphic::mainTexture() const {
  const auto m = material();
  if (m) {
    if (auto t = m->GetTexture("_MainTex")) return t;
  }
  return Texture2D::whiteTexture();
}

int Graphic::depth() const {
  const CanvasRenderer* r = canvasRendererPtr();
  return r ? r->absoluteDepth() : -1;
}

std::shared_ptr<Canvas> Graphic::canvas() const {
  for (Transform* t = transform().get(); t; t = t->parentRaw()) {
    // One canvas per object.
    auto c = t->sceneObject()->GetComponent<Canvas>();
    // A disabled canvas does not end the climb; the search goes on to its ancestors.
    if (c && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

CanvasRenderer* Graphic::canvasRendererPtr() const {
  CanvasRenderer* r = renderer_ptr_;
  // The expiry test must come before the raw pointer is followed. The owner test matters for
  // clones: the copy constructor brings the source's cached renderer along, which sits on another
  // object, so the first call on the clone searches again.
  if (r && !renderer_.expired() && !r->destroyed() && r->sceneObject() == sceneObject()) return r;
  auto found = GetComponent<CanvasRenderer>();
  renderer_ = found;
  renderer_ptr_ = found.get();
  return renderer_ptr_;
}

std::shared_ptr<CanvasRenderer> Graphic::canvasRenderer() const {
  return canvasRendererPtr() ? renderer_.lock() : nullptr;
}

RectTransform* Graphic::rectTransform() const {
  SceneObject* owner = sceneObject();
  return owner ? RectTransform::Of(owner->transform().get()) : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect();
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

// A mark raised while inactive is dropped, not stored; OnEnable marks everything dirty to make up
// for it.
void Graphic::SetVerticesDirty() {
  if (!isActiveAndEnabled()) return;
  vertices_dirty_ = true;
  QueueRebuild();
}

void Graphic::SetMaterialDirty() {
  if (!isActiveAndEnabled()) return;
  material_dirty_ = true;
  QueueRebuild();
}

void Graphic::SetLayoutDirty() {
  if (!isActiveAndEnabled()) return;
  SceneObject* owner = sceneObject();
  if (!owner) return;
  if (auto* rt = RectTransform::Of(owner->transform().get()))
    LayoutRebuilder::MarkLayoutForRebuild(
        std::static_pointer_cast<RectTransform>(rt->shared_from_this()));
}

void Graphic::QueueRebuild() {
  CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(
      std::static_pointer_cast<Graphic>(shared_from_this()));
}

void Graphic::Rebuild(CanvasUpdate stage) {
  if (stage != CanvasUpdate::PreRender) return;
  const CanvasRenderer* renderer = canvasRendererPtr();
  // A culled graphic keeps its dirty marks; un-culling queues it again.
  if (!renderer || renderer->cull()) return;
  // Each mark is lowered before its update runs, so one raised again during the update, say by a
  // mesh effect that sets the colour, survives for another rebuild. Lowering it afterwards would
  // lose that change.
  if (vertices_dirty_) {
    vertices_dirty_ = false;
    UpdateGeometry();
  }
  if (material_dirty_) {
    material_dirty_ = false;
    UpdateMaterial();
  }
}

void Graphic::UpdateGeometry() {
  VertexHelper& vh = SharedVertexHelper();
  vh.Clear();
  const Rect r = GetPixelAdjustedRect();
  // A rect of 0 by 40 skips the fill, but the effects still run and the renderer still receives
  // the mesh, empty unless an effect adds to it.
  if (r.width > 0 && r.height > 0) OnPopulateMesh(vh);
  // Mesh effects run in component order over the fresh mesh.
  if (SceneObject* owner = sceneObject()) {
    // By index: an effect may add components while it runs.
    const auto& components = owner->components();
    // The size is read afresh on each pass, so an effect appended meanwhile also runs in this
    // rebuild.
    for (size_t i = 0; i < components.size(); ++i) {
      auto* effect = UiCast<BaseMeshEffect>(components[i].get());
      if (effect && !effect->destroyed() && effect->IsActive()) effect->ModifyMesh(vh);
    }
  }
  // Looked up again because the effects may have destroyed the renderer.
  if (CanvasRenderer* renderer = canvasRendererPtr()) renderer->SetMesh(vh);
}

void Graphic::UpdateMaterial() {
  if (auto renderer = canvasRenderer())
    renderer->SetMaterial(materialForRendering(), mainTexture());
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  AddRectQuad(vh, GetPixelAdjustedRect(), Rect(0, 0, 1, 1));
}

void Graphic::AddRectQuad(VertexHelper& vh, const Rect& r, const Rect& uv) const {
  const Color32 c(color_);
  const int start = vh.currentVertCount();
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()});
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()});
  // Indices are relative to the vertices already present, so quads can be appended: with 4
  // vertices in place the triangles are 4, 5, 6 and 6, 7, 4.
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}

void Graphic::OnEnable() {
  Live().push_back(std::static_pointer_cast<Graphic>(shared_from_this()));
  SetAllDirty();
}

void Graphic::OnDisable() {
  std::erase_if(Live(), [&](const std::weak_ptr<Graphic>& w) {
    auto g = w.lock();
    return !g || g.get() == this;
  });
  CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
  if (auto renderer = canvasRenderer()) renderer->Clear();
  SetLayoutDirty();
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

bool Graphic::ConflictsWith(const Component& existing) const {
  return dynamic_cast<const Graphic*>(&existing) != nullptr;
}

std::vector<RequiredComponent> Graphic::RequiredComponents() const {
  return {Requires<RectTransform>(), Requires<CanvasRenderer>()};
}

std::vector<std::shared_ptr<Graphic>> Graphic::liveGraphics() {
  std::vector<std::shared_ptr<Graphic>> out;
  out.reserve(Live().size());
  for (const auto& w : Live())
    if (auto g = w.lock(); g && !g->destroyed()) out.push_back(std::move(g));
  return out;
}

namespace {

// Depth-first from a root canvas; a nested canvas that sorts on its own values starts its own
// count.
void NumberDrawOrder(const SceneObject& o, int& depth, bool root) {
  if (!o.activeInHierarchy()) return;
  // Numbering waits until the scan is over, so a canvas counts even when it comes after the
  // graphic in the component list. Say graphic A under the root has child B: they get 0 and 1. A
  // following nested canvas with its own sorting numbers its graphics from 0 in `own`, and the
  // next sibling after it continues with 2.
  int own = 0;
  int* counter = &depth;
  Graphic* graphic = nullptr;
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    if (auto* canvas = UiCast<Canvas>(c.get())) {
      if (!root && canvas->isActiveAndEnabled() && canvas->overrideSorting()) counter = &own;
    } else if (auto* g = UiCast<Graphic>(c.get())) {
      graphic = g;
    }
  }
  if (graphic && graphic->isActiveAndEnabled()) {
    CanvasRenderer* r = graphic->canvasRendererPtr();
    // A culled graphic uses up no number, yet its children are still visited.
    if (r && !r->cull()) r->SetAbsoluteDepth((*counter)++);
  }
  for (const auto& child : o.transform()->children()) NumberDrawOrder(*child, *counter, false);
}

}  // namespace

void Graphic::UpdateDrawOrder() {
  // Everything is reset first because the walk below skips inactive, culled and canvasless
  // graphics, which would otherwise keep an old depth.
  for (const auto& w : Live()) {
    const auto g = w.lock();
    if (!g || g->destroyed()) continue;
    if (CanvasRenderer* r = g->canvasRendererPtr()) r->SetAbsoluteDepth(-1);
  }
  for (const auto& canvas : Canvas::liveRootCanvases()) {
    int depth = 0;
    if (SceneObject* o = canvas->sceneObject()) NumberDrawOrder(*o, depth, true);
  }
}

}  // namespace orv::host
