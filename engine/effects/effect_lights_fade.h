#pragma once
// EffectLightsFade: on an effect's light, builds once (when the component is created) a clip
// "light_fade" that fades the light's intensity in from 0 to its current value over
// `fadeInTime` and out to 0 over the last `fadeOutTime` of `totalTime`, and plays it. Template
// data: {"totalTime": s, "fadeInTime": s, "fadeOutTime": s}. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "host/anim/animation_curve.h"
#include "host/render/light.h"
#include "host/scene/component.h"

namespace orv {

class EffectLightsFade : public host::Component {
 public:
  float totalTime = 1;
  float fadeInTime = 0;
  float fadeOutTime = 1;
  std::shared_ptr<host::Light> dynamicLight;

  // The intensity keys for a light at `peak` (fade times already clamped as Awake does).
  static std::vector<host::Keyframe> FadeKeys(float peak, float total, float fadeIn, float fadeOut);

  void Awake() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<EffectLightsFade>(*this);
  }
};

}  // namespace orv
