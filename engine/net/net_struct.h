#pragma once
// The managed transport's frame header: NetMessage is the 4-byte body length that leads every
// frame, little-endian on the wire; NetStruct answers its size.

#include <cstdint>

namespace orv {

struct NetMessage {
  int32_t len = 0;
};

class NetStruct {
 public:
  static constexpr int32_t GetStructNetMessageSize() {
    return static_cast<int32_t>(sizeof(NetMessage));
  }
};

static_assert(NetStruct::GetStructNetMessageSize() == 4);

}  // namespace orv
