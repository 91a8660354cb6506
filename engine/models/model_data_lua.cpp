// Lua view of a model instance: its life (Destroy with or without pooling, the switch back from
// dummy resources, part changes) and what identifies it; the shared 2D tilt and the engine-side
// success callback (read and write); placement, facing and bounds (SetPosition(a, b, c) is the
// world position (c, b, a)); materials (per-model copies, property changes by name or id,
// components by registered type name); clip playback and clip callbacks with their enumerations;
// attached effects, riding a mount in its three forms, binding onto another model's bone and
// objects held on the bones; the chain of bone lights.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/models/model_data.h"
#include "engine/models/motion_ghost2.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// Lua may call Destroy with or without the flag, and a function pointer carries no default
// arguments, so each form needs a function of its own. This one passes nothing and leaves the
// choice about pooling to ModelData.
void DestroyCached(ModelData& m) { m.Destroy(); }
void DestroyWith(ModelData& m, bool cache) { m.Destroy(cache); }

// Lua passes the time as a number: AnimStart (0) and AnimEnd (1) are the fractions 0 and 1.
std::optional<std::string> RegisterCb(ModelData& m, const std::string& name,
                                      ModelData::LuaFunction fn, AnimCBMode mode, float time) {
  // Four arguments after the model select this form, which leaves the treatment of an older
  // callback to ModelData. The Lua function reference is moved on, so fn must not be used after
  // this call.
  return m.RegisterAnimCallback(name, std::move(fn), mode, time);
}
// The five-argument form under the same Lua name: the script itself passes removeOld. A change to
// the order of the arguments has to be made in both forms, since scripts see them as one function.
std::optional<std::string> RegisterCbRemove(ModelData& m, const std::string& name,
                                            ModelData::LuaFunction fn, AnimCBMode mode, float time,
                                            bool removeOld) {
  return m.RegisterAnimCallback(name, std::move(fn), mode, time, removeOld);
}

// Called with ':' by the scripts.
float DeltaTime(ModelData&) { return ModelData::GetUpdateDeltime(); }
// SmodPos needs no model, but a call with ':' puts the model in front of the arguments. The
// unnamed first parameter takes it up; without it the model would land in a and the other
// arguments would shift by one. DeltaTime has its parameter for the same reason.
host::Vector3 Smod(ModelData&, const host::Vector3& a, const host::Vector3& b, float t) {
  return ModelData::SmodPos(a, b, t);
}
// The numbers go on in the order the script gave them, and ModelData does the reversal:
// SetPosition(1, 2, 3) ends at world (3, 2, 1). Swapping them here as well would turn the result
// back to (1, 2, 3).
void SetPos3(ModelData& m, float a, float b, float c) { m.SetPosition(a, b, c); }
void SetPosV(ModelData& m, const host::Vector3& p) { m.SetPosition(p); }
// The two SmoothDir forms have the same number of arguments and are told apart by type: a vector
// is a direction, a number a yaw.
void SmoothDirV(ModelData& m, const host::Vector3& d) { m.SmoothDir(d); }
void SmoothDirYaw(ModelData& m, float yaw) { m.SmoothDir(yaw); }
// The space comes from Lua as a plain number and the cast does not check it, so scripts have to
// pass the value of a host::Space member.
void SetRotate(ModelData& m, const host::Vector3& axis, float angle, int space) {
  m.SetRotate(axis, angle, static_cast<host::Space>(space));
}

// From here to FloatId each call exists twice, for a property given by name and by id. The member
// is overloaded, so its bare address does not say which function is meant; a small function per
// form settles that for the binder.
bool HasPropName(ModelData& m, const std::string& n) { return m.MaterialHasProperty(n); }
bool HasPropId(ModelData& m, int id) { return m.MaterialHasProperty(id); }
void TexName(ModelData& m, const std::string& n, const std::shared_ptr<host::Texture>& t) {
  m.ChangeMaterialTexture(n, t);
}
void TexId(ModelData& m, int id, const std::shared_ptr<host::Texture>& t) {
  m.ChangeMaterialTexture(id, t);
}
void ColorName(ModelData& m, const std::string& n, const host::Color& c) {
  m.ChangeMaterialColor(n, c);
}
void ColorId(ModelData& m, int id, const host::Color& c) { m.ChangeMaterialColor(id, c); }
void FloatName(ModelData& m, const std::string& n, float v) { m.ChangeMaterialFloat(n, v); }
void FloatId(ModelData& m, int id, float v) { m.ChangeMaterialFloat(id, v); }

