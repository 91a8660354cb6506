/*
 * Runs a scene change as a chain of callbacks. LoadScene runs the clear handlers and starts a
 * batch for the data bundle; its completion starts a second batch for the map bundle, whose
 * completion loads the engine scene. The engine's active-scene event takes the lightmaps from the
 * data batch, and the end of the asynchronous load gives up the map batch and tells the listener.
 * The steps share sceneid, which builds the bundle paths and keys the held batches, so it must be
 * set before a batch starts.
 */
#include "engine/scene/s_scene_manager.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/scene/scene_load_article.h"
#include "engine/scene/terrain_helper.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/scene_loader.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/render_settings.h"
#include "host/scene/scene_manager.h"

namespace orv {

SSceneManager::SSceneManager() {
  // These two handlers take the ids 1 and 2, so the first one added from outside gets 3.
  AddClearSceneCallBack([this] { ReleaseAsset(); });
  AddClearSceneCallBack([] { SceneLoadArticle::Instance().ReleaseAssets(); });
  scene_changed_listener_ = host::SceneManager::AddActiveSceneChanged(
      [this](const std::string& previous, const std::string& next) {
        LoadingSceneChanged(previous, next);
      });
}

SSceneManager::~SSceneManager() {
  // The listener's lambda captures this, so it must not outlive the instance.
  host::SceneManager::RemoveActiveSceneChanged(scene_changed_listener_);
}

int SSceneManager::AddClearSceneCallBack(Handler handler) {
  OnClearSceneCallBack.emplace_back(++next_handler_id_, std::move(handler));
  return next_handler_id_;
}

// An unknown id removes nothing. A handler removed while LoadScene is running the handlers still
// runs that time, as the loop works on a copy.
void SSceneManager::RemoveClearSceneCallBack(int id) {
  std::erase_if(OnClearSceneCallBack, [id](const auto& h) { return h.first == id; });
}

void SSceneManager::LoadScene(const std::string& name) {
  const std::string previous = sceneid;
  // Set before the handlers run, so a handler that reads sceneid already sees the new scene; the
  // old name survives only in previous.
  sceneid = name;
  // "-1" is the start value of sceneid: on the first load there is no earlier scene to clear, so
  // the handlers are skipped.
  if (!OnClearSceneCallBack.empty() && previous != "-1") {
    QLog::Log("Engine [Scene UnLoad]: {0}", name);
    // A handler may remove itself; run over a copy.
    auto handlers = OnClearSceneCallBack;
    for (auto& [id, handler] : handlers) {
      if (handler) handler();
    }
  }
  if (TerrainHelper* terrain = TerrainHelper::Existing()) terrain->MapDataFile().erase(previous);
  // For "town" this asks for "town_data" now, and LoadModelOrLightmapper asks for "town" later;
  // both batches are filed under loaderDataBatches["town"].
  StartBatch([this](const std::shared_ptr<WWWLoaderBatch>& b) { LoadModelOrLightmapper(b); },
             name + "_data", true, "SceneLoad");
}

void SSceneManager::StartBatch(WWWLoaderBatch::BatchComplete completion, const std::string& url,
                               bool data, const std::string& batchName) {
  BatchManager* batches = BatchManager::instance();
  if (batches == nullptr) {
    QLog::LogError("[ChangeScene] scene {0}: no batch manager to load {1}", sceneid, url);
    return;
  }
  auto batch = batches->CreateBatchLoader(std::move(completion), nullptr, true);
  batch->SetBatchName(batchName);
  // Read while the batch is still this rental; HeldBatch::Current compares it later to tell this
  // rental from another one of the same object.
  const uint32_t generation = batch->generation();
  if (AddBundle(url, batch, data)) {
    if (batch->totalDependentAssetNumInQueue() == 0) {
      WWWLoaderBatch::ClearBatch(batch);
    } else {
      batch->CmpInsertElementToBatch();
    }
  }
  loaderDataBatches[sceneid].push_back({batch, generation});
}

// A data bundle's path needs both the scene id and the url, the map bundle's only the scene id, so
// an empty url is refused for data alone. False means that no loader was requested.
bool SSceneManager::AddBundle(const std::string& url, const std::shared_ptr<WWWLoaderBatch>& batch,
                              bool data) {
  if (sceneid.empty()) return false;
  std::string path;
  if (data) {
    if (url.empty()) return false;
    path = TerrainHelper::GetSceneDataFileBundle(sceneid, url);
  } else {
    path = TerrainHelper::GetSceneFileBundle(sceneid);
  }
  auto loader = BatchManager::instance()->AddDependentLoaderToBatch(
      batch, Util::GetAssetPath(path), nullptr, AssetPRI::DownloadPRI_High, false);
  if (loader) loader->assetParams() = {std::any(url)};
  return true;
}

void SSceneManager::LoadModelOrLightmapper(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    QLog::LogError("[ChangeScene] scene {0}: the data bundle did not load", sceneid);
    return;
  }
  if (!batch->dependentLoaderQueue().front()) {
    batch->SetBatchRefCount(batch->BatchRefCount() - 1);
    QLog::LogError("[ChangeScene] scene {0}: the data bundle has no loader", sceneid);
    return;
  }
  // Kept beyond this callback because LoadingSceneChanged loads the lightmaps from its first
  // loader. The null check above is what lets that method use the loader without testing it.
  assetBatch = batch;
  StartBatch([this](const std::shared_ptr<WWWLoaderBatch>& b) { LoadSceneComplete(b); }, sceneid,
             false, "SceneLoad");
}

