/*
 * Draws textured, vertex-coloured triangles into an RGB byte image with a one-byte stencil per
 * pixel. Begin sizes and clears both buffers and must come before drawing; DrawTriangles then
 * blends triangles in index order, so later ones land on top. Coordinates count y from the bottom
 * while rows are stored from the top, so each buffer access flips the row. Stencil values persist
 * between draws until the next Begin, which lets one draw mask another.
 */
#include "host/render/software_rasterizer.h"

#include <algorithm>
#include <cmath>

#include "host/render/texture.h"

namespace orv::host {
namespace {

constexpr float kInv255 = 1.0f / 255.0f;
// Fragments fainter than this are discarded (neither drawn nor written to the stencil), as the
// interface material's alpha clip does.
constexpr float kMinAlpha = 0.001f;

// Twice the signed area of a, b, p: positive when p lies left of a to b with y upwards. For (0,0),
// (4,0) and (0,3) it is 4 * 3 - 0 * 0 = 12.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// For a counter-clockwise triangle: pixels exactly on this edge belong to it. Of two triangles
// sharing an edge (walked in opposite directions) exactly one takes it.
bool OwnsEdge(float ax, float ay, float bx, float by) {
  const float dy = by - ay;
  const float dx = bx - ax;
  // With y upwards these are the left edges, which run down, and the bottom edges, which run
  // right. Without the rule, blended triangles would draw their common edge twice or leave a gap.
  return dy < 0 || (dy == 0 && dx > 0);
}

uint8_t ToByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128.
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

void SoftwareRasterizer::Begin(int width, int height, const Color32& clear) {
  // Negative sizes become 0, which leaves empty buffers and makes later draws stop at the bounds
  // test.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const size_t n = static_cast<size_t>(width_) * height_;
  rgb_.resize(n * 3);
  for (size_t i = 0; i < n; ++i) {
    rgb_[i * 3] = clear.r;
    rgb_[i * 3 + 1] = clear.g;
    rgb_[i * 3 + 2] = clear.b;
  }
  stencil_.assign(n, 0);
}

uint8_t SoftwareRasterizer::StencilAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return stencil_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
}

void SoftwareRasterizer::Sample(const Texture2D& texture, float u, float v, float out[4]) {
  const auto& px = texture.devicePixels();
  const int w = texture.width();
  const int h = texture.height();
  if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * h * 4) {
    // Missing or short pixel data reads as opaque white, which leaves the vertex colour unchanged.
    out[0] = out[1] = out[2] = out[3] = 1;
    return;
  }
  // Texel centres lie at half positions. With w = 4, u = 0.5 gives fx = 1.5, an even mix of texels
  // 1 and 2.
  const float fx = u * w - 0.5f;
  const float fy = v * h - 0.5f;
  const float flx = std::floor(fx);
  const float fly = std::floor(fy);
  const float tx = fx - flx;
  const float ty = fy - fly;
  // Clamping repeats the border texel: u = 0 gives a floor of -1, and both columns become 0.
  const int x0 = std::clamp(static_cast<int>(flx), 0, w - 1);
  const int x1 = std::clamp(static_cast<int>(flx) + 1, 0, w - 1);
  const int y0 = std::clamp(static_cast<int>(fly), 0, h - 1);
  const int y1 = std::clamp(static_cast<int>(fly) + 1, 0, h - 1);
  // Rows are stored from the top; y counts from the bottom.
  const uint8_t* p00 = &px[(static_cast<size_t>(h - 1 - y0) * w + x0) * 4];
  const uint8_t* p10 = &px[(static_cast<size_t>(h - 1 - y0) * w + x1) * 4];
  const uint8_t* p01 = &px[(static_cast<size_t>(h - 1 - y1) * w + x0) * 4];
  const uint8_t* p11 = &px[(static_cast<size_t>(h - 1 - y1) * w + x1) * 4];
  for (int k = 0; k < 4; ++k) {
    const float bottom = p00[k] + (p10[k] - p00[k]) * tx;
    const float top = p01[k] + (p11[k] - p01[k]) * tx;
    out[k] = (bottom + (top - bottom) * ty) * kInv255;
  }
}

void SoftwareRasterizer::DrawTriangles(const std::vector<RasterVertex>& verts,
                                       const std::vector<int>& indices, const RasterState& state) {
  const int n = static_cast<int>(verts.size());
  // One or two leftover indices at the end are ignored, and an index out of range drops only its
  // own triangle.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    DrawTriangle(verts[a], verts[b], verts[c], state);
  }
}

