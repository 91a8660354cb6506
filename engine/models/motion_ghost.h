#pragma once
// MotionGhost: a screen-space motion ghost for a camera (nothing in the engine adds or drives
// it). A second camera, "motionGhostCamera", copies the main camera, looks straight down and
// renders only the user layer into a texture once every `mSampleIntervalTime` seconds; the
// camera's image is then blended with an accumulated copy of those renders that fades by
// `mFalloffFactor` each time. The three textures are always 1024 x 512 (the size worked out from
// the screen is only logged). Without image-effect support or the ghost shader it stays off.
//
// Lives on the camera's object; the ghost camera object and the three temporary textures are
// owned here (the textures are given back by SetDisable). Main thread only.
#include <memory>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/render_image_handler.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"

namespace orv {

class ModelData;

class MotionGhost : public host::Component, public host::RenderImageHandler {
 public:
  static constexpr int kTexWidth = 1024;
  static constexpr int kTexHeight = 512;

  // The size a screen of w x h would give at the texture scale (what is logged).
  static void ComputeTextureSize(int screenWidth, int screenHeight, int textureScale, int& width,
                                 int& height);

  void SetArg(const std::shared_ptr<ModelData>& model, const host::Color& color, float sampleTime,
              int textureScale, float falloffFactor, float closeDelay);
  void Open();
  void Close();
  // Off, textures given back, model forgotten.
  void SetDisable();

  void Awake() override;
  void Update() override;
  void OnPreRender() override;
  void OnDestroy() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
  std::shared_ptr<host::Component> Clone() const override;

  bool IsSupported() const { return mIsSupported; }
  bool IsOpen() const { return mOpen; }
  const std::shared_ptr<host::Camera>& GetGhostCamera() const { return mGhostCamera; }
  const std::shared_ptr<host::RenderTexture>& GetAccumulationTex() const {
    return mAccumulationTex;
  }
  const std::shared_ptr<host::RenderTexture>& GetGhostTex() const { return mGhostTex; }
  const std::shared_ptr<host::RenderTexture>& GetPreGhostTex() const { return mPreGhostTex; }
  const std::shared_ptr<host::Material>& GetMaterial() const { return mMotionGhostMaterial; }

 private:
  void Init();
  void InitTextures();
  void ReleaseTextures();
  std::shared_ptr<host::RenderTexture> MakeTexture() const;

  std::shared_ptr<host::Material> mMotionGhostMaterial;
  float mFalloffFactor = 0.97f;
  host::Color mGhostColor{1, 1, 1, 1};
  float mCloseDelaytime = 2;
  float mCurCloseAccumulateTime = 0;
  float mSampleIntervalTime = 0.15f;
  float mCurSampleAccumulateTime = 0;
  std::shared_ptr<host::Camera> mGhostCamera;
  std::shared_ptr<host::Transform> mGhostCameraTrans;
  std::shared_ptr<host::RenderTexture> mAccumulationTex;
  std::shared_ptr<host::RenderTexture> mGhostTex;
  std::shared_ptr<host::RenderTexture> mPreGhostTex;
  host::Vector3 mPreScreenPos;
  host::Vector3 mCurScreenPos;
  std::weak_ptr<ModelData> mGhostModel;
  host::Vector3 mGhostCameraPrePos;
  bool mOpen = false;
  bool mIsSupported = false;
  bool mInitedTexture = false;
  int mTextureScale = 2;
  int mTexWidth = -1;
  int mTexHeight = -1;
};

}  // namespace orv
