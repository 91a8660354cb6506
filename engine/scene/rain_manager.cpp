/*
 * Runs a rain effect as a small state machine. OpenRain requests the bundle; its completion
 * callback calls InitInfo, which builds the objects and moves from None to Load. The next Update
 * places them and enters the running state, where ForUpdate moves the cameras, drops, splashes,
 * floor materials and lightning on every frame. CloseRain only marks the state for the next
 * Update, while the other closing calls tear down at once. Each teardown ends in None, the only
 * state from which rain can be opened or built.
 */
#include "engine/scene/rain_manager.h"

#include <algorithm>
#include <utility>

#include "engine/effects/image_effect_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"
#include "engine/resources/www_loader.h"
#include "engine/resources/www_loader_batch.h"
#include "host/loop/time.h"
#include "host/lua/call.h"
#include "host/math/quaternion.h"
#include "host/math/random.h"
#include "host/render/camera.h"
#include "host/scene/layer_mask.h"

namespace orv {

namespace {

using host::Vector3;

// Clears the caller's own pointer too, so a member passed in is null afterwards and a repeated
// teardown passes over it.
void DestroyObject(std::shared_ptr<host::SceneObject>& obj) {
  if (host::Alive(obj)) host::Object::Destroy(obj);
  obj.reset();
}

// Null when the asset is absent or has another type. Only a missing streak mesh stops the build,
// so the other callers go on with a null asset.
template <typename T>
std::shared_ptr<T> LoadAsset(const std::shared_ptr<WWWLoader>& loader, const std::string& name,
                             host::AssetKind kind) {
  auto asset = std::dynamic_pointer_cast<T>(loader->Load(name, kind));
  if (!host::Alive(asset)) QLog::LogWarning("RainManager: the rain bundle has no {0}", name);
  return asset;
}

std::shared_ptr<host::Material> MakeMaterial(const std::string& shader,
                                             std::shared_ptr<host::Texture> texture) {
  auto material = host::Material::Create(ShaderManager::Instance().FindShader(shader));
  if (texture) material->SetTexture(ShaderManager::MainTexId, std::move(texture));
  return material;
}

// An object on the "Water" layer that shows `mesh` with `material`.
std::shared_ptr<host::SceneObject> MakeMeshObject(const std::string& name,
                                                  std::shared_ptr<host::Mesh> mesh,
                                                  std::shared_ptr<host::Material> material) {
  auto obj = host::SceneObject::Create(name);
  obj->SetLayer(host::LayerMask::NameToLayer("Water"));
  obj->AddComponent<host::MeshFilter>()->SetSharedMesh(std::move(mesh));
  obj->AddComponent<host::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return obj;
}

// A unit quad in the xy plane facing -z, as the platform's primitive.
std::shared_ptr<host::Mesh> MakeQuad() {
  // Both triangles share the diagonal from vertex 0 to vertex 1 and run clockwise when seen from
  // -z. Changing the index order of one would turn it away from the viewer.
  auto quad = host::Mesh::Create("Quad");
  quad->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}});
  quad->SetUV({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  quad->SetTriangles({0, 1, 2, 1, 0, 3});
  return quad;
}

}  // namespace

// ---- Instance ---------------------------------------------------------------------------------

std::shared_ptr<RainManager> RainManager::GetInstance() {
  if (!host::Alive(GlobaRainManagerObject)) {
    GlobaRainManagerObject = host::SceneObject::Create("GlobaRainManagerObject");
    host::Object::DontDestroyOnLoad(GlobaRainManagerObject);
    return GlobaRainManagerObject->AddComponent<RainManager>();
  }
  // The holder can outlive its component, so a missing one is added to the existing object instead
  // of making a second holder.
  auto manager = GlobaRainManagerObject->GetComponent<RainManager>();
  return manager ? manager : GlobaRainManagerObject->AddComponent<RainManager>();
}

void RainManager::ForceCloseRain() {
  if (!host::Alive(GlobaRainManagerObject)) return;
  if (auto manager = GlobaRainManagerObject->GetComponent<RainManager>()) {
    manager->Teardown();
    manager->m_state = eRainRunState::None;
  }
}

void RainManager::ResetForTests() {
  if (host::Alive(GlobaRainManagerObject)) host::Object::DestroyImmediate(GlobaRainManagerObject);
  GlobaRainManagerObject.reset();
}

// Does the same work as a teardown. The floor materials come from outside and can outlive this
// component, so they must get their shaders back here.
void RainManager::OnDestroy() {
  DestroyAllObject();
  RecoverShader();
}

