#pragma once
// BlinkObjectCustomFrame: a model's brightness blink driven by one frame table shared by every
// component: entry i holds a frame number and the "_intensity" reached at that frame. From
// intensity 1 at frame 0 the value moves in equal steps per drawn frame toward each entry in
// turn; after the last entry 1 is put back and the blink switches itself off. A segment of no
// frames jumps straight to its intensity.
//
// Lives on the model's object; the model drives it (SetArg, SetEnable, Clear) and is referred to
// weakly. The table is set through SetCustomeFrameList. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "engine/models/material_copy_cache.h"
#include "host/scene/component.h"

namespace orv {

class BlinkObjectCustomFrame : public host::Component {
 public:
  int curFrame = 0;
  int curIndex = 0;
  int nextFrame = 0;
  float nextIntensity = 1;
  float curDeltaIntensity = 0;
  float curIntensity = 1;
  std::weak_ptr<ModelData> modelData;

  // The class-wide table.
  static std::vector<int> frameList;
  static std::vector<float> frameToIntensityList;
  static int frameCount;
  static bool hasInit;

  // Taken only when both lists are given with the same length, the frames never decrease (the
  // first at least 0) and no intensity is below 0; anything else is ignored and the table stays.
  static void SetCustomeFrameList(const std::optional<std::vector<int>>& frames,
                                  const std::optional<std::vector<float>>& intensities);

  // The model; the run starts over at frame 0 with intensity 1, heading for the first entry.
  void SetArg(const std::shared_ptr<ModelData>& model);
  // On: needs a table of at least one entry and, on the model's first copy, "_intensity". Off:
  // back to frame 0, "_intensity" 1 on every copy. Nothing else without a model.
  void SetEnable(bool on);
  // Off without touching the materials; the model is forgotten.
  void Clear();

  void Update() override;

 private:
  // Starts the segment from the entry reached so far to entry `curIndex`.
  void MoveToEntry();

  MaterialCopyCache copies_;
};

}  // namespace orv
