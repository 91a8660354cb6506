/*
 * Publishes Object's id, name and lifetime functions to Lua. A function pointer carries no default
 * arguments, so small wrappers spell out the shorter calls, and the two forms of Destroy and of
 * Instantiate share one Lua name each.
 */
#include "host/lua/binder.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// Uses the default delay of 0, so the object is queued as due at the current time.
void Destroy(const std::shared_ptr<Object>& o) { Object::Destroy(o); }
void DestroyDelayed(const std::shared_ptr<Object>& o, float delay) { Object::Destroy(o, delay); }
std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& o) {
  return Object::Instantiate(o);
}
// Leaves the world-space flag false: the copy keeps its local position, rotation and scale under
// the parent.
std::shared_ptr<SceneObject> InstantiateUnder(const std::shared_ptr<SceneObject>& o,
                                              const std::shared_ptr<Transform>& parent) {
  return Object::Instantiate(o, parent);
}
std::string GetName(const Object& o) { return o.name(); }

}  // namespace

void BindObject(lua::Binder& b) {
  b.Class<Object>("Object")
      .Method<&Object::GetInstanceID>("GetInstanceID")
      .Property<&Object::name, &Object::SetName>("name")
      .Static<&Destroy>("Destroy")
      .Static<&DestroyDelayed>("Destroy")
      .Static<&Object::DestroyImmediate>("DestroyImmediate")
      .Static<&Object::DontDestroyOnLoad>("DontDestroyOnLoad")
      .Static<&Instantiate>("Instantiate")
      .Static<&InstantiateUnder>("Instantiate");
  (void)&GetName;
}

}  // namespace orv::host
