// What the scripts see of renderers and mesh renderers.
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/mesh.h"

namespace orv::host {

void BindMeshRenderer(lua::Binder& b) {
  b.Class<Renderer>("Renderer")
      .Base<Component>()
      .Property<&Renderer::sortingOrder, &Renderer::SetSortingOrder>("sortingOrder")
      .Property<&Renderer::sortingLayerID, &Renderer::SetSortingLayerID>("sortingLayerID")
      .Property<&Renderer::sortingLayerName, &Renderer::SetSortingLayerName>("sortingLayerName")
      .Property<&Renderer::receiveShadows, &Renderer::SetReceiveShadows>("receiveShadows")
      .Property<&Renderer::shadowCastingMode, &Renderer::SetShadowCastingMode>("shadowCastingMode");
  b.Class<MeshRenderer>("MeshRenderer")
      .Base<Renderer>()
      .Property<&MeshRenderer::lightmapIndex, &MeshRenderer::SetLightmapIndex>("lightmapIndex")
      .Property<&MeshRenderer::isPartOfStaticBatch>("isPartOfStaticBatch");
  b.Enum("ShadowCastingMode", {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
}

}  // namespace orv::host
