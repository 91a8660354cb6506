#pragma once
// The placed effects of scenes. The placement list of every scene entered (filled by the scene
// driver, kept for the life of the process so a revisited scene reuses its list) and the list of
// the current scene. RegistSceneEffect puts a scene's placements on the area-of-interest tracker
// as SceneEffect markers at (pz / 2, px / 2); a placement whose marker enters a watcher's area
// gets its looping effect "SceneEffect/{name}" under the scene's effect root, and loses it when
// the marker leaves. The markers registered here are removed again by the next registration and
// by ClearSceneEffect, so a later scene's placement never triggers at an earlier one's position.
//
// Ownership: the live handles are the scene-effect pool's; the manager keys them by placement.
// Main thread only (registration from the scene driver, reports from the tracker's pass).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/scene/aoi.h"
#include "engine/scene/scene_records.pb.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/scene_object.h"

namespace orv {

class SceneFx;

class SceneEffectLoadManager : public Singleton<SceneEffectLoadManager> {
 public:
  using EffectInfoList = std::vector<KitonTransformInfoProto>;

  ~SceneEffectLoadManager();

  // Makes the key's stored list the current one; none when the key is unknown.
  void SetCurrentEffectInfoList(const std::string& sceneKey);
  const EffectInfoList* mCurrentEffectInfoList() const { return current_; }

  void RegistSceneEffect(const std::string& scenekey);
  // Destroys every live placement effect and removes the markers registered so far.
  void ClearSceneEffect();
  void SceneEffectEnterAoi(AoiType type, int32_t typeId);
  void SceneEffectLeaveAoi(AoiType type, int32_t typeId);

  // Deactivates the object's children until it becomes visible.
  void SetMoteHelper(const std::shared_ptr<host::SceneObject>& obj);
  static void SceneEffectBecameVisible(const std::shared_ptr<host::SceneObject>& obj);
  static void SceneEffectBecameInvisible(const std::shared_ptr<host::SceneObject>& obj);

  std::map<std::string, EffectInfoList> SceneEffectInfoList;
  std::map<int32_t, std::shared_ptr<SceneFx>> SceneFxMap;

  host::Vector3 mPosition;
  host::Quaternion mRotation;
  host::Vector3 mScale;
  host::Vector2 aoiPos;

 private:
  const EffectInfoList* current_ = nullptr;
  std::vector<int32_t> registered_;
};

}  // namespace orv
