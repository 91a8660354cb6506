/*
 * Discards the mesh its graphic produced and builds a new one in white, either a triangle fan over
 * listed points or a ring sector. ModifyMesh empties the helper, refreshes the cached rect
 * transform and then hands over to Polygon or Ring. The order matters for Ring, which only locks
 * the cached pointer and does no lookup of its own. The cache is weak, so the effect never keeps a
 * destroyed rectangle alive.
 */
#include "engine/ui/mask_mesh_effect.h"
#include "host/scene/template_reader.h"

#include <cmath>
#include <numbers>

#include "host/math/color32.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"
#include "host/ui/graphic.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace orv {

namespace {
const host::Color32 kWhite{255, 255, 255, 255};
}  // namespace

// The copied cache would still point at the rectangle of the original's object, so it is dropped
// and the copy looks up its own.
std::shared_ptr<host::Component> MaskMeshEffect::Clone() const {
  auto copy = std::make_shared<MaskMeshEffect>(*this);
  copy->rectTransform.reset();
  return copy;
}

// Looks the rectangle up again once the cached one is gone. The result is null when the object has
// a plain transform.
std::shared_ptr<host::RectTransform> MaskMeshEffect::CachedRect() {
  auto rect = rectTransform.lock();
  if (host::Alive(rect)) return rect;
  auto t = transform();
  rect = t ? std::dynamic_pointer_cast<host::RectTransform>(t) : nullptr;
  rectTransform = rect;
  return rect;
}

void MaskMeshEffect::Start() {
  if (auto rect = CachedRect()) _UVScale = rect->sizeDelta();
}

void MaskMeshEffect::SetVerticesDirty() {
  if (auto g = graphic()) g->SetAllDirty();
}

void MaskMeshEffect::ModifyMesh(host::VertexHelper& vh) {
  vh.Clear();
  CachedRect();
  if (_PolygonMesh)
    Polygon(vh);
  else
    Ring(vh);
}

void MaskMeshEffect::Polygon(host::VertexHelper& vh) const {
  const int count = static_cast<int>(_Vertexs.size());
  for (int k = 0; k < count; ++k) {
    const host::Vector2 p = (_Vertexs[k] + _PolygonMeshPositionOffset) * _PolygonMeshScale;
    const host::Vector2 uv =
        (k < static_cast<int>(_UVs.size()) ? _UVs[k] : host::Vector2{}) + _PolygonUVPositionOffset;
    vh.AddVert({p.x, p.y, 0}, kWhite, uv);
  }
  // Every triangle starts at point 0: five points give (0,1,2), (0,2,3) and (0,3,4), and fewer
  // than three give none. The outline therefore has to be fully visible from point 0, as a convex
  // one is.
  for (int k = 0; k + 2 < count; ++k) vh.AddTriangle(0, k + 1, k + 2);
}

void MaskMeshEffect::Ring(host::VertexHelper& vh) {
  const int segments = _Segments;
  if (segments <= 0) return;
  auto rect = rectTransform.lock();
  const host::Vector2 size = host::Alive(rect) ? rect->sizeDelta() : host::Vector2{};
  constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
  const float step = _ClosingAngle * kDeg / static_cast<float>(segments);
  auto uv_of = [&](const host::Vector2& p) {
    // `p` is measured from the ring's centre, before `_Center` is added, so moving the ring does
    // not slide its texture. On a side of 100, p.x = 25 gives u = 0.75.
    const float u = size.x != 0 ? p.x / size.x + 0.5f : 0.5f;
    const float v = size.y != 0 ? p.y / size.y + 0.5f : 0.5f;
    return host::Vector2{u, v} + _UVOffset;
  };
  vh.Reserve(2 * (segments + 1), 6 * segments);
  for (int j = 0; j <= segments; ++j) {
    // The angle falls as j grows, so a positive closing angle runs clockwise: start 90, closing
    // 180 and two segments give 90, 0 and -90 degrees.
    const float a = _StartAngle * kDeg - static_cast<float>(j) * step;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const host::Vector2 o{_MalformationVertor.x * c * _Radius, _MalformationVertor.y * s * _Radius};
    const host::Vector2 n{_MalformationVertor.x * c * _InnerRadius,
                          _MalformationVertor.y * s * _InnerRadius};
    const host::Vector2 po = _Center + o;
    const host::Vector2 pn = _Center + n;
    vh.AddVert({po.x, po.y, 0}, kWhite, uv_of(o));
    vh.AddVert({pn.x, pn.y, 0}, kWhite, uv_of(n));
  }
  for (int j = 0; j < segments; ++j) {
    const int v = 2 * j;
    // Vertices come in pairs, outer then inner, so v and v + 1 are this spoke and v + 2 and v + 3
    // the next one. The loop above adds one more spoke than there are segments, which keeps v + 3
    // in range.
    vh.AddTriangle(v, v + 3, v + 1);
    vh.AddTriangle(v + 2, v + 3, v);
  }
}

void MaskMeshEffect::ReadTemplate(host::TemplateReader& data) {
  data.Read("_PolygonMesh", _PolygonMesh);
  data.Read("_PolygonMeshVertexCount", _PolygonMeshVertexCount);
  data.Read("_PolygonMeshPositionOffset", _PolygonMeshPositionOffset);
  data.Read("_PolygonUVPositionOffset", _PolygonUVPositionOffset);
  data.Read("_PolygonMeshScale", _PolygonMeshScale);
  data.Read("_Center", _Center);
  data.Read("_Radius", _Radius);
  data.Read("_InnerRadius", _InnerRadius);
  data.Read("_ClosingAngle", _ClosingAngle);
  data.Read("_StartAngle", _StartAngle);
  data.ReadInt("_Segments", _Segments, 0, 4096);
  data.Read("_UVOffset", _UVOffset);
  data.Read("_Vertexs", _Vertexs);
  data.Read("_UVs", _UVs);
  if (auto m = data.ReadAsset<host::Mesh>("_CustomMesh", "mesh")) _CustomMesh = std::move(m);
}

}  // namespace orv
