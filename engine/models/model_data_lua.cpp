// Lua view of a model instance: its life (Destroy with or without pooling, the switch back from
// dummy resources, part changes) and what identifies it; the shared 2D tilt and the engine-side
// success callback (read and write). Placement, animation, materials and effects add theirs.

#include <memory>

#include "engine/models/model_data.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

void DestroyCached(ModelData& m) { m.Destroy(); }
void DestroyWith(ModelData& m, bool cache) { m.Destroy(cache); }

}  // namespace

void BindModelData(host::lua::Binder& b) {
  using M = ModelData;
  b.Class<M>("ModelData")
      .Method<&DestroyCached>("Destroy")
      .Method<&DestroyWith>("Destroy")
      .Method<&M::GetId>("GetId")
      .Method<&M::UseBackNormalRes>("UseBackNormalRes")
      .Method<&M::ChangeElement>("ChangeElement")
      .Method<&M::HaveChangedFashion>("HaveChangedFashion")
      .Method<&M::GetInstance>("GetInstance")
      .Method<&M::GetInstanceObj>("GetInstanceObj")
      .Method<&M::IsUsingDummy>("IsUsingDummy")
      .Method<&M::GetTransform>("GetTransform")
      .Method<&M::GetSceneKey>("GetSceneKey")
      .Method<&M::GetEntityType>("GetEntityType")
      .StaticProperty<&M::GetAdjustAngleFor2D, &M::SetAdjustAngleFor2D>("AdjustAngleFor2D")
      .Property<&M::engineCreateSucceedCallBack>("engineCreateSucceedCallBack");
}

}  // namespace orv
