/*
 * Publishes Component to Lua on top of Object's binding. The properties added here have getters
 * only, except enabled, whose writes go through SetEnabled and so can run its callbacks.
 */
#include "host/lua/binder.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {

void BindComponent(lua::Binder& b) {
  b.Class<Component>("Component")
      .Base<Object>()
      .Property<&Component::gameObject>("gameObject")
      .Property<&Component::transform>("transform")
      .Property<&Component::tag>("tag")
      .Property<&Component::enabled, &Component::SetEnabled>("enabled")
      .Property<&Component::isActiveAndEnabled>("isActiveAndEnabled")
      .Method<&Component::CompareTag>("CompareTag");
}

}  // namespace orv::host
