// What the scripts see of the frame-rate smoothing: the instance, the step, the two divides and
// the smooth level with the last average acted on.
#include "engine/scene/smooth_module.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<SmoothModule> GetInstance() { return SmoothModule::SharedInstance(); }

}  // namespace

void BindSmoothModule(host::lua::Binder& b) {
  using S = SmoothModule;
  b.Class<S>("SmoothModule")
      .Static<&GetInstance>("GetInstance")
      .Method<&S::CaculateSmoothLevel>("CaculateSmoothLevel")
      .Method<&S::SetSmoothFpsConfig>("SetSmoothFpsConfig")
      .Method<&S::GetSmoothLevel>("GetSmoothLevel")
      .Method<&S::GetLastAveFps>("GetLastAveFps");
}

}  // namespace orv
