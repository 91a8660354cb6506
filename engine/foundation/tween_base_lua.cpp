// Lua view of the two closed forms of the tween component base, with every field readable and
// writable. The host's Component is the base when its binding is already registered.

#include <string>

#include "engine/foundation/tween_base.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// Registers one instantiation of TweenBase under the given Lua name. Both forms share this one
// member list, so a name added here reaches both, and it has to exist in the float form as well as
// the Vector3 form.
template <typename T>
void BindForm(host::lua::Binder& b, const char* name) {
  using B = TweenBase<T>;
  auto c = b.Class<B>(name);
  // The base link depends on order: Component has to be registered before this runs, otherwise the
  // class is bound without a base and no error is raised here.
  if (b.core().Find(typeid(host::Component)) != nullptr) c.template Base<host::Component>();
  // Kill and Restart are overloaded, so a cast picks each signature; Kill is bound twice and
  // Restart three times under one name. The strings are what scripts use, so respelling one
  // changes the Lua interface.
  c.template Property<&B::target>("target")
      .template Property<&B::from>("from")
      .template Property<&B::to>("to")
      .template Property<&B::autoPlay>("autoPlay")
      .template Property<&B::snapping>("snapping")
      .template Property<&B::delay>("delay")
      .template Property<&B::duration>("duration")
      .template Property<&B::loops>("loops")
      .template Property<&B::tween>("tween")
      .template Property<&B::ease>("ease")
      .template Property<&B::intID>("intID")
      .template Property<&B::strID>("strID")
      .template Property<&B::objID>("objID")
      .template Property<&B::OnFinished>("OnFinished")
      .template Property<&B::OnStarted>("OnStarted")
      .template Property<&B::OnPlayed>("OnPlayed")
      .template Property<&B::OnKilled>("OnKilled")
      .template Property<&B::OnPauseed>("OnPauseed")
      .template Property<&B::OnRewinded>("OnRewinded")
      .template Property<&B::OnStepCompleted>("OnStepCompleted")
      .template Property<&B::OnUpdated>("OnUpdated")
      .template Method<&B::Refresh>("Refresh")
      .template Method<&B::Check>("Check")
      .template Method<static_cast<void (B::*)()>(&B::Kill)>("Kill")
      .template Method<static_cast<void (B::*)(bool)>(&B::Kill)>("Kill")
      .template Method<&B::Pause>("Pause")
      .template Method<&B::Rewind>("Rewind")
      .template Method<&B::Play>("Play")
      .template Method<&B::PlayBackwards>("PlayBackwards")
      .template Method<&B::PlayForward>("PlayForward")
      .template Method<static_cast<void (B::*)()>(&B::Restart)>("Restart")
      .template Method<static_cast<void (B::*)(bool)>(&B::Restart)>("Restart")
      .template Method<static_cast<void (B::*)(bool, float)>(&B::Restart)>("Restart")
      .template Method<&B::InitlizeRegister>("InitlizeRegister")
      .template Method<&B::Clear>("Clear");
}

}  // namespace

// Unlike the Component link above, BindTweenPosition names the Vector3 form as its base with no
// lookup first.
void BindTweenBase(host::lua::Binder& b) {
  BindForm<float>(b, "TweenBase_float");
  BindForm<host::Vector3>(b, "TweenBase_Vector3");
}

}  // namespace orv
