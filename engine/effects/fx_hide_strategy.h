#pragma once
// Which level parts of an effect are switched off when it is cast onto its object: parts named
// with the high-level ending ("_gj"), with the middle-level ending ("_zj"), or none.

namespace orv {

enum class FxHideStrategy : int {
  HideHighLevel = 0,
  HideMiddleLevel = 1,
  NotHide = 2,
  NotPlay = 3
};

}  // namespace orv
