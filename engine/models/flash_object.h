#pragma once
// FlashObject: a model's colour flash. While enabled, every per-model material copy of the model
// takes a colour between `srcColor` and `dstColor` that swings with the real time since start-up
// (one cycle every 2 / frequency seconds); switching it off puts the colour the model had before
// the flash back. It runs until switched off.
//
// Lives on the model's object; the model drives it (SetArg, SetEnable) and is referred to
// weakly. Main thread only.
#include <memory>

#include "engine/models/material_copy_cache.h"
#include "host/math/color.h"
#include "host/scene/component.h"

namespace orv {

class FlashObject : public host::Component {
 public:
  float frequency = 2;
  host::Color dstColor = host::Color::red();
  host::Color srcColor = host::Color::white();
  host::Color rawColor = host::Color::white();
  std::weak_ptr<ModelData> modelData;

  // Stores the model and colours and reads the colour to restore; without a model, or when the
  // model's first copy has no "_Color", the flash stays off (the latter with a warning).
  void SetArg(const std::shared_ptr<ModelData>& model, const host::Color& src,
              const host::Color& dst, float fre);
  // On: enabled when the first copy has "_Color". Off: the raw colour back, disabled, the model
  // forgotten. Nothing without a model.
  void SetEnable(bool on);

  void Update() override;

 private:
  MaterialCopyCache copies_;
};

}  // namespace orv
