// What the scripts see of the content size fitter.
#include "engine/ui/c_size_fitter.h"
#include "host/lua/binder.h"

namespace orv {

// A script that fits both axes by hand should call SetLayoutHorizontal before SetLayoutVertical,
// since the horizontal step clears the tracker and would drop the vertical entry.
void BindCSizeFitter(host::lua::Binder& b) {
  using F = CSizeFitter;
  b.Class<F>("CSizeFitter")
      .Base<host::Component>()
      .Property<&F::HorizontalScaling, &F::SetHorizontalScaling>("HorizontalScaling")
      .Property<&F::VerticalScaling, &F::SetVerticalScaling>("VerticalScaling")
      .Method<&F::SetLayoutHorizontal>("SetLayoutHorizontal")
      .Method<&F::SetLayoutVertical>("SetLayoutVertical")
      .Method<&F::ImmediatelyUpdate>("ImmediatelyUpdate")
      .Method<&F::IsActive>("IsActive");
}

}  // namespace orv
