#pragma once
// OverDraw: the overdraw view on a camera's object. While on, the camera renders every object
// with an overdraw-counting replacement shader (matched by the "Queue" tag), each layer adding
// "overBaseValue" to the red channel; every kMeasureEveryFrames frames it renders one frame into
// a temporary texture, draws that to the screen, reads the screen back and turns the red sum into
// the overdraw ratio (layers per pixel) that the on-screen label shows.
//
// Added by the image-effect switchboard and left on the camera (switched with SetEnableOverDraw).
// Owns its temporary texture and blit material. Main thread only.
#include <memory>

#include "host/scene/component.h"

namespace orv {

namespace host {
class Camera;
class Material;
class RenderTexture;
class Shader;
}  // namespace host

class OverDraw : public host::Component {
 public:
  static constexpr const char* kCalcOverDrawShader = "K7/Util/CalOverDraw";
  static constexpr const char* kBlitScreenShader = "K7/ScreenEffect/FlashScreen_Effect_Shader";
  // The first frame after switching on is measured, then one in this many.
  static constexpr int kMeasureEveryFrames = 30;

  bool mEnableCalcOverDraw = false;
  std::shared_ptr<host::Shader> mCalcOverDrawShader;
  std::shared_ptr<host::Shader> mBlitScreenShader;
  std::shared_ptr<host::Material> mBlitScreenMat;
  std::shared_ptr<host::RenderTexture> mOverDrawTexture;
  float mOverDrawRatio = -1;
  float mOverDrawBaseValue = 0.05f;

  // Without the counting shader the view stays off (warned). Enables or disables the component.
  void SetEnableOverDraw(bool open);

  // The ratio of one screen read-back: the sum of the red channel over base value and pixel
  // count; -1 for an empty rectangle or a base value of 0.
  static float MeasureScreen(int width, int height, float base_value);

  void Awake() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnGui() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<host::Camera> OwnCamera() const;
  void ApplyMode();
  void ReleaseOverDrawTexture();

  int mFramesToMeasure = 0;
};

}  // namespace orv
