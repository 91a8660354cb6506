#pragma once
// BlinkObjectRimLight: a rim-light blink of a model. Enabling it puts the rim-light shader on the
// model's material copies with the given rim power; while enabled "_RimColor" rises from
// `srcColor` to `dstColor` at half the duration and falls back, over `duration` seconds of
// unscaled time; then the model's normal materials come back and it switches itself off.
//
// Lives on the model's object; the model drives it (SetArg, SetEnable, Clear) and is referred to
// weakly. Main thread only.
#include <memory>

#include "engine/models/material_copy_cache.h"
#include "host/math/color.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

class BlinkObjectRimLight : public host::Component {
 public:
  static constexpr const char* kShaderName = "K7/ModelEffect/RimLight";

  float duration = 0.3f;
  float accuTime = 0;
  float speed = 0;
  float rimPower = 1;
  host::Color srcColor = host::Color::black();
  host::Color dstColor = host::Color::yellow();
  std::weak_ptr<ModelData> modelData;
  // The rim-light shader, shared by every component.
  static std::shared_ptr<host::Shader> sh;

  void SetArg(const std::shared_ptr<ModelData>& model, float dur, float _rimPower,
              const host::Color& _srcColor, const host::Color& _dstColor);
  // On: the rim shader and power on the model's copies, from the start. Off: the model's normal
  // materials back. Nothing without a model.
  void SetEnable(bool on);
  // Off without touching the materials; the model is forgotten.
  void Clear();

  void Update() override;

 private:
  MaterialCopyCache copies_;
};

}  // namespace orv
