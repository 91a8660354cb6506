#pragma once
// The one scene of the process: its name, its root objects, and scene changes. Changing scene
// destroys at once every root object not kept with Object::DontDestroyOnLoad (their OnDisable and
// OnDestroy run before LoadScene returns). Loading scene content from bundles belongs to the
// asset facility; this only switches. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace orv::host {

class SceneObject;

class SceneManager {
 public:
  static void LoadScene(const std::string& name);
  static const std::string& activeSceneName();
  // Root objects in sibling order, kept ones included.
  static std::vector<std::shared_ptr<SceneObject>> GetRootObjects();
  // Live scene objects, children included.
  static int objectCount();
};

}  // namespace orv::host