// ---- Control ----------------------------------------------------------------------------------

void RainManager::OpenRain(const std::string& path) {
  QLog::Log("OpenRain");
  // The state stays None until InitInfo succeeds, so this check stops a new request only once a
  // rain has been built or is closing.
  if (m_state != eRainRunState::None) return;
  // Each rain starts with dry floors and a full interval before its first flash.
  m_light.passTime = 0;
  m_tileMap.curWaterStrength = 0;
  m_splash.splash_root.reset();
  m_splash.active = false;
  BatchManager* batches = BatchManager::instance();
  if (!batches) return;
  // The bundle can arrive after the manager is gone; a weak pointer keeps the callback from
  // extending its life.
  std::weak_ptr<RainManager> self = std::static_pointer_cast<RainManager>(shared_from_this());
  auto batch = batches->CreateBatchLoader(
      [self](const std::shared_ptr<WWWLoaderBatch>& b) {
        auto manager = self.lock();
        if (!WWWLoaderBatch::CheckBatchValid(b)) return;
        if (host::Alive(manager) && !b->dependentLoaderQueue().empty()) {
          manager->InitInfo(b->dependentLoaderQueue().front());
        }
        // The count drops only after InitInfo has taken its assets from the loader, and also when
        // the manager no longer exists.
        b->SetBatchRefCount(b->BatchRefCount() - 1);
      },
      nullptr, false);
  batch->SetBatchName("rainObject");
  batches->AddDependentLoaderToBatch(batch, CommonProxy::GetAssetPath(path), nullptr,
                                     AssetPRI::DownloadPRI_Common);
  batch->CmpInsertElementToBatch();
}

// Deferred: the objects live until the next Update handles Release, and an OpenRain before then is
// ignored because the state is not None.
void RainManager::CloseRain() {
  QLog::Log("ColseRain");
  m_state = eRainRunState::Release;
}

void RainManager::DestroyRainImmediately() {
  Teardown();
  m_state = eRainRunState::None;
}

void RainManager::ReleaseRain() { DestroyRainImmediately(); }

void RainManager::ChangeSceneToClear() {
  // Must come before the clear: RecoverShader looks the materials up in `matDic`, and with an
  // empty map they would keep the water shaders.
  ForceCloseRain();
  m_tileMap.matDic.clear();
}

// Both values are read when InitInfo builds the drops, so a change during a running rain takes
// effect with the next one.
void RainManager::SetRainArg(int size, float speed) {
  m_rain.size = size;
  m_rain.speed = speed;
}

// The count is used when the rain is placed. Later frames go by the lists made then, so changing
// it meanwhile cannot push an index out of range.
void RainManager::SetSplashArg(bool open, int count) {
  m_splash.open = open;
  if (count < 0) {
    QLog::LogError("RainManager.SetSplashArg: splash count {0} below 0, using 0", count);
    count = 0;
  }
  m_splash.splashCount = count;
}

void RainManager::SetLightScreenArg(bool open, float intervalTime, float intensity,
                                    float existTotalTime) {
  m_light.open = open;
  m_light.intervalTime = intervalTime;
  m_light.intensity = intensity;
  m_light.existTotalTime = existTotalTime;
}

void RainManager::SetFloorWaterStrengthArg(bool open, float maxWaterStrength,
                                           float colorIntensity) {
  m_tileMap.open = open;
  m_tileMap.maxWaterStrength = maxWaterStrength;
  m_tileMap.colorIntensity = colorIntensity;
  // Closing the floor part gives the shaders back at once, but `curWaterStrength` is kept.
  // Reopening during the same rain continues from the strength already reached.
  if (!open) RecoverShader();
}

// Teardown releases the callback, so it has to be registered again for each rain.
void RainManager::RegisterLightSoundFunc(FunctionRef func) {
  if (m_playLightSound == func) return;
  m_playLightSound.Release();
  m_playLightSound = std::move(func);
}

void RainManager::AddTileMapMat(const std::string& texName,
                                std::shared_ptr<host::Material> material) {
  // The first material under a name wins. Replacing it here would lose the one whose original
  // shader may be recorded under that name.
  if (m_tileMap.matDic.contains(texName)) return;
  m_tileMap.matDic.emplace(texName, std::move(material));
  m_tileMap.mapChange = true;
}

