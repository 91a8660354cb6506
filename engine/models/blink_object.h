#pragma once
// BlinkObject: a short brightness blink of a model. While enabled, "_intensity" of every
// per-model material copy goes from `fromIntensity` toward `toIntensity` along sin(seconds run),
// for `duration` seconds of unscaled time; then 1 is put back and the blink switches itself off.
// The first frame shows the start value; the target is reached only when the duration is at
// least pi/2 seconds.
//
// Lives on the model's object; the model drives it (SetArg, SetEnable, Clear) and is referred to
// weakly. Main thread only.
#include <memory>

#include "engine/models/material_copy_cache.h"
#include "host/scene/component.h"

namespace orv {

class BlinkObject : public host::Component {
 public:
  float duration = 0.3f;
  float accuTime = 0;
  float fromIntensity = 1;
  float toIntensity = 6;
  std::weak_ptr<ModelData> modelData;

  void SetArg(const std::shared_ptr<ModelData>& model, float dur, float to);
  // On: enabled from the start when the model's first copy has "_intensity", else off. Off:
  // "_intensity" 1 on every copy. Nothing without a model.
  void SetEnable(bool on);
  // Off without touching the materials; the model is forgotten.
  void Clear();

  void Update() override;

 private:
  MaterialCopyCache copies_;
};

}  // namespace orv
