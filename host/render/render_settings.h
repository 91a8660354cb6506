#pragma once
// Scene-wide render settings as data: fog, the sky-box material, the lightmaps (colour textures in
// index order, which a renderer's lightmapIndex names) and their mode; and the application's frame
// pacing requests: the target frame rate (0: not set) and the priority of background loading.
// Nothing is drawn; the runner and tests read them back. Host::Reset returns them to defaults via
// Reset().
//
// Process-wide. Main thread only.
#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/render/material.h"
#include "host/render/texture.h"

namespace orv::host {

enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class LightmapsMode : int { NonDirectional = 0, CombinedDirectional = 1 };
enum class ThreadPriority : int { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };

struct LightmapData {
  std::shared_ptr<Texture2D> lightmapColor;
  std::shared_ptr<Texture2D> lightmapDir;
};

class RenderSettings {
 public:
  static bool fog();
  static void SetFog(bool on);
  static FogMode fogMode();
  static void SetFogMode(FogMode mode);
  static Color fogColor();
  static void SetFogColor(const Color& c);
  static float fogDensity();
  static void SetFogDensity(float d);
  static float fogStartDistance();
  static void SetFogStartDistance(float d);
  static float fogEndDistance();
  static void SetFogEndDistance(float d);
  static std::shared_ptr<Material> skybox();
  static void SetSkybox(std::shared_ptr<Material> m);
  static Color ambientLight();
  static void SetAmbientLight(const Color& c);

  static void Reset();
};

class LightmapSettings {
 public:
  static const std::vector<LightmapData>& lightmaps();
  static void SetLightmaps(std::vector<LightmapData> maps);
  static LightmapsMode lightmapsMode();
  static void SetLightmapsMode(LightmapsMode mode);
  static void Reset();
};

class Application {
 public:
  // Frames per second the game asks for; 0 when never set (the platform's default pace).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // negative counts as 0
  static ThreadPriority backgroundLoadingPriority();
  static void SetBackgroundLoadingPriority(ThreadPriority p);
  static void Reset();
};

}  // namespace orv::host
