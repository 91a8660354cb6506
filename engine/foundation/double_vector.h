#pragma once
// Four doubles stored for a transform value or a lightmap scale-and-offset. A plain value type.

#include "host/math/vector4.h"

namespace orv {

struct DoubleVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 0.0;

  // Each component widened to double.
  static DoubleVector V4ToOffsets(const host::Vector4& v) { return {v.x, v.y, v.z, v.w}; }
  // Each component narrowed to single precision.
  static host::Vector4 OffsetsToV4(const DoubleVector& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
            static_cast<float>(v.w)};
  }
};

}  // namespace orv
