// What the scripts see of the UI camera (after the host's Camera).
#include "engine/ui/ugui_camera.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUICamera(host::lua::Binder& b) {
  b.Class<UGUICamera>("UGUICamera")
      .Base<host::Component>()
      .Property<&UGUICamera::CurrentCamera>("CurrentCamera")
      .Method<&UGUICamera::AdaptiveScreen>("AdaptiveScreen")
      .Method<&UGUICamera::SetClearFlags>("SetClearFlags");
}

}  // namespace orv