void SSceneManager::LoadSceneComplete(const std::shared_ptr<WWWLoaderBatch>& batch) {
  loaderBatch = batch;
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    loaderBatch = nullptr;
    QLog::LogError("[ChangeScene] scene {0}: the map bundle did not load", sceneid);
    return;
  }
  if (!batch->dependentLoaderQueue().front()) batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  auto op = host::SceneLoader::LoadSceneAsync(sceneid);
  if (!op) {
    QLog::LogError("[ChangeScene] scene {0}: the map bundle holds no scene of that name", sceneid);
    return;
  }
  op->OnCompleted([this](host::AsyncOperation&) { OnEngineSceneLoaded(); });
}

void SSceneManager::OnEngineSceneLoaded() {
  // The map batch gives up its count before the listener is told, so the listener runs after the
  // release attempt.
  if (loaderBatch) {
    loaderBatch->SetBatchRefCount(loaderBatch->BatchRefCount() - 1);
    if (BatchManager* batches = BatchManager::instance()) {
      batches->TryReleaseBatchImmediate(loaderBatch, false);
    }
  }
  if (OnLoadSceneComplate) {
    QLog::Log("Scene LoadSceneComplete ===============================");
    OnLoadSceneComplate();
  }
}

void SSceneManager::LoadingSceneChanged(const std::string&, const std::string& next) {
  // Returning here leaves fog and lightmaps as they are and does not touch the data batch's count.
  if (next == "login") return;
  if (!assetBatch || assetBatch->dependentLoaderQueue().empty()) {
    QLog::LogWarning(
        "SScenenManager.LoadingSceneChanged warning: dependentLoaderQueue count is zero.");
    return;
  }
  const std::shared_ptr<WWWLoader>& loader = assetBatch->dependentLoaderQueue().front();
  host::RenderSettings::SetFog(true);
  std::vector<host::LightmapData> maps;
  for (int i = 0; i < 3; ++i) {
    // The names run from Lightmap-0_comp_light to Lightmap-2_comp_light. One that gives no live
    // Texture2D is left out, so a scene may have fewer than three maps.
    auto texture = std::dynamic_pointer_cast<host::Texture2D>(
        loader->Load("Lightmap-" + std::to_string(i) + "_comp_light"));
    if (host::Alive(texture)) maps.push_back({texture, nullptr});
  }
  host::LightmapSettings::SetLightmapsMode(host::LightmapsMode::NonDirectional);
  host::LightmapSettings::SetLightmaps(std::move(maps));
  // The count may drop only after the textures have been loaded, since the release attempt that
  // follows can take away the batch they come from.
  assetBatch->SetBatchRefCount(assetBatch->BatchRefCount() - 1);
  if (BatchManager* batches = BatchManager::instance()) {
    batches->TryReleaseBatchImmediate(assetBatch, false);
  }
}

void SSceneManager::ReleaseAsset() {
  BatchManager* batches = BatchManager::instance();
  for (auto& [scene, list] : loaderDataBatches) {
    for (HeldBatch& held : list) {
      if (!held.Current() || batches == nullptr) continue;
      // Zero overrides whatever count is left, because the whole scene is going; the load steps
      // lower it by one at a time instead.
      held.batch->SetBatchRefCount(0);
      batches->TryReleaseBatchImmediate(held.batch, true);
    }
  }
  loaderDataBatches.clear();
  // The unused engine assets go, then a collection runs once they have.
  if (auto op = host::AssetBundle::UnloadUnusedAssets()) {
    op->OnCompleted([](host::AsyncOperation&) { CommonProxy::DoGCCollect(); });
  }
}

// Returns the first hit, in the order RaycastAll gives them, that is alive, on a listed layer and,
// if names are given, has a listed name. An empty layer list matches nothing, while an empty name
// list accepts any name. With layers {8} and no names, an object on layer 9 is passed over and the
// next one on layer 8 is returned.
std::shared_ptr<host::SceneObject> SSceneManager::GetSceneEntitys(
    float x, float y, float z, const std::vector<int>& layersArray,
    const std::vector<std::string>& filtername) {
  auto camera = host::Camera::main();
  if (!host::Alive(camera)) return nullptr;
  const auto hits = host::Physics::RaycastAll(camera->ScreenPointToRay({x, y, z}));
  layers = layersArray;
  filternames = filtername;
  for (const host::RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    auto object = hit.gameObject();
    if (!host::Alive(object)) continue;
    if (std::find(layers.begin(), layers.end(), object->layer()) == layers.end()) continue;
    if (filternames.empty() ||
        std::find(filternames.begin(), filternames.end(), object->name()) != filternames.end()) {
      return object;
    }
  }
  return nullptr;
}

}  // namespace orv
