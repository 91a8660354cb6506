/*
 * Parks tweeners by pool type in vectors used as stacks and trims them from the newest end, on
 * request or when the frame schedule falls due.
 */
#include "engine/foundation/tween_alpha_and_pos_manager.h"

#include <stdexcept>
#include <string>

namespace orv {

// Creates both entries up front, so RecoveryTween's lookup finds types 0 and 1 and refuses the
// rest.
TweenAlphaAndPosManager::TweenAlphaAndPosManager() {
  m_TweenerPools[TweenPoolType::Alpha];
  m_TweenerPools[TweenPoolType::Position];
}

const std::shared_ptr<TweenAlphaAndPosManager>& TweenAlphaAndPosManager::Instance() {
  static const std::shared_ptr<TweenAlphaAndPosManager> instance =
      std::make_shared<TweenAlphaAndPosManager>();
  return instance;
}

void TweenAlphaAndPosManager::RecoveryTween(int poolType, host::tween::TweenPtr tweener) {
  auto it = m_TweenerPools.find(static_cast<TweenPoolType>(poolType));
  if (it == m_TweenerPools.end()) {
    throw std::out_of_range("no tween pool of type " + std::to_string(poolType));
  }
  it->second.push_back(std::move(tweener));
}

void TweenAlphaAndPosManager::Clear() {
  m_TweenerPools[TweenPoolType::Position].clear();
  m_TweenerPools[TweenPoolType::Alpha].clear();
}

void TweenAlphaAndPosManager::CheckUninstall() {
  for (TweenPoolType type : {TweenPoolType::Alpha, TweenPoolType::Position}) {
    auto& stack = m_TweenerPools[type];
    // With 23 parked, the three newest go and the oldest 20 stay; null entries count towards the
    // limit and are simply dropped.
    while (stack.size() > static_cast<size_t>(PoolsMaxCount)) {
      host::tween::TweenPtr t = std::move(stack.back());
      stack.pop_back();
      if (!t) continue;
      if (t->IsActive()) t->Kill(false);
      t->Reset();
    }
  }
}

// Called at frame 1007 with 0 remembered, it trims and is next due at 2007; a direct
// CheckUninstall leaves the schedule alone.
void TweenAlphaAndPosManager::CheckUninstallSchedule(int frame) {
  if (!CheckUninstallDue(frame)) return;
  CheckUninstall();
  CurrPoolsCheckUnInstallFrame = frame;
}

}  // namespace orv