using ModelPtr = std::shared_ptr<ModelData>;
// BindMount has three forms, told apart by the number of arguments after the model: two, three
// with a bone, four with a bone and a speed. This shortest one leaves bone and speed to ModelData.
bool RideOn(ModelData& m, const ModelPtr& mount, const host::Vector3& offset) {
  return m.BindMount(mount, offset);
}
bool RideOnBone(ModelData& m, const ModelPtr& mount, const host::Vector3& offset,
                const std::string& bone) {
  return m.BindMount(mount, offset, bone);
}
bool RideOnBoneAt(ModelData& m, const ModelPtr& mount, const host::Vector3& offset,
                  const std::string& bone, int speed) {
  return m.BindMount(mount, offset, bone, speed);
}

// Gives the scripts the number of live snapshots rather than the container, so no snapshot is
// handed to Lua through this call.
int LiveGhostCount(MotionGhost2& g) { return static_cast<int>(g.snapshots().live().size()); }

}  // namespace

// The strings are what scripts look up, the template arguments are what runs: renaming a C++
// member touches only the latter, while changing a string breaks the scripts that use it.
// Repeating a string adds a further form of the same call, as with Destroy or SetPosition.
void BindModelData(host::lua::Binder& b) {
  using M = ModelData;
  // The numbers are written out, not taken from the C++ enumerators, so the compiler cannot notice
  // a mismatch. They have to stay equal to the values of AnimCBMode, the type RegisterCb receives.
  b.Enum("AnimCBMode", {{"AnimCBNone", 0}, {"AnimCBOnce", 1}, {"AnimCBLoop", 2}});
  // Only the two ends have names. RegisterCb takes the time as a float, so the parameter can also
  // hold a fraction between them, such as 0.5.
  b.Enum("AnimCBTime", {{"AnimStart", 0}, {"AnimEnd", 1}});
  // A script has to compare with these names rather than test the value: in Lua everything but nil
  // and false counts as true, so EAnimCrossFadeType.False, being 0, would pass an if.
  b.Enum("EAnimCrossFadeType", {{"False", 0}, {"True", 1}, {"Default", 2}});
  // What the scripts may read of a model's motion ghost.
  b.Class<MotionGhost2>("MotionGhost2")
      .Base<host::Component>()
      .Method<&MotionGhost2::IsOpen>("IsOpen")
      .Method<&LiveGhostCount>("GetLiveGhostCount");
  // Entries with &M:: bind the member directly; the others go through the functions above, where
  // an overload, a conversion or an unused model has to be dealt with. Of the two properties at
  // the end, AdjustAngleFor2D is static, so a script that writes it changes it for all models,
  // while engineCreateSucceedCallBack belongs to the one model it is set on.
  b.Class<M>("ModelData")
      .Method<&DestroyCached>("Destroy")
      .Method<&DestroyWith>("Destroy")
      .Method<&M::GetId>("GetId")
      .Method<&M::UseBackNormalRes>("UseBackNormalRes")
      .Method<&M::ChangeElement>("ChangeElement")
      .Method<&M::HaveChangedFashion>("HaveChangedFashion")
      .Method<&M::GetInstance>("GetInstance")
      .Method<&M::GetInstanceObj>("GetInstanceObj")
      .Method<&M::IsUsingDummy>("IsUsingDummy")
      .Method<&M::GetTransform>("GetTransform")
      .Method<&M::GetSceneKey>("GetSceneKey")
      .Method<&M::GetEntityType>("GetEntityType")
      .Method<&SetPos3>("SetPosition")
      .Method<&SetPosV>("SetPosition")
      .Method<&M::SetPositionByDistance>("SetPositionByDistance")
      .Method<&M::GetPosition>("GetPosition")
      .Method<&M::SetLocalPosition>("SetLocalPosition")
      .Method<&DeltaTime>("GetUpdateDeltime")
      .Method<&M::SetCircleShadowOffsetPosition>("SetCircleShadowOffsetPosition")
      .Method<&M::SetScale>("SetScale")
      .Method<&M::SetOriginalScale>("SetOriginalScale")
      .Method<&M::SetBoundsCenter>("SetBoundsCenter")
      .Method<&M::CancelBounds>("CancelBounds")
      .Method<&M::SetBoundsSize>("SetBoundsSize")
      .Method<&M::GetBoundsSize>("GetBoundsSize")
      .Method<&M::SetSkinMeshRenderBounds>("SetSkinMeshRenderBounds")
      .Method<&M::SetSkinMeshRenderAlwaysUpdate>("SetSkinMeshRenderAlwaysUpdate")
      .Method<&M::SetSkinMeshRenderQuality>("SetSkinMeshRenderQuality")
      .Method<&M::SetLayer>("SetLayer")
      .Method<&SmoothDirV>("SmoothDir")
      .Method<&SmoothDirYaw>("SmoothDir")
      .Method<&M::ImmediateDir>("ImmediateDir")
      .Method<&M::RefreshDir>("RefreshDir")
      .Method<&M::SetRotateZ>("SetRotateZ")
      .Method<&SetRotate>("SetRotate")
      .Method<&M::SetRotateByEuler>("SetRotateByEuler")
      .Method<&M::SetLocalRotate>("SetLocalRotate")
      .Method<&M::SetLocalRotatetion>("SetLocalRotatetion")
      .Method<&M::SetSmoothRotateSpeed>("SetSmoothRotateSpeed")
      .Method<&M::GetForwardDir>("GetForwardDir")
      .Method<&M::GetWantedEulerAngle>("GetWantedEulerAngle")
      .Method<&M::GetWantedEulerAngleWithoutAdjustAngle>("GetWantedEulerAngleWithoutAdjustAngle")
      .Method<&M::GetBoneByName>("GetBoneByName")
      .Method<&M::SetHideObject>("SetHideObject")
      .Method<&M::GetModelHeight>("GetModelHeight")
      .Method<&M::GetWantDir>("GetWantDir")
      .Method<&M::ChangeToPhysicWorld>("ChangeToPhysicWorld")
      .Method<&M::ChangeToNormalWorld>("ChangeToNormalWorld")
      .Method<&Smod>("SmodPos")
      .Method<&M::SetSubParticalRotation>("SetSubParticalRotation")
      .Method<&M::SetNormalEffect>("SetNormalEffect")
      .Method<&M::ChangeMaterial>("ChangeMaterial")
      .Method<&HasPropName>("MaterialHasProperty")
      .Method<&HasPropId>("MaterialHasProperty")
      .Method<&M::ChangeMaterialShader>("ChangeMaterialShader")
      .Method<&TexName>("ChangeMaterialTexture")
      .Method<&TexId>("ChangeMaterialTexture")
      .Method<&ColorName>("ChangeMaterialColor")
      .Method<&ColorId>("ChangeMaterialColor")
      .Method<&FloatName>("ChangeMaterialFloat")
      .Method<&FloatId>("ChangeMaterialFloat")
      .Method<&M::ChangeMaterialAlpha>("ChangeMaterialAlpha")
      .Method<&M::ChangeMaterialTextureArg>("ChangeMaterialTextureArg")
      .Method<&M::GetPartElementMat>("GetPartElementMat")
      .Method<&M::GetAllElementMat>("GetAllElementMat")
      .Method<&M::AddComponent>("AddComponent")
      .Method<&M::CheckInfo>("CheckInfo")
      .Method<&M::PlayAnimation>("PlayAnimation")
      .Method<&M::SetAnimation>("SetAnimation")
      .Method<&M::SetAnimation2>("SetAnimation2")
      .Method<&M::GetCurrentAnimationName>("GetCurrentAnimationName")
      .Method<&M::GetCurrentAnimationNormalizedTime>("GetCurrentAnimationNormalizedTime")
      .Method<&M::IsInAnimationPlayingState>("IsInAnimationPlayingState")
      .Method<&M::SetAnimationCullingType>("SetAnimationCullingType")
      .Method<&M::PauseAnimation>("PauseAnimation")
      .Method<&M::ResumeAnimation>("ResumeAnimation")
      .Method<&M::SetAnimationSpeed>("SetAnimationSpeed")
      .Method<&M::ChangeAnimaWarp>("ChangeAnimaWarp")
      .Method<&M::GetAnimateLength>("GetAnimateLength")
      .Method<&M::SetAnimateCrossFade>("SetAnimateCrossFade")
      .Method<&M::SetBornAnimName>("SetBornAnimName")
      .Method<&RegisterCb>("RegisterAnimCallback")
      .Method<&RegisterCbRemove>("RegisterAnimCallback")
      .Method<&M::UnRegisterAnimCallback>("UnRegisterAnimCallback")
      .Method<&M::AttachFx>("AttachFx")
      .Method<&M::RemoveAnimFx>("RemoveAnimFx")
      .Method<&M::RemoveStaticFx>("RemoveStaticFx")
      .Method<&M::RemoveAllAttachedFX>("RemoveAllAttachedFX")
      .Method<&M::HideAllAttachedFx>("HideAllAttachedFx")
      .Method<&RideOn>("BindMount")
      .Method<&RideOnBone>("BindMount")
      .Method<&RideOnBoneAt>("BindMount")
      .Method<&M::UnBindMount>("UnBindMount")
      .Method<&M::BindModel>("BindModel")
      .Method<&M::UnBindModel>("UnBindModel")
      .Method<&M::AttachObject>("AttachObject")
      .Method<&M::OpenGenGuSystem>("OpenGenGuSystem")
      .Method<&M::LightenByLevel>("LightenByLevel")
      .Method<&M::CloseGenGuSystem>("CloseGenGuSystem")
      .Method<&M::OpenWeaponTrail>("OpenWeaponTrail")
      .Method<&M::CloseWeaponTrail>("CloseWeaponTrail")
      .Method<&M::OpenFlashEffect>("OpenFlashEffect")
      .Method<&M::CloseFlashEffect>("CloseFlashEffect")
      .Method<&M::SetBlinkEffect>("SetBlinkEffect")
      .Method<&M::SetBlinkEffectUseCustomFrame>("SetBlinkEffectUseCustomFrame")
      .Method<&M::SetBlinkEffectRimLight>("SetBlinkEffectRimLight")
      .Method<&M::SetFadeOutEffect>("SetFadeOutEffect")
      .Method<&M::SetWaveFadeEffect>("SetWaveFadeEffect")
      .Method<&M::OpenHeadLight>("OpenHeadLight")
      .Method<&M::CloseHeadLight>("CloseHeadLight")
      .Method<&M::OpenCircleShadow>("OpenCircleShadow")
      .Method<&M::OpenMotionGhost>("OpenMotionGhost")
      .Method<&M::CloseMotionGhost>("CloseMotionGhost")
      .Method<&M::OpenSkillGhost>("OpenSkillGhost")
      .Method<&M::GetMotionGhost>("GetMotionGhost")
      .Method<&M::ConstantHighLightOn>("ConstantHighLightOn")
      .Method<&M::ConstantHighLightOff>("ConstantHighLightOff")
      .Method<&M::FlashHighLightOn>("FlashHighLightOn")
      .Method<&M::FlashHighLightOff>("FlashHighLightOff")
      .Method<&M::OnceHighLight>("OnceHighLight")
      .StaticProperty<&M::GetAdjustAngleFor2D, &M::SetAdjustAngleFor2D>("AdjustAngleFor2D")
      .Property<&M::engineCreateSucceedCallBack>("engineCreateSucceedCallBack");
}

}  // namespace orv
