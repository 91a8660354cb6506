// Lua view of the tween facade. Trailing arguments with a default may be left out: each shorter
// form is one more overload (the binder picks by count), which fills the rest with "none" and the
// facade applies the defaults.

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/foundation/tween_alpha.h"
#include "engine/foundation/tween_position.h"
#include "engine/foundation/tween_supervise.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

using TS = TweenSupervise;
using host::lua::FunctionRef;

// Trimmed<F, K>: F called with its first K arguments (after self) and value-initialised
// (std::nullopt) for the rest.
template <auto F, typename Kept, typename Rest>
struct TrimmedCall;
template <auto F, size_t... I, size_t... J>
struct TrimmedCall<F, std::index_sequence<I...>, std::index_sequence<J...>> {
  using S = host::lua::detail::Sig<decltype(F)>;
  using Args = typename S::Args;
  // Static with self as an explicit first parameter, so that its address is a plain function
  // pointer the binder can take like a method. The parameter types are spelled from F's own
  // signature, not deduced, so references stay references and by-value arguments are moved on.
  static typename S::Ret Call(typename S::Class& self, std::tuple_element_t<I, Args>... a) {
    // The reference and const are stripped because a fresh value is built for each dropped
    // argument; its type must therefore be default constructible.
    return (self.*F)(std::forward<std::tuple_element_t<I, Args>>(a)...,
                     std::remove_cvref_t<std::tuple_element_t<sizeof...(I) + J, Args>>{}...);
  }
};
// Counts without self, so DoMove gives 4.
template <auto F>
constexpr size_t kArgCount = std::tuple_size_v<typename host::lua::detail::Sig<decltype(F)>::Args>;
// Keep must not exceed the argument count: the subtraction is unsigned and would wrap to a huge
// sequence that cannot compile.
template <auto F, size_t Keep>
constexpr auto Trimmed = &TrimmedCall<F, std::make_index_sequence<Keep>,
                                      std::make_index_sequence<kArgCount<F> - Keep>>::Call;

// Declares F under `name` with every arity from `min_args` (after self) to its full count.
template <auto F, size_t Min, size_t... K>
void AddForms(host::lua::ClassBuilder<TS>& c, std::string_view name, std::index_sequence<K...>) {
  (c.template Method<Trimmed<F, Min + K>>(name), ...);
}
// Min must cover every argument that is not optional. A smaller value still compiles where the
// types allow it, but a required duration left out by a script would then silently become 0.
template <auto F, size_t Min>
void Forms(host::lua::ClassBuilder<TS>& c, std::string_view name) {
  c.template Method<F>(name);
  // The sequence stops one short of the full count, which the line above has already bound. For
  // DoShakePosition, with seven arguments and Min 2, K runs from 0 to 4 and adds the forms with 2
  // to 6 arguments.
  AddForms<F, Min>(c, name, std::make_index_sequence<kArgCount<F> - Min>{});
}

// Vector4 has no Lua value type: the steps reach Lua as a plain table {x, y, z, w}.
TS::Tweener<host::Vector4> ShiftyIntervalByDOVector4(TS& self, host::lua::TableRef start,
                                                     FunctionRef callback, host::lua::TableRef end,
                                                     float duration) {
  // A component missing from the table counts as 0. Both tables are read once, when the tween is
  // created, so later changes to them do not reach it.
  auto read = [](const host::lua::TableRef& t) {
    return host::Vector4{t.Get<float>("x").value_or(0), t.Get<float>("y").value_or(0),
                         t.Get<float>("z").value_or(0), t.Get<float>("w").value_or(0)};
  };
  // The callback is captured by copy because the step outlives this call: the tween runs it on
  // later frames.
  auto step = [callback](const host::Vector4& v) {
    lua_State* L = callback.state();
    if (L == nullptr) return;
    // The height is restored at the end whether the call succeeds or fails, so a tween stepping
    // every frame cannot grow the Lua stack.
    const int top = lua_gettop(L);
    callback.Push(L);
    // A new table is made for each step, so a script may keep one without seeing it change. The
    // function has to lie below its argument, hence the push before this.
    lua_createtable(L, 0, 4);
    const std::pair<const char*, float> fields[] = {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}};
    for (const auto& [k, value] : fields) {
      lua_pushnumber(L, value);
      // The value is on top and the table just below it at -2; setting the field pops the value,
      // which leaves the table on top for the next round.
      lua_setfield(L, -2, k);
    }
    std::string error;
    // A script error is reported here and goes no further, so it does not unwind into the tween
    // update that called the step.
    if (!host::lua::ProtectedCall(L, 1, 0, &error)) {
      if (auto* core = host::lua::StateCore::From(L)) core->ReportError(error);
    }
    lua_settop(L, top);
  };
  return self.ShiftyIntervalByDOVector4(read(start), step, read(end), duration);
}

