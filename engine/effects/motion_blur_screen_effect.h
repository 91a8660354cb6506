#pragma once
// MotionBlurScreenEffect: a radial blur of the main camera's frame. After `init` the switchboard
// counts its delay and enables it; it then holds its sample distance for `mLastTime` seconds,
// fades the distance by 0.02 a frame and, once it is below 0.009, switches itself off, restores
// the distance and calls its end callback once. The frame is blurred on reduced textures (the
// screen over the down-sample count, class-wide) taken and given back within the call.
// Main thread only.
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/lua/ref.h"
#include "host/render/render_image_handler.h"

namespace orv {

class MotionBlurScreenEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/MotionBlurScreen_Effect_Shader";
  static inline const int SampleDistId = host::Shader::PropertyToID("_SampleDist");
  static inline const int SampleStrengthId = host::Shader::PropertyToID("_SampleStrength");
  static inline const int BlurTexId = host::Shader::PropertyToID("_BlurTex");

  float mSampleDist = 0.26f;
  float mSampleStrength = 2.94f;
  float mDelayTime = 0;  // s, counted down by the switchboard
  int mDownSampleCount = 4;
  float mLastTime = 0.2f;  // s the blur holds before it fades
  float mPassTime = 0;
  host::lua::FunctionRef mEndCallBack;
  float mBeginSampleDist = -1;
  bool mBeginDistude = false;  // fading has begun
  static inline int mWidth = 0, mHeight = 0;

  // A count below 1 counts as 1.
  void init(int count, float dist, float strength, float lastTime, float delayTime,
            host::lua::FunctionRef callBack);
  void SetArg(float sampleDist, float sampleStrength);

  void Awake() override;
  void Update() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;

 protected:
  void ReleaseMaterial() override;

 private:
  // The strength is in a material that a switch-off destroyed: write it into the next one.
  bool strength_written_ = false;
  void WriteStrength();
};

}  // namespace orv
