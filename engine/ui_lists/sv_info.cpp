#include "engine/ui_lists/sv_info.h"

namespace orv {

void SVInfo::Clear() {
  scrollViewConfig.reset();
  for (auto* fn : {&OnFrameOverCallBack, &OnValueChangeCallBack, &OnUpdateFunctionShow,
                   &OnUpdateFunctionHide, &OnUpdateSnapItemFinished})
    fn->Release();
}

}  // namespace orv
