/*
 * Builds the quads that show a sprite in a rect, and answers preferred sizes and alpha hit tests
 * from the same sprite. The setters here mark the graphic dirty only when a value really changes;
 * OnPopulateMesh then clears the helper, deals with a missing sprite and hands over to one
 * generator by type. The generators read the active sprite unchecked, so they rely on that test.
 * Sprite pixels become units by dividing by pixelsPerUnit, and positions and uvs are cut by the
 * same share, so a partial quad shows part of the sprite instead of squeezing it.
 */
#include "host/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/log/host_log.h"
#include "host/math/mathf.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"
#include "host/ui/vertex_helper.h"

namespace orv::host {
namespace {

// A mesh of more quads than this is refused a finer tiling: the tiles grow instead.
constexpr float kMaxTiles = 16000;

struct Quad {
  Rect pos;
  Rect uv;
};

// p0 is the lower-left corner and p1 the upper-right, with uv0 and uv1 to match. The index base is
// read before the vertices go in, so quads can be appended to a helper that already holds some.
void AddQuad(VertexHelper& vh, const Color32& c, const Vector2& p0, const Vector2& p1,
             const Vector2& uv0, const Vector2& uv1) {
  // TL, TR, BR, BL.
  const int start = vh.currentVertCount();
  vh.AddVert({p0.x, p1.y, 0}, c, {uv0.x, uv1.y});
  vh.AddVert({p1.x, p1.y, 0}, c, {uv1.x, uv1.y});
  vh.AddVert({p1.x, p0.y, 0}, c, {uv1.x, uv0.y});
  vh.AddVert({p0.x, p0.y, 0}, c, {uv0.x, uv0.y});
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}

// The boundary points of the unit rect, clockwise from the bottom middle.
constexpr std::array<Vector2, 8> kRing = {
    {{0.5f, 0}, {0, 0}, {0, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}, {1, 0.5f}, {1, 0}}};

// One sector of a radial fill, in unit-rect coordinates: the parallelogram C, A, D, B (D = A + B
// - C) swept from the edge C-A towards the edge C-B by `fill` of a quarter turn (the angle is
// measured in the unit frame of the sector). Emitted as one quad, TL TR BR BL by the sector's
// unswept corners; a sweep under 45 degrees leaves B on C (a triangle).
void AddSector(VertexHelper& vh, const Color32& color, const Rect& pos, const Vector4& uv,
               const Vector2& c, const Vector2& a, const Vector2& b, float fill) {
  // Sectors the fill has not reached arrive with 0 and add no vertices.
  if (fill < 0.001f) return;
  const Vector2 d = a + b - c;
  Vector2 moved_d = d, moved_b = b;
  if (fill < 0.999f) {
    // The sweep line meets the far edges at a distance given by the tangent. At fill 0.25 the
    // angle is 22.5 degrees and t is 0.414, so D slides to 0.414 of the way from A to its full
    // place.
    const float t = std::tan(fill * Mathf::PI * 0.5f);
    if (t <= 1) {
      moved_d = a + (b - c) * t;
      moved_b = c;
    } else {
      // Past 45 degrees D stays whole and B slides along the edge B-D instead: at fill 0.75 t is
      // 2.414, which puts B 1/t = 0.414 of the way from its full place towards D.
      moved_b = c + (a - c) * (1 / t) + (b - c);
    }
  }
  // The unswept corners choose the slots, because moved ones may coincide (B on C) and could not
  // be told apart by position.
  const Vector2 corners[4] = {c, a, d, b};
  const Vector2 moved[4] = {c, a, moved_d, moved_b};
  float x0 = 1, x1 = 0, y0 = 1, y1 = 0;
  for (const Vector2& p : corners) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
  Vector2 slot[4];
  for (int i = 0; i < 4; ++i) {
    const bool right = corners[i].x > mx, top = corners[i].y > my;
    slot[top ? (right ? 1 : 0) : (right ? 2 : 3)] = moved[i];
  }
  const int start = vh.currentVertCount();
  for (const Vector2& n : slot) {
    vh.AddVert({pos.x + n.x * pos.width, pos.y + n.y * pos.height, 0}, color,
               {uv.x + n.x * (uv.z - uv.x), uv.y + n.y * (uv.w - uv.y)});
  }
  vh.AddTriangle(start, start + 1, start + 2);
  vh.AddTriangle(start + 2, start + 3, start);
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  // The sprite also feeds the texture and the preferred size, so more than the vertices is marked;
  // the shape setters below touch the mesh alone.
  SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == override_sprite_) return;
  override_sprite_ = std::move(sprite);
  SetAllDirty();
}

void Image::SetType(Type type) {
  if (type == type_) return;
  type_ = type;
  SetVerticesDirty();
}

void Image::SetPreserveAspect(bool on) {
  if (on == preserve_aspect_) return;
  preserve_aspect_ = on;
  SetVerticesDirty();
}

void Image::SetFillCenter(bool on) {
  if (on == fill_center_) return;
  fill_center_ = on;
  SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
  if (method == fill_method_) return;
  fill_method_ = method;
  // An origin number means another edge under another method (1 is right for Horizontal, left for
  // Radial180), so set the method first and the origin after it. Setting the same method again
  // returns above and keeps the origin.
  fill_origin_ = 0;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // Clamped before the comparison, so 1.5 on an already full image changes nothing.
  amount = Mathf::Clamp01(amount);
  if (amount == fill_amount_) return;
  fill_amount_ = amount;
  SetVerticesDirty();
}

void Image::SetFillClockwise(bool on) {
  if (on == fill_clockwise_) return;
  fill_clockwise_ = on;
  SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
  if (origin == fill_origin_) return;
  fill_origin_ = origin;
  SetVerticesDirty();
}

// One side above 0 is enough. The border's x, y, z, w are left, bottom, right, top.
bool Image::hasBorder() const {
  const auto& s = activeSprite();
  if (!s) return false;
  const Vector4& b = s->border();
  return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

float Image::pixelsPerUnit() const {
  const auto& s = activeSprite();
  const float sprite_ppu = s ? s->pixelsPerUnit() : 100;
  const auto c = canvas();
  const float reference = c ? c->referencePixelsPerUnit() : 100;
  // A sprite of 200 pixels per unit on a canvas with reference 100 gives 2, so 200 sprite pixels
  // cover 100 units. A reference of 0 or less gives 1 and avoids the division.
  return reference > 0 ? sprite_ppu / reference : 1;
}

void Image::SetNativeSize() {
  const auto& s = activeSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  const float ppu = pixelsPerUnit();
  // The anchors are joined first, because the size delta is the full size only when they do not
  // stretch the rect.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
  SetAllDirty();
}

float Image::preferredWidth() const {
  const auto& s = activeSprite();
  return s ? s->rect().width / pixelsPerUnit() : 0;
}

float Image::preferredHeight() const {
  const auto& s = activeSprite();
  return s ? s->rect().height / pixelsPerUnit() : 0;
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
  const auto& s = activeSprite();
  if (s && s->texture()) return s->texture();
  return MaskableGraphic::mainTexture();
}

Rect Image::DrawingDimensions() const {
  Rect r = GetPixelAdjustedRect();
  const auto& s = activeSprite();
  if (!s || !preserve_aspect_ || s->rect().width <= 0 || s->rect().height <= 0 || r.width <= 0 ||
      r.height <= 0)
    return r;
  const RectTransform* rt = rectTransform();
  const Vector2 pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
  const float sprite_ratio = s->rect().width / s->rect().height;
  // A 200x100 sprite (ratio 2) in a 100x100 rect is limited by width: the height becomes 50 and
  // the 50 left over is shared out by the pivot, so y rises by 25 at pivot 0.5. A 300x100 rect is
  // limited by height and gets width 200.
  if (sprite_ratio > r.width / r.height) {
    const float old = r.height;
    r.height = r.width / sprite_ratio;
    r.y += (old - r.height) * pivot.y;
  } else {
    const float old = r.width;
    r.width = r.height * sprite_ratio;
    r.x += (old - r.width) * pivot.x;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  // Cleared first, since a generator may return without adding a quad, as a fill near 0 does.
  vh.Clear();
  if (!activeSprite()) {
    AddRectQuad(vh, GetPixelAdjustedRect(), Rect(0, 0, 1, 1));
    return;
  }
  switch (type_) {
    case Type::Simple:
      GenerateSimple(vh);
      break;
    case Type::Sliced:
      if (hasBorder())
        GenerateSliced(vh);
      else
        GenerateSimple(vh);
      break;
    case Type::Tiled:
      GenerateTiled(vh);
      break;
    case Type::Filled:
      GenerateFilled(vh);
      break;
  }
}

void Image::GenerateSimple(VertexHelper& vh) const {
  const Rect r = DrawingDimensions();
  const Vector4 uv = activeSprite()->outerUV();
  AddQuad(vh, Color32(color()), r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w});
}

Vector4 Image::AdjustedBorder(const Rect& r) const {
  const float ppu = pixelsPerUnit();
  Vector4 b = activeSprite()->border();
  b = {b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu};
  const float w = b.x + b.z, h = b.y + b.w;
  // Each axis shrinks on its own. Left and right borders of 30 each in a rect 40 wide are scaled
  // by 40/60 to 20 each, which leaves no centre. The test for w above 0 keeps the division valid.
  if (w > r.width && w > 0) {
    const float k = r.width / w;
    b.x *= k, b.z *= k;
  }
  if (h > r.height && h > 0) {
    const float k = r.height / h;
    b.y *= k, b.w *= k;
  }
  return b;
}

void Image::GenerateSliced(VertexHelper& vh) const {
  const Rect r = GetPixelAdjustedRect();
  const Vector4 b = AdjustedBorder(r);
  const Vector4 outer = activeSprite()->outerUV();
  const Vector4 inner = activeSprite()->innerUV();
  // Four cut lines per axis, with the uv lines in the same order, so cell (x, y) lies between
  // lines x and x + 1 and lines y and y + 1. Only the positions use the shrunk border; the uvs
  // keep the sprite's own.
  const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
  const float us[4] = {outer.x, inner.x, inner.z, outer.z};
  const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
  const Color32 c(color());
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (!fill_center_ && x == 1 && y == 1) continue;
      AddQuad(vh, c, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]},
              {us[x + 1], vs[y + 1]});
    }
  }
}