void RainManager::RemoveTileMapMat(const std::string& texName) {
  auto it = m_tileMap.matDic.find(texName);
  if (it == m_tileMap.matDic.end()) return;
  // A record exists only while the material wears a water shader. The shader goes back before the
  // entry is erased, since afterwards RecoverShader could no longer find the material.
  auto record = m_tileMap.shaderRecordDic.find(texName);
  if (record != m_tileMap.shaderRecordDic.end()) {
    if (host::Alive(it->second)) it->second->SetShader(record->second);
    m_tileMap.shaderRecordDic.erase(record);
  }
  m_tileMap.matDic.erase(it);
}

std::shared_ptr<host::Camera> RainManager::MakeRainCamera(float fieldOfView, float nearClipPlane,
                                                          float farClipPlane,
                                                          const Vector3& euler) {
  auto obj = host::SceneObject::Create("RainCamera");
  auto camera = obj->AddComponent<host::Camera>();
  // Clearing only depth keeps the main camera's picture, so the rain is drawn over it. The mask
  // matches the layer that MakeMeshObject assigns.
  camera->SetClearFlags(host::CameraClearFlags::Depth);
  camera->SetFieldOfView(fieldOfView);
  camera->SetDepth(CommonConst::RainCameraDepth);
  camera->SetNearClipPlane(nearClipPlane);
  camera->SetFarClipPlane(farClipPlane);
  camera->SetCullingMask(host::LayerMask::GetMask({"Water"}));
  obj->transform()->SetPosition(RAIN_CAMERA_POS);
  obj->transform()->SetEulerAngles(euler);
  m_rainCam = obj->transform();
  return camera;
}

void RainManager::CreateRainCamera(float fieldOfView, float nearClipPlane, float farClipPlane,
                                   float /*height*/, float rotationX, float rotationY,
                                   float rotationZ) {
  // An existing camera is kept. To replace the default view, this has to run before InitInfo,
  // which makes its own camera when none is alive.
  if (host::Alive(m_rainCam)) return;
  MakeRainCamera(fieldOfView, nearClipPlane, farClipPlane, {rotationX, rotationY, rotationZ})
      ->SetUseOcclusionCulling(false);
}

// ---- Build ------------------------------------------------------------------------------------

