/*
 * Gathers immediate-mode primitives and records them, and clears, in the DrawLog. Begin starts an
 * operation in the shared state, Vertex3 adds to it with the current colour, and End completes it
 * and hands it over. Calls out of order log an error; a second Begin also drops the vertices
 * gathered so far.
 */
#include "host/render/gl.h"

#include <vector>

#include "host/log/host_log.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"

namespace orv::host {
namespace {

struct GLState {
  bool ortho = false;
  // The matrix stack remembers only whether ortho was on at each push.
  std::vector<bool> saved_ortho;
  Color color{1, 1, 1, 1};
  bool open = false;
  DrawOp primitive;
};

GLState& G() {
  static auto* state = new GLState();
  return *state;
}

}  // namespace

void GL::PushMatrix() { G().saved_ortho.push_back(G().ortho); }

void GL::PopMatrix() {
  GLState& g = G();
  if (g.saved_ortho.empty()) {
    HostLog::LogError("GL.PopMatrix: matrix stack empty");
    return;
  }
  g.ortho = g.saved_ortho.back();
  g.saved_ortho.pop_back();
}

void GL::LoadOrtho() { G().ortho = true; }

void GL::Begin(GLMode mode) {
  GLState& g = G();
  if (g.open) HostLog::LogError("GL.Begin: already inside Begin / End");
  g.open = true;
  g.primitive = DrawOp();
  g.primitive.kind = DrawOpKind::Immediate;
  g.primitive.mode = mode;
  // Taken at Begin, so LoadOrtho or PopMatrix before End affects only later primitives.
  g.primitive.normalised = g.ortho;
}

void GL::SetColor(const Color& c) { G().color = c; }

void GL::Vertex3(float x, float y, float z) {
  GLState& g = G();
  if (!g.open) {
    HostLog::LogError("GL.Vertex: outside Begin / End");
    return;
  }
  g.primitive.vertices.emplace_back(x, y, z);
  // One colour per vertex keeps both lists the same length.
  g.primitive.colors.push_back(g.color);
}

void GL::End() {
  GLState& g = G();
  if (!g.open) {
    HostLog::LogError("GL.End: no Begin");
    return;
  }
  g.open = false;
  DrawOp op = std::move(g.primitive);
  // Target, material and pass are those in force at End, not at Begin.
  op.target = RenderTexture::active();
  op.material = Graphics::passMaterial();
  op.pass = Graphics::pass();
  DrawLog::Record(std::move(op));
}

void GL::Clear(bool clear_depth, bool clear_color, const Color& background, float depth) {
  (void)depth;
  DrawOp op;
  op.kind = DrawOpKind::Clear;
  op.target = RenderTexture::active();
  op.clearDepth = clear_depth;
  op.clearColor = clear_color;
  op.color = background;
  DrawLog::Record(std::move(op));
}

void GL::Reset() { G() = GLState(); }

}  // namespace orv::host
