#pragma once
// The placed effects of scenes: the placement list of every scene entered (filled by the scene
// driver, kept for the life of the process so a revisited scene reuses its list) and the list of
// the current scene. Creating the effects from the list comes with the effect manager. Main
// thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/scene/scene_records.pb.h"

namespace orv {

class SceneEffectLoadManager : public Singleton<SceneEffectLoadManager> {
 public:
  using EffectInfoList = std::vector<KitonTransformInfoProto>;

  // Makes the key's stored list the current one; none when the key is unknown.
  void SetCurrentEffectInfoList(const std::string& sceneKey);
  const EffectInfoList* mCurrentEffectInfoList() const { return current_; }

  std::map<std::string, EffectInfoList> SceneEffectInfoList;

 private:
  const EffectInfoList* current_ = nullptr;
};

}  // namespace orv