void RainManager::InitInfo(const std::shared_ptr<WWWLoader>& loader) {
  // When two requests were started before the first bundle arrived, the second one ends here
  // because the first has already moved the state to Load.
  if (m_state != eRainRunState::None || !loader) return;
  auto main_camera = ImageEffectManager::GetMainCamera();
  if (!main_camera) {
    Teardown();
    m_state = eRainRunState::None;
    return;
  }
  m_mainCam = main_camera->transform();
  // Starting point for the camera delta in ForUpdate; without it the first running frame would
  // shift the rain camera by a stale distance.
  m_lastMainCamPos = m_mainCam->position();

  m_splash.meshes.clear();
  // A mesh that fails to load still takes its slot as null, so the list has `meshCount` entries
  // and indices below that stay valid.
  for (int i = 0; i < m_splash.meshCount; ++i) {
    m_splash.meshes.push_back(
        LoadAsset<host::Mesh>(loader, "splash_LQ" + std::to_string(i), host::AssetKind::Mesh));
  }

  auto streaks =
      LoadAsset<host::Mesh>(loader, "rain_LQ" + std::to_string(m_rain.size), host::AssetKind::Mesh);
  if (!streaks) {
    QLog::LogError("RainManager: no streak mesh rain_LQ{0}, the rain stays off", m_rain.size);
    Teardown();
    m_state = eRainRunState::None;
    return;
  }
  m_rain.rainObject = MakeMeshObject(
      "rain", streaks,
      MakeMaterial("K7/Scene/SceneSnow",
                   LoadAsset<host::Texture>(loader, "rain", host::AssetKind::Texture)));
  rain_mesh = m_rain.rainObject->GetComponent<host::MeshFilter>()->mesh();  // own copy
  rain_mesh->SetBounds(host::Bounds(Vector3::zero(), {500, 100, 500}));
  verts = rain_mesh->vertices();
  rain_list.clear();
  rain_list.reserve(verts.size() / 4);
  // Four consecutive vertices form one drop, so 4000 vertices give 1000 drops. A remainder of
  // fewer than four gets no drop and is never moved.
  for (size_t v = 0; v + 3 < verts.size(); v += 4) {
    Rain drop;
    const float a = host::Random::RangeF(0, 0.1f);
    const float b = host::Random::RangeF(1, 1.5f);
    const float c = host::Random::RangeF(-0.1f, 0.1f);
    // At speed 40 a drop falls 40 to 60 units per second and drifts 0 to 4 towards +x and up to 4
    // either way along z.
    drop.dir = Vector3(a, -b, c) * m_rain.speed;
    // The offsets keep the streak's shape, so a respawn needs only a new position for the first
    // vertex.
    drop.size_offset_pos1 = verts[v + 1] - verts[v];
    drop.size_offset_pos2 = verts[v + 2] - verts[v];
    drop.size_offset_pos3 = verts[v + 3] - verts[v];
    rain_list.push_back(drop);
  }

  m_splash.splashObject = MakeMeshObject(
      "splash", m_splash.meshes.empty() ? nullptr : m_splash.meshes.front(),
      MakeMaterial("K7/Scene/SceneRainSplash",
                   LoadAsset<host::Texture>(loader, "splash", host::AssetKind::Texture)));

  auto light_material = MakeMaterial(
      "K7/Particles/Additive", LoadAsset<host::Texture>(loader, "light", host::AssetKind::Texture));
  // The texture is read as a row of equal frames. With 4 frames the scale and offset are both
  // 0.25, which shows the second one. The max avoids a division by zero.
  const float frame = 1.0f / static_cast<float>(std::max(1, m_light.lightSpriteFrame));
  light_material->SetTextureScale("_MainTex", {frame, 1});
  light_material->SetTextureOffset("_MainTex", {frame, 0});
  auto light = host::SceneObject::Create("light");
  light->AddComponent<host::MeshFilter>()->SetSharedMesh(MakeQuad());
  auto light_renderer = light->AddComponent<host::MeshRenderer>();
  light_renderer->SetSharedMaterial(light_material);
  light_renderer->SetEnabled(false);  // the screen flash shows it
  m_light.lightSprite = light->transform();
  // As a child of the main camera the sprite follows the view. The pose set here lasts until the
  // first flash picks a random one.
  m_light.lightSprite->SetParent(m_mainCam, false);
  m_light.lightSprite->SetLocalPosition({5.02f, 4.97f, 1.28f});
  m_light.lightSprite->SetLocalEulerAngles({0, 0, -29.6f});
  m_light.lightSprite->SetLocalScale({6.25f, 13.2f, 11.2f});

  m_tileMap.normal = LoadAsset<host::Texture>(loader, "water_normal", host::AssetKind::Texture);

  if (!host::Alive(m_rainCam)) MakeRainCamera(30, 3, 50, {30, 0, 0});
  m_state = eRainRunState::Load;
}

// ---- Frame ------------------------------------------------------------------------------------

void RainManager::Update() {
  switch (m_state) {
    case eRainRunState::Release:
      Teardown();
      m_state = eRainRunState::None;
      break;
    case eRainRunState::Load:
      PlaceRain();
      break;
    case eRainRunState::Update:
      ForUpdate(host::Time::deltaTime());
      break;
    case eRainRunState::None:
      break;
  }
}

void RainManager::PlaceRain() {
  // Objects may have been destroyed since InitInfo ran, so they are checked again before use.
  if (!host::Alive(m_mainCam) || !host::Alive(m_rainCam) || !host::Alive(m_rain.rainObject) ||
      (m_splash.open && !host::Alive(m_splash.splashObject))) {
    Teardown();
    m_state = eRainRunState::None;
    return;
  }
  const auto& self = gameObject()->transform();
  const auto& rain = m_rain.rainObject->transform();
  rain->SetParent(self);
  // Set after parenting, as a world pose. The object shares the rain camera's far-off x, and its
  // vertices are relative to it: with the camera at (-3000, 40, 0), the spawn origin is (0, 0, 0).
  rain->SetPositionAndRotation({-3000, 0, 0}, host::Quaternion::identity());
  m_rain.groupList.push_back(m_rain.rainObject);

  if (m_splash.open) {
    m_splash.splash_root = host::SceneObject::Create("splash_root");
    m_splash.splash_root->transform()->SetParent(self);
    m_splash.splash_root->transform()->SetPosition(Vector3::zero());
    m_splash.times.assign(static_cast<size_t>(m_splash.splashCount), 0.0f);
    const Vector3 cam = m_mainCam->position();
    for (int i = 0; i < m_splash.splashCount; ++i) {
      // The template serves as the first splash, so teardown finds it in `list`; copies are made
      // only from the second on.
      auto splash =
          i == 0 ? m_splash.splashObject : host::Object::Instantiate(m_splash.splashObject);
      splash->GetComponent<host::MeshFilter>()->SetSharedMesh(
          m_splash.meshes[static_cast<size_t>(i % m_splash.meshCount)]);
      splash->transform()->SetParent(m_splash.splash_root->transform());
      splash->transform()->SetLocalPosition({cam.x, 1, cam.z});
      // Staggers the first hops: four splashes start at 0, 0.7, 1.4 and 2.1 seconds. Each then
      // repeats every second, so they do not hop together.
      m_splash.times[static_cast<size_t>(i)] = static_cast<float>(i) * kSplashTimeStep;
      m_splash.list.push_back(std::move(splash));
    }
    m_splash.splash_root->SetActive(false);
    m_splash.active = false;
  }
  m_state = eRainRunState::Update;
}

