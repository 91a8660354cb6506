/*
 * Registers the ghost components by name with the host's component registry; a name has to be
 * registered before anything can create a component by it.
 */
#include "engine/models/model_component_types.h"

#include "engine/models/motion_ghost.h"
#include "engine/models/motion_ghost2.h"
#include "engine/models/skill_ghost.h"
#include "host/scene/component_registry.h"

namespace orv {

void RegisterModelComponentTypes() {
  using host::ComponentRegistry;
  ComponentRegistry::Register<MotionGhost>("MotionGhost");
  ComponentRegistry::Register<MotionGhost2>("MotionGhost2");
  ComponentRegistry::Register<SkillGhost>("SkillGhost");
}

}  // namespace orv
