#pragma once
// CSceneFxManager: the pool of scene-placed effect handles (5 made up front, shrunk past 20
// idle). Lua and the scene's effect placements rent handles and give them back by their hash.
// Main thread only.
#include <memory>

#include "engine/effects/scene_fx.h"
#include "engine/foundation/object_pool.h"
#include "engine/foundation/singleton.h"

namespace orv {

class CSceneFxManager : public Singleton<CSceneFxManager> {
 public:
  CSceneFxManager() { mSceneFxPool.Initialize(5, 20); }

  std::shared_ptr<SceneFx> CreateSceneFx() { return mSceneFxPool.RentObject(); }
  void DestroySceneFx(const std::shared_ptr<SceneFx>& fx) {
    if (fx) mSceneFxPool.GiveBackObject(fx->GetHashCode());
  }

  ObjectPool<SceneFx> mSceneFxPool;
};

}  // namespace orv
