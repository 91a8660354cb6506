// What the scripts see of the list engine's tuning record: its eight fields and the defaults.
#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUISVInitConfig(host::lua::Binder& b) {
  using C = UGUISVInitConfig;
  b.Class<C>("UGUISVInitConfig")
      .Constructor<>()
      .Static<&C::CopyDefaultInitParam>("CopyDefaultInitParam")
      .Property<&C::DistanceForRecycle0>("DistanceForRecycle0")
      .Property<&C::DistanceForNew0>("DistanceForNew0")
      .Property<&C::DistanceForRecycle1>("DistanceForRecycle1")
      .Property<&C::DistanceForNew1>("DistanceForNew1")
      .Property<&C::SmoothDumpRate>("SmoothDumpRate")
      .Property<&C::SnapFinishThreshold>("SnapFinishThreshold")
      .Property<&C::SnapVecThreshold>("SnapVecThreshold")
      .Property<&C::ItemDefaultWithPaddingSize>("ItemDefaultWithPaddingSize");
}

}  // namespace orv
