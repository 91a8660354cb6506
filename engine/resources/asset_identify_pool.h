#pragma once
// AssetIdentifyPool: a stack pool of plain identify objects (IAssetIdentifyPoolObject), made up
// front and, with the auto flag, on demand; no limit is enforced afterwards and Release does not
// check where an object came from. `motex_t` is the component type an object must carry, passed
// to initlize. Main thread only.
#include <memory>
#include <stack>
#include <string>

namespace orv {

class IAssetIdentifyPoolObject {
 public:
  virtual ~IAssetIdentifyPoolObject() = default;
  virtual void release() = 0;
  virtual void initlize(const std::string& motex_t) = 0;
};

template <typename T>
class AssetIdentifyPool {
 public:
  AssetIdentifyPool(int pool_min_count, int pool_max_count, bool auto_pool)
      : m_AutoPool(auto_pool) {
    const int n = pool_max_count > 0 ? pool_max_count : pool_min_count;
    for (int i = 0; i < n; ++i) m_PoolObjects.push(std::make_shared<T>());
    PoolWithinCount = n > 0 ? n : 0;
  }

  std::shared_ptr<T> Get(const std::string& motex_t) {
    std::shared_ptr<T> obj;
    if (!m_PoolObjects.empty()) {
      obj = std::move(m_PoolObjects.top());
      m_PoolObjects.pop();
      --PoolWithinCount;
    } else if (m_AutoPool) {
      obj = std::make_shared<T>();
    } else {
      return nullptr;
    }
    obj->initlize(motex_t);
    ++PoolExceptCount;
    return obj;
  }

  void Release(const std::shared_ptr<T>& obj) {
    if (!obj) return;
    obj->release();
    m_PoolObjects.push(obj);
    --PoolExceptCount;
    ++PoolWithinCount;
  }

  int PoolExceptCount = 0;
  int PoolWithinCount = 0;

 private:
  std::stack<std::shared_ptr<T>> m_PoolObjects;
  bool m_AutoPool = false;
};

}  // namespace orv
