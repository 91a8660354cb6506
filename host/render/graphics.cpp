/*
 * Turns each copy or immediate mesh draw into a DrawOp and hands it to DrawLog. The selected
 * material and pass sit in one process-wide state that SetPass writes and DrawMeshNow reads, so a
 * selection holds until the next SetPass or Reset. Blit leaves that selection alone and takes its
 * material as an argument, but it does change the active target, which later DrawMeshNow calls
 * then use.
 */
#include "host/render/graphics.h"

#include "host/log/host_log.h"
#include "host/render/draw_log.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"

namespace orv::host {
namespace {

struct PassState {
  std::shared_ptr<Material> material;
  int pass = -1;
};

// Built on first use and never deleted, so no destructor releases the material during static
// teardown at exit.
PassState& Pass() {
  static auto* state = new PassState();
  return *state;
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<Texture>& source,
                    const std::shared_ptr<RenderTexture>& destination) {
  Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(const std::shared_ptr<Texture>& source,
                    const std::shared_ptr<RenderTexture>& destination,
                    const std::shared_ptr<Material>& material, int pass) {
  static const int kMainTex = Shader::PropertyToID("_MainTex");
  if (material) material->SetTexture(kMainTex, source);
  if (destination) destination->Create();
  RenderTexture::SetActive(destination);
  DrawOp op;
  op.kind = DrawOpKind::Blit;
  op.target = destination;
  op.source = source;
  op.material = material;
  // Without a material a pass number has no meaning, so -1 is recorded whatever the caller gave.
  op.pass = material ? pass : -1;
  DrawLog::Record(std::move(op));
}

void Graphics::DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const Vector3& position,
                           const Quaternion& rotation) {
  if (!Alive(mesh)) {
    HostLog::LogError("Graphics.DrawMeshNow: no mesh");
    return;
  }
  DrawOp op;
  op.kind = DrawOpKind::DrawMesh;
  op.target = RenderTexture::active();
  op.material = Pass().material;
  op.pass = Pass().pass;
  op.mesh = mesh;
  op.position = position;
  op.rotation = rotation;
  DrawLog::Record(std::move(op));
}

void Graphics::SetPass(std::shared_ptr<Material> material, int pass) {
  Pass().material = std::move(material);
  Pass().pass = pass;
}

const std::shared_ptr<Material>& Graphics::passMaterial() { return Pass().material; }
int Graphics::pass() { return Pass().pass; }

void Graphics::Reset() { Pass() = PassState(); }

}  // namespace orv::host
