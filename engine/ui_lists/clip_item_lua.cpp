// What the scripts see of the list clip (RectClip) and of a clipped particle item (ClipItem).
#include "engine/ui_lists/clip_item.h"
#include "engine/ui_lists/rect_clip.h"
#include "host/lua/binder.h"

namespace orv {

void BindClipItem(host::lua::Binder& b) {
  using C = ClipItem;
  b.Class<C>("ClipItem")
      .Base<host::Component>()
      .Enum("MaskType", {{"Always", 8}, {"Clip", 3}})
      .Property<&C::MaskTp, &C::SetMaskTp>("MaskTp")
      .Property<&C::id>("id")
      .Property<&C::maskType>("maskType")
      .Method<&C::Refresh>("Refresh");
}

void BindRectClip(host::lua::Binder& b) {
  using R = RectClip;
  b.Class<R>("RectClip")
      .Base<host::RectMask2D>()
      .Property<&R::id, &R::SetId>("id")
      .Method<&R::Refresh>("Refresh");
}

}  // namespace orv
