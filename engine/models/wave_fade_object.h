#pragma once
// WaveFadeObject: a wave-shader fade of a model. Starting it gives every material copy of the
// model the wave shader with the given wave power and frequency; the copies' alpha then falls
// linearly from 1 to 0 over `mDuration` seconds of game time, after which the model's normal
// materials come back and the Lua callback runs once. A restart during a fade starts the alpha
// over and keeps the shader; the earlier callback is dropped uncalled. A fade of no duration ends
// at once with its callback.
//
// Whenever it is disabled or destroyed a pending callback is dropped uncalled.
//
// Lives on the model's object; the model starts it through SetArg and is referred to weakly.
// Main thread only.
#include <memory>

#include "engine/models/material_copy_cache.h"
#include "host/lua/ref.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

class WaveFadeObject : public host::Component {
 public:
  static constexpr const char* kShaderName = "K7/ModelEffect/ModelWave";
  static const int WavePowerId;
  static const int WaveFreqId;

  host::lua::FunctionRef mCallBack;
  float mDuration = 2;
  float mDeltaAlpha = 0;
  float mCurAlpha = 1;
  float mCurDuration = 0;
  bool mOpened = false;
  std::weak_ptr<ModelData> mModel;
  std::shared_ptr<host::Shader> sh;

  // Starts the wave fade, or restarts the running one; nothing without a model. The callback is
  // kept only when the fade runs.
  void SetArg(const std::shared_ptr<ModelData>& model, float wavePower, float waveFreq,
              float duration, host::lua::FunctionRef callBack);

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The model's normal materials back, off, then the callback once.
  void Finish(ModelData& model);
  void Stop();

  MaterialCopyCache copies_;
};

}  // namespace orv
