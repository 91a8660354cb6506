#pragma once
// The list engine's small records: the scroll direction, the corner names of an item, the
// engine's tuning record (Lua creates it and reads and writes its fields) and one row template
// as the facade hands it to the engine. Plain values; main thread only.

#include <memory>

#include "host/scene/scene_object.h"

namespace orv {

enum class MoveAxisDirection : int {
  TopToBottom = 0,
  BottomToTop = 1,
  LeftToRight = 2,
  RightToLeft = 3
};

enum class ItemCornerEnum : int { LeftBottom = 0, LeftTop = 1, RightTop = 2, RightBottom = 3 };

class UGUISVInitConfig {
 public:
  float DistanceForRecycle0 = 300;
  float DistanceForNew0 = 200;
  float DistanceForRecycle1 = 300;
  float DistanceForNew1 = 200;
  float SmoothDumpRate = 0.3f;
  float SnapFinishThreshold = 0.01f;
  float SnapVecThreshold = 145;
  float ItemDefaultWithPaddingSize = 20;

  static std::shared_ptr<UGUISVInitConfig> CopyDefaultInitParam() {
    return std::make_shared<UGUISVInitConfig>();
  }
};

struct UGUISVItemKitonConfig {
  std::shared_ptr<host::SceneObject> itemKiton;
  float padding = 0;
  int initCreateCount = 0;
  float startPositionOffset = 0;
};

}  // namespace orv
