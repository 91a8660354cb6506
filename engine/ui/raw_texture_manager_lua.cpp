// What the scripts see of the icon texture registry: the shared instance, or a new handle (all
// handles act on the same sets).
#include "engine/ui/raw_texture_manager.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<RawTextureManager> Instance() { return RawTextureManager::SharedInstance(); }

}  // namespace

void BindRawTextureManager(host::lua::Binder& b) {
  using R = RawTextureManager;
  b.Class<R>("RawTextureManager")
      .Constructor<>()
      .StaticProperty<&Instance>("Instance")
      .Method<static_cast<void (R::*)(const std::string&, const std::shared_ptr<host::Texture2D>&)>(
          &R::Cache)>("Cache")
      .Method<static_cast<void (R::*)(const std::string&)>(&R::Cache)>("Cache")
      .Method<static_cast<void (R::*)(const std::string&)>(&R::UnRegister)>("UnRegister")
      .Method<static_cast<void (R::*)(int)>(&R::UnRegister)>("UnRegister")
      .Method<&R::GetTexture>("GetTexture")
      .Method<static_cast<bool (R::*)(const std::string&) const>(&R::Check)>("Check")
      .Method<static_cast<bool (R::*)(const std::string&, const std::string&)>(&R::Check)>("Check");
}

}  // namespace orv
