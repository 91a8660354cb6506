/*
 * Holds the process's scene changes and their listeners. LoadScene goes through SwitchScene, which
 * destroys roots and sets the name, and then through NotifyActiveSceneChanged, so listeners run
 * when the old roots are gone and the new name is readable. The scene state is shared with
 * SceneOps through Scene(), while the listener table is private here.
 */
#include "host/scene/scene_manager.h"

#include <functional>

#include "host/scene/scene_ops.h"

namespace orv::host {

using internal::Scene;
using internal::SceneOps;

namespace {

struct Listeners {
  int next_id = 1;
  std::vector<std::pair<int, SceneManager::ActiveSceneChanged>> list;
};

Listeners& L() {
  static Listeners l;
  return l;
}

}  // namespace

void SceneManager::SwitchScene(const std::string& name) {
  // A copy, because DestroyTreeNow erases each destroyed root from Scene().roots, which would
  // invalidate the loop's iterators.
  const auto roots = Scene().roots;
  for (const auto& r : roots) {
    if (!r->keptAcrossScenes()) SceneOps::DestroyTreeNow(*r);
  }
  Scene().active_scene = name;
}

void SceneManager::LoadScene(const std::string& name) {
  // Copied before the switch, which overwrites this string; a reference would hand listeners the
  // new name twice.
  const std::string previous = Scene().active_scene;
  SwitchScene(name);
  NotifyActiveSceneChanged(previous, name);
}

int SceneManager::AddActiveSceneChanged(ActiveSceneChanged listener) {
  const int id = L().next_id++;
  L().list.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::RemoveActiveSceneChanged(int id) {
  std::erase_if(L().list, [id](const auto& e) { return e.first == id; });
}

void SceneManager::NotifyActiveSceneChanged(const std::string& previous, const std::string& next) {
  // A copy: a listener may add or remove listeners.
  const auto list = L().list;
  for (const auto& [id, fn] : list)
    if (fn) fn(previous, next);
}

void SceneManager::ResetListeners() { L() = Listeners(); }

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