void RainManager::ForUpdate(float frameTime) {
  if (!host::Alive(m_rainCam) || !host::Alive(m_mainCam)) {
    Teardown();
    m_state = eRainRunState::None;
    return;
  }
  const Vector3 main_pos = m_mainCam->position();
  // Height is left out so the spawn origin keeps its level. If the main camera moves by (2, 1, 0),
  // the rain camera moves by (2, 0, 0).
  m_rainCam->SetPosition(m_rainCam->position() + Vector3(main_pos.x - m_lastMainCamPos.x, 0,
                                                         main_pos.z - m_lastMainCamPos.z));
  m_lastMainCamPos = main_pos;

  MoveDrops(frameTime);
  if (m_splash.open) UpdateSplashes(frameTime);
  if (m_tileMap.open) UpdateFloor();
  if (m_light.open) UpdateLight(frameTime);
}

void RainManager::MoveDrops(float frameTime) {
  // Drops already falling keep the origin stored at their respawn, so camera movement shifts only
  // where new ones appear.
  const Vector3 origin = m_rainCam->position() + RAIN_OFFSET;
  Vector3* v = verts.data();
  for (Rain& drop : rain_list) {
    const Vector3 step = drop.dir * frameTime;
    const Vector3 first = v[0] + step;
    // A drop lives until it sinks to its origin's height or drifts 40 units past it in x. Starting
    // at x 39 with a drift of 4 per second, it is renewed after about a quarter of a second.
    if (first.x < drop.birth_pos.x + RAIN_AREA_HALF && first.y > drop.birth_pos.y) {
      v[0] = first;
      v[1] += step;
      v[2] += step;
      v[3] += step;
    } else {
      drop.birth_pos = origin;
      const float u = host::Random::RangeF(0, RAIN_AREA);
      const float w = host::Random::RangeF(0, RAIN_AREA);
      // From origin (0, 0, 0) this gives x from -40 to 40, height 40 and z from 0 to 80, ahead of
      // the default camera.
      v[0] = origin + Vector3(u - RAIN_AREA_HALF, RAIN_HEIGHT, w);
      v[1] = v[0] + drop.size_offset_pos1;
      v[2] = v[0] + drop.size_offset_pos2;
      v[3] = v[0] + drop.size_offset_pos3;
    }
    // Steps in parallel with `rain_list`, so `verts` must hold at least four vertices for each
    // drop.
    v += 4;
  }
  if (host::Alive(rain_mesh)) rain_mesh->SetVertices(verts, false);
}

void RainManager::UpdateSplashes(float frameTime) {
  // The root is hidden when placed and shown by the first running step with splashes open.
  if (!m_splash.active && host::Alive(m_splash.splash_root)) {
    m_splash.splash_root->SetActive(true);
    m_splash.active = true;
  }
  const Vector3 cam = m_mainCam->position();
  for (size_t i = 0; i < m_splash.list.size() && i < m_splash.times.size(); ++i) {
    float& timer = m_splash.times[i];
    timer -= frameTime;
    if (timer >= 0) continue;
    const auto& splash = m_splash.list[i];
    if (host::Alive(splash)) {
      splash->transform()->SetPosition({cam.x, 0, cam.z});
      const int pick = host::Random::RangeI(0, m_splash.meshCount);
      splash->GetComponent<host::MeshFilter>()->SetSharedMesh(
          m_splash.meshes[static_cast<size_t>(pick)]);
    }
    timer = 1;
  }
}

