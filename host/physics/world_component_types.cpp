#include "host/physics/world_component_types.h"

#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/scene/component_registry.h"

namespace orv::host {

void RegisterWorldComponentTypes() {
  ComponentRegistry::Register<MeshFilter>("MeshFilter");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<MeshCollider>("MeshCollider");
  ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace orv::host
