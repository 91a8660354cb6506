#pragma once
// CinemaMotionBlur: the cinematic camera's motion blur: after init (called by the asset) its
// strength ramps up by a twentieth of the target per frame, it holds for `mLastTime` seconds and
// then fades its sample distance by 0.02 a frame until it disables itself. The reduced blur
// textures are the screen over the down-sample count (over the default 4 before init; a count
// of 0 counts as 1; never below 1 pixel). As an image effect of its camera it blurs the frame
// through two reduced temporaries it takes and gives back within the call; with no sample
// distance or no material it copies the frame unchanged. Main thread only.
#include <memory>

#include "engine/effects/cinema_image_effect.h"
#include "host/render/render_image_handler.h"

namespace orv {

class CinemaMotionBlur : public CinemaImageEffect, public host::RenderImageHandler {
 public:
  static inline int SampleDistId = -1, SampleStrengthId = -1, BlurTexId = -1;

  int mDownSampleCount = 4;
  float mSampleDist = 0.26f;
  float mSampleStrength = 2.94f;
  float mLastTime = 0.2f;
  float mPassTime = 0;
  float mDelayTime = 0;
  float mBeginSampleDist = -1;
  bool mBeginDistude = false;
  static inline int mWidth = 0, mHeight = 0;
  float strengthAddend = 0;
  float nowStrength = 0;

  void init(int count, float dist, float strength, float lastTime, float delayTime);
  // The size of the reduced textures.
  int ReducedWidth() const;
  int ReducedHeight() const;

  void Awake() override;
  void Update() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CinemaMotionBlur>(*this);
  }

 private:
  bool warned_no_material_ = false;
};

}  // namespace orv
