// Lua view of the frame-table blink: only the class-wide table can be set from the scripts.
#include "engine/models/blink_object_custom_frame.h"
#include "host/lua/binder.h"

namespace orv {

void BindBlinkObjectCustomFrame(host::lua::Binder& b) {
  b.Class<BlinkObjectCustomFrame>("BlinkObjectCustomFrame")
      .Base<host::Component>()
      .Static<&BlinkObjectCustomFrame::SetCustomeFrameList>("SetCustomeFrameList");
}

}  // namespace orv
