#pragma once
// Immediate-mode drawing into the active target: clears, and primitives given vertex by vertex
// between Begin and End with the material pass last selected (Material::SetPass). Vertices are in
// world units, or in normalised screen coordinates (0..1 from the bottom-left corner) after
// LoadOrtho until the matching PopMatrix. Each End records one Immediate operation in the DrawLog
// with its vertices and their colours (the colour last set when each was given); a clear records
// a Clear operation.
//
// Process-wide. Main thread only.
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/draw_log.h"

namespace orv::host {

class GL {
 public:
  static void PushMatrix();
  // An unmatched PopMatrix is logged and ignored.
  static void PopMatrix();
  static void LoadOrtho();

  // A Begin inside Begin is logged and ends the open one unrecorded.
  static void Begin(GLMode mode);
  static void SetColor(const Color& c);
  // Outside Begin / End: logged and ignored.
  static void Vertex3(float x, float y, float z);
  static void Vertex(const Vector3& v) { Vertex3(v.x, v.y, v.z); }
  static void End();

  static void Clear(bool clear_depth, bool clear_color, const Color& background,
                    float depth = 1.0f);

  // No open primitive, the matrix stack empty, colour white (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
