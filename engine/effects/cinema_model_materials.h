#pragma once
// The materials the cinematic model components work on: those of the skinned mesh renderer of
// the object's child that has the object's own name, else those of the children "b", "s" and
// "t" (each when present). Main thread only.
#include <memory>
#include <vector>

#include "host/render/material.h"
#include "host/scene/scene_object.h"

namespace orv {

std::vector<std::shared_ptr<host::Material>> CollectCinemaModelMaterials(
    const std::shared_ptr<host::SceneObject>& obj);

}  // namespace orv
