/*
 * Keeps elements in a shared vector whose whole length is room, with `size` marking how many of
 * them count. Adding and inserting grow it through AllocateMore when it is full or released, while
 * Trim and ToArray cut it back to the count. A copy of the list, or a holder of ToArray's result,
 * shares the same vector until one side moves to new storage.
 */
#pragma once
// A small growable array list that exposes its storage and count. The default storage holds 8
// elements; growth then goes to 32 and doubles (8, 32, 64, ...). Indexing checks the storage's
// length (std::out_of_range), not `size`. Main thread only.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv {

template <typename T>
class QuickList {
 public:
  using Storage = std::vector<T>;

  QuickList() : QuickList(8) {}
  explicit QuickList(int capacity)
      : buffer(std::make_shared<Storage>(static_cast<size_t>(std::max(capacity, 0)))) {}

  int Count() const { return size; }

  T& operator[](int i) { return At(i); }
  const T& operator[](int i) const { return At(i); }

  void Add(const T& item) {
    if (!buffer || size == Length()) AllocateMore();
    (*buffer)[static_cast<size_t>(size++)] = item;
  }

  // An index outside 0 to size - 1, including one equal to `size`, appends instead of failing.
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

  bool Remove(const T& item) {
    if (!buffer) return false;
    for (int i = 0; i < size; ++i) {
      if ((*buffer)[static_cast<size_t>(i)] == item) {
        RemoveAt(i);
        return true;
      }
    }
    return false;
  }

  void RemoveAt(int index) {
    if (!buffer || index < 0 || index >= size) return;
    --size;
    // `size` is already reduced, so i + 1 stops at the old last element; its vacated slot is then
    // reset to drop what it held.
    for (int i = index; i < size; ++i) (*buffer)[i] = std::move((*buffer)[i + 1]);
    (*buffer)[static_cast<size_t>(size)] = T();
  }

  // Storage and old elements stay, so whatever they hold lives on until overwritten or released.
  void Clear() { size = 0; }

  void Release() {
    buffer.reset();
    size = 0;
  }

  void Trim() {
    if (size <= 0) {
      buffer.reset();
      size = 0;
      return;
    }
    if (size >= Length()) return;
    auto fitted = std::make_shared<Storage>(buffer->begin(), buffer->begin() + size);
    buffer = std::move(fitted);
  }

  // The list's own storage, fitted to the count; null when empty.
  std::shared_ptr<Storage> ToArray() {
    Trim();
    return buffer;
  }

  void AllocateMore() {
    // A list trimmed to 5 elements grows to 32, a full one of 20 to 40.
    const int target = buffer ? std::max(Length() * 2, 32) : 32;
    auto fresh = std::make_shared<Storage>(static_cast<size_t>(target));
    // Copied rather than moved, so whoever still holds the old vector keeps its values.
    if (buffer && size > 0) std::copy(buffer->begin(), buffer->end(), fresh->begin());
    buffer = std::move(fresh);
  }

  std::shared_ptr<Storage> buffer;
  int size = 0;

 private:
  int Length() const { return buffer ? static_cast<int>(buffer->size()) : 0; }
  T& At(int i) const {
    if (!buffer || i < 0) throw std::out_of_range("QuickList index out of range");
    return buffer->at(static_cast<size_t>(i));
  }
};

}  // namespace orv
