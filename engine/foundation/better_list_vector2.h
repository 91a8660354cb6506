#pragma once
// A BetterList of 2D vectors with the by-reference and by-component appends and a bulk append
// (mesh UV streams). The three-float appends keep the base failure. Main thread only.

#include "engine/foundation/better_list.h"
#include "host/math/vector2.h"

namespace orv {

class BetterListVector2 : public BetterList<host::Vector2> {
 public:
  using BetterList<host::Vector2>::Add;
  using BetterList<host::Vector2>::AddRef;

  void AddRef(host::Vector2& item) override { Add(item); }
  void AddRef(float& x, float& y) override { Add(host::Vector2(x, y)); }
  void Add(float x, float y) override { Add(host::Vector2(x, y)); }

  // Makes room for both counts first, so a source without storage still leaves storage behind.
  void AddRange(const BetterList<host::Vector2>& source) {
    const int n = source.size;
    AllocateMoreWithSize(size + n);
    if (!source.buffer || n <= 0) return;
    std::copy(source.buffer->begin(), source.buffer->begin() + n, buffer->begin() + size);
    size += n;
  }
};

}  // namespace orv
