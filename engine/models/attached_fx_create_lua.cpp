// Lua's AttachedFX:Create(model, info): the model is a ModelData, so this part of the attached
// effect's view is bound here, after BindAttachedFx has made the class.

#include <memory>

#include "engine/effects/attached_fx.h"
#include "engine/models/model_data.h"
#include "host/lua/binder.h"

namespace orv {

namespace {

bool Create(AttachedFX& a, std::shared_ptr<ModelData> model,
            std::shared_ptr<AttachFxBuildInfo> info) {
  return info && a.Create(model, *info);
}

}  // namespace

void BindAttachedFxCreate(host::lua::Binder& b) {
  b.Class<AttachedFX>("AttachedFX").Method<&Create>("Create");
}

}  // namespace orv
