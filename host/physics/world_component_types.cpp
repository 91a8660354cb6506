/*
 * Binds the component classes of the 3D and 2D world to their type names in the component
 * registry, covering physics, rendering, animation and particles. It holds no state of its own;
 * one call hands over the whole set.
 */
#include "host/physics/world_component_types.h"

#include "host/anim/animation.h"
#include "host/anim/animator.h"
#include "host/particles/particle_system.h"
#include "host/physics/box_collider_2d.h"
#include "host/physics/physics.h"
#include "host/physics/physics_raycaster.h"
#include "host/physics/polygon_collider_2d.h"
#include "host/physics/rigidbody.h"
#include "host/render/camera.h"
#include "host/render/light.h"
#include "host/render/line_renderer.h"
#include "host/render/mesh.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/sprite_renderer.h"
#include "host/render/trail_renderer.h"
#include "host/scene/component_registry.h"

namespace orv::host {

// Each string repeats its class name, and serves as the key under which the type is registered, so
// renaming a class does not require changing the string. Collider is absent because it is
// abstract; only its concrete shapes are listed. A further type needs both its header above and a
// line here.
void RegisterWorldComponentTypes() {
  ComponentRegistry::Register<MeshFilter>("MeshFilter");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<MeshCollider>("MeshCollider");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<TrailRenderer>("TrailRenderer");
  ComponentRegistry::Register<LineRenderer>("LineRenderer");
  ComponentRegistry::Register<PhysicsRaycaster>("PhysicsRaycaster");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  ComponentRegistry::Register<Animation>("Animation");
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  ComponentRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<Light>("Light");
}

}  // namespace orv::host
