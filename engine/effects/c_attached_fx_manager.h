#pragma once
// CAttachedFxManager: the pool of attached-effect records (50 made up front, shrunk past 100
// idle). Models and the Lua logic rent records and give them back by their hash. Main thread.
#include <memory>

#include "engine/effects/attached_fx.h"
#include "engine/foundation/object_pool.h"
#include "engine/foundation/singleton.h"

namespace orv {

class CAttachedFxManager : public Singleton<CAttachedFxManager> {
 public:
  CAttachedFxManager() { mAttachedFxPool.Initialize(50, 100); }

  std::shared_ptr<AttachedFX> CreateAttachedFx() { return mAttachedFxPool.RentObject(); }
  void DestroyAttachedFx(const std::shared_ptr<AttachedFX>& fx) {
    if (fx) mAttachedFxPool.GiveBackObject(fx->GetHashCode());
  }

  ObjectPool<AttachedFX> mAttachedFxPool;
};

}  // namespace orv
