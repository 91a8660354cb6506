// Lua view of the scene-object wrapper a model hands out: the wrapped object, its transform, its
// layer and active state, and bone lookups.

#include <memory>

#include "engine/effects/instance.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

void SetLayer(Instance& i, int layer) { i.SetLayer(layer); }

}  // namespace

void BindInstance(host::lua::Binder& b) {
  b.Class<Instance>("Instance")
      .Property<&Instance::InstanceObject>("InstanceObject")
      .Method<&Instance::Empty>("Empty")
      .Method<&Instance::GetTransform>("GetTransform")
      .Method<&Instance::IsActive>("IsActive")
      .Method<&Instance::SetActive>("SetActive")
      .Method<&Instance::GetLayer>("GetLayer")
      .Method<&SetLayer>("SetLayer")
      .Method<&Instance::GetBoneIDByName>("GetBoneIDByName")
      .Method<&Instance::GetBoneByName>("GetBoneByName")
      .Method<&Instance::GetBoneByID>("GetBoneByID");
}

}  // namespace orv
