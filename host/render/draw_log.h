#pragma once
// The record of what was drawn: nothing is rasterised, so every drawing operation (a camera's
// render, a copy between textures, an immediate mesh draw, a clear, immediate-mode lines, a global
// shader value set) is appended here with the frame it happened in, and tests read it back.
//
// The log holds the operations since the current frame's render step began plus what came after
// the previous one: each render step drops the operations of earlier frames, so the log never
// grows past about a frame's worth.
//
// Process-wide. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"

namespace orv::host {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Shader;
class Texture;

enum class DrawOpKind : int {
  Render,     // a camera rendered its view
  Blit,       // a copy from source to target, through material and pass when a material is set
  DrawMesh,   // a mesh drawn at once with the material pass last set
  Clear,      // the active target cleared
  Immediate,  // immediate-mode primitives (lines, triangles, quads)
  SetGlobal,  // a global shader value set
};

enum class GLMode : int { Lines = 1, Triangles = 4, Quads = 7 };

struct DrawOp {
  DrawOpKind kind = DrawOpKind::Render;
  int frame = 0;
  // Where the operation drew (null: the screen); for a blit, its destination.
  std::shared_ptr<RenderTexture> target;

  // Render.
  std::shared_ptr<Camera> camera;
  int cullingMask = 0;
  std::shared_ptr<Shader> replacementShader;
  std::string replacementTag;

  // Blit.
  std::shared_ptr<Texture> source;
  // Blit, DrawMesh, Immediate: the material and pass (-1: every pass); null for a plain copy.
  std::shared_ptr<Material> material;
  int pass = -1;

  // DrawMesh.
  std::shared_ptr<Mesh> mesh;
  Vector3 position;
  Quaternion rotation = Quaternion::identity();

  // Clear.
  bool clearDepth = false;
  bool clearColor = false;
  Color color;  // Clear: the background colour

  // Immediate: the mode, its vertices with a colour each, and whether they were given in
  // normalised screen coordinates (0..1, GL::LoadOrtho) rather than world units.
  GLMode mode = GLMode::Lines;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  bool normalised = false;

  // SetGlobal: the property name.
  std::string name;
};

class DrawLog {
 public:
  // Appends `op` stamped with the current frame.
  static void Record(DrawOp op);
  static const std::vector<DrawOp>& ops();
  // The recorded operations of one kind, in order (tests).
  static std::vector<const DrawOp*> OfKind(DrawOpKind kind);
  // Drops the operations recorded before `frame` (the render step passes the current one).
  static void DropBefore(int frame);
  // Empty (Host::Reset).
  static void Clear();
};

}  // namespace orv::host