void RainManager::UpdateFloor() {
  ShaderManager& shaders = ShaderManager::Instance();
  if (m_tileMap.mapChange) {
    for (const auto& [name, material] : m_tileMap.matDic) {
      if (!host::Alive(material) || !material->shader()) continue;
      std::shared_ptr<host::Shader> wet;
      if (material->shader() == shaders.SceneSpriteShaderOrder2) {
        wet = shaders.ScenefloorWaterFlow;
      } else if (material->shader() == shaders.SceneSpriteAlphaShaderOrder5) {
        wet = shaders.ScenefloorWaterFlowAlpha;
      } else {
        // Materials with other shaders are left alone. That includes those already switched, so a
        // second pass does not overwrite their recorded original with a water shader.
        continue;
      }
      m_tileMap.shaderRecordDic[name] = material->shader();
      material->SetShader(wet);
      material->SetTexture(ShaderManager::NormalMapId, m_tileMap.normal);
      material->SetFloat(ShaderManager::UVStrengthId, m_tileMap.curWaterStrength);
      material->SetFloat(ShaderManager::ColorIntensityId, m_tileMap.colorIntensity);
    }
    m_tileMap.mapChange = false;
  }
  if (m_tileMap.curWaterStrength < m_tileMap.maxWaterStrength) {
    // Grows per frame, not per second. With a maximum of 0.15 each step adds 0.0003, so it takes
    // about 500 frames.
    m_tileMap.curWaterStrength += m_tileMap.maxWaterStrength * kWaterStrengthStep;
    for (const auto& [name, material] : m_tileMap.matDic) {
      if (host::Alive(material))
        material->SetFloat(ShaderManager::UVStrengthId, m_tileMap.curWaterStrength);
    }
  }
}

void RainManager::UpdateLight(float frameTime) {
  m_light.passTime += frameTime;
  if (m_light.passTime < m_light.intervalTime) return;
  // Starts again from zero and drops any excess, so flashes are never closer together than the
  // interval.
  m_light.passTime = 0;
  Flash();
}

void RainManager::Flash() {
  // The values are drawn even when the sprite is gone, so the shared random sequence advances
  // equally either way. Reordering the draws would change the results for a given seed.
  const float x = host::Random::RangeF(-10, 10);
  const float turn = host::Random::RangeI(0, 2) == 0 ? 0.0f : 180.0f;
  const float z = host::Random::RangeF(-30, -20);
  const float sx = host::Random::RangeF(5, 6);
  const float sy = host::Random::RangeF(9, 13);
  const float sz = host::Random::RangeF(8, 11);
  if (host::Alive(m_light.lightSprite)) {
    m_light.lightSprite->SetLocalPosition({x, 6.5f, 1.28f});
    m_light.lightSprite->SetLocalEulerAngles({0, turn, z});
    m_light.lightSprite->SetLocalScale({sx, sy, sz});
  }
  m_playLightSound.Call();
  ImageEffectManager::RainLightEffect(m_light.existTotalTime, m_light.intensity,
                                      m_light.lightSpriteFrame);
}

// ---- Teardown ---------------------------------------------------------------------------------

void RainManager::Teardown() {
  DestroyAllObject();
  RecoverShader();
}

void RainManager::DestroyAllObject() {
  for (auto& obj : m_rain.groupList) DestroyObject(obj);
  m_rain.groupList.clear();
  for (auto& obj : m_splash.list) DestroyObject(obj);
  m_splash.list.clear();
  m_splash.times.clear();
  DestroyObject(m_splash.splash_root);
  // Built but not yet placed (a teardown during Load): not in the lists above.
  DestroyObject(m_rain.rainObject);
  DestroyObject(m_splash.splashObject);
  if (host::Alive(m_light.lightSprite)) host::Object::Destroy(m_light.lightSprite->gameObject());
  m_light.lightSprite.reset();
  if (host::Alive(m_rainCam)) host::Object::Destroy(m_rainCam->gameObject());
  m_rainCam.reset();
  // The main camera is only forgotten, not destroyed, because it does not belong to the rain.
  m_mainCam.reset();
  // Drops and vertices are cleared together, since MoveDrops walks them side by side.
  rain_list.clear();
  verts.clear();
  rain_mesh.reset();
  m_playLightSound.Release();
}

void RainManager::RecoverShader() {
  for (const auto& [name, shader] : m_tileMap.shaderRecordDic) {
    auto it = m_tileMap.matDic.find(name);
    // Names no longer registered and dead materials are skipped.
    if (it != m_tileMap.matDic.end() && host::Alive(it->second)) it->second->SetShader(shader);
  }
  // The materials stay registered: the next running frame (a new rain, or the floor part opened
  // again) switches them anew.
  if (!m_tileMap.shaderRecordDic.empty()) m_tileMap.mapChange = true;
  m_tileMap.shaderRecordDic.clear();
}

}  // namespace orv
