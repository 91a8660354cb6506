/*
 * Lends out and takes back the idle scene objects of one key. A bucket comes from Create, gets its
 * key and release callback from InitCache, is filled by AddToCache and emptied by TryHitCache,
 * Shrink or DestroyAllCache. New objects go to the back while searching and shrinking start at the
 * front, so position stands for age. Release ends the cycle and returns the bucket to the shared
 * pool.
 */
#include "engine/effects/cached_object_info.h"

#include <algorithm>

#include "engine/effects/effect_n_way_motion.h"
#include "engine/foundation/common_const.h"
#include "host/loop/time.h"

namespace orv {

ObjectPool<CachedObjectInfo>& CachedObjectInfo::mPool() {
  // Never destroyed: pools held by process-wide owners give their buckets back at exit.
  static auto* pool = new ObjectPool<CachedObjectInfo>();
  return *pool;
}

std::shared_ptr<CachedObjectInfo> CachedObjectInfo::Create() {
  // The flag lets the pool sizes be set once, before the first rent.
  if (!mInitPool) {
    mPool().Initialize(10, 30);
    mInitPool = true;
  }
  return mPool().RentObject();
}

void CachedObjectInfo::InPool(const std::shared_ptr<CachedObjectInfo>& info) {
  if (info) mPool().GiveBackObject(ObjectPoolKey(*info));
}

bool CachedObjectInfo::InitCache(const std::string& key, ReleaseCacheHandle releaser) {
  if (key.empty()) {
    mLastUseTime = -1;
    return false;
  }
  mReleaser = std::move(releaser);
  mKey = key;
  mLastUseTime = host::Time::realtimeSinceStartup();
  return true;
}

// The object must not be null. Its id is stored beside the pointer, so ContainsObj compares
// numbers without touching the object.
void CachedObjectInfo::AddToCache(const std::shared_ptr<host::SceneObject>& obj) {
  mKeyArray.emplace_back(obj->GetInstanceID(), obj);
}

std::shared_ptr<host::SceneObject> CachedObjectInfo::TryHitCache(int repeatTimes) {
  // A repeatTimes of 0 or below accepts the oldest entry; 3 accepts the oldest whose motion has
  // DirectionWay 3.
  auto fits = [repeatTimes](const std::shared_ptr<host::SceneObject>& obj) {
    if (repeatTimes <= 0) return true;
    auto motion = EffectNWayMotion::FindFirst(obj);
    return motion && motion->DirectionWay == repeatTimes;
  };
  auto it = std::find_if(mKeyArray.begin(), mKeyArray.end(),
                         [&](const auto& entry) { return fits(entry.second); });
  if (it == mKeyArray.end()) return nullptr;
  // The pointer is moved out before erase invalidates the iterator. A dead object loses its entry
  // too, but leaves the last use time alone.
  std::shared_ptr<host::SceneObject> obj = std::move(it->second);
  mKeyArray.erase(it);
  if (!host::Alive(obj)) return nullptr;
  mLastUseTime = host::Time::realtimeSinceStartup();
  return obj;
}

bool CachedObjectInfo::ContainsObj(int hash) const {
  return std::any_of(mKeyArray.begin(), mKeyArray.end(),
                     [hash](const auto& entry) { return entry.first == hash; });
}

int CachedObjectInfo::GetShrinkSpeedByFreeCount() const {
  const int n = GetFreeCacheCount();
  // 4 idle objects give 1; 9 give (9 - 3) / 2 = 3 before the cap.
  if (n - 3 < 2) return 1;
  return std::min((n - 3) / 2, CommonConst::MaxScenodeReleaseOneFrame);
}

int CachedObjectInfo::Shrink(int count) {
  if (count <= 0) return 0;
  const int n = std::min(count, GetFreeCacheCount());
  for (int i = 0; i < n; ++i) {
    if (mReleaser) mReleaser(mKeyArray[i].second);
  }
  mKeyArray.erase(mKeyArray.begin(), mKeyArray.begin() + n);
  return n;
}

void CachedObjectInfo::DestroyAllCache() {
  for (const auto& entry : mKeyArray) {
    if (mReleaser) mReleaser(entry.second);
  }
  mKeyArray.clear();
}

void CachedObjectInfo::Release() {
  // The objects go first, because Reset drops the callback that receives them.
  DestroyAllCache();
  Reset();
  mPool().GiveBackObject(ObjectPoolKey(*this));
}

void CachedObjectInfo::Reset() {
  mKey.clear();
  mKeyArray.clear();
  mReleaser = nullptr;
}

}  // namespace orv