std::shared_ptr<TS> Shared() { return TS::SharedInstance(); }

}  // namespace

void BindTweenSupervise(host::lua::Binder& b) {
  auto c = b.Class<TS>("TweenSupervise");
  c.StaticProperty<&Shared>("Instance").Static<&Shared>("GetInstance");
  // 1. value tweens
  c.Method<&TS::ShiftyIntervalShake>("ShiftyIntervalShake")
      .Method<&TS::ShiftyIntervalByString>("ShiftyIntervalByString")
      .Method<&TS::ShiftyIntervalByDOVector2>("ShiftyIntervalByDOVector2")
      .Method<&TS::ShiftyIntervalByDOVector3>("ShiftyIntervalByDOVector3")
      .Method<&ShiftyIntervalByDOVector4>("ShiftyIntervalByDOVector4")
      .Method<&TS::ShiftyIntervalByColor>("ShiftyIntervalByColor")
      .Method<&TS::ShiftyIntervalByDOVector3ToAlpha>("ShiftyIntervalByDOVector3ToAlpha")
      .Method<&TS::ShiftyIntervalToAlphaByParent>("ShiftyIntervalToAlphaByParent");
  // Axis is the only optional argument, so four stay required.
  Forms<&TS::ShiftyIntervalByDOVector3ToAxis, 4>(c, "ShiftyIntervalByDOVector3ToAxis");
  Forms<&TS::ShiftyIntervalByInt, 4>(c, "ShiftyIntervalByInt");
  Forms<&TS::ShiftyIntervalByFloat, 4>(c, "ShiftyIntervalByFloat");
  // 2, 3. time scale and transform shortcuts
  c.Method<&TS::DOTimeScale>("DOTimeScale");
  Forms<&TS::DOBlendableMoveBy, 3>(c, "DOBlendableMoveBy");
  Forms<&TS::DOBlendableLocalMoveBy, 3>(c, "DOBlendableLocalMoveBy");
  Forms<&TS::DOBlendableRotateBy, 3>(c, "DOBlendableRotateBy");
  Forms<&TS::DOBlendableLocalRotateBy, 3>(c, "DOBlendableLocalRotateBy");
  Forms<&TS::DOBlendablePunchRotation, 3>(c, "DOBlendablePunchRotation");
  c.Method<&TS::DOBlendableScaleBy>("DOBlendableScaleBy");
  Forms<&TS::DoMove, 3>(c, "DoMove");
  Forms<&TS::DoLocalMove, 3>(c, "DoLocalMove");
  Forms<&TS::DoMoveX, 3>(c, "DoMoveX");
  Forms<&TS::DoMoveY, 3>(c, "DoMoveY");
  Forms<&TS::DoMoveZ, 3>(c, "DoMoveZ");
  Forms<&TS::DoLocalMoveX, 3>(c, "DoLocalMoveX");
  Forms<&TS::DoLocalMoveY, 3>(c, "DoLocalMoveY");
  Forms<&TS::DoLocalMoveZ, 3>(c, "DoLocalMoveZ");
  Forms<&TS::DoRotate, 3>(c, "DoRotate");
  Forms<&TS::DoLocalRotate, 3>(c, "DoLocalRotate");
  // DoScale is bound twice with three arguments each; the two forms differ only in the type of the
  // second, a vector or a single number.
  c.Method<&TS::DoRotateQuaternion>("DoRotateQuaternion")
      .Method<&TS::DoLocalRotateQuaternion>("DoLocalRotateQuaternion")
      .Method<&TS::DoScale>("DoScale")
      .Method<&TS::DoScaleUniform>("DoScale")
      .Method<&TS::DoScaleX>("DoScaleX")
      .Method<&TS::DoScaleY>("DoScaleY")
      .Method<&TS::DoScaleZ>("DoScaleZ");
  Forms<&TS::DoLookAt, 3>(c, "DoLookAt");
  Forms<&TS::DoPunchPosition, 3>(c, "DoPunchPosition");
  Forms<&TS::DoPunchScale, 3>(c, "DoPunchScale");
  Forms<&TS::DoPunchRotation, 3>(c, "DoPunchRotation");
  // Only the transform and the duration are required here. Forms drop arguments from the end only,
  // so a script that sets randomness also passes strength and vibrato.
  Forms<&TS::DoShakePosition, 2>(c, "DoShakePosition");
  // 4, 5. paths
  Forms<&TS::DoPath, 3>(c, "DoPath");
  Forms<&TS::DoLocalPath, 3>(c, "DoLocalPath");
  // GetLockAxis needs no instance and merely ORs its arguments, so scripts pass flag values: 2, 4,
  // 0 and 16 give 22, the lock DoLocalPath uses.
  c.Method<&TS::SetOnWaypointChange>("SetOnWaypointChange")
      .Method<&TS::RegisterOnPathEvent>("RegisterOnPathEvent")
      .Method<&TS::RemoveRegisterOnPathEvent>("RemoveRegisterOnPathEvent")
      .Static<&TS::GetLockAxis>("GetLockAxis");
  // 6. settings
  c.Method<&TS::SetAutoKill>("SetAutoKill")
      .Method<static_cast<TS::TweenPtr (TS::*)(const TS::TweenPtr&, int)>(&TS::SetId)>("SetId")
      .Method<static_cast<TS::TweenPtr (TS::*)(const TS::TweenPtr&, std::string)>(&TS::SetId)>(
          "SetId")
      .Method<static_cast<TS::TweenPtr (TS::*)(const TS::TweenPtr&, const TS::ObjectPtr&)>(
          &TS::SetId)>("SetId")
      .Method<&TS::SetTarget>("SetTarget");
  Forms<&TS::SetLoops, 2>(c, "SetLoops");
  Forms<&TS::SetEase, 2>(c, "SetEase");
  Forms<&TS::SetDelay, 2>(c, "SetDelay");
  // 7. callbacks
  c.Method<&TS::OnStart>("OnStart")
      .Method<&TS::OnPlay>("OnPlay")
      .Method<&TS::OnPause>("OnPause")
      .Method<&TS::OnUpdate>("OnUpdate")
      .Method<&TS::OnComplete>("OnComplete")
      .Method<&TS::OnKill>("OnKill");
  // 8. control
  c.Method<&TS::Kill>("Kill")
      .Method<static_cast<int (TS::*)(int)>(&TS::TweenerPause)>("TweenerPause")
      .Method<static_cast<int (TS::*)(std::string)>(&TS::TweenerPause)>("TweenerPause")
      .Method<static_cast<int (TS::*)(const TS::ObjectPtr&)>(&TS::TweenerPause)>("TweenerPause")
      .Method<&TS::TweenerKill>("TweenerKill")
      .Method<&TS::TweenerPauseAll>("TweenerPauseAll")
      .Method<&TS::TweenerkillAll>("TweenerkillAll")
      .Method<&TS::DOFlip>("DOFlip")
      .Method<&TS::DOPause>("DOPause")
      .Method<&TS::DOPlay>("DOPlay");
  Forms<&TS::DOComplete, 1>(c, "DOComplete");
  Forms<&TS::DOKill, 1>(c, "DOKill");
  Forms<&TS::DOGoto, 2>(c, "DOGoto");
  // 9. factories
  c.Method<&TS::GetTweenSequence>("GetTweenSequence")
      .Method<&TS::AddTweenPosition>("AddTweenPosition")
      .Method<&TS::AddTweenAlpha>("AddTweenAlpha");
}

}  // namespace orv
