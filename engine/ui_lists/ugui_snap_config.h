#pragma once
// The list engine's snap record: where the current snap stands, its target item and how far the
// content has to move and has moved. Plain value; main thread only.

namespace orv {

enum class SnapStatus : int {
  NoTargetSet = 0,
  TargetHasSet = 1,
  SnapMoving = 2,
  SnapMoveFinish = 3
};

class UGUISnapConfig {
 public:
  SnapStatus snapStatus = SnapStatus::NoTargetSet;
  int snapTargetIndex = 0;
  float targetSnapVal = 0;
  float currentSnapVal = 0;
  bool isForceSnapTo = false;

  // Back to no target; the other fields stay.
  void Clear() {
    snapStatus = SnapStatus::NoTargetSet;
    isForceSnapTo = false;
  }
};

}  // namespace orv
