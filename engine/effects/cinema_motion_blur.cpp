#include "engine/effects/cinema_motion_blur.h"

#include <algorithm>

#include "host/loop/time.h"
#include "host/screen/screen.h"

namespace orv {

namespace {

void EnsureIds() {
  if (CinemaMotionBlur::SampleDistId != -1) return;
  CinemaMotionBlur::SampleDistId = host::Shader::PropertyToID("_SampleDist");
  CinemaMotionBlur::SampleStrengthId = host::Shader::PropertyToID("_SampleStrength");
  CinemaMotionBlur::BlurTexId = host::Shader::PropertyToID("_BlurTex");
}

}  // namespace

void CinemaMotionBlur::Awake() {
  EnsureIds();
  shader = host::Shader::Find("K7/ScreenEffect/MotionBlurScreen_Effect_Shader");
}

void CinemaMotionBlur::init(int count, float dist, float strength, float lastTime,
                            float delayTime) {
  EnsureIds();
  mDownSampleCount = std::max(count, 1);
  mSampleDist = dist;
  mBeginSampleDist = dist;
  mSampleStrength = strength;
  mLastTime = lastTime;
  mDelayTime = delayTime;
  mPassTime = 0;
  strengthAddend = strength / 20;
  if (const auto& m = material()) m->SetFloat(SampleStrengthId, nowStrength);
  mWidth = host::Screen::width() / mDownSampleCount;
  mHeight = host::Screen::height() / mDownSampleCount;
}

int CinemaMotionBlur::ReducedWidth() const {
  return mWidth > 0 ? mWidth : host::Screen::width() / std::max(mDownSampleCount, 1);
}

int CinemaMotionBlur::ReducedHeight() const {
  return mHeight > 0 ? mHeight : host::Screen::height() / std::max(mDownSampleCount, 1);
}

void CinemaMotionBlur::Update() {
  EnsureIds();
  // One step a frame: before init the step is 0 and nothing ramps.
  if (nowStrength < mSampleStrength && strengthAddend > 0) {
    nowStrength += strengthAddend;
    if (const auto& m = material()) m->SetFloat(SampleStrengthId, nowStrength);
  }
  mPassTime += host::Time::deltaTime();
  if (mPassTime <= mLastTime) return;
  mSampleDist -= 0.02f;
  if (mSampleDist < 0.009f) {
    SetEnabled(false);
    mPassTime = 0;
    mSampleDist = mBeginSampleDist;
  }
}

}  // namespace orv
