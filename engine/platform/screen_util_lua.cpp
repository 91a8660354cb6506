// What the scripts see of the screen captures: the request, the callback setter and the two
// class-wide fields.
#include "engine/foundation/instance_registry.h"
#include "engine/platform/screen_util.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {

void BindScreenUtil(host::lua::Binder& b) {
  using U = ScreenUtil;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  InstanceRegistry::Register(&U::Reset);
  b.Class<U>("ScreenUtil")
      .Static<&U::SetOnCompleteLuaFunction>("SetOnCompleteLuaFunction")
      .Static<&U::Screenshots>("Screenshots")
      .StaticProperty<&StaticGet<&U::screenshotCount>, &StaticSet<&U::screenshotCount>>(
          "screenshotCount")
      .StaticProperty<&StaticGet<&U::ScreenshotOnComplete>, &StaticSet<&U::ScreenshotOnComplete>>(
          "ScreenshotOnComplete");
}

}  // namespace orv