void Image::GenerateTiled(VertexHelper& vh) const {
  const Rect r = GetPixelAdjustedRect();
  const auto& s = activeSprite();
  const Vector4 outer = s->outerUV();
  const Vector4 inner = s->innerUV();
  const float ppu = pixelsPerUnit();
  const Vector4 b = hasBorder() ? AdjustedBorder(r) : Vector4();
  const Vector4 raw = s->border();
  // The tile size comes from the unshrunk border: a sprite 64 wide with borders of 16 on both
  // sides repeats a tile of 32 at ratio 1, however small the rect is.
  float tile_w = (s->rect().width - raw.x - raw.z) / ppu;
  float tile_h = (s->rect().height - raw.y - raw.w) / ppu;
  const float x_min = b.x, x_max = r.width - b.z;
  const float y_min = b.y, y_max = r.height - b.w;
  // A sprite that is all border along an axis gets one tile across the whole gap. The step must
  // end up above 0, or the loops in span would not advance.
  if (tile_w <= 0) tile_w = x_max - x_min;
  if (tile_h <= 0) tile_h = y_max - y_min;
  if (tile_w <= 0 || tile_h <= 0) return;
  const float nx = std::ceil((x_max - x_min) / tile_w), ny = std::ceil((y_max - y_min) / tile_h);
  // With 200 by 320 tiles the count is 64000, four times the cap, so both sides grow by sqrt(4) =
  // 2 and 100 by 160 remain.
  if (nx * ny > kMaxTiles) {
    const float grow = std::sqrt(nx * ny / kMaxTiles);
    tile_w *= grow, tile_h *= grow;
  }
  const Color32 c(color());
  const Vector2 o = r.min();
  // Tiles of one row or column: [from, to) in steps, the last one cut with its uvs.
  auto span = [](float from, float to, float step, float uv0, float uv1, auto&& emit) {
    // From 0 to 100 in steps of 40 this emits 0-40, 40-80 and 80-100; the last has 20 of 40 left,
    // so its uv stops halfway.
    for (float p = from; p < to; p += step) {
      float q = p + step;
      float v = uv1;
      if (q > to) {
        v = uv0 + (uv1 - uv0) * (to - p) / step;
        q = to;
      }
      emit(p, q, uv0, v);
    }
  };
  if (fill_center_) {
    span(y_min, y_max, tile_h, inner.y, inner.w, [&](float y0, float y1, float v0, float v1) {
      span(x_min, x_max, tile_w, inner.x, inner.z, [&](float x0, float x1, float u0, float u1) {
        AddQuad(vh, c, o + Vector2(x0, y0), o + Vector2(x1, y1), {u0, v0}, {u1, v1});
      });
    });
  }
  if (!hasBorder()) return;
  // Edges tiled along their length, then the four corners.
  span(y_min, y_max, tile_h, inner.y, inner.w, [&](float y0, float y1, float v0, float v1) {
    // The side strips keep the border's width and repeat only in y, with the same steps as the
    // centre, so their seams line up with its rows.
    AddQuad(vh, c, o + Vector2(0, y0), o + Vector2(x_min, y1), {outer.x, v0}, {inner.x, v1});
    AddQuad(vh, c, o + Vector2(x_max, y0), o + Vector2(r.width, y1), {inner.z, v0}, {outer.z, v1});
  });
  span(x_min, x_max, tile_w, inner.x, inner.z, [&](float x0, float x1, float u0, float u1) {
    AddQuad(vh, c, o + Vector2(x0, 0), o + Vector2(x1, y_min), {u0, outer.y}, {u1, inner.y});
    AddQuad(vh, c, o + Vector2(x0, y_max), o + Vector2(x1, r.height), {u0, inner.w}, {u1, outer.w});
  });
  AddQuad(vh, c, o, o + Vector2(x_min, y_min), {outer.x, outer.y}, {inner.x, inner.y});
  AddQuad(vh, c, o + Vector2(x_max, 0), o + Vector2(r.width, y_min), {inner.z, outer.y},
          {outer.z, inner.y});
  AddQuad(vh, c, o + Vector2(0, y_max), o + Vector2(x_min, r.height), {outer.x, inner.w},
          {inner.x, outer.w});
  AddQuad(vh, c, o + Vector2(x_max, y_max), o + Vector2(r.width, r.height), {inner.z, inner.w},
          {outer.z, outer.w});
}

