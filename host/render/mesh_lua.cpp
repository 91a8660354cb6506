// What the scripts see of meshes, mesh filters, renderers and mesh renderers.
#include <memory>
#include <vector>

#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/mesh.h"

namespace orv::host {
namespace {

// Returns the list by value, so changing the result does not touch the renderer's own list, though
// the materials in it stay shared.
std::vector<std::shared_ptr<Material>> SharedMaterials(const Renderer& r) {
  return r.sharedMaterials();
}
// Hands out the filter's shared mesh itself; unlike MeshFilter::mesh() it never makes the filter
// its own copy.
std::shared_ptr<Mesh> SharedMesh(const MeshFilter& f) { return f.sharedMesh(); }

}  // namespace

void BindMeshRenderer(lua::Binder& b) {
  // Bound with a getter alone, as sharedMesh and sharedMaterials are: no setter is registered for
  // them here.
  b.Class<Mesh>("Mesh").Base<Object>().Property<&Mesh::vertexCount>("vertexCount");
  b.Class<MeshFilter>("MeshFilter").Base<Component>().Property<&SharedMesh>("sharedMesh");
  b.Class<Renderer>("Renderer")
      .Base<Component>()
      .Property<&SharedMaterials>("sharedMaterials")
      .Property<&Renderer::sortingOrder, &Renderer::SetSortingOrder>("sortingOrder")
      .Property<&Renderer::sortingLayerID, &Renderer::SetSortingLayerID>("sortingLayerID")
      .Property<&Renderer::sortingLayerName, &Renderer::SetSortingLayerName>("sortingLayerName")
      .Property<&Renderer::receiveShadows, &Renderer::SetReceiveShadows>("receiveShadows")
      .Property<&Renderer::shadowCastingMode, &Renderer::SetShadowCastingMode>("shadowCastingMode");
  b.Class<MeshRenderer>("MeshRenderer")
      .Base<Renderer>()
      .Property<&MeshRenderer::lightmapIndex, &MeshRenderer::SetLightmapIndex>("lightmapIndex")
      .Property<&MeshRenderer::isPartOfStaticBatch>("isPartOfStaticBatch");
  // These numbers are literals, so they must stay equal to the values Renderer::shadowCastingMode
  // uses for the same modes.
  b.Enum("ShadowCastingMode", {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
}

}  // namespace orv::host
