#pragma once
// A BetterList of 32-bit colours with the by-reference append and a bulk append (mesh colour
// streams). Main thread only.

#include "engine/foundation/better_list.h"
#include "host/math/color32.h"

namespace orv {

class BetterListColor32 : public BetterList<host::Color32> {
 public:
  using BetterList<host::Color32>::Add;
  using BetterList<host::Color32>::AddRef;

  void AddRef(host::Color32& item) override { Add(item); }

  // Makes room for both counts first, so a source without storage still leaves storage behind.
  void AddRange(const BetterList<host::Color32>& source) {
    const int n = source.size;
    AllocateMoreWithSize(size + n);
    if (!source.buffer || n <= 0) return;
    std::copy(source.buffer->begin(), source.buffer->begin() + n, buffer->begin() + size);
    size += n;
  }
};

}  // namespace orv
