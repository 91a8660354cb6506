#pragma once
// RainManager: rain over the scene. Falling streaks are the vertices of one mesh, moved on the
// processor each frame and seen only by an overlay camera ("RainCamera") placed far from the
// world that follows the main camera's horizontal movement; a handful of splash objects hop to
// the ground under the main camera; registered floor materials are switched to the water-flow
// shaders with a strength rising every frame; a lightning sprite under the main camera is moved
// at each flash and a Lua sound callback is called. Its assets come from one bundle (meshes
// "rain_LQ<size>" and "splash_LQ0".."splash_LQ9", textures "rain", "splash", "light" and
// "water_normal").
//
// One instance, a component on its own object "GlobaRainManagerObject" kept across scene loads,
// made on first use of GetInstance; its per-frame step is its own Update (the driver does not tick
// it). The scene driver clears it at every scene change (ChangeSceneToClear). It owns every object
// it creates (rain, splashes, splash root, lightning sprite, overlay camera) and destroys them at
// teardown; the floor materials stay registered until ChangeSceneToClear or RemoveTileMapMat, and
// their shaders are given back at teardown. The main camera comes from
// ImageEffectManager::GetMainCamera. Random numbers come from the process-wide seeded source
// (host::Random). Main thread only; the bundle arrives through the batch manager's completion
// callback in the frame loop.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

class WWWLoader;

enum class eRainRunState : int { None = 0, Load = 2, Update = 3, Release = 4 };

// One drop: four vertices of the streak mesh.
struct Rain {
  host::Vector3 dir;        // velocity
  host::Vector3 birth_pos;  // spawn origin at its last respawn
  host::Vector3 size_offset_pos1, size_offset_pos2, size_offset_pos3;  // vertices 1-3 from 0
};

struct RainInfo {
  int size = 1;  // picks the streak mesh "rain_LQ<size>"
  float speed = 40;
  std::shared_ptr<host::SceneObject> rainObject;
  std::vector<std::shared_ptr<host::SceneObject>> groupList;  // the placed rain objects
};

struct SplashInfo {
  bool open = true;
  std::shared_ptr<host::SceneObject> splash_root;
  bool active = false;
  int splashCount = 4;
  int meshCount = 10;
  std::vector<std::shared_ptr<host::Mesh>> meshes;
  std::vector<std::shared_ptr<host::SceneObject>> list;
  std::vector<float> times;                         // one per splash
  std::shared_ptr<host::SceneObject> splashObject;  // the template, also the first splash
};

struct LightInfo {
  bool open = true;
  float intervalTime = 20;
  float passTime = 0;
  float existTotalTime = 1;
  float intensity = 2;
  std::shared_ptr<host::Transform> lightSprite;
  int lightSpriteFrame = 4;
};

struct TileMapInfo {
  bool open = true;
  bool mapChange = false;  // materials registered since the last switch
  float maxWaterStrength = 0.15f;
  float curWaterStrength = 0;
  float colorIntensity = 0.9f;
  std::map<std::string, std::shared_ptr<host::Material>> matDic;         // texture name -> floor
  std::map<std::string, std::shared_ptr<host::Shader>> shaderRecordDic;  // its shader before
  std::shared_ptr<host::Texture> normal;
};

class RainManager : public host::Component {
 public:
  using FunctionRef = host::lua::FunctionRef;

  static constexpr float RAIN_AREA = 80;
  static constexpr float RAIN_AREA_HALF = 40;
  static constexpr float RAIN_HEIGHT = 40;
  static constexpr host::Vector3 RAIN_CAMERA_POS{-3000, 40, 0};
  // From the overlay camera to the drop spawn origin.
  static constexpr host::Vector3 RAIN_OFFSET{3000, -40, 0};
  static constexpr float kSplashTimeStep = 0.7f;
  static constexpr float kWaterStrengthStep = 0.002f;

  RainManager() = default;

  // The component on "GlobaRainManagerObject", made with its object when that does not exist.
  static std::shared_ptr<RainManager> GetInstance();
  // Tears down now when the holder object exists and carries the manager.
  static void ForceCloseRain();
  // Tests: destroys the holder object and forgets it.
  static void ResetForTests();

  void OpenRain(const std::string& path);
  void CloseRain();
  void DestroyRainImmediately();
  void ReleaseRain();
  void ChangeSceneToClear();
  void SetState(eRainRunState state) { m_state = state; }
  eRainRunState state() const { return m_state; }

  void SetRainArg(int size, float speed);
  void SetRainSpeed(float speed) { m_rain.speed = speed; }
  void SetSplashArg(bool open, int count);
  void SetLightScreenArg(bool open, float intervalTime, float intensity, float existTotalTime);
  void SetFloorWaterStrengthArg(bool open, float maxWaterStrength, float colorIntensity);
  void RegisterLightSoundFunc(FunctionRef func);
  void AddTileMapMat(const std::string& texName, std::shared_ptr<host::Material> material);
  void RemoveTileMapMat(const std::string& texName);
  void CreateRainCamera(float fieldOfView, float nearClipPlane, float farClipPlane, float height,
                        float rotationX, float rotationY, float rotationZ);

  // Builds the rain from the loaded bundle (only in state None).
  void InitInfo(const std::shared_ptr<WWWLoader>& loader);
  // One frame of the state machine; the component's Update.
  void Update() override;
  void OnDestroy() override;

  // Inspection (tests, diagnostics).
  const RainInfo& rain() const { return m_rain; }
  const SplashInfo& splash() const { return m_splash; }
  const LightInfo& light() const { return m_light; }
  const TileMapInfo& tileMap() const { return m_tileMap; }
  const std::vector<Rain>& rainList() const { return rain_list; }
  const std::shared_ptr<host::Mesh>& rainMesh() const { return rain_mesh; }
  const std::shared_ptr<host::Transform>& rainCamera() const { return m_rainCam; }

  // The running step (ForUpdate) over `frameTime`; public for the benchmark.
  void ForUpdate(float frameTime);

 private:
  void PlaceRain();
  void MoveDrops(float frameTime);
  void UpdateSplashes(float frameTime);
  void UpdateFloor();
  void UpdateLight(float frameTime);
  void Flash();
  // Teardown: DestroyAllObject, then RecoverShader.
  void Teardown();
  void DestroyAllObject();
  void RecoverShader();
  std::shared_ptr<host::Camera> MakeRainCamera(float fieldOfView, float nearClipPlane,
                                               float farClipPlane, const host::Vector3& euler);

  static inline std::shared_ptr<host::SceneObject> GlobaRainManagerObject;

  eRainRunState m_state = eRainRunState::None;
  std::shared_ptr<host::Transform> m_mainCam;
  std::shared_ptr<host::Transform> m_rainCam;
  host::Vector3 m_lastMainCamPos;
  RainInfo m_rain;
  SplashInfo m_splash;
  LightInfo m_light;
  TileMapInfo m_tileMap;
  FunctionRef m_playLightSound;
  std::shared_ptr<host::Mesh> rain_mesh;
  std::vector<host::Vector3> verts;
  std::vector<Rain> rain_list;
};

}  // namespace orv
