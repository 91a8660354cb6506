/*
 * Forwards engine events to Lua functions. Registering wraps a function reference in a closure on
 * that event's chain and also puts the reference in one list shared by all events. When an event
 * arrives, its chain runs in registration order. The two visibility events also call an
 * engine-side handler and are gated by IsVisible, so a repeated notification does nothing.
 */
#include "engine/foundation/mote_helper.h"

namespace orv {

void MoteHelper::Add(std::vector<Callback>& chain, const host::lua::FunctionRef& f) {
  if (!f) return;
  // A reference released elsewhere before its event is skipped by Call itself.
  chain.push_back([f] { f.Call(); });
  // The closure keeps its own copy for calling; this one lets OnDestroy release the reference
  // whichever chain it went to.
  lua_callbacks_.push_back(f);
}

void MoteHelper::Add(std::vector<ObjectCallback>& chain, const host::lua::FunctionRef& f) {
  if (!f) return;
  chain.push_back([f](const std::shared_ptr<host::SceneObject>& other) { f.Call(other); });
  lua_callbacks_.push_back(f);
}

void MoteHelper::RigisterStartCall(const host::lua::FunctionRef& f) { Add(start_chain_, f); }
void MoteHelper::RigisterUpdateCall(const host::lua::FunctionRef& f) { Add(update_chain_, f); }
void MoteHelper::RigisterOnDestroy(const host::lua::FunctionRef& f) { Add(destroy_chain_, f); }
void MoteHelper::RigisterTriggerEnter(const host::lua::FunctionRef& f) { Add(enter_chain_, f); }
void MoteHelper::RigisterTriggerStay(const host::lua::FunctionRef& f) { Add(stay_chain_, f); }
void MoteHelper::RigisterTriggerExit(const host::lua::FunctionRef& f) { Add(exit_chain_, f); }
void MoteHelper::RigisterBecameVisibleCall(const host::lua::FunctionRef& f) {
  Add(visible_chain_, f);
}
void MoteHelper::RigisterBecameInVisibleCall(const host::lua::FunctionRef& f) {
  Add(invisible_chain_, f);
}

void MoteHelper::Run(const std::vector<Callback>& chain) {
  // A copy: a callback may register further callbacks while the chain runs.
  auto copy = chain;
  for (const auto& c : copy) c();
}

void MoteHelper::Run(const std::vector<ObjectCallback>& chain,
                     const std::shared_ptr<host::SceneObject>& other) {
  auto copy = chain;
  for (const auto& c : copy) c(other);
}

void MoteHelper::OnBecameVisible() {
  if (IsVisible) return;
  Run(visible_chain_);
  // An unset SmoothLevel counts as level 0. At level 2 the invisible handler runs, yet IsVisible
  // still becomes true, so a later OnBecameInvisible calls that handler again.
  int level = SmoothLevel ? SmoothLevel() : 0;
  // At the lowest frame-rate tier a newly visible object is handled as an invisible one.
  const ObjectCallback& handler = level == 2 ? OnBecameInvisibleDelete : OnBecameVisibleDelete;
  if (handler) handler(Self());
  IsVisible = true;
}

void MoteHelper::OnBecameInvisible() {
  if (!IsVisible) return;
  Run(invisible_chain_);
  if (OnBecameInvisibleDelete) OnBecameInvisibleDelete(Self());
  IsVisible = false;
}

void MoteHelper::OnDestroy() {
  Run(destroy_chain_);
  // The destroy chain calls these same references, so releasing them before it ran would silence
  // it.
  for (auto& f : lua_callbacks_) {
    if (f) f.Release();
  }
  lua_callbacks_.clear();
}

}  // namespace orv
