// Lua view of scene-placed effects: the type enum, the build record, the handle (with the shared
// mSceneBuildInfo, its success handler and the overloaded position and lightning forms) and the
// handle pool's manager.

#include <memory>
#include <string>

#include "engine/effects/c_scene_fx_manager.h"
#include "engine/effects/scene_fx.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

namespace {

using S = SceneFx;
using TransformPtr = std::shared_ptr<host::Transform>;
using host::Color;
using host::Vector3;

// Lua reaches the same class-wide record on each access, so values one script leaves in it are
// still there for the next until they are overwritten or Reset.
std::shared_ptr<SceneFxBuildInfo> StaticInfo() { return S::mSceneBuildInfo(); }
// Instance() runs first and its result is dropped, because Lua is handed the shared pointer from
// SharedInstance() instead.
std::shared_ptr<CSceneFxManager> Manager() {
  CSceneFxManager::Instance();
  return CSceneFxManager::SharedInstance();
}
std::shared_ptr<S> CreateFx(CSceneFxManager& m) { return m.CreateSceneFx(); }
void DestroyFx(CSceneFxManager& m, std::shared_ptr<S> fx) { m.DestroySceneFx(fx); }

// The positional form carries five values only; settings such as repeatTimes and hideFxStrategy
// need the record form.
void CreateFive(S& s, const std::string& name, const Vector3& pos, SceneFxType type,
                FxWeight weight, SceneFxBuildInfo::SuccessHandler handler) {
  s.Create(name, pos, type, weight, std::move(handler));
}
// A nil record is ignored without an error, and the effect stays as it was.
void CreateInfo(S& s, std::shared_ptr<SceneFxBuildInfo> info) {
  if (info) s.Create(*info);
}
// A bare &S::SetPosition would name several overloads and could not serve as the binder's template
// argument. These wrappers give each form an address of its own.
void PosV(S& s, const Vector3& p) { s.SetPosition(p); }
void Pos3(S& s, float x, float y, float z) { s.SetPosition(x, y, z); }
void LocalV(S& s, const Vector3& p) { s.SetLocalPosition(p); }
void Local3(S& s, float x, float y, float z) { s.SetLocalPosition(x, y, z); }
// Lua passes the space as a plain integer and the cast checks no range, so the number has to be
// one of host::Space's values.
void Rotate(S& s, const Vector3& axis, float angle, int space) {
  s.SetRotate(axis, angle, static_cast<host::Space>(space));
}
// The five lightning wrappers all end in the same eight-argument call. The point forms pass a null
// transform and a zero offset, the object forms a zero point; the two short forms also fill in a
// clear colour and four zeros.
void ToPos(S& s, const Vector3& p) {
  s.SetLightningEffect(p, nullptr, Vector3::zero(), Color::clear(), 0, 0, 0, 0);
}
// The single w fills both slots that ToPosSE sets apart: w = 2 here gives the same call as a = 2,
// e = 2 there.
void ToPosW(S& s, const Vector3& p, const Color& c, float w, int seg, float noise) {
  s.SetLightningEffect(p, nullptr, Vector3::zero(), c, w, w, seg, noise);
}
void ToPosSE(S& s, const Vector3& p, const Color& c, float a, float e, int seg, float noise) {
  s.SetLightningEffect(p, nullptr, Vector3::zero(), c, a, e, seg, noise);
}
// With a nil transform and a zero offset this makes exactly the call that ToPos makes for the
// origin.
void ToObj(S& s, TransformPtr t, const Vector3& off) {
  s.SetLightningEffect(Vector3::zero(), t, off, Color::clear(), 0, 0, 0, 0);
}
void ToObjSE(S& s, TransformPtr t, const Vector3& off, const Color& c, float a, float e, int seg,
             float noise) {
  s.SetLightningEffect(Vector3::zero(), t, off, c, a, e, seg, noise);
}

}  // namespace

