// Lua view of attached effects: the stick mode record and its enum, the build record, the
// attached-effect record (with the shared mStaticBuildInfo and the six SetLightningEffect forms)
// and the type enum. Create, which takes a ModelData, is added by BindAttachedFxCreate.

#include <memory>

#include "engine/effects/attached_fx.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

namespace {

using A = AttachedFX;
using TransformPtr = std::shared_ptr<host::Transform>;
using host::Color;
using host::Vector3;

// Hands Lua the same record each time, so fields a script leaves alone still hold what the
// previous use put there.
std::shared_ptr<AttachFxBuildInfo> StaticInfo() { return A::mStaticBuildInfo(); }
void Rotate(A& a, const Vector3& axis, float angle, int space) {
  // The number is cast without a range check, so scripts must pass a valid host::Space value.
  a.SetRotate(axis, angle, static_cast<host::Space>(space));
}
// The three ToPos forms aim at a fixed point and pass a null target; the three ToObj forms pass a
// transform with an offset and a zero point. This short form sends a clear colour and zeros for
// widths, segments and noise.
void ToPos(A& a, const Vector3& p) {
  a.SetLightningEffect(p, nullptr, Vector3::zero(), Color::clear(), 0, 0, 0, 0);
}
// One width serves both ends: w = 0.5 is sent as start 0.5 and end 0.5.
void ToPosW(A& a, const Vector3& p, const Color& c, float w, int seg, float noise) {
  a.SetLightningEffect(p, nullptr, Vector3::zero(), c, w, w, seg, noise);
}
// Takes separate start and end widths, so the line can taper.
void ToPosSE(A& a, const Vector3& p, const Color& c, float s, float e, int seg, float noise) {
  a.SetLightningEffect(p, nullptr, Vector3::zero(), c, s, e, seg, noise);
}
void ToObj(A& a, TransformPtr t, const Vector3& off) {
  a.SetLightningEffect(Vector3::zero(), t, off, Color::clear(), 0, 0, 0, 0);
}
void ToObjW(A& a, TransformPtr t, const Vector3& off, const Color& c, float w, int seg,
            float noise) {
  a.SetLightningEffect(Vector3::zero(), t, off, c, w, w, seg, noise);
}
void ToObjSE(A& a, TransformPtr t, const Vector3& off, const Color& c, float s, float e, int seg,
             float noise) {
  a.SetLightningEffect(Vector3::zero(), t, off, c, s, e, seg, noise);
}

}  // namespace

