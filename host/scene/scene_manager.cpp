#include "host/scene/scene_manager.h"

#include <functional>

#include "host/scene/scene_ops.h"

namespace orv::host {

using internal::Scene;
using internal::SceneOps;

void SceneManager::LoadScene(const std::string& name) {
  const auto roots = Scene().roots;
  for (const auto& r : roots) {
    if (!r->keptAcrossScenes()) SceneOps::DestroyTreeNow(*r);
  }
  Scene().active_scene = name;
}

const std::string& SceneManager::activeSceneName() { return Scene().active_scene; }

std::vector<std::shared_ptr<SceneObject>> SceneManager::GetRootObjects() { return Scene().roots; }

int SceneManager::objectCount() {
  std::function<int(const SceneObject&)> count = [&](const SceneObject& o) {
    int n = 1;
    for (const auto& c : o.transform()->children()) n += count(*c);
    return n;
  };
  int n = 0;
  for (const auto& r : Scene().roots) n += count(*r);
  return n;
}

}  // namespace orv::host