// Forms that share a Lua name differ in argument count: Create takes 5 or 1, SetPosition 1 or 3,
// SetLightningEffect 1, 5, 6, 2 or 7. Keep counts distinct when adding a form, or only the
// argument types tell them apart.
void BindSceneFx(host::lua::Binder& b) {
  // These numbers repeat the SceneFxType enumerators by hand, and the compiler does not compare
  // them, so both lists must change together.
  b.Enum("SceneFxType",
         {{"PlayOnceDestroy", 0}, {"PlayOnceHide", 1}, {"PlayLoop", 2}, {"None", 3}});
  using I = SceneFxBuildInfo;
  // The constructor lets a script build a record of its own instead of sharing the class-wide one.
  // A field added to the record stays invisible to Lua until it is listed here.
  b.Class<I>("SceneFxBuildInfo")
      .Constructor<>()
      .Property<&I::fxType>("fxType")
      .Property<&I::fxWeight>("fxWeight")
      .Property<&I::sucCallBack>("sucCallBack")
      .Property<&I::destroyCallBack>("destroyCallBack")
      .Property<&I::hideFxStrategy>("hideFxStrategy")
      .Property<&I::mSuccessCallBack>("mSuccessCallBack")
      .Property<&I::sortLayer>("sortLayer")
      .Property<&I::adaptive>("adaptive")
      .Property<&I::forceCreate>("forceCreate")
      .Property<&I::repeatTimes>("repeatTimes")
      .Property<&I::isFitScale>("isFitScale")
      .Property<&I::fxName>("fxName")
      .Property<&I::spawnPos>("spawnPos")
      .Method<&I::Reset>("Reset");
  // Only a getter backs mSceneBuildInfo: scripts change the fields of the shared record but cannot
  // put another record in its place.
  b.Class<S>("SceneFx")
      .StaticProperty<&StaticInfo>("mSceneBuildInfo")
      .Property<&S::mSuccCallBack>("mSuccCallBack")
      .Property<&S::FX>("FX")
      .Property<&S::SpawnPos>("SpawnPos")
      .Property<&S::FxType>("FxType")
      .Property<&S::mIsPlaying>("mIsPlaying")
      .Method<&CreateFive>("Create")
      .Method<&CreateInfo>("Create")
      .Method<&S::Play>("Play")
      .Method<&S::Restart>("Restart")
      .Method<&S::RestartChild>("RestartChild")
      .Method<&S::Clear>("Clear")
      .Method<&S::Destroy>("Destroy")
      .Method<&S::Reset>("Reset")
      .Method<&S::Dispose>("Dispose")
      .Method<&S::IsTimeOut>("IsTimeOut")
      .Method<&S::GetScenode>("GetScenode")
      .Method<&S::GetPosition>("GetPosition")
      .Method<&S::IsFxHideByPerformance>("IsFxHideByPerformance")
      .Method<&S::GetHideAdvanceEffect>("GetHideAdvanceEffect")
      .Method<&S::UpdateSortingOrder>("UpdateSortingOrder")
      .Method<&S::UpdateMeshSortingOrder>("UpdateMeshSortingOrder")
      .Method<&PosV>("SetPosition")
      .Method<&Pos3>("SetPosition")
      .Method<&LocalV>("SetLocalPosition")
      .Method<&Local3>("SetLocalPosition")
      .Method<&Rotate>("SetRotate")
      .Method<&S::SetRotateZ>("SetRotateZ")
      .Method<&S::SetAbsoluteZ>("SetAbsoluteZ")
      .Method<&S::LookAtTarget>("LookAtTarget")
      .Method<&S::SetHideObject>("SetHideObject")
      .Method<&S::SetScale>("SetScale")
      .Method<&ToPos>("SetLightningEffect")
      .Method<&ToPosW>("SetLightningEffect")
      .Method<&ToPosSE>("SetLightningEffect")
      .Method<&ToObj>("SetLightningEffect")
      .Method<&ToObjSE>("SetLightningEffect")
      .Method<&S::SetMaskDistortionEffect>("SetMaskDistortionEffect")
      .Method<&S::SetLayer>("SetLayer")
      .Method<&S::EnableEmission>("EnableEmission")
      .Method<&S::Pause>("Pause")
      .Method<&S::Resume>("Resume")
      .Method<&S::SetPlaySpeed>("SetPlaySpeed");
  // No constructor is bound for the manager or for SceneFx, so scripts start from GetInstance and
  // obtain new handles through CreateSceneFx.
  b.Class<CSceneFxManager>("CSceneFxManager")
      .Static<&Manager>("GetInstance")
      .Method<&CreateFx>("CreateSceneFx")
      .Method<&DestroyFx>("DestroySceneFx");
}

}  // namespace orv