void Image::GenerateFilled(VertexHelper& vh) const {
  const float f = fill_amount_;
  if (f < 0.001f) return;
  const Rect r = DrawingDimensions();
  const Vector4 uv = activeSprite()->outerUV();
  const Color32 c(color());
  // SetFillOrigin stores any number, and the tables below are indexed by it.
  const int origin = std::clamp(fill_origin_, 0, 3);
  if (fill_method_ == FillMethod::Horizontal || fill_method_ == FillMethod::Vertical) {
    // An odd origin fills from the far end: at amount 0.25 it covers 0.75 to 1, an even one 0 to
    // 0.25.
    const bool horizontal = fill_method_ == FillMethod::Horizontal;
    // The filled part of the unit rect along the axis.
    const float lo = (origin & 1) ? 1 - f : 0, hi = (origin & 1) ? 1 : f;
    Vector2 n0(0, 0), n1(1, 1);
    if (horizontal)
      n0.x = lo, n1.x = hi;
    else
      n0.y = lo, n1.y = hi;
    auto at = [&](const Vector2& n) { return Vector2(r.x + n.x * r.width, r.y + n.y * r.height); };
    auto uv_at = [&](const Vector2& n) {
      return Vector2(uv.x + n.x * (uv.z - uv.x), uv.y + n.y * (uv.w - uv.y));
    };
    AddQuad(vh, c, at(n0), at(n1), uv_at(n0), uv_at(n1));
    return;
  }
  const int dir = fill_clockwise_ ? 1 : -1;
  // The remainder of a negative number is negative in C++, hence the added 8: start 1,
  // counter-clockwise, k = 6 gives -5 and lands on 3.
  auto ring = [&](int start, int k) { return kRing[((start + dir * k) % 8 + 8) % 8]; };
  switch (fill_method_) {
    case FillMethod::Radial90: {
      // Odd ring entries are the corners. The sweep runs from the next corner in the fill
      // direction (2 steps) to the one before it (6 steps).
      const int s = 1 + 2 * origin;
      AddSector(vh, c, r, uv, kRing[s], ring(s, 2), ring(s, 6), f);
      break;
    }
    case FillMethod::Radial180: {
      // Even ring entries are the edge middles. Each half of the rect is one sector: amount 0.75
      // fills the first fully and the second to 0.5.
      const int s = 2 * origin;
      AddSector(vh, c, r, uv, kRing[s], ring(s, 1), ring(s, 4), Mathf::Clamp01(f * 2));
      AddSector(vh, c, r, uv, kRing[s], ring(s, 4), ring(s, 7), Mathf::Clamp01(f * 2 - 1));
      break;
    }
    case FillMethod::Radial360: {
      static constexpr int kStart[4] = {0, 6, 4, 2};  // bottom, right, top, left
      const int s = kStart[origin];
      for (int k = 0; k < 4; ++k) {
        // Every quadrant takes its share in turn: amount 0.6 gives 2.4, so the four receive 1, 1,
        // 0.4 and 0.
        AddSector(vh, c, r, uv, {0.5f, 0.5f}, ring(s, 2 * k), ring(s, 2 * k + 2),
                  Mathf::Clamp01(f * 4 - static_cast<float>(k)));
      }
      break;
    }
    default:
      break;
  }
}

