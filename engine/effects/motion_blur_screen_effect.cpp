/*
 * Steps a blur through a hold and a fade and draws it each frame. init sets the start values,
 * Update holds until mPassTime exceeds mLastTime and then shrinks mSampleDist, and OnRenderImage
 * passes the current distance to the shared blur routine. strength_written_ tracks whether the
 * present material already has the strength, since the material can be replaced between runs.
 */
#include "engine/effects/motion_blur_screen_effect.h"

#include <algorithm>
#include <utility>

#include "engine/effects/image_effects.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/screen/screen.h"

namespace orv {

void MotionBlurScreenEffect::Awake() { shader = ShaderManager::Instance().FindShader(kShaderName); }

void MotionBlurScreenEffect::init(int count, float dist, float strength, float lastTime,
                                  float delayTime, host::lua::FunctionRef callBack) {
  // The lower bound also keeps the divisions below from dividing by zero.
  mDownSampleCount = std::max(count, kMinEffectCount);
  mSampleDist = dist;
  mSampleStrength = strength;
  mBeginSampleDist = dist;
  mLastTime = lastTime;
  mPassTime = 0;
  mDelayTime = delayTime;
  mEndCallBack = std::move(callBack);
  if (!shader) shader = ShaderManager::Instance().FindShader(kShaderName);
  strength_written_ = false;
  if (mSampleStrength > 0.00001f) WriteStrength();
  mWidth = host::Screen::width() / mDownSampleCount;
  mHeight = host::Screen::height() / mDownSampleCount;
}

void MotionBlurScreenEffect::SetArg(float sampleDist, float sampleStrength) {
  // mBeginSampleDist stays as init set it, so the end of a fade returns to that distance and not
  // to this one.
  mSampleDist = sampleDist;
  mSampleStrength = sampleStrength;
  WriteStrength();
  if (const auto& m = material()) m->SetFloat(SampleDistId, mSampleDist);
}

void MotionBlurScreenEffect::WriteStrength() {
  if (const auto& m = material()) {
    m->SetFloat(SampleStrengthId, mSampleStrength);
    strength_written_ = true;
  }
}

void MotionBlurScreenEffect::ReleaseMaterial() {
  strength_written_ = false;
  ImageEffectBase::ReleaseMaterial();
}

void MotionBlurScreenEffect::Update() {
  if (mPassTime > mLastTime) mBeginDistude = true;
  if (!mBeginDistude) {
    mPassTime += host::Time::deltaTime();
    return;
  }
  mSampleDist -= 0.02f;
  // The steps are per frame, not per second. From 0.26 the fade takes 13 frames: twelve steps
  // leave about 0.02 and the next falls below 0.009.
  if (mSampleDist >= 0.009f) return;
  mPassTime = 0;
  SetEnabled(false);
  // The state is put back before the callback, so a callback that calls init again keeps its new
  // values.
  mSampleDist = mBeginSampleDist;
  mBeginDistude = false;
  CallEndCallBack(mEndCallBack);
}

void MotionBlurScreenEffect::OnRenderImage(
    const std::shared_ptr<host::RenderTexture>& source,
    const std::shared_ptr<host::RenderTexture>& destination) {
  if (!strength_written_ && mSampleStrength > 0.00001f) WriteStrength();
  ImageEffects::RenderMotionBlur(
      material(), source, destination, mSampleDist,
      ImageEffects::ReducedSide(mWidth, host::Screen::width(), mDownSampleCount),
      ImageEffects::ReducedSide(mHeight, host::Screen::height(), mDownSampleCount));
}

}  // namespace orv
