/*
 * Enlarges the glyph quads of a text mesh and packs the outline settings into their vertices.
 * ModifyMesh copies the mesh into a list shared by all instances, lets one of two passes edit it
 * in place, and writes it back. Both passes first measure the untouched triangles (centre, edge
 * axes, texture bounds) and only then move vertices through _SetNewPosAndUV. The list is
 * meaningful only within one ModifyMesh call, because the next one, on whatever instance, reuses
 * it.
 */
#include "engine/ui/outline_ex.h"
#include "host/scene/template_reader.h"

#include <algorithm>
#include <cmath>

namespace orv {

using host::UIVertex;
using host::Vector2;

std::vector<UIVertex> OutlineEx::m_VetexList;

float OutlineEx::_Min(float a, float b, float c) { return std::min({a, b, c}); }
float OutlineEx::_Min(float a, float b, float c, float d) { return std::min({a, b, c, d}); }
float OutlineEx::_Min(float a, float b, float c, float d, float e, float f) {
  return std::min({a, b, c, d, e, f});
}
float OutlineEx::_Max(float a, float b, float c) { return std::max({a, b, c}); }
float OutlineEx::_Max(float a, float b, float c, float d) { return std::max({a, b, c, d}); }
float OutlineEx::_Max(float a, float b, float c, float d, float e, float f) {
  return std::max({a, b, c, d, e, f});
}
// Works per component, so the result can be a corner that none of the points occupies: (1,5),
// (2,3) and (4,4) give (1,3).
Vector2 OutlineEx::_Min(const Vector2& a, const Vector2& b, const Vector2& c) {
  return {_Min(a.x, b.x, c.x), _Min(a.y, b.y, c.y)};
}
Vector2 OutlineEx::_Min(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
  return {_Min(a.x, b.x, c.x, d.x), _Min(a.y, b.y, c.y, d.y)};
}
Vector2 OutlineEx::_Min(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d,
                        const Vector2& e, const Vector2& f) {
  return {_Min(a.x, b.x, c.x, d.x, e.x, f.x), _Min(a.y, b.y, c.y, d.y, e.y, f.y)};
}
Vector2 OutlineEx::_Max(const Vector2& a, const Vector2& b, const Vector2& c) {
  return {_Max(a.x, b.x, c.x), _Max(a.y, b.y, c.y)};
}
Vector2 OutlineEx::_Max(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
  return {_Max(a.x, b.x, c.x, d.x), _Max(a.y, b.y, c.y, d.y)};
}
Vector2 OutlineEx::_Max(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d,
                        const Vector2& e, const Vector2& f) {
  return {_Max(a.x, b.x, c.x, d.x, e.x, f.x), _Max(a.y, b.y, c.y, d.y, e.y, f.y)};
}

namespace {

Vector2 Pos(const UIVertex& v) { return {v.position.x, v.position.y}; }

// The texture step per layout unit along an axis (none along a degenerate edge).
Vector2 StepPerUnit(const Vector2& step, const Vector2& axis) {
  const float length = axis.magnitude();
  return length > 0 ? step / length : Vector2();
}

}  // namespace

// Compares the directions of the edges a-b and b-c; the edge c-a is not looked at. In a quad split
// as 0,1,2 and 2,3,0 that edge is the diagonal, so the two compared are real sides. On a tie the
// second edge becomes X.
OutlineEx::Axes OutlineEx::AxesOf(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
  const Vector2 e1 = Pos(b) - Pos(a);
  const Vector2 e2 = Pos(c) - Pos(b);
  const Vector2 right(1, 0);
  // Normalising makes this a test of direction, not length: (20,0) against (0,30) compares 1 with
  // 0, so the shorter edge is X.
  if (std::fabs(Vector2::Dot(e1.normalized(), right)) >
      std::fabs(Vector2::Dot(e2.normalized(), right))) {
    return {e1, e2, b.uv0 - a.uv0, c.uv0 - b.uv0};
  }
  return {e2, e1, c.uv0 - b.uv0, b.uv0 - a.uv0};
}

// Moves the vertex by the width on both axes, away from `centre`, and shifts uv0 in proportion.
// With centre x 10, a vertex at x 20 and width 2, x becomes 22. If the X edge is 20 long and spans
// 0.1 of the texture, one unit is worth 0.005, so u grows by 0.01. A coordinate equal to the
// centre's counts as the lower side.
void OutlineEx::_SetNewPosAndUV(UIVertex& v, const Vector2& centre, const Axes& axes,
                                const Vector2& uv_min, const Vector2& uv_max) const {
  const float w = OutlineWidth;
  const float sx = v.position.x > centre.x ? w : -w;
  const float sy = v.position.y > centre.y ? w : -w;
  v.position.x += sx;
  v.position.y += sy;
  // An edge may run left or down, in which case its texture step belongs to movement in that
  // direction. The sign turns the step round to match the positive axis in which sx and sy are
  // measured.
  const float along_x = Vector2::Dot(axes.x, Vector2(1, 0)) > 0 ? 1.0f : -1.0f;
  const float along_y = Vector2::Dot(axes.y, Vector2(0, 1)) > 0 ? 1.0f : -1.0f;
  v.uv0 +=
      StepPerUnit(axes.tx, axes.x) * sx * along_x + StepPerUnit(axes.ty, axes.y) * sy * along_y;
  v.uv1 = uv_min;
  v.uv2 = uv_max;
  v.uv3 = {OutlineColor.r, OutlineColor.g};
  v.tangent = {0, 0, OutlineColor.b, OutlineColor.a};
  v.normal = {0, 0, w};
}

// The centre is that of the bounding box, not the average of the corners. Both triangles of an
// upright quad have the same box, so their shared corners move alike and the quad stays closed.
// For (0,0), (0,10), (20,10) it is (10,5). One or two entries left over at the end stay unchanged.
void OutlineEx::TrianglePass() {
  auto& list = m_VetexList;
  const int count = static_cast<int>(list.size());
  for (int i = 0; i <= count - 3; i += 3) {
    UIVertex& a = list[i];
    UIVertex& b = list[i + 1];
    UIVertex& c = list[i + 2];
    const Vector2 centre((_Min(a.position.x, b.position.x, c.position.x) +
                          _Max(a.position.x, b.position.x, c.position.x)) *
                             0.5f,
                         (_Min(a.position.y, b.position.y, c.position.y) +
                          _Max(a.position.y, b.position.y, c.position.y)) *
                             0.5f);
    // The axes and bounds must be taken before the first call below, since a, b and c are
    // references into the list and each call changes one of them.
    const Axes axes = AxesOf(a, b, c);
    const Vector2 uv_min = _Min(a.uv0, b.uv0, c.uv0);
    const Vector2 uv_max = _Max(a.uv0, b.uv0, c.uv0);
    _SetNewPosAndUV(a, centre, axes, uv_min, uv_max);
    _SetNewPosAndUV(b, centre, axes, uv_min, uv_max);
    _SetNewPosAndUV(c, centre, axes, uv_min, uv_max);
  }
}

void OutlineEx::ThreeColorPass() {
  // Each glyph of a three-colour text is a plain copy and its two halves: 18 entries, of which
  // only the plain copy (the first six) is enlarged.
  auto& list = m_VetexList;
  const int count = static_cast<int>(list.size());
  // With 36 entries i takes the values 0 and 18, so entries 0 to 5 and 18 to 23 are enlarged and
  // the coloured halves keep their place and channels.
  for (int i = 0; i <= count - 17; i += 18) {
    UIVertex* v = &list[i];
    const Vector2 pos_min = _Min(Pos(v[0]), Pos(v[1]), Pos(v[2]), Pos(v[3]), Pos(v[4]), Pos(v[5]));
    const Vector2 pos_max = _Max(Pos(v[0]), Pos(v[1]), Pos(v[2]), Pos(v[3]), Pos(v[4]), Pos(v[5]));
    const Vector2 centre = (pos_min + pos_max) * 0.5f;
    // The box and texture bounds cover all six entries, but the axes are taken per triangle,
    // because the edges of the second triangle can run the opposite way.
    const Axes first = AxesOf(v[0], v[1], v[2]);
    const Axes second = AxesOf(v[3], v[4], v[5]);
    const Vector2 uv_min = _Min(v[0].uv0, v[1].uv0, v[2].uv0, v[3].uv0, v[4].uv0, v[5].uv0);
    const Vector2 uv_max = _Max(v[0].uv0, v[1].uv0, v[2].uv0, v[3].uv0, v[4].uv0, v[5].uv0);
    for (int k = 0; k < 6; ++k)
      _SetNewPosAndUV(v[k], centre, k < 3 ? first : second, uv_min, uv_max);
  }
}

void OutlineEx::ModifyMesh(host::VertexHelper& vh) {
  if (!m_OpenState) return;
  vh.GetUIVertexStream(m_VetexList);
  if (m_ThreeColor) {
    ThreeColorPass();
  } else {
    TrianglePass();
  }
  // The stream must already be copied out by now, as this empties the helper it came from.
  vh.Clear();
  vh.AddUIVertexTriangleStream(m_VetexList);
}

void OutlineEx::ReadTemplate(host::TemplateReader& data) {
  data.Read("OutlineColor", OutlineColor);
  data.Read("OutlineWidth", OutlineWidth);
  data.Read("m_ThreeColor", m_ThreeColor);
  data.Read("m_OpenState", m_OpenState);
}

}  // namespace orv
