#pragma once
// Fills triangles into an RGB8 colour buffer with an 8-bit stencil beside it, the way the
// platform's default interface material draws: positions in pixels (bottom-left origin, pixel
// centres at +0.5), affine interpolation of uv and vertex colour, bilinear sampling of a
// texture's level 0 as the device holds it (devicePixels, clamped at the edges), texel times
// vertex colour, straight alpha blending in the stored (sRGB) values. Shared edges are filled
// once (top-left rule), so the two triangles of a quad never blend a pixel twice. A texture
// without pixels samples as white.
//
// The buffer holds rows from the top, as ScreenPixels and image files do. Not thread-safe; one
// owner draws.
#include <cstdint>
#include <vector>

#include "host/math/color32.h"

namespace orv::host {

class Texture2D;

struct RasterVertex {
  float x = 0, y = 0;  // pixels
  float u = 0, v = 0;
  Color32 color{255, 255, 255, 255};
};

enum class RasterBlend : uint8_t { Alpha, Additive };
enum class StencilComp : uint8_t { Always, Equal };
enum class StencilOp : uint8_t { Keep, Replace, Zero };

struct RasterState {
  const Texture2D* texture = nullptr;  // null: white
  RasterBlend blend = RasterBlend::Alpha;
  // The colour's luminance in all three channels (the grey look).
  bool grey = false;
  bool color_write = true;
  // Multiplies the alpha of every fragment (canvas-group alpha).
  float alpha = 1;
  // Pixels whose centre lies outside [clip_x0, clip_x1) x [clip_y0, clip_y1) are not drawn.
  bool clip = false;
  int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
  // The stencil test and write; a fragment whose alpha is 0 neither draws nor writes.
  StencilComp stencil_comp = StencilComp::Always;
  StencilOp stencil_op = StencilOp::Keep;
  uint8_t stencil_ref = 0;
  uint8_t stencil_read_mask = 0xff;
  uint8_t stencil_write_mask = 0xff;
};

class SoftwareRasterizer {
 public:
  SoftwareRasterizer() = default;
  SoftwareRasterizer(const SoftwareRasterizer&) = delete;
  SoftwareRasterizer& operator=(const SoftwareRasterizer&) = delete;

  // Sizes the buffers (negative counts as 0), colour `clear` and stencil 0.
  void Begin(int width, int height, const Color32& clear);
  int width() const { return width_; }
  int height() const { return height_; }
  // width * height * 3 bytes, rows from the top.
  const std::vector<uint8_t>& rgb() const { return rgb_; }
  std::vector<uint8_t> TakeRgb() { return std::move(rgb_); }
  uint8_t StencilAt(int x, int y) const;

  // Triangles of three indices each; indices out of range skip their triangle.
  void DrawTriangles(const std::vector<RasterVertex>& verts, const std::vector<int>& indices,
                     const RasterState& state);
  void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                    const RasterState& state);

  // Bilinear sample of level 0 at (u, v), colour channels 0..1 (exposed for tests).
  static void Sample(const Texture2D& texture, float u, float v, float out[4]);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> stencil_;
};

}  // namespace orv::host
