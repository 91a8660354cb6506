#pragma once
// A min-heap of comparable items (T::CompareTo answering -1, 0 or +1) over one growable array.
// Its sift rules decide the order of items that compare equal, and so the routes the path finder
// picks among equal costs: an equal parent stops a sift up, and a sift down takes the right child
// when both children compare equal. The collection members (Contains, Remove(item), CopyTo) sort
// the live items first; a sorted array is a valid heap. Single-threaded, like its owner.

#include <algorithm>
#include <memory>
#include <span>

namespace orv::Navigation {

template <typename T>
class BinaryHeap {
 public:
  static constexpr int DEFAULT_SIZE = 4;

  BinaryHeap() : _data(std::make_unique<T[]>(DEFAULT_SIZE)), _capacity(DEFAULT_SIZE) {}
  BinaryHeap(const BinaryHeap&) = delete;
  BinaryHeap& operator=(const BinaryHeap&) = delete;

  int Count() const { return _count; }
  int Capacity() const { return _capacity; }
  // Never below the live count (nor 0); a change moves the live items into a new array.
  void SetCapacity(int value) {
    const int next = std::max({value, _count, 0});
    if (next == _capacity) return;
    auto data = std::make_unique<T[]>(static_cast<size_t>(next));
    std::copy(_data.get(), _data.get() + _count, data.get());
    _data = std::move(data);
    _capacity = next;
  }
  bool IsReadOnly() const { return false; }

  void Add(const T& item) {
    // Doubling an empty array would leave no room.
    if (_count == _capacity) SetCapacity(std::max(_count * 2, DEFAULT_SIZE));
    int i = _count;
    while (i > 0) {
      const int parent = (i - 1) >> 1;
      if (item.CompareTo(_data[parent]) >= 0) break;
      _data[i] = _data[parent];
      i = parent;
    }
    _data[i] = item;
    ++_count;
    _sorted = false;
  }

  // The least item, when there is one.
  bool Front(T& item) const {
    if (_count == 0) return false;
    item = _data[0];
    return true;
  }
  const T& Peek() const { return _data[0]; }

  // Takes the least item out (a default item when empty).
  T Remove() {
    if (_count == 0) return T{};
    T root = _data[0];
    --_count;
    if (_count > 0) {
      const T last = _data[_count];
      _data[_count] = T{};
      SiftDown(last);
    } else {
      _data[0] = T{};
    }
    _sorted = false;
    return root;
  }

  // Count 0; the storage stays.
  void Clear() { _count = 0; }

  // Both match any item of equal order (a binary search on the sorted items).
  bool Contains(const T& item) {
    Sort();
    return Find(item) >= 0;
  }
  bool Remove(const T& item) {
    Sort();
    const int at = Find(item);
    if (at < 0) return false;
    std::copy(_data.get() + at + 1, _data.get() + _count, _data.get() + at);
    --_count;
    _data[_count] = T{};
    return true;
  }
  // The live items in order, from `index` of `array` on; false when they do not fit.
  bool CopyTo(std::span<T> array, int index) {
    if (index < 0 || static_cast<size_t>(index) + _count > array.size()) return false;
    Sort();
    std::copy(_data.get(), _data.get() + _count, array.begin() + index);
    return true;
  }
  // A new heap holding the live items as they lie.
  std::unique_ptr<BinaryHeap> Copy() const {
    auto copy = std::make_unique<BinaryHeap>();
    copy->SetCapacity(std::max(_count, DEFAULT_SIZE));
    std::copy(_data.get(), _data.get() + _count, copy->_data.get());
    copy->_count = _count;
    copy->_sorted = _sorted;
    return copy;
  }

 private:
  // Puts `item` where the classic sift down from the root would: the hole first walks down the
  // path of smaller children (the right one on a tie) to a leaf, then `item` climbs back while it
  // is not greater than the parent. The path is non-decreasing, so it stops at the first item on
  // it that `item` is not greater than, as the classic loop does, with one comparison a level
  // (and no branch on it) instead of two.
  void SiftDown(const T& item) {
    int i = 0;
    while (2 * i + 2 < _count) {
      const int left = 2 * i + 1;
      const int child = left + (_data[left + 1].CompareTo(_data[left]) <= 0 ? 1 : 0);
      _data[i] = _data[child];
      i = child;
    }
    if (2 * i + 1 < _count) {
      _data[i] = _data[2 * i + 1];
      i = 2 * i + 1;
    }
    while (i > 0) {
      const int parent = (i - 1) >> 1;
      if (item.CompareTo(_data[parent]) > 0) break;
      _data[i] = _data[parent];
      i = parent;
    }
    _data[i] = item;
  }
  void Sort() {
    if (_sorted) return;
    std::stable_sort(_data.get(), _data.get() + _count,
                     [](const T& a, const T& b) { return a.CompareTo(b) < 0; });
    _sorted = true;
  }
  int Find(const T& item) const {
    int lo = 0, hi = _count - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const int c = _data[mid].CompareTo(item);
      if (c == 0) return mid;
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }

  std::unique_ptr<T[]> _data;
  int _count = 0;
  int _capacity = 0;
  bool _sorted = false;
};

}  // namespace orv::Navigation
