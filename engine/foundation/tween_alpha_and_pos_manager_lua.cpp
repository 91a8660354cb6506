/*
 * Exposes the single tweener manager to Lua with its parking, clearing and trimming calls, the
 * last trim frame and the limits; the frame schedule's own methods are not bound.
 */
#include "engine/foundation/tween_alpha_and_pos_manager.h"
#include "host/lua/binder.h"

namespace orv {
namespace {
std::shared_ptr<TweenAlphaAndPosManager> Instance() { return TweenAlphaAndPosManager::Instance(); }
}  // namespace

void BindTweenAlphaAndPosManager(host::lua::Binder& b) {
  using M = TweenAlphaAndPosManager;
  // The enum numbers are written out by hand and must match TweenPoolType.
  b.Class<M>("TweenAlphaAndPosManager")
      .StaticProperty<&Instance>("Instance")
      .Method<&M::RecoveryTween>("RecoveryTween")
      .Method<&M::Clear>("Clear")
      .Method<&M::CheckUninstall>("CheckUninstall")
      .Property<&M::CurrPoolsCheckUnInstallFrame>("CurrPoolsCheckUnInstallFrame")
      .Constant("PoolsMaxCount", M::PoolsMaxCount)
      .Constant("PoolsCheckUnInstallFrame", M::PoolsCheckUnInstallFrame)
      .Enum("TweenPoolType", {{"Alpha", 0}, {"Position", 1}});
}

}  // namespace orv
