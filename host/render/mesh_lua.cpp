// What the scripts see of mesh renderers.
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/mesh.h"

namespace orv::host {

void BindMeshRenderer(lua::Binder& b) {
  b.Class<MeshRenderer>("MeshRenderer")
      .Base<Component>()
      .Property<&MeshRenderer::lightmapIndex, &MeshRenderer::SetLightmapIndex>("lightmapIndex")
      .Property<&MeshRenderer::sortingOrder, &MeshRenderer::SetSortingOrder>("sortingOrder")
      .Property<&MeshRenderer::receiveShadows, &MeshRenderer::SetReceiveShadows>("receiveShadows")
      .Property<&MeshRenderer::shadowCastingMode, &MeshRenderer::SetShadowCastingMode>(
          "shadowCastingMode")
      .Property<&MeshRenderer::isPartOfStaticBatch>("isPartOfStaticBatch");
  b.Enum("ShadowCastingMode", {{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
}

}  // namespace orv::host
