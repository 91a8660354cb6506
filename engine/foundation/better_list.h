#pragma once
// A growable array list that exposes its storage (`buffer`) and count (`size`). Storage grows 32,
// 64, 128, ... and never shrinks by itself, so a list refilled every frame stops allocating once
// grown. An optional static pool per element type (`UsePool`, off by default) reuses storage arrays
// of equal length across lists; arrays taken from it keep whatever elements they held.
//
// `buffer` is shared: ToArray hands out the list's own storage. Indexing checks the storage's
// length (std::out_of_range), not `size`. Main thread only; the pool takes no lock.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/loop/time.h"

namespace orv {

template <typename T>
class BetterList {
 public:
  using Storage = std::vector<T>;

  struct BufferInfo {
    std::shared_ptr<Storage> buff;
    int size = 0;
    float tm = 0;
    bool used = false;
  };

  struct BufferPair {
    int size = 0;
    std::deque<std::shared_ptr<BufferInfo>> emptyList;  // Oldest first.
  };

  // Greater than 0 means `left` sorts after `right`.
  using CompareFunc = std::function<int(const T& left, const T& right)>;

  BetterList() = default;
  BetterList(const BetterList& other) {
    if (!other.buffer) return;
    if (UsePool) {
      currentBufferInfo = GetBufferFromPool(other.size);
      buffer = currentBufferInfo->buff;
    } else {
      buffer = std::make_shared<Storage>(static_cast<size_t>(other.size));
    }
    std::copy(other.buffer->begin(), other.buffer->begin() + other.size, buffer->begin());
    size = other.size;
  }
  BetterList& operator=(const BetterList&) = delete;
  virtual ~BetterList() = default;

  T& operator[](int i) { return buffer_at(i); }
  const T& operator[](int i) const { return buffer_at(i); }

  void Add(const T& item) {
    if (!buffer || size == Length()) AllocateMore();
    (*buffer)[static_cast<size_t>(size++)] = item;
  }

  void Insert(int index, const T& item) {
    if (!buffer || size == Length()) AllocateMore();
    if (index >= 0 && index < size) {
      for (int i = size; i > index; --i) (*buffer)[i] = std::move((*buffer)[i - 1]);
      (*buffer)[static_cast<size_t>(index)] = item;
      ++size;
    } else {
      Add(item);
    }
  }

  bool Contains(const T& item) const { return IndexOf(item) >= 0; }

  int IndexOf(const T& item) const {
    if (!buffer) return -1;
    for (int i = 0; i < size; ++i) {
      if ((*buffer)[static_cast<size_t>(i)] == item) return i;
    }
    return -1;
  }

  bool Remove(const T& item) {
    const int i = IndexOf(item);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
  }

  void RemoveAt(int index) {
    if (!buffer || index < 0 || index >= size) return;
    --size;
    for (int i = index; i < size; ++i) (*buffer)[i] = std::move((*buffer)[i + 1]);
    (*buffer)[static_cast<size_t>(size)] = T();
  }

  T Pop() {
    if (!buffer || size == 0) return T();
    --size;
    T item = std::move((*buffer)[static_cast<size_t>(size)]);
    (*buffer)[static_cast<size_t>(size)] = T();
    return item;
  }

  void Clear() { size = 0; }

  void Release() {
    size = 0;
    if (UsePool) Push(currentBufferInfo);
    buffer.reset();
    currentBufferInfo.reset();
  }

  void Trim() {
    if (size <= 0) {
      if (UsePool) Push(currentBufferInfo);
      buffer.reset();
      currentBufferInfo.reset();
      return;
    }
    if (size >= Length()) return;
    std::shared_ptr<BufferInfo> info;
    std::shared_ptr<Storage> fitted;
    if (UsePool) {
      info = GetBufferFromPool(size);
      fitted = info->buff;
    } else {
      fitted = std::make_shared<Storage>(static_cast<size_t>(size));
    }
    std::copy(buffer->begin(), buffer->begin() + size, fitted->begin());
    if (UsePool) Push(currentBufferInfo);
    buffer = std::move(fitted);
    currentBufferInfo = std::move(info);
  }

  // The list's own storage, fitted to the count (shared with the list from then on); null when
  // the list is empty.
  std::shared_ptr<Storage> ToArray() {
    Trim();
    return buffer;
  }

  // A bubble sort with a restart point; stable for equal elements.
  void Sort(const CompareFunc& comparer) {
    if (size <= 1 || !comparer) return;
    int start = 0;
    bool changed = true;
    while (changed) {
      changed = false;
      for (int i = start; i < size - 1; ++i) {
        T& a = (*buffer)[static_cast<size_t>(i)];
        T& b = (*buffer)[static_cast<size_t>(i + 1)];
        if (comparer(a, b) > 0) {
          std::swap(a, b);
          changed = true;
        } else if (!changed) {
          start = i == 0 ? 0 : i - 1;
        }
      }
    }
  }

