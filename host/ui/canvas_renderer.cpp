/*
 * Stores the mesh, material and texture a graphic hands over, replacing the previous ones whole.
 */
#include "host/ui/canvas_renderer.h"

#include "host/scene/scene_object.h"
#include "host/ui/vertex_helper.h"

namespace orv::host {

void CanvasRenderer::SetMesh(const VertexHelper& mesh) {
  vertices_.assign(mesh.vertices().begin(), mesh.vertices().end());
  indices_.assign(mesh.indices().begin(), mesh.indices().end());
}

void CanvasRenderer::Clear() {
  vertices_.clear();
  indices_.clear();
  // Clearing also marks the renderer as not drawn; material, texture and clipping stay.
  depth_ = -1;
}

void CanvasRenderer::SetMaterial(std::shared_ptr<Material> material,
                                 std::shared_ptr<Texture2D> texture) {
  material_ = std::move(material);
  texture_ = std::move(texture);
}

bool CanvasRenderer::ConflictsWith(const Component& existing) const {
  return IsKind<CanvasRenderer>(existing);
}

std::shared_ptr<Component> CanvasRenderer::Clone() const {
  // A copy starts without a mesh: its graphic rebuilds it.
  auto copy = std::make_shared<CanvasRenderer>();
  // The tint is the one value carried over; material, texture, cull flag and clipping start at
  // their defaults.
  copy->tint_ = tint_;
  return copy;
}

}  // namespace orv::host
