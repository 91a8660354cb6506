#pragma once
// One vertex of the interface toolkit's meshes: position, normal, tangent, 8-bit colour and four
// texture channels. The default is the toolkit's simple vertex (normal towards the viewer, white,
// zero texture coordinates). A plain value type.

#include "host/math/color32.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"

namespace orv::host {

struct UIVertex {
  Vector3 position;
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color{255, 255, 255, 255};
  Vector2 uv0;
  Vector2 uv1;
  Vector2 uv2;
  Vector2 uv3;

  static UIVertex simpleVert() { return {}; }
};

}  // namespace orv::host