  // Yields buffer[0] .. buffer[size - 1], reading `size` again before each step.
  class Enumerator {
   public:
    Enumerator(BetterList* list, int i) : list_(list), i_(i) {}
    T& operator*() const { return (*list_->buffer)[static_cast<size_t>(i_)]; }
    Enumerator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Enumerator&) const { return list_->buffer && i_ < list_->size; }

   private:
    BetterList* list_;
    int i_;
  };
  Enumerator begin() { return Enumerator(this, 0); }
  Enumerator end() { return Enumerator(this, 0); }
  BetterList& GetEnumerator() { return *this; }

  // Pooled mode only: the storage goes back to the pool and the list is left empty.
  void Destroy() {
    if (!UsePool) return;
    Push(currentBufferInfo);
    buffer.reset();
    currentBufferInfo.reset();
    size = 0;
  }

  void AllocateMore() {
    const int len = Length();
    const int target = buffer ? std::max(len * 2, 32) : 32;
    Replace(target);
  }

  void AllocateMoreWithSize(int n) {
    if (UsePool) {
      const int target = GetMinSize(n);
      if (buffer && Length() >= target) return;
      Replace(target);
      return;
    }
    int target = buffer ? std::max(Length(), 32) : 32;
    while (target <= n) target *= 2;
    if (buffer && Length() == target) return;
    Replace(target);
  }

  // The smallest power of two that is at least `s`, and at least 2.
  static int GetMinSize(int s) {
    int m = 2;
    while (m < s) m *= 2;
    return m;
  }

  static std::shared_ptr<BufferInfo> GetBufferFromPool(int length) {
    BufferPair& pair = sPool[length];
    pair.size = length;
    if (!pair.emptyList.empty()) {
      auto info = std::move(pair.emptyList.front());
      pair.emptyList.pop_front();
      info->used = true;
      return info;
    }
    auto info = std::make_shared<BufferInfo>();
    info->buff = std::make_shared<Storage>(static_cast<size_t>(length));
    info->size = length;
    info->used = true;
    return info;
  }

  static void Push(const std::shared_ptr<BufferInfo>& bi) {
    if (!bi) return;
    BufferPair& pair = sPool[bi->size];
    pair.size = bi->size;
    bi->tm = realtimeSinceStartup();
    bi->used = false;
    pair.emptyList.push_back(bi);
  }

  // The pool's ageing step: drops at most one record per length, the first one older than
  // `timeOut`.
  static void Update() {
    const float now = realtimeSinceStartup();
    for (auto& [len, pair] : sPool) {
      for (auto it = pair.emptyList.begin(); it != pair.emptyList.end(); ++it) {
        if (now - (*it)->tm > timeOut) {
          pair.emptyList.erase(it);
          break;
        }
      }
    }
  }

  // Append hooks for packed element types. The by-reference element forms do nothing here; the
  // float forms fail unless a subclass overrides them.
  virtual void AddRef(T& item) {}
  virtual void GetAt(T& item, int index) {}
  virtual void AddRef(float& x, float& y) { throw std::logic_error("function not inherit"); }
  virtual void AddRef(float& x, float& y, float& z) {
    throw std::logic_error("function not inherit");
  }
  virtual void Add(float x, float y) { throw std::logic_error("function not inherit"); }
  virtual void Add(float x, float y, float z) { throw std::logic_error("function not inherit"); }

  std::shared_ptr<Storage> buffer;
  std::shared_ptr<BufferInfo> currentBufferInfo;
  int size = 0;

  static inline std::map<int, BufferPair> sPool;
  static inline bool UsePool = false;
  static inline float timeOut = 30;
  // Real seconds since start-up for the pool's time stamps; tests replace it with a stepped clock.
  static inline std::function<float()> realtimeSinceStartup = [] {
    return host::Time::realtimeSinceStartup();
  };

 protected:
  int Length() const { return buffer ? static_cast<int>(buffer->size()) : 0; }

 private:
  T& buffer_at(int i) const {
    if (!buffer || i < 0) throw std::out_of_range("BetterList index out of range");
    return buffer->at(static_cast<size_t>(i));
  }

  // New storage of `length` receiving the old storage whole (pooled: from the pool, the old record
  // going back).
  void Replace(int length) {
    std::shared_ptr<BufferInfo> info;
    std::shared_ptr<Storage> fresh;
    if (UsePool) {
      info = GetBufferFromPool(length);
      fresh = info->buff;
    } else {
      fresh = std::make_shared<Storage>(static_cast<size_t>(length));
    }
    if (buffer) {
      const size_t n = std::min(buffer->size(), fresh->size());
      std::copy(buffer->begin(), buffer->begin() + static_cast<std::ptrdiff_t>(n), fresh->begin());
    }
    if (UsePool) Push(currentBufferInfo);
    buffer = std::move(fresh);
    currentBufferInfo = std::move(info);
  }
};

}  // namespace orv
