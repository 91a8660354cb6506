#pragma once
// A plain stack pool of reusable elements (Engine::Utils::ObjectPool, unrelated to the keyed
// orv::ObjectPool): Get pops the last released element or makes a new one; Release pushes it
// back. Elements are shared objects, so the same object comes back. It never destroys an element
// and never limits its size. Main thread only; no lock.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/log/q_log.h"

namespace orv::Engine::Utils {

template <typename T>
class ObjectPool {
 public:
  using Action = std::function<void(T&)>;

  ObjectPool(Action actionOnGet, Action actionOnRelease)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  std::shared_ptr<T> Get() {
    std::shared_ptr<T> element;
    if (!m_Stack.empty()) {
      element = std::move(m_Stack.back());
      m_Stack.pop_back();
    } else {
      element = std::make_shared<T>();
      ++count_;
    }
    if (m_ActionOnGet) m_ActionOnGet(*element);
    return element;
  }

  // A missing element is ignored. Releasing the element that is already on top (the one released
  // last) is logged and ignored; an earlier double release is not detected.
  void Release(const std::shared_ptr<T>& element) {
    if (!element) return;
    if (!m_Stack.empty() && m_Stack.back() == element) {
      QLog::LogError("Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(element);
  }

  // The number of elements this pool has made.
  int Count() const { return count_; }
  int CountInactive() const { return static_cast<int>(m_Stack.size()); }

 private:
  std::vector<std::shared_ptr<T>> m_Stack;  // Top at the back.
  Action m_ActionOnGet;
  Action m_ActionOnRelease;
  int count_ = 0;
};

}  // namespace orv::Engine::Utils
