#pragma once
// The 3D world's component types by name, in one list: mesh filter and renderer, box and mesh
// colliders, Camera, skinned mesh renderer, clip animation and rigid body. What object templates of
// scenes and models may use; the runner calls it at start-up beside RegisterUIComponentTypes, tests
// in their set-up.

namespace orv::host {

void RegisterWorldComponentTypes();

}  // namespace orv::host
