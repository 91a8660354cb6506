#pragma once
// A keyed pool of plain objects: a minimum population made up front, an idle stack of given-back
// keys (most recent on top) and a shrink step that destroys idle objects when more than the shrink
// point pile up. An object's key is its hash code (ObjectPoolKey), taken when the pool creates it;
// callers give objects back by that key. The pool owns every object it created (rented or idle)
// until it destroys it. Main thread only; no locks.
//
// RentObject always creates a new object: given-back objects stay idle until a shrink or Dispose
// destroys them, so a key that CheckIdleObjectState reports idle stays idle (owners rely on it).

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/foundation/i_object_pool.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/type_name.h"
#include "engine/log/q_log.h"

namespace orv {

// The pool key of an object: its own `GetHashCode()` when the class has one, the host engine's
// instance id for host objects (components), else one derived from its address (unique among live
// objects up to the fold to 32 bits; a clash is retried).
template <typename T>
int ObjectPoolKey(const T& obj) {
  if constexpr (requires { obj.GetHashCode(); }) {
    return static_cast<int>(obj.GetHashCode());
  } else if constexpr (requires { obj.GetInstanceID(); }) {
    return static_cast<int>(obj.GetInstanceID());
  } else {
    const auto a = reinterpret_cast<uintptr_t>(&obj);
    return static_cast<int>(static_cast<uint32_t>(a >> 4) ^ static_cast<uint32_t>(a >> 36));
  }
}

template <typename T>
class ObjectPool : public IObjectPool {
 public:
  ObjectPool() = default;
  ~ObjectPool() override = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // False, changing nothing, when already initialised. A minimum or shrink point of 0 or below
  // becomes 1. Pre-creates the minimum population as idle objects.
  bool Initialize(int minNum, int shrinkPoint) override {
    if (mInited) return false;
    mInited = true;
    mMinObjCount = std::max(minNum, 1);
    mShrinkPoint = std::max(shrinkPoint, 1);
    for (int i = 0; i < mMinObjCount; ++i) {
      if (auto obj = CreateOneObject()) mIdleKeyStack.push_back(ObjectPoolKey(*obj));
    }
    return true;
  }

  // A new object (null when creation failed); idle objects are never handed out again.
  virtual std::shared_ptr<T> RentObject() { return CreateOneObject(); }

  // An idle or unknown key is ignored. Otherwise the key goes on the idle stack, the object is
  // reset (when it supports it) and the pool shrinks when too many are idle.
  void GiveBackObject(int objHashCode) override {
    if (TakeBack(objHashCode) && CanShrink()) Shrink();
  }

  // Destroys every object, rented or idle. The pool stays initialised.
  void Dispose() override {
    std::vector<int> keys;
    keys.reserve(mObjMap.size());
    for (const auto& [key, obj] : mObjMap) keys.push_back(key);
    for (int key : keys) DestroyOneObject(key);
    mObjMap.clear();
    mIdleKeyStack.clear();
  }

  bool CheckIdleObjectState(int key) const {
    return std::find(mIdleKeyStack.begin(), mIdleKeyStack.end(), key) != mIdleKeyStack.end();
  }

  std::shared_ptr<T> GetObjByKey(int key) const {
    auto it = mObjMap.find(key);
    return it == mObjMap.end() ? nullptr : it->second;
  }

  bool CanShrink() const { return IdleObjCount() > mShrinkPoint; }

  // Destroys idle objects, the last given back first, until fewer than half the shrink point are
  // idle or the total is at the minimum.
  void Shrink() {
    const int half = mShrinkPoint / 2;
    while (!mIdleKeyStack.empty()) {
      const int key = mIdleKeyStack.back();
      mIdleKeyStack.pop_back();
      DestroyOneObject(key);
      if (IdleObjCount() < half || TotalObjCount() <= mMinObjCount) break;
    }
  }

  std::string PoolTypeName() const { return mInited ? TypeShortName<T>() : std::string(); }
  int TotalObjCount() const { return static_cast<int>(mObjMap.size()); }
  int IdleObjCount() const { return static_cast<int>(mIdleKeyStack.size()); }
  int ShrinkPoint() const { return mShrinkPoint; }

  void PrintPoolStatus() const {
    QLog::Log("Object Type:{0} -> (Current:{1} /Idle:{2})", TypeFullName<T>(), TotalObjCount(),
              IdleObjCount());
  }

 protected:
  // Constructs an element and registers it under its key; null (logged) when construction fails.
  virtual std::shared_ptr<T> CreateOneObject() {
    // A class whose hash code repeats would otherwise loop for ever. Refused objects stay alive
    // until the end so an address-derived key cannot come back with the next allocation.
    std::vector<std::shared_ptr<T>> refused;
    for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
      std::shared_ptr<T> obj;
      try {
        obj = NewObject();
      } catch (const std::exception& e) {
        PrintPoolStatus();
        QLog::LogWarning("ObjectPool: {0} create instance failed!!!!!, ex = {1}", TypeFullName<T>(),
                         e.what());
        return nullptr;
      }
      if (!obj) return nullptr;
      if (Register(obj)) return obj;
      refused.push_back(std::move(obj));
    }
    QLog::LogWarning("ObjectPool: {0} keeps creating objects with a hash code already in the pool",
                     TypeFullName<T>());
    return nullptr;
  }

  // Disposes the object when it can be disposed and forgets it; the idle stack is not touched.
  virtual void DestroyOneObject(int key) {
    auto it = mObjMap.find(key);
    if (it == mObjMap.end()) return;
    std::shared_ptr<T> obj = std::move(it->second);
    mObjMap.erase(it);
    if constexpr (requires { obj->Dispose(); }) {
      if (obj) obj->Dispose();
    }
  }

  // The element's parameterless constructor; a seam for tests and derived pools.
  virtual std::shared_ptr<T> NewObject() {
    if constexpr (std::is_default_constructible_v<T>) {
      return std::make_shared<T>();
    } else {
      return nullptr;
    }
  }

  // Adds a new object under its key; false (logged) when the key is taken.
  bool Register(const std::shared_ptr<T>& obj) {
    const int key = ObjectPoolKey(*obj);
    if (mObjMap.contains(key)) {
      QLog::LogWarning(
          "ObjectPool Warning: Plinth created two same hashCode object, this shoudn't be happen!!! "
          "type = {0}",
          TypeFullName<T>());
      return false;
    }
    mObjMap.emplace(key, obj);
    return true;
  }

  // Steps 1 to 4 of a give-back; true when the key went onto the idle stack.
  bool TakeBack(int key) {
    if (CheckIdleObjectState(key)) return false;
    auto it = mObjMap.find(key);
    if (it == mObjMap.end()) return false;
    mIdleKeyStack.push_back(key);
    if constexpr (std::is_base_of_v<IPooledObjSupporter, T>) {
      if (it->second) it->second->Reset();
    }
    return true;
  }

  static constexpr int kMaxCreateAttempts = 16;
  static constexpr bool mSupportReset = std::is_base_of_v<IPooledObjSupporter, T>;

  bool mInited = false;
  int mMinObjCount = 1;
  int mShrinkPoint = 1;
  std::unordered_map<int, std::shared_ptr<T>> mObjMap;
  std::vector<int> mIdleKeyStack;  // Top at the back.
};

}  // namespace orv