// Registers the enums and classes under the names scripts use. Renaming a string here breaks
// scripts even though the C++ still builds.
void BindAttachedFx(host::lua::Binder& b) {
  // The numbers are written out by hand and must agree with the C++ TStickMode: a value inserted
  // there would shift the later ones without changing this table.
  b.Enum("TStickMode", {{"Spawn", 0},
                        {"UserBone", 1},
                        {"UserBoneNoRotation", 2},
                        {"UserBoneFixedZeroRotation", 3},
                        {"Follow", 4},
                        {"FollowNoRotation", 5},
                        {"PartFollow", 6},
                        {"BoxColiderTop", 7},
                        {"SpawnNoPerspective", 8},
                        {"FollowNoRotationNoPerspective", 9},
                        {"UserBoneNoFixedLocalScale", 10},
                        {"FollowFixedLocalScale", 11},
                        {"Unknown", 12}});
  // Zero is AnimFx, not the empty choice; the value Reset gives a record is None, 3.
  b.Enum("TAttachedFxType", {{"AnimFx", 0}, {"StaticFx", 1}, {"PlayOnceFx", 2}, {"None", 3}});
  // Changing Mode on a record's StickMode takes effect at the next read, in Update for instance.
  // Offset is different: Create copies it into the record, so a later move must go through
  // AttachedFX.Offset.
  b.Class<FxStickMode>("FxStickMode")
      .Constructor<>()
      .Property<&FxStickMode::Mode>("Mode")
      .Property<&FxStickMode::BoneName>("BoneName")
      .Property<&FxStickMode::Offset>("Offset")
      .Property<&FxStickMode::defaultAngle>("defaultAngle")
      .Method<&FxStickMode::Reset>("Reset")
      .Method<&FxStickMode::Set>("Set")
      .Method<&FxStickMode::Clone>("Clone");
  using I = AttachFxBuildInfo;
  // Create copies the delay, forward time, break time and type into the record, so changing them
  // here afterwards does not alter a running effect. The name, weight, callback and the remaining
  // creation options go straight to the effect manager.
  b.Class<I>("AttachFxBuildInfo")
      .Constructor<>()
      .Property<&I::PSName>("PSName")
      .Property<&I::StickMode>("StickMode")
      .Property<&I::FxType>("FxType")
      .Property<&I::PlayDelay>("PlayDelay")
      .Property<&I::PlayForwardTime>("PlayForwardTime")
      .Property<&I::BreakTime>("BreakTime")
      .Property<&I::FxWeight>("FxWeight")
      .Property<&I::SucCallBack>("SucCallBack")
      .Property<&I::ForceCreate>("ForceCreate")
      .Property<&I::HideFxStrategy>("HideFxStrategy")
      .Property<&I::RepeatTimes>("RepeatTimes")
      .Method<&I::Reset>("Reset");
  // SetLightningEffect is bound six times under one name, so the arguments must tell the forms
  // apart. Count alone is not enough: ToPosSE and ToObjW both take six, and differ in starting
  // with a Vector3 or a transform. Dispose and Clear do the same work.
  b.Class<A>("AttachedFX")
      .Constructor<>()
      .StaticProperty<&StaticInfo>("mStaticBuildInfo")
      .Property<&A::FX>("FX")
      .Property<&A::mFxType>("mFxType")
      .Property<&A::StickMode>("StickMode")
      .Property<&A::SpawnPos>("SpawnPos")
      .Property<&A::SpawnTime>("SpawnTime")
      .Property<&A::TimeOutDate>("TimeOutDate")
      .Property<&A::Offset>("Offset")
      .Property<&A::mIsPlaying>("mIsPlaying")
      .Property<&A::mIsHided>("mIsHided")
      .Method<&A::Update>("Update")
      .Method<&A::TryStartPlay>("TryStartPlay")
      .Method<&A::IsTimeOut>("IsTimeOut")
      .Method<&A::Clear>("Clear")
      .Method<&A::Dispose>("Dispose")
      .Method<&A::SortLayer>("SortLayer")
      .Method<&A::GetStickMode>("GetStickMode")
      .Method<&Rotate>("SetRotate")
      .Method<&A::SetRotateZ>("SetRotateZ")
      .Method<&A::SetAbsoluteZ>("SetAbsoluteZ")
      .Method<&A::SetAbsoluteAngle>("SetAbsoluteAngle")
      .Method<&A::LookAtTarget>("LookAtTarget")
      .Method<&ToPos>("SetLightningEffect")
      .Method<&ToPosW>("SetLightningEffect")
      .Method<&ToPosSE>("SetLightningEffect")
      .Method<&ToObj>("SetLightningEffect")
      .Method<&ToObjW>("SetLightningEffect")
      .Method<&ToObjSE>("SetLightningEffect")
      .Method<&A::SetMaskDistortionEffect>("SetMaskDistortionEffect")
      .Method<&A::SetHideObject>("SetHideObject")
      .Method<&A::GetScenode>("GetScenode")
      .Method<&A::SetLayer>("SetLayer")
      .Method<&A::SetScale>("SetScale")
      .Method<&A::EnableEmission>("EnableEmission")
      .Method<&A::Pause>("Pause")
      .Method<&A::Resume>("Resume")
      .Method<&A::IsFxHideByPerformance>("IsFxHideByPerformance")
      .Method<&A::GetHideAdvanceEffect>("GetHideAdvanceEffect")
      .Method<&A::SetPlaySpeed>("SetPlaySpeed");
}

}  // namespace orv
