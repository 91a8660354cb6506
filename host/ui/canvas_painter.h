#pragma once
// Draws the interface as the player would see it: every live root canvas's meshes, as their
// canvas renderers hold them after the canvas update, through the software rasteriser.
//
// Order: canvases drawn by a camera first (by camera depth), screen-space overlay canvases on
// top; among those, by sorting layer value, then sorting order, then the order the canvases were
// met in; inside a canvas, the hierarchy order (parents before children, siblings in order). A
// nested canvas that overrides sorting is sorted on its own values. Overlay canvases map their
// world positions to pixels as they are (the canvas places itself so); camera canvases through
// their camera, which must draw to the screen and see the canvas's layer; world-space canvases
// only with a camera of their own.
//
// Each graphic draws with its vertex colours times its renderer's tint, the alpha of the canvas
// groups above it, its texture (white when none; a render texture without pixels, which is what
// every render texture is here, draws nothing), the grey look for the grey material, its rect
// mask's clip and the stencil settings its masks gave its material; after a stencil mask's
// subtree the mask's bit is cleared again, so sibling masks do not leak into each other. Glyph
// bitmaps of every live font are brought up to date first.
//
// Main thread only.
#include "host/math/color32.h"

namespace orv::host {

class SoftwareRasterizer;

class CanvasPainter {
 public:
  // Draws into `raster` as it stands (Begin it first).
  static void Paint(SoftwareRasterizer& raster);
  // The screen's size, cleared to black, painted, into ScreenPixels.
  static void PaintScreen();
  // Makes PaintScreen the screen buffer's painter, so reads of the screen show the interface.
  static void Install();
};

}  // namespace orv::host
