// What the scripts see of the invisible ray target.
#include "engine/ui/ui_ray_listen.h"
#include "host/lua/binder.h"

namespace orv {

void BindUIRayListen(host::lua::Binder& b) {
  b.Class<UIRayListen>("UIRayListen")
      .Base<host::Graphic>()
      .Static<&UIRayListen::Create>("Create")
      .Method<&UIRayListen::InilizeByTarget>("InilizeByTarget")
      .Method<&UIRayListen::ExpandEventRange>("ExpandEventRange")
      .Method<&UIRayListen::OpenRay>("OpenRay")
      .Method<&UIRayListen::GetRayStatu>("GetRayStatu")
      .Property<&UIRayListen::ObjectRect>("ObjectRect");
}

}  // namespace orv
