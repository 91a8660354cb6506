// The model instance's attachments: particle effects on its bones in three lists by lifetime,
// riding another model as its mount, being bound onto a bone of another model, and plain objects
// held on its bones. Every change of parent keeps the logical position (mPosition).
#include <cstddef>
#include <string>
#include <vector>

#include "engine/effects/c_attached_fx_manager.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/platform/stat_helper.h"
#include "host/math/quaternion.h"

namespace orv {
namespace {

constexpr const char* kRideBone = "Ride";

// Clears the record (its effect goes to the timed removal) and gives it back to the pool.
void Release(const ModelData::FxPtr& fx) {
  if (!fx) return;
  fx->Clear();
  CAttachedFxManager::Instance().DestroyAttachedFx(fx);
}

// Releases every record of the list in order, then empties it. The list is taken first, so a
// removal started from inside a release finds it empty.
void ReleaseAll(ModelData::FxList& list) {
  ModelData::FxList taken;
  taken.swap(list);
  for (const auto& fx : taken) Release(fx);
}

// Updates each record from the end of the list toward its start. A record's update may run Lua,
// which may remove records: an index past the shrunk list is skipped.
template <typename AfterUpdate>
void UpdateFromEnd(ModelData::FxList& list, AfterUpdate after) {
  for (size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    ModelData::FxPtr fx = list[i];
    if (!fx) continue;
    fx->Update();
    after(i, fx);
  }
}

}  // namespace

// --- Attached effects ---

ModelData::FxPtr ModelData::AttachFx(const std::shared_ptr<AttachFxBuildInfo>& info) {
  if (!info || info->PSName.empty() || StatHelper::Instance().GetHideAllEffect()) return nullptr;
  FxPtr fx = CAttachedFxManager::Instance().CreateAttachedFx();
  if (!fx) return nullptr;
  if (!fx->Create(shared_from_this(), *info)) {
    Release(fx);
    return nullptr;
  }
  switch (info->FxType) {
    case TAttachedFxType::AnimFx:
      mAttachedFXListForCurrentAnim.push_back(fx);
      break;
    case TAttachedFxType::PlayOnceFx:
      mPlayOnceFx.push_back(fx);
      break;
    case TAttachedFxType::StaticFx:
    case TAttachedFxType::None:
      mStaticFx.push_back(fx);
      break;
    default:
      // Kept with the static effects so that the removers and the model's destruction release
      // it; unlisted it would be neither updated nor ever given back.
      QLog::LogWarning("Unknown FxType to Attach, fxName={0}", info->PSName);
      mStaticFx.push_back(fx);
      break;
  }
  return fx;
}

void ModelData::UpdateAttachedFX() {
  auto none = [](size_t, const FxPtr&) {};
  UpdateFromEnd(mAttachedFXListForCurrentAnim, none);
  UpdateFromEnd(mStaticFx, none);
  UpdateFromEnd(mPlayOnceFx, [this](size_t i, const FxPtr& fx) {
    if (!fx->IsTimeOut()) return;
    if (i < mPlayOnceFx.size() && mPlayOnceFx[i] == fx) {
      mPlayOnceFx.erase(mPlayOnceFx.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      std::erase(mPlayOnceFx, fx);
    }
    Release(fx);
  });
}

void ModelData::RemoveAnimFx() { ReleaseAll(mAttachedFXListForCurrentAnim); }

bool ModelData::RemoveStaticFx(const FxPtr& fx) {
  if (!fx) return false;
  for (size_t i = mStaticFx.size(); i-- > 0;) {
    const FxPtr found = mStaticFx[i];
    if (!found || found->GetHashCode() != fx->GetHashCode()) continue;
    mStaticFx.erase(mStaticFx.begin() + static_cast<std::ptrdiff_t>(i));
    Release(found);
    return true;
  }
  return false;
}

void ModelData::RemoveAllAttachedFX() {
  ReleaseAll(mAttachedFXListForCurrentAnim);
  ReleaseAll(mPlayOnceFx);
  ReleaseAll(mStaticFx);
}

void ModelData::HideAllAttachedFx(bool hide) {
  for (const FxList* list : {&mAttachedFXListForCurrentAnim, &mPlayOnceFx, &mStaticFx}) {
    for (const auto& fx : *list) {
      if (fx) fx->SetHideObject(hide);
    }
  }
}

void ModelData::OnAnimationChanged(const std::string&, const std::string&) { RemoveAnimFx(); }

// --- Riding a mount ---

bool ModelData::BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset) {
  return BindMountOnBone(mount, offset, kRideBone);
}

bool ModelData::BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset,
                          const std::string& boneName) {
  return BindMountOnBone(mount, offset, boneName);
}

