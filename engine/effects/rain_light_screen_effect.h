#pragma once
// RainLightScreenEffect: the lightning flash of the rain. While a flash runs the main camera
// renders into a full-screen texture of the effect, which is then drawn to the screen on the
// shared 2 x 2 grid with the flash material, brightened by a factor that follows one of two
// patterns (twice or thrice, chosen at random per flash) over the flash time. The lightning
// sprite, the camera's child "light" made by the weather, shows while the pattern falls, each time
// with a random frame of its sprite sheet. The planar-shadow camera is rendered into the same
// texture, and switched back on when the flash ends. The texture is held while the flash runs.
//
// Random numbers come from the process-wide seeded source. Main thread only.
#include <array>
#include <memory>

#include "engine/effects/image_effect_base.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"

namespace orv {

class RainLightScreenEffect : public ImageEffectBase {
 public:
  std::shared_ptr<host::RenderTexture> mainRT;
  std::shared_ptr<host::Mesh> screenMesh;
  float intensity = 0;
  float mPastTime = 0;
  float mTotalTime = 1;
  float max_intensity = 1;
  bool is_show_light = false;
  static constexpr std::array<float, 5> flash_twice_intensitys{0, 0.8f, 0.3f, 1, 0};
  static constexpr std::array<float, 5> flash_twice_times{0, 0.2f, 0.45f, 0.65f, 1};
  static constexpr std::array<float, 7> flash_thrice_intensitys{0, 0.7f, 0.3f, 1, 0.5f, 0.75f, 0};
  static constexpr std::array<float, 7> flash_thrice_times{0, 0.1f, 0.2f, 0.5f, 0.6f, 0.75f, 1};
  int cur_state = 0;
  std::shared_ptr<host::MeshRenderer> light_renderer;
  int lightSpriteFrame = 4;
  // The pattern in use (one of the tables above).
  const float* flash_intensitys = flash_thrice_intensitys.data();
  const float* flash_times = flash_thrice_times.data();

  // Starts one flash (and enables the component).
  void LightScreen(float totalTime, float intensity, int lightSpriteFrame);

  // Takes its mesh, shader and sprite; no support check.
  void Start() override;
  void Update() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ShowSprite(bool show);
  void End();
};

}  // namespace orv
