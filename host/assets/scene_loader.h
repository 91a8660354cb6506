#pragma once
// Loading a scene of a bundle by name. LoadSceneAsync finds the "scene" asset of that name among
// the loaded bundles (the first in load order that has one) and completes loadFrames() frames
// later (default 1; 0 completes inside the call), in this order: the roots not kept across scenes
// are destroyed, the scene's roots are built from its templates (named as in the scene), the
// active-scene-changed event fires (previous, new), then the operation completes. An unknown name
// gives none, with an error in the host log, and changes nothing.
//
// Main thread only.
#include <memory>
#include <string>

#include "host/loop/async_operation.h"

namespace orv::host {

class SceneLoader {
 public:
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static int loadFrames();
  static void SetLoadFrames(int frames);  // negative counts as 0
  static void Reset();
};

}  // namespace orv::host
