/*
 * Holds the scene look, the lightmaps and the application settings as three separate process-wide
 * records, which the static accessors read and write directly. Each record's member initialisers
 * are its defaults, and each Reset assigns a fresh record, so resetting one group leaves the other
 * two as they were.
 */
#include "host/render/render_settings.h"

namespace orv::host {
namespace {

// Besides the fog values this carries the skybox and ambient light, so RenderSettings::Reset
// restores those too.
struct Fog {
  bool on = false;
  FogMode mode = FogMode::ExponentialSquared;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float density = 0.01f;
  float start = 0;
  float end = 300;
  std::shared_ptr<Material> skybox;
  Color ambient{0.2f, 0.2f, 0.2f, 1};
};

struct Lightmaps {
  std::vector<LightmapData> maps;
  LightmapsMode mode = LightmapsMode::NonDirectional;
};

struct App {
  int target_frame_rate = 0;
  ThreadPriority loading = ThreadPriority::BelowNormal;
};

// Built on first call, so it is ready even when another file's static initialiser asks for a
// setting.
Fog& F() {
  static Fog f;
  return f;
}
Lightmaps& L() {
  static Lightmaps l;
  return l;
}
App& A() {
  static App a;
  return a;
}

}  // namespace

bool RenderSettings::fog() { return F().on; }
void RenderSettings::SetFog(bool on) { F().on = on; }
FogMode RenderSettings::fogMode() { return F().mode; }
void RenderSettings::SetFogMode(FogMode mode) { F().mode = mode; }
Color RenderSettings::fogColor() { return F().color; }
void RenderSettings::SetFogColor(const Color& c) { F().color = c; }
float RenderSettings::fogDensity() { return F().density; }
void RenderSettings::SetFogDensity(float d) { F().density = d; }
float RenderSettings::fogStartDistance() { return F().start; }
void RenderSettings::SetFogStartDistance(float d) { F().start = d; }
float RenderSettings::fogEndDistance() { return F().end; }
void RenderSettings::SetFogEndDistance(float d) { F().end = d; }
std::shared_ptr<Material> RenderSettings::skybox() { return F().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> m) { F().skybox = std::move(m); }
Color RenderSettings::ambientLight() { return F().ambient; }
void RenderSettings::SetAmbientLight(const Color& c) { F().ambient = c; }
// The fresh record has a null skybox, so this also drops the reference held on the old material.
void RenderSettings::Reset() { F() = Fog(); }

// Refers to the live list: a later SetLightmaps or Reset changes what the caller sees and
// invalidates references to its elements. Copy it to keep it.
const std::vector<LightmapData>& LightmapSettings::lightmaps() { return L().maps; }
void LightmapSettings::SetLightmaps(std::vector<LightmapData> maps) { L().maps = std::move(maps); }
LightmapsMode LightmapSettings::lightmapsMode() { return L().mode; }
void LightmapSettings::SetLightmapsMode(LightmapsMode mode) { L().mode = mode; }
void LightmapSettings::Reset() { L() = Lightmaps(); }

int Application::targetFrameRate() { return A().target_frame_rate; }
// Negative rates are stored as 0, which is also the default: -1 reads back as 0, 60 as 60.
void Application::SetTargetFrameRate(int fps) { A().target_frame_rate = fps < 0 ? 0 : fps; }
ThreadPriority Application::backgroundLoadingPriority() { return A().loading; }
void Application::SetBackgroundLoadingPriority(ThreadPriority p) { A().loading = p; }
void Application::Reset() { A() = App(); }

}  // namespace orv::host
