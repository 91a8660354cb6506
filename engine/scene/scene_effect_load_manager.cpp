/*
 * Turns a scene's placements into live looping effects as the tracker reports their markers
 * entering and leaving. RegistSceneEffect clears the earlier markers and effects, installs both
 * callbacks and the radii, and only then adds the new markers. An enter report is looked up in the
 * current list, so SetCurrentEffectInfoList must have chosen the same scene or no effect appears.
 * SceneFxMap, keyed by the placement's hash key, lets a leave report find the effect its enter
 * made. The mote helper part is separate and switches an object's children with its visibility.
 */
#include "engine/scene/scene_effect_load_manager.h"

#include <algorithm>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/scene_fx.h"
#include "engine/foundation/mote_helper.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/scene/terrain_helper.h"
#include "host/render/mesh.h"

namespace orv {

SceneEffectLoadManager::~SceneEffectLoadManager() = default;

void SceneEffectLoadManager::SetCurrentEffectInfoList(const std::string& sceneKey) {
  auto it = SceneEffectInfoList.find(sceneKey);
  // The pointer aims into the map's own value. Adding other scenes leaves it valid, but erasing
  // this scene's entry would leave it dangling.
  current_ = it == SceneEffectInfoList.end() ? nullptr : &it->second;
}

void SceneEffectLoadManager::ClearSceneEffect() {
  // The map is emptied before the first Destroy, so a leave report raised during the loop finds no
  // entry and cannot destroy an effect twice.
  auto live = std::move(SceneFxMap);
  SceneFxMap.clear();
  for (auto& [key, fx] : live)
    if (fx) fx->Destroy();
  if (auto* aoi = Aoi::GetInstance())
    for (int32_t key : registered_) aoi->DelEntity(AoiType::SceneEffect, key);
  registered_.clear();
}

void SceneEffectLoadManager::RegistSceneEffect(const std::string& scenekey) {
  ClearSceneEffect();
  Aoi& aoi = Aoi::Instance();
  // Through the holder: the tracker may outlive this manager.
  aoi.RegisterEnterCallBackDelegate(AoiType::SceneEffect, [](AoiType type, int32_t id) {
    Instance().SceneEffectEnterAoi(type, id);
  });
  aoi.RegisterLeaveCallBackDelegate(AoiType::SceneEffect, [](AoiType type, int32_t id) {
    Instance().SceneEffectLeaveAoi(type, id);
  });
  const host::Vector2 radii = HardWareQuality::GetQualityInfo().mSceneEffectAoiRadis;
  aoi.SetRadis(AoiType::SceneEffect, radii.x, radii.y);
  auto it = SceneEffectInfoList.find(scenekey);
  if (it == SceneEffectInfoList.end()) return;
  for (const auto& placement : it->second) {
    // The z coordinate comes first and both are halved: px 40 and pz 100 give the marker (50, 20).
    aoiPos = host::Vector2(placement.pz() * 0.5f, placement.px() * 0.5f);
    aoi.AddEntity(false, AoiType::SceneEffect, placement.hashkey(), aoiPos);
    // Placements may share a hash key; the key is noted once, so ClearSceneEffect asks for its
    // removal once.
    if (std::find(registered_.begin(), registered_.end(), placement.hashkey()) == registered_.end())
      registered_.push_back(placement.hashkey());
  }
}

void SceneEffectLoadManager::SceneEffectEnterAoi(AoiType type, int32_t typeId) {
  // An id that already has an effect is ignored; a second one would overwrite the handle and leave
  // the first with nobody to destroy it.
  if (type != AoiType::SceneEffect || SceneFxMap.contains(typeId) || !current_) return;
  auto placement = std::find_if(current_->begin(), current_->end(),
                                [typeId](const auto& p) { return p.hashkey() == typeId; });
  if (placement == current_->end()) return;
  auto* pool = CSceneFxManager::GetInstance();
  auto fx = pool ? pool->CreateSceneFx() : nullptr;
  if (!fx) return;
  mPosition = host::Vector3(placement->px(), placement->py(), placement->pz());
  fx->Create("SceneEffect/" + placement->name(), mPosition, SceneFxType::PlayLoop,
             FxWeight::DestroyOnLoad, [](const std::shared_ptr<SceneFx>& self) {
               if (self && self->FX) self->FX->SortLayer();
             });
  if (fx->FX && fx->FX->GetTransform()) {
    mRotation =
        host::Quaternion(placement->rx(), placement->ry(), placement->rz(), placement->rw());
    mScale = host::Vector3(placement->sx(), placement->sy(), placement->sz());
    const auto& t = fx->FX->GetTransform();
    t->SetLocalRotation(mRotation);
    t->SetLocalScale(mScale);
    if (auto* terrain = TerrainHelper::Existing(); terrain && terrain->SceneEffectRootTransform)
      t->SetParent(terrain->SceneEffectRootTransform);
  }
  // Stored even when FX had no transform to set up above, so the leave report can still destroy
  // the effect.
  SceneFxMap[typeId] = fx;
}

void SceneEffectLoadManager::SceneEffectLeaveAoi(AoiType type, int32_t typeId) {
  if (type != AoiType::SceneEffect) return;
  auto it = SceneFxMap.find(typeId);
  if (it == SceneFxMap.end()) return;
  auto fx = std::move(it->second);
  SceneFxMap.erase(it);
  if (fx) fx->Destroy();
}

namespace {

// Touches direct children only. The object itself stays active, and children already in the wanted
// state are not switched again.
void SetChildrenActive(const std::shared_ptr<host::SceneObject>& obj, bool active) {
  if (!host::Alive(obj)) return;
  for (const auto& child : obj->transform()->children())
    if (host::Alive(child) && child->activeSelf() != active) child->SetActive(active);
}

}  // namespace

void SceneEffectLoadManager::SetMoteHelper(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return;
  auto helper = obj->GetComponent<MoteHelper>();
  if (!helper) helper = obj->AddComponent<MoteHelper>();
  // The object needs a renderer of its own because its children are switched off next and cannot
  // make it visible.
  if (!obj->GetComponent<host::MeshRenderer>()) obj->AddComponent<host::MeshRenderer>();
  SetChildrenActive(obj, false);
  if (!helper) return;
  helper->SetEnabled(true);
  helper->OnBecameVisibleDelete = &SceneEffectBecameVisible;
  helper->OnBecameInvisibleDelete = &SceneEffectBecameInvisible;
}

void SceneEffectLoadManager::SceneEffectBecameVisible(
    const std::shared_ptr<host::SceneObject>& obj) {
  SetChildrenActive(obj, true);
}

void SceneEffectLoadManager::SceneEffectBecameInvisible(
    const std::shared_ptr<host::SceneObject>& obj) {
  SetChildrenActive(obj, false);
}

}  // namespace orv
