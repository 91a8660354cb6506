/*
 * Keeps buckets of idle scene objects by key and maintains one running total over them. Adds and
 * hits adjust that total by what the bucket really gained or lost, while Update collects the keys
 * idle for too long and then shrinks them within a frame budget. The map and the key list must
 * always hold the same keys, since the code looks up one from the other unchecked.
 */
#include "engine/effects/scenode_pool.h"

#include <algorithm>

#include "engine/foundation/common_const.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/loop/time.h"

namespace orv {

ScenodePool::ScenodePool(ReleaseCacheHandle handle, int maxCacheCount)
    : releaseHandle(std::move(handle)),
      mCacheBlockMaxCount(maxCacheCount),
      mLastUpdateTime(host::Time::realtimeSinceStartup()) {
  pool.reserve(20);
}

ScenodePool::~ScenodePool() {
  // Buckets go back to the class-wide pool; their objects stay where they are.
  for (auto& [key, info] : pool) {
    info->Reset();
    CachedObjectInfo::InPool(info);
  }
}

std::shared_ptr<CachedObjectInfo> ScenodePool::GetCacheInfo(const std::string& key) const {
  auto it = pool.find(key);
  return it == pool.end() ? nullptr : it->second;
}

std::shared_ptr<CachedObjectInfo> ScenodePool::AddCacheInfo(const std::string& key) {
  if (key.empty()) return nullptr;
  if (auto info = GetCacheInfo(key)) return info;
  auto info = CachedObjectInfo::Create();
  if (!info) return nullptr;
  info->InitCache(key, releaseHandle);
  pool.emplace(key, info);
  // Each key enters the map and the list together: a key in the list alone would make pool.at
  // throw during a pass.
  poolKeyArray.push_back(key);
  return info;
}

bool ScenodePool::AddCache(const std::string& key, const std::shared_ptr<host::SceneObject>& obj) {
  if (key.empty() || !obj) return false;
  auto it = pool.find(key);
  CachedObjectInfo* info = it != pool.end() ? it->second.get() : AddCacheInfo(key).get();
  if (!info || info->ContainsObj(obj->GetInstanceID())) return false;
  const int total = GetAllCacheCount();
  // Thinning runs before the add, so the new object is not among those released. The maximum is a
  // trigger, not a hard cap: a bucket with 2 idle objects gives up 2 / 3 = 0.
  if (total >= mCacheBlockMaxCount) TryFixPool(total);
  info->AddToCache(obj);
  ++mAllCacheCount;
  return true;
}

std::shared_ptr<host::SceneObject> ScenodePool::TryHitCache(const std::string& key,
                                                            int repeatTimes) {
  if (key.empty()) return nullptr;
  auto it = pool.find(key);
  if (it == pool.end()) return nullptr;
  const int before = it->second->GetFreeCacheCount();
  auto obj = it->second->TryHitCache(repeatTimes);
  // The total drops by the measured difference, which stays right whether the bucket gave up no
  // entry, one or several.
  mAllCacheCount -= before - it->second->GetFreeCacheCount();
  return obj;
}

void ScenodePool::CalShrinkSpeed(const std::string& key, int liveCount) {
  if (liveCount == 0) return;
  auto info = GetCacheInfo(key);
  if (!info) return;
  // Integer division, then the clamp: 10 idle over 4 live gives 2, and 3 idle over 8 live gives 0,
  // raised to 1. The early return above keeps a zero liveCount from dividing.
  shrinkSpeed[key] =
      std::clamp(info->GetFreeCacheCount() / liveCount, 1, CommonConst::MaxScenodeReleaseOneFrame);
}

void ScenodePool::TryFixPool(int /*total*/) {
  for (auto& [key, info] : pool) mAllCacheCount -= info->Shrink(info->GetFreeCacheCount() / 3);
}

int ScenodePool::GetCacheCountByKey(const std::string& key) const {
  auto info = GetCacheInfo(key);
  return info ? info->GetFreeCacheCount() : 0;
}

void ScenodePool::RemoveKey(const std::string& key) {
  auto it = pool.find(key);
  if (it == pool.end()) return;
  // The bucket is moved out first so that it survives the erase and can still be counted and
  // released. The key must not refer to the map's own entry, which would die with it.
  std::shared_ptr<CachedObjectInfo> info = std::move(it->second);
  pool.erase(it);
  poolKeyArray.erase(std::find(poolKeyArray.begin(), poolKeyArray.end(), key));
  mAllCacheCount -= info->GetFreeCacheCount();
  info->Release();
}

void ScenodePool::ClearCacheByKey(const std::string& key) { RemoveKey(key); }

void ScenodePool::ClearAllCache() {
  for (const auto& key : poolKeyArray) pool.at(key)->Release();
  pool.clear();
  poolKeyArray.clear();
  mAllCacheCount = 0;
}

void ScenodePool::Update() {
  const HardWareQualityInfo& tier = HardWareQuality::GetQualityInfo();
  const float now = host::Time::realtimeSinceStartup();
  // A pass cut short by the budget sets mImmediateCheck, which lets the next call skip the waiting
  // time.
  if (!mImmediateCheck && now - mLastUpdateTime < tier.mUpdateFrequency) return;
  mImmediateCheck = false;
  shrinkList.clear();
  mLastUpdateTime = now;
  // Candidates are copied into shrinkList first because RemoveKey erases from poolKeyArray, which
  // would break a loop running over it.
  for (const auto& key : poolKeyArray) {
    const float idle = now - pool.at(key)->GetLastUseTime();
    if (idle >= tier.mWornTime) shrinkList.emplace_back(key, idle);
  }
  int total = 0;
  for (const auto& [key, idle] : shrinkList) {
    auto info = pool.at(key);
    auto speed = shrinkSpeed.find(key);
    const int count = speed != shrinkSpeed.end() && speed->second != 0
                          ? speed->second
                          : info->GetShrinkSpeedByFreeCount();
    mAllCacheCount -= info->Shrink(count);
    if (info->GetFreeCacheCount() == 0) RemoveKey(key);
    // The budget is tested after each whole key, so a pass can overshoot: with a limit of 10, two
    // keys asking for 6 each end it at 12.
    total += count;
    if (total >= CommonConst::MaxScenodeReleaseOneFrame) {
      mImmediateCheck = true;
      break;
    }
  }
}

}  // namespace orv
