#pragma once
// ScreenWaveEffect: a wave running over the whole screen. While enabled the main camera renders
// into the effect's texture (depth 24 while the planar shadows are on, else 16), and after each
// render that texture is drawn to the screen on the shared 30 x 25 grid with the wave material;
// the wave moves through the shader's own time and runs until switched off. The planar-shadow
// camera is rendered into the same texture after the main camera, and switched back on when the
// wave ends. The texture is held from Init (or enable) until the effect is disabled.
//
// Main thread only: the frame step and the camera's before- and after-render callbacks.
#include <memory>

#include "host/math/vector2.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"

namespace orv {

class ScreenWaveEffect : public host::Component {
 public:
  static inline int mPassNum = 0;

  std::shared_ptr<host::RenderTexture> mMainRT;
  std::shared_ptr<host::Material> mDistortionMaterial;
  std::shared_ptr<host::Mesh> mScreenMesh;
  float mDownSampleCount = 1;

  // Without the wave shader: a warning and the effect disables itself.
  void Init(float sampleCnt, const host::Vector2& center, float distanceFactor, float timeFactor,
            float totalFactor, float waveWidth);

  void OnEnable() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void MakeTexture(bool point_filter_when_full);
  void End();
};

}  // namespace orv
