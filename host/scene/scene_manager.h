#pragma once
// The one scene of the process: its name, its root objects, and scene changes. Changing scene
// destroys at once every root object not kept with Object::DontDestroyOnLoad (their OnDisable and
// OnDestroy run before LoadScene returns). Loading scene content from bundles belongs to the
// asset facility; this only switches. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::host {

class SceneObject;

class SceneManager {
 public:
  // Switches at once and then fires the active-scene-changed event.
  static void LoadScene(const std::string& name);
  static const std::string& activeSceneName();
  // Root objects in sibling order, kept ones included.
  static std::vector<std::shared_ptr<SceneObject>> GetRootObjects();
  // The active-scene-changed event: (previous name, new name), in the order listeners were added.
  using ActiveSceneChanged =
      std::function<void(const std::string& previous, const std::string& next)>;
  static int AddActiveSceneChanged(ActiveSceneChanged listener);
  static void RemoveActiveSceneChanged(int id);
  static void NotifyActiveSceneChanged(const std::string& previous, const std::string& next);
  // Destroys the roots not kept and makes `name` active, without the event (a scene load builds
  // its roots first and then fires it).
  static void SwitchScene(const std::string& name);
  static void ResetListeners();

  // Live scene objects, children included.
  static int objectCount();
};

}  // namespace orv::host