bool ModelData::BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset,
                          const std::string& boneName, int speed) {
  if (!BindMountOnBone(mount, offset, boneName.empty() ? std::string(kRideBone) : boneName))
    return false;
  if (speed != 0) mMountOffsetSpeed = speed;
  return true;
}

bool ModelData::BindMountOnBone(const std::shared_ptr<ModelData>& mount,
                                const host::Vector3& offset, const std::string& boneName) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("BindMount failed: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return false;
  }
  UnBindMount();
  if (!mount) {
    QLog::LogWarning("BindMount failed: mount is null");
    return false;
  }
  // A rider reached again through the mount's own riding would hang on itself and move itself
  // for ever.
  for (const ModelData* m = mount.get(); m; m = m->mBindToMount ? m->mMountModel.get() : nullptr) {
    if (m == this) {
      QLog::LogWarning("BindMount failed: the mount rides this model, sceneKey = {0}", mSceneKey);
      return false;
    }
  }
  auto bone = mount->GetBoneByName(boneName);
  if (!bone) {
    QLog::LogWarning("BindMount : Can't Find bone socket, boneName = {0}, {1}", boneName,
                     GetVisualInfo());
    return false;
  }
  const auto& transform = mInstance->GetTransform();
  mOldParent = transform->parent();
  mBindToMount = true;
  mMountModel = mount;
  // The mount turns to face as the rider did: from now on the rider's turns act on the mount.
  mount->GetTransform()->SetEulerAngles(transform->eulerAngles());
  mInstance->Parent(bone, offset);
  transform->SetLocalRotation(host::Quaternion::Euler(host::Vector3(90, 0, 0)));
  SetPosition(mPosition);
  if (auto mountObj = mount->GetInstanceObj()) mountObj->SetLayer(GetInstanceObj()->layer());
  return true;
}

void ModelData::UnBindMount() {
  if (!mBindToMount || !IsInstanceObjValid()) return;
  mBindToMount = false;
  mIsFlyMountModel = false;
  mMountModel.reset();
  const auto& transform = mInstance->GetTransform();
  const float yaw = transform->eulerAngles().y;
  mInstance->Parent(mOldParent, host::Vector3::zero());
  transform->SetEulerAngles(host::Vector3(0, yaw, 0));
  SetPosition(mPosition);
}

// --- Binding onto another model, objects on the bones ---

bool ModelData::BindModel(const std::shared_ptr<FxStickMode>& stick,
                          const std::shared_ptr<ModelData>& target) {
  if (!stick || !target || !IsInstanceObjValid()) return false;
  auto bone = target->GetBoneByName(stick->BoneName);
  if (!bone) {
    QLog::LogWarning("BindModel : Can't Find bone socket, boneName = {0}, {1}", stick->BoneName,
                     GetVisualInfo());
    return false;
  }
  mOldParent = mInstance->GetTransform()->parent();
  mInstance->ParentReserveRotation(bone, stick->Offset);
  if (auto targetObj = target->GetInstanceObj()) GetInstanceObj()->SetLayer(targetObj->layer());
  return true;
}

void ModelData::UnBindModel() {
  if (!IsInstanceObjValid()) return;
  mInstance->ParentReserveRotation(mOldParent, host::Vector3::zero());
  SetPosition(mPosition);
}

bool ModelData::AttachObject(const std::shared_ptr<FxStickMode>& stick, const ObjectPtr& obj) {
  if (!stick || !host::Alive(obj)) return false;
  auto bone = GetBoneByName(stick->BoneName);
  if (!bone) {
    QLog::LogWarning("AttachObject : Can't Find bone socket, boneName = {0}, {1}", stick->BoneName,
                     GetVisualInfo());
    return false;
  }
  obj->transform()->SetParent(bone, true);
  obj->transform()->SetLocalPosition(stick->Offset);
  return true;
}

}  // namespace orv