void SoftwareRasterizer::DrawTriangle(const RasterVertex& a, const RasterVertex& b0,
                                      const RasterVertex& c0, const RasterState& state) {
  float area = Edge(a.x, a.y, b0.x, b0.y, c0.x, c0.y);
  if (!(std::fabs(area) > 0)) return;  // degenerate or not a number
  // Swapping two corners makes either winding counter-clockwise, so no triangle is culled and the
  // inside test needs one sign only.
  const bool flip = area < 0;
  const RasterVertex& b = flip ? c0 : b0;
  const RasterVertex& c = flip ? b0 : c0;
  area = std::fabs(area);

  int x_lo = static_cast<int>(std::floor(std::min({a.x, b.x, c.x})));
  int x_hi = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x})));
  int y_lo = static_cast<int>(std::floor(std::min({a.y, b.y, c.y})));
  int y_hi = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y})));
  x_lo = std::max(x_lo, 0);
  y_lo = std::max(y_lo, 0);
  // The upper bounds are exclusive, for the image and for the clip rectangle alike.
  x_hi = std::min(x_hi, width_);
  y_hi = std::min(y_hi, height_);
  if (state.clip) {
    x_lo = std::max(x_lo, state.clip_x0);
    y_lo = std::max(y_lo, state.clip_y0);
    x_hi = std::min(x_hi, state.clip_x1);
    y_hi = std::min(y_hi, state.clip_y1);
  }
  if (x_lo >= x_hi || y_lo >= y_hi) return;

  // Edge 0 lies opposite corner a, edge 1 opposite b and edge 2 opposite c, so each edge value
  // over the area is that corner's weight.
  const bool own0 = OwnsEdge(b.x, b.y, c.x, c.y);
  const bool own1 = OwnsEdge(c.x, c.y, a.x, a.y);
  const bool own2 = OwnsEdge(a.x, a.y, b.x, b.y);
  const float inv_area = 1.0f / area;
  // The shared white texture is not sampled; src then keeps its initial ones.
  const bool textured = state.texture && state.texture->width() > 0 &&
                        !state.texture->devicePixels().empty() &&
                        state.texture != Texture2D::whiteTexture().get();
  const bool stencil_test = state.stencil_comp == StencilComp::Equal;
  const uint8_t ref_masked = state.stencil_ref & state.stencil_read_mask;

  // Per-pixel steps of the three edge functions along x.
  const float d0 = -(c.y - b.y), d1 = -(a.y - c.y), d2 = -(b.y - a.y);
  for (int y = y_lo; y < y_hi; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float px0 = static_cast<float>(x_lo) + 0.5f;
    // The edge values are computed afresh at the first pixel centre of each row, so rounding from
    // the steps along x does not build up over rows.
    float e0 = Edge(b.x, b.y, c.x, c.y, px0, py);
    float e1 = Edge(c.x, c.y, a.x, a.y, px0, py);
    float e2 = Edge(a.x, a.y, b.x, b.y, px0, py);
    const size_t row = static_cast<size_t>(height_ - 1 - y) * width_;
    for (int x = x_lo; x < x_hi; ++x, e0 += d0, e1 += d1, e2 += d2) {
      if (e0 < 0 || e1 < 0 || e2 < 0) continue;
      if ((e0 == 0 && !own0) || (e1 == 0 && !own1) || (e2 == 0 && !own2)) continue;
      // The three weights sum to 1 within rounding, and interpolate both texture coordinates and
      // colours.
      const float wa = e0 * inv_area, wb = e1 * inv_area, wc = e2 * inv_area;
      float src[4] = {1, 1, 1, 1};
      if (textured)
        Sample(*state.texture, wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v, src);
      src[0] *= (wa * a.color.r + wb * b.color.r + wc * c.color.r) * kInv255;
      src[1] *= (wa * a.color.g + wb * b.color.g + wc * c.color.g) * kInv255;
      src[2] *= (wa * a.color.b + wb * b.color.b + wc * c.color.b) * kInv255;
      src[3] *= (wa * a.color.a + wb * b.color.a + wc * c.color.a) * kInv255 * state.alpha;
      // This comes before the stencil access, so the transparent parts of a mask shape do not mark
      // the stencil.
      if (src[3] < kMinAlpha) continue;
      uint8_t& s = stencil_[row + x];
      if (stencil_test && (s & state.stencil_read_mask) != ref_masked) continue;
      // Only bits in the write mask change: a stored 5 with reference 2 and write mask 3 becomes
      // (5 & ~3) | 2 = 6.
      if (state.stencil_op == StencilOp::Replace)
        s = static_cast<uint8_t>((s & ~state.stencil_write_mask) |
                                 (state.stencil_ref & state.stencil_write_mask));
      else if (state.stencil_op == StencilOp::Zero)
        s = static_cast<uint8_t>(s & ~state.stencil_write_mask);
      // The stencil is already updated here, so a draw without colour writes still works as a
      // mask.
      if (!state.color_write) continue;
      if (state.grey) {
        // The factors sum to 1, so white stays white; this acts on the tinted source, before
        // blending.
        const float l = 0.299f * src[0] + 0.587f * src[1] + 0.114f * src[2];
        src[0] = src[1] = src[2] = l;
      }
      uint8_t* d = &rgb_[(row + x) * 3];
      // The cap keeps 1 - alpha from going negative when state.alpha is above 1.
      const float alpha = std::min(src[3], 1.0f);
      for (int k = 0; k < 3; ++k) {
        const float dst = d[k] * kInv255;
        // An additive sum may pass 1, and ToByte clamps it: 0.8 + 0.6 * 0.5 = 1.1 is stored as
        // 255.
        d[k] = ToByte(state.blend == RasterBlend::Additive ? dst + src[k] * alpha
                                                           : src[k] * alpha + dst * (1 - alpha));
      }
    }
  }
}

}  // namespace orv::host
