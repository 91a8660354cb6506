/*
 * Points the current list into the map without copying; adding other scenes keeps that pointer
 * valid.
 */
#include "engine/effects/scene_effect_load_manager.h"

namespace orv {

void SceneEffectLoadManager::SetCurrentEffectInfoList(const std::string& sceneKey) {
  auto it = SceneEffectInfoList.find(sceneKey);
  current_ = it == SceneEffectInfoList.end() ? nullptr : &it->second;
}

}  // namespace orv
