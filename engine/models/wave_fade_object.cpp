/*
 * Fades a model out through its material copies. SetArg swaps the shader and resets the clock,
 * Update lowers the alpha each frame, and Finish restores the model and reports to the script.
 * mOpened tells a running fade from a fresh start, and Stop is the common way back to idle.
 */
#include "engine/models/wave_fade_object.h"

#include <algorithm>
#include <utility>

#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/lua/stack.h"

namespace orv {

const int WaveFadeObject::WavePowerId = host::Shader::PropertyToID("_WavePower");
const int WaveFadeObject::WaveFreqId = host::Shader::PropertyToID("_WaveFreq");

void WaveFadeObject::Awake() { sh = ShaderManager::Instance().FindShader(kShaderName); }

void WaveFadeObject::SetArg(const std::shared_ptr<ModelData>& model, float wavePower,
                            float waveFreq, float duration, host::lua::FunctionRef callBack) {
  if (!model) {
    SetEnabled(false);
    return;
  }
  mCallBack.Release();
  mModel = model;
  copies_.Clear();
  mCurAlpha = 1;
  mDuration = duration;
  // Written as a negation so that zero, negative and NaN durations all count as instant and the
  // division is never reached with them.
  const bool instant = !(duration > 0);
  mDeltaAlpha = instant ? 0 : 1 / duration;
  mCurDuration = 0;
  // A restart skips this block, so its wave power and frequency are not applied.
  if (!mOpened) {
    if (!sh) Awake();  // added to an inactive object: not awake yet
    SetEnabled(true);
    for (const auto& m : model->GetCopyMaterials()) {
      if (!host::Alive(m)) continue;
      m->SetShader(sh);
      m->SetFloat(WavePowerId, wavePower);
      m->SetFloat(WaveFreqId, waveFreq);
    }
  }
  mOpened = true;
  if (!enabled()) return;
  mCallBack = std::move(callBack);
  if (instant) {
    mCurAlpha = 0;
    Finish(*model);
  }
}

void WaveFadeObject::Update() {
  auto model = mModel.lock();
  if (!model) {
    SetEnabled(false);
    mOpened = false;
    return;
  }
  mCurDuration += host::Time::deltaTime();
  // With a duration of 2, mDeltaAlpha is 0.5 and the alpha is 0.75 after half a second.
  if (mCurDuration > mDuration) {
    Finish(*model);
    return;
  }
  mCurAlpha = std::max(0.0f, 1 - mCurDuration * mDeltaAlpha);
  for (const auto& m : copies_.Get(*model)) {
    if (!host::Alive(m)) continue;
    host::Color c = m->GetColor(ShaderManager::ColorId);
    c.a = mCurAlpha;
    m->SetColor(ShaderManager::ColorId, c);
  }
}

void WaveFadeObject::Finish(ModelData& model) {
  model.SetNormalEffect();
  // Moved out first because Stop, which also runs from OnDisable, releases mCallBack.
  host::lua::FunctionRef callBack = std::move(mCallBack);
  mCallBack = {};
  Stop();
  SetEnabled(false);
  // Last, once the fade is over: the callback may start the next fade.
  callBack.Call();
  callBack.Release();
}

void WaveFadeObject::Stop() {
  mOpened = false;
  mModel.reset();
  copies_.Clear();
  mCallBack.Release();
}

void WaveFadeObject::OnDisable() { Stop(); }

void WaveFadeObject::OnDestroy() { Stop(); }

}  // namespace orv
