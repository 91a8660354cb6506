#pragma once
// The renderer of a particle system (host/particles) on the same object, as data: a Renderer
// (materials clip and sort the particles, enabled is the component's own flag) with the drawing
// mode and, in mesh mode, the mesh drawn for each particle. Nothing is drawn. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "host/render/mesh.h"
#include "host/render/renderer.h"

namespace orv::host {

enum class ParticleSystemRenderMode : int {
  Billboard = 0,
  Stretch = 1,
  HorizontalBillboard = 2,
  VerticalBillboard = 3,
  Mesh = 4,
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;

  ParticleSystemRenderMode renderMode() const { return render_mode_; }
  void SetRenderMode(ParticleSystemRenderMode m) { render_mode_ = m; }
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  // "OnDeserialize": {"materials": ["<material asset>", ...], "renderMode": 0,
  //                   "mesh": "<mesh asset>"}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<ParticleSystemRenderer>(*this);
  }

 private:
  ParticleSystemRenderMode render_mode_ = ParticleSystemRenderMode::Billboard;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace orv::host
