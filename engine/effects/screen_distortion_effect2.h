#pragma once
// ScreenDistortionEffect2: a distortion ring that grows from a centre over the main camera's
// frame. Before the camera renders it is redirected into a reduced temporary texture; after it
// rendered that texture is drawn to the screen on the shared 30 x 25 grid with the ring's
// material, and given back, so the texture lives within one render. Each frame the ring grows by
// a step that itself grows by 0.005 per frame (at most 0.51); once the radius reaches its
// maximum the component disables itself, resets to its starting radius and calls its end
// callback once. The switchboard (ImageEffectManager) adds it, configures it and enables it after
// its delay. The material lives as long as the component.
//
// Main thread only: the frame step and the camera's before- and after-render callbacks.
#include <memory>

#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"

namespace orv {

class ScreenDistortionEffect2 : public host::Component {
 public:
  static inline int RadiusId = -1, CenterXId = -1, CenterYId = -1, WaveSizeId = -1;
  static inline int mPassNum = 0;

  std::shared_ptr<host::RenderTexture> mMainRT;
  std::shared_ptr<host::Material> mDistortionMaterial;
  std::shared_ptr<host::Mesh> mScreenMesh;
  host::Vector2 mCenter{0, 0};
  float mCurRadius = 0;
  float mOrgRadius = 0;
  float mBeginDelataRadius = 0;
  float mDeltaRadius = 0.01f;
  float mMaxRadius = 1.34f;
  float mWaveSize = 0;  // 2 pi over the wave size
  float mDelayTime = 0;
  float mDownSampleCount = 2;
  host::lua::FunctionRef mEndCallBack;
  bool mInitAll = false;

  // A wave size of 0 counts as a small positive one (the shader value is 2 pi over it).
  void Init(const host::Vector2& center, float curValue, float deltaValue, float maxValue,
            float waveSize, float delayTime, float sampleCnt, host::lua::FunctionRef endCallBack);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace orv
