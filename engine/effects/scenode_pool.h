#pragma once
// ScenodePool: idle scene objects kept under string keys for reuse, given up gradually while a
// key stays unused. A shrink pass runs at the quality tier's update frequency; it shrinks every
// key idle for the tier's worn time and stops for the frame once it has asked for
// MaxScenodeReleaseOneFrame releases, going on at the next call. Reaching the maximum count on an
// add thins every key by a third first. Released objects go to the owner's release callback,
// which decides their fate; the pool never destroys anything itself.
//
// Ownership: the pool holds its buckets and, through them, the idle objects. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/effects/cached_object_info.h"
#include "host/scene/scene_object.h"

namespace orv {

class ScenodePool {
 public:
  ScenodePool(ReleaseCacheHandle releaseHandle, int maxCacheCount);
  ~ScenodePool();
  ScenodePool(const ScenodePool&) = delete;
  ScenodePool& operator=(const ScenodePool&) = delete;

  // False for an empty key, no object, or an object already cached under the key. Adding does
  // not refresh the key's last use.
  bool AddCache(const std::string& key, const std::shared_ptr<host::SceneObject>& obj);
  // The oldest idle object of the key (repeatTimes <= 0: any; else the oldest whose first
  // EffectNWayMotion has that DirectionWay), taken out; the key's last use
  // becomes now when a live object was taken.
  std::shared_ptr<host::SceneObject> TryHitCache(const std::string& key, int repeatTimes);
  // The shrink pass; the owner calls it every frame.
  void Update();
  // The key's release count per pass: idle count / liveCount, within 1..MaxScenodeReleaseOneFrame.
  // A liveCount of 0 or a key without a bucket changes nothing; the count outlives the bucket.
  void CalShrinkSpeed(const std::string& key, int liveCount);

  bool IsContainCacheInfo(const std::string& key) const { return pool.contains(key); }
  std::shared_ptr<CachedObjectInfo> GetCacheInfo(const std::string& key) const;
  // None for an empty key.
  std::shared_ptr<CachedObjectInfo> AddCacheInfo(const std::string& key);
  // Every bucket releases a third (rounded down) of its oldest objects.
  void TryFixPool(int total);
  int GetAllCacheCount() const { return mAllCacheCount; }
  int GetCacheCountByKey(const std::string& key) const;
  void ClearCacheByKey(const std::string& key);
  void ClearAllCache();
  const std::vector<std::string>& GetPoolKeyList() const { return poolKeyArray; }

 private:
  void RemoveKey(const std::string& key);

  ReleaseCacheHandle releaseHandle;
  int mCacheBlockMaxCount;
  float mLastUpdateTime;
  bool mImmediateCheck = false;
  // Idle objects over all buckets, kept as they come and go.
  int mAllCacheCount = 0;
  std::vector<std::string> poolKeyArray;
  // Hashed on every lookup: keys are long paths sharing their heads, which a linear scan of a
  // small map compares slowly.
  struct KeyHash {
    size_t operator()(const std::string& key) const { return std::hash<std::string>{}(key); }
  };
  std::unordered_map<std::string, std::shared_ptr<CachedObjectInfo>, KeyHash> pool;
  // Per-key release counts of a pass, set by owners that know their keys' live counts.
  std::unordered_map<std::string, int> shrinkSpeed;
  // The working list of a pass: key and idle seconds, in the order found.
  std::vector<std::pair<std::string, float>> shrinkList;
};

}  // namespace orv