bool Image::IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const {
  // Tested first, so the default threshold of 0 needs no readable texture. Above 1 no pixel can
  // pass, since alpha ends at 1.
  if (alpha_threshold_ <= 0) return true;
  if (alpha_threshold_ > 1) return false;
  const auto& s = activeSprite();
  const RectTransform* rt = rectTransform();
  if (!s || !rt) return true;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen_point, camera, &local))
    return false;
  const auto& tex = s->texture();
  // Four bytes per pixel are needed for the index computed below; without them the point counts as
  // a hit.
  if (!tex || tex->pixels().size() < static_cast<size_t>(tex->width()) * tex->height() * 4) {
    HostLog::LogError("Image '" + name() + "': the alpha hit test needs a readable sprite texture");
    return true;
  }
  const Rect r = GetPixelAdjustedRect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Plain mapping of the rect onto the sprite's rectangle.
  const float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
  // The sprite's rectangle is in texture pixels, so a sprite at x 64, 32 wide, hit at u = 0.5
  // reads column 80. The clamp covers u = 1 at the texture's edge, where column 128 of 128 becomes
  // 127.
  const int px =
      std::clamp(static_cast<int>(s->rect().x + u * s->rect().width), 0, tex->width() - 1);
  const int py =
      std::clamp(static_cast<int>(s->rect().y + v * s->rect().height), 0, tex->height() - 1);
  // Pixel rows run from the top.
  const size_t at = (static_cast<size_t>(tex->height() - 1 - py) * tex->width() + px) * 4 + 3;
  // The pixel's fourth byte is its alpha; a value equal to the threshold still hits.
  return tex->pixels()[at] / 255.0f >= alpha_threshold_;
}

}  // namespace orv::host
