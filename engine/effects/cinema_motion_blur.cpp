/*
 * Drives a screen blur whose strength rises and whose sample distance later falls, both stepped
 * once per update. init stores the targets and the step, Update moves the values, and
 * OnRenderImage passes the current distance on while the strength travels as a material property.
 * The shader property ids are static and shared; Awake, init, Update and OnRenderImage each
 * resolve them first, so none relies on another having run.
 */
#include "engine/effects/cinema_motion_blur.h"

#include <algorithm>

#include "engine/effects/image_effects.h"
#include "engine/log/q_log.h"
#include "host/loop/time.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"
#include "host/screen/screen.h"

namespace orv {

namespace {

void EnsureIds() {
  // The three ids are set together, so one that is no longer -1 vouches for the others.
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
  // The count divides the screen size below, so it must not be 0.
  mDownSampleCount = std::max(count, 1);
  mSampleDist = dist;
  mBeginSampleDist = dist;
  mSampleStrength = strength;
  mLastTime = lastTime;
  mDelayTime = delayTime;
  mPassTime = 0;
  // A strength of 2 gives 0.1 per update, so a climb from 0 takes about 20 of them.
  strengthAddend = strength / 20;
  if (const auto& m = material()) m->SetFloat(SampleStrengthId, nowStrength);
  mWidth = host::Screen::width() / mDownSampleCount;
  mHeight = host::Screen::height() / mDownSampleCount;
}

int CinemaMotionBlur::ReducedWidth() const {
  return ImageEffects::ReducedSide(mWidth, host::Screen::width(), mDownSampleCount);
}

int CinemaMotionBlur::ReducedHeight() const {
  return ImageEffects::ReducedSide(mHeight, host::Screen::height(), mDownSampleCount);
}

void CinemaMotionBlur::Update() {
  EnsureIds();
  // One step a frame: before init the step is 0 and nothing ramps.
  if (nowStrength < mSampleStrength && strengthAddend > 0) {
    nowStrength += strengthAddend;
    if (const auto& m = material()) m->SetFloat(SampleStrengthId, nowStrength);
  }
  mPassTime += host::Time::deltaTime();
  // The clock runs from init, so the ramp-up uses part of the hold time.
  if (mPassTime <= mLastTime) return;
  // From 0.26, the distance falls below the 0.009 limit on the 13th step.
  mSampleDist -= 0.02f;
  if (mSampleDist < 0.009f) {
    SetEnabled(false);
    mPassTime = 0;
    // The starting distance is put back after the fade, since the field itself was worn down by
    // it.
    mSampleDist = mBeginSampleDist;
  }
}

void CinemaMotionBlur::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                     const std::shared_ptr<host::RenderTexture>& destination) {
  EnsureIds();
  const std::shared_ptr<host::Material>& m = material();
  // The flag limits the error to one per component; with a distance of 0 the frame is copied
  // anyway, so nothing is reported.
  if (!m && mSampleDist != 0 && !warned_no_material_) {
    QLog::LogError("CinemaMotionBlur: no shader to blur with, the frame is copied unchanged");
    warned_no_material_ = true;
  }
  ImageEffects::RenderMotionBlur(m, source, destination, mSampleDist, ReducedWidth(),
                                 ReducedHeight());
}

}  // namespace orv
