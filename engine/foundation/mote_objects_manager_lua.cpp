/*
 * Gives Lua static access to the engine-object side of the registry; plain objects, Count and
 * Clear are not bound.
 */
#include "engine/foundation/mote_objects_manager.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

// Push and Get are overloaded with templates, so the typed pointers select the non-template
// versions.
constexpr int (*kPush)(const std::shared_ptr<host::Object>&) = &MoteObjectsManager::Push;
constexpr std::shared_ptr<host::Object> (*kGet)(int) = &MoteObjectsManager::Get;

}  // namespace

void BindMoteObjectsManager(host::lua::Binder& b) {
  b.Class<MoteObjectsManager>("MoteObjectsManager")
      .Static<kPush>("Push")
      .Static<&MoteObjectsManager::CreateEmptyPlinthObject>("CreateEmptyPlinthObject")
      .Static<kGet>("Get")
      .Static<&MoteObjectsManager::GetPlinthScenode>("GetPlinthScenode")
      .Static<&MoteObjectsManager::RemoveObject>("RemoveObject");
}

}  // namespace orv
