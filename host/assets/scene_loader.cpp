/*
 * Finds a scene asset in the loaded bundles and replaces the active scene with it, either inside
 * the call or after a wait run by the routine scheduler. Both paths end in Finish, so the order of
 * the switch, the building of roots, the notice and the completion is the same.
 */
#include "host/assets/scene_loader.h"

#include <algorithm>

#include "host/assets/asset_bundle.h"
#include "host/log/host_log.h"
#include "host/loop/routine.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

int& Frames() {
  static int frames = 1;
  return frames;
}

// The previous name is read before the switch changes it, and the roots are built after the switch
// so that they belong to the new scene. A root that fails to instantiate is skipped and the rest
// still load.
void Finish(const std::shared_ptr<SceneAsset>& scene, AsyncOperation& op) {
  const std::string previous = SceneManager::activeSceneName();
  SceneManager::SwitchScene(scene->name());
  for (const auto& root : scene->roots()) {
    if (auto built = Object::Instantiate(root)) built->SetName(root->name());
  }
  SceneManager::NotifyActiveSceneChanged(previous, scene->name());
  op.Complete();
}

// The pointers are taken by value, so the suspended routine keeps the scene and operation alive
// between frames.
Routine LoadLater(std::shared_ptr<SceneAsset> scene, std::shared_ptr<AsyncOperation> op,
                  int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  Finish(scene, *op);
}

}  // namespace

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name) {
  std::shared_ptr<SceneAsset> scene;
  for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    scene = std::dynamic_pointer_cast<SceneAsset>(bundle->LoadAsset(name, AssetKind::Scene));
    if (scene) break;
  }
  if (!scene) {
    HostLog::LogError("SceneLoader: no loaded bundle holds the scene '" + name + "'");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  if (Frames() == 0) {
    Finish(scene, *op);
  } else {
    // The frame count is fixed here; a later SetLoadFrames does not alter a load already waiting.
    RoutineScheduler::Start(nullptr, LoadLater(scene, op, Frames()));
  }
  return op;
}

int SceneLoader::loadFrames() { return Frames(); }
void SceneLoader::SetLoadFrames(int frames) { Frames() = std::max(frames, 0); }
void SceneLoader::Reset() { Frames() = 1; }

}  // namespace orv::host
