/*
 * Exposes SceneObject to Lua through one binding chain. The small free functions above the chain
 * give the binder a single plain signature where the C++ method is overloaded or has default
 * arguments; the rest is bound straight to members. Properties given only a getter have no setter
 * bound, so scripts change the active state through SetActive.
 */
#include "host/lua/binder.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// A default argument is not part of a function's type, so the forms with and without a name are
// two functions, both bound as "New".
std::shared_ptr<SceneObject> Create() { return SceneObject::Create(); }
std::shared_ptr<SceneObject> CreateNamed(std::string name) {
  return SceneObject::Create(std::move(name));
}
// Picks the overload that takes a type name, since the templated ones need a C++ type.
std::shared_ptr<Component> GetComponent(const SceneObject& o, std::string_view type) {
  return o.GetComponent(type);
}
std::shared_ptr<Component> AddComponent(SceneObject& o, std::string_view type) {
  return o.AddComponent(type);
}
bool SendMessage(SceneObject& o, std::string_view method) { return o.SendMessage(method); }
bool SendMessageArg(SceneObject& o, std::string_view method, const std::string& arg) {
  return o.SendMessage(method, arg);
}

}  // namespace

void BindSceneObject(lua::Binder& b) {
  b.Class<SceneObject>("SceneObject")
      .Base<Object>()
      .Static<&Create>("New")
      .Static<&CreateNamed>("New")
      .Static<&SceneObject::Find>("Find")
      .Static<&SceneObject::FindWithTag>("FindWithTag")
      .Static<&SceneObject::FindGameObjectsWithTag>("FindGameObjectsWithTag")
      .Property<&SceneObject::tag, &SceneObject::SetTag>("tag")
      .Property<&SceneObject::layer, &SceneObject::SetLayer>("layer")
      .Property<&SceneObject::activeSelf>("activeSelf")
      .Property<&SceneObject::activeInHierarchy>("activeInHierarchy")
      .Property<&SceneObject::transform>("transform")
      .Method<&SceneObject::SetActive>("SetActive")
      .Method<&SceneObject::CompareTag>("CompareTag")
      .Method<&GetComponent>("GetComponent")
      .Method<&AddComponent>("AddComponent")
      .Method<&SendMessage>("SendMessage")
      .Method<&SendMessageArg>("SendMessage");
}

}  // namespace orv::host
