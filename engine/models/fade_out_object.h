#pragma once
// FadeOutObject: an alpha fade of a model. The fade puts transparent materials of its own (one per
// material copy of the model, with the transparent version of its shader) on the model's skinned
// renderer and steps their alpha by a fixed amount per frame from `mBeginAlpha` toward
// `mEndAlpha` for `mDuration` seconds of game time; at the end the model's copies go back on the
// renderer and the Lua callback runs once. A restart during a fade keeps the transparent
// materials and starts over from the new begin alpha; the earlier callback is dropped uncalled.
// A fade of no duration ends at once with its callback.
//
// Whenever it is disabled or destroyed the model's copies go back, its own materials are
// destroyed and a pending callback is dropped uncalled.
//
// Lives on the model's object; the model starts it through SetArg and is referred to weakly.
// Main thread only.
#include <memory>
#include <vector>

#include "host/lua/ref.h"
#include "host/math/color.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class ModelData;

class FadeOutObject : public host::Component {
 public:
  using MaterialList = std::vector<std::shared_ptr<host::Material>>;

  host::Color mOriginalColor = host::Color::white();
  float mCurAlpha = 0;
  float mCurDuration = 0;
  bool mOpened = false;
  float mDeltaAlpha = 0;
  float mBeginAlpha = 0;
  float mEndAlpha = 1;
  float mDuration = 2;
  host::lua::FunctionRef mCallBack;
  // The model's copies saved at the start, and this fade's transparent materials.
  MaterialList mRawMaterials;
  MaterialList mMaterials;
  std::weak_ptr<ModelData> mModel;

  // Starts the fade, or restarts the running one. The callback is kept only when the fade runs.
  void SetArg(const std::shared_ptr<ModelData>& model, float beginAlpha, float endAlpha,
              float duration, host::lua::FunctionRef callBack);

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Enabled with transparent materials on the renderer, or disabled when the model cannot fade.
  void SetUp(ModelData& model);
  void WriteAlpha();
  // The end of the fade: stopped and off, then the callback once.
  void Finish();
  // The saved copies back on the renderer (or the model's normal materials when one is gone).
  void RestoreRawMaterials();
  // Restores, destroys the own materials, forgets the model, drops the callback.
  void Stop();
};

}  // namespace orv
