/*
 * Releases each Lua reference before overwriting its handle with an empty one, so the record can
 * be filled again.
 */
#include "engine/ui/spine_info.h"

namespace orv {

void SpineInfo::Clear() {
  luaTable.ReleaseDeferred();
  luaTable = {};
  for (auto* fn : {&callBack, &OnStartCallBack, &OnInterruptCallBack, &OnEndCallBack,
                   &OnDisposeCallBack, &OnCreateCallBack, &onCompleteCallBack}) {
    fn->Release();
    *fn = {};
  }
}

}  // namespace orv
