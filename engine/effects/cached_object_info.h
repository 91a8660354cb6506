#pragma once
// One key's idle scene objects in a ScenodePool: the objects in insertion order (oldest first),
// the key, the owning pool's release callback and the time of the last successful take.
// Buckets are rented from one class-wide pool (minimum 10, shrink point 30) and reset when given
// back. The bucket holds the idle objects until it takes them out or hands them to the release
// callback. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/object_pool.h"
#include "host/scene/scene_object.h"

namespace orv {

using ReleaseCacheHandle = std::function<void(const std::shared_ptr<host::SceneObject>&)>;

class CachedObjectInfo : public IPooledObjSupporter {
 public:
  // A rented bucket, the bucket pool initialised first; Release gives it back.
  static std::shared_ptr<CachedObjectInfo> Create();
  static void InPool(const std::shared_ptr<CachedObjectInfo>& info);

  // An empty key stamps the last use -1 and gives false.
  bool InitCache(const std::string& key, ReleaseCacheHandle releaser);
  // The caller has checked ContainsObj.
  void AddToCache(const std::shared_ptr<host::SceneObject>& obj);
  // Takes out the oldest fitting object (see ScenodePool::TryHitCache); none when nothing fits or
  // the taken object was destroyed while idle.
  std::shared_ptr<host::SceneObject> TryHitCache(int repeatTimes);
  bool ContainsObj(int hash) const;
  void UpdateLastUseTime(float time) { mLastUseTime = time; }
  float GetLastUseTime() const { return mLastUseTime; }
  int GetFreeCacheCount() const { return static_cast<int>(mKeyArray.size()); }
  // 1 below 5 idle objects, else (n - 3) / 2, at most MaxScenodeReleaseOneFrame.
  int GetShrinkSpeedByFreeCount() const;
  // Hands the `count` oldest objects (fewer when there are fewer) to the release callback and
  // drops them; the number handed over.
  int Shrink(int count);
  // Hands every object to the release callback, then goes back to the bucket pool.
  void Release();
  void DestroyAllCache();
  void Reset() override;

  const std::string& Key() const { return mKey; }

 private:
  static ObjectPool<CachedObjectInfo>& mPool();
  static inline bool mInitPool = false;

  // Idle objects with their hash (instance id), oldest first: the insertion list and the lookup
  // by hash in one, so a warm bucket adds and takes without allocating.
  std::vector<std::pair<int, std::shared_ptr<host::SceneObject>>> mKeyArray;
  ReleaseCacheHandle mReleaser;
  std::string mKey;
  float mLastUseTime = 0;
};

}  // namespace orv
