#pragma once
// MaskScreenDistortionEffect: distorts the screen only where marked objects are. The objects are
// put on the render layer SPECIALlAYER (the air-wall layer); an additional camera, a child
// "additionalDistortCam" of the main camera copying its settings, renders only that layer into a
// small mask texture (with the mask shader as replacement unless the alpha mask is used), and the
// main camera's frame, redirected into a texture of its own, is drawn to the screen on the shared
// 30 x 25 grid through a distortion material that reads the mask and a noise texture.
//
// The component counts its own delay from SetArg; once it has passed, the set-up runs (shaders,
// material, additional camera) and the distortion shows for `mDuration` seconds, after which the
// component disables itself. One additional camera per main camera: a second component refuses
// to start. The mask and frame textures are held while the effect is enabled and given back when
// it is disabled; the additional camera is destroyed with the component.
//
// Main thread only: the frame step and the camera's before- and after-render callbacks.
#include <memory>
#include <string>

#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/component.h"

namespace orv {

class MaskScreenDistortionEffect : public host::Component {
 public:
  // The render layer of the objects that form the mask.
  static int SPECIALlAYER();

  float mDistortTimeFactor = 0.15f;
  float mDistortStrength = 0.01f;
  std::shared_ptr<host::Texture2D> mNoiseTexture;
  float mDelayTime = 0;
  float mDuration = 10;
  bool mUseAlphaMask = false;
  bool mTestMode = false;
  std::shared_ptr<host::Shader> mMaskObjShader;
  float mMaskTexDownSampleCount = 4;
  float mMainTexDownSampleCount = 1;
  std::shared_ptr<host::Camera> mAdditionalCam;
  std::shared_ptr<host::RenderTexture> mMaskRT, mMainRT;
  std::shared_ptr<host::Material> mDistortionMaterial;
  std::shared_ptr<host::Mesh> mScreenMesh;
  bool mInited = false;
  bool mCanEnable = false;
  bool mBegined = false;
  float mCurPassTime = 0;

  // Restarts the delay with the new values; the noise texture is the main asset of
  // "model/auxTexture/commonTexture/<noiseTexture>.assetpk".
  void SetArg(float distortTimeFactor, float distortStrength, float delayTime, float duration,
              bool useAlphaMask, const std::string& noiseTexture, float maskDownSample,
              float mainDownSample);

  void OnEnable() override;
  void Update() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetUp();
  // Makes the additional camera when there is none; false when it cannot run.
  bool PrepareCamera();
  // Re-applies the additional camera's settings; false without a main camera component.
  bool ConfigureCamera();
  void ApplyReplacement();
  void WriteMaterial();
  void ReleaseTextures();
};

}  // namespace orv
