/*
 * Builds the shared scroller record in a function-local static, so settings one caller leaves
 * reach the next.
 */
#include "engine/ui_lists/scroller_info.h"

namespace orv {

const std::shared_ptr<ScrollerInfo>& ScrollerInfo::GetNewScrollerInfo() {
  static const std::shared_ptr<ScrollerInfo> shared = std::make_shared<ScrollerInfo>();
  return shared;
}

}  // namespace orv
