// What the scripts see of a skeletal-animation request: a record they create, fill and clear.
#include "engine/ui/spine_info.h"
#include "host/lua/binder.h"

namespace orv {

// Scripts read and write the record's fields through these member pointers. Clear empties only the
// callbacks and the table, so a script that reuses a record must set the plain fields again: a
// delay of 2 given for one request is still 2 for the next.
void BindSpineInfo(host::lua::Binder& b) {
  using S = SpineInfo;
  // The quoted strings are the names scripts use, so changing one breaks the scripts that rely on
  // it.
  b.Class<S>("SpineInfo")
      .Constructor<>()
      .Property<&S::spineId>("spineId")
      .Property<&S::trackId>("trackId")
      .Property<&S::animName>("animName")
      .Property<&S::loop>("loop")
      .Property<&S::callBackType>("callBackType")
      .Property<&S::callBack>("callBack")
      .Property<&S::delay>("delay")
      .Property<&S::TransScaleX>("TransScaleX")
      .Property<&S::TransScaleY>("TransScaleY")
      .Property<&S::TimeScale>("TimeScale")
      .Property<&S::UIRaycastTarget>("UIRaycastTarget")
      .Property<&S::FlipX>("FlipX")
      .Property<&S::OnStartCallBack>("OnStartCallBack")
      .Property<&S::OnInterruptCallBack>("OnInterruptCallBack")
      .Property<&S::OnEndCallBack>("OnEndCallBack")
      .Property<&S::OnDisposeCallBack>("OnDisposeCallBack")
      .Property<&S::OnCreateCallBack>("OnCreateCallBack")
      .Property<&S::onCompleteCallBack>("onCompleteCallBack")
      .Property<&S::luaTable>("luaTable")
      .Method<&S::Clear>("Clear");
}

}  // namespace orv
