#pragma once
// BloomOptimized: the switchboard's bloom. The bright parts of the main camera's frame (above
// `threshold`) are taken into a reduced texture (a quarter of each side at Low, half at High),
// blurred `blurIterations` times with a vertical and a horizontal pass (the Sgx passes for
// `BlurType::Sgx`) and added back over the frame at `intensity`. Its temporaries are taken and
// given back within the call. Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/render/render_image_handler.h"

namespace orv {

class BloomOptimized : public ImageEffectBase, public host::RenderImageHandler {
 public:
  enum class Resolution : int { Low = 0, High = 1 };
  enum class BlurType : int { Standard = 0, Sgx = 1 };

  static constexpr const char* kShaderName = "K7/ScreenEffect/FastBloom";
  static inline const int ParameterId = host::Shader::PropertyToID("_Parameter");
  static inline const int BloomId = host::Shader::PropertyToID("_Bloom");

  float threshold = 0.25f;
  float intensity = 0.75f;
  float blurSize = 1.0f;
  int blurIterations = 1;
  Resolution resolution = Resolution::Low;
  BlurType blurType = BlurType::Standard;

  // Any resolution but Low works as High, any blur type but Standard as Sgx.
  void SetArg(int _resolution, int _blurType, float _threshold, float _intensity, float _blurSize,
              int _iterations);

  void Awake() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
};

}  // namespace orv
