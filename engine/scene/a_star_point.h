#pragma once
// A cell of the walk map: column x, byte y of the zone grid. Routes cross between the walk map,
// its path finder and Lua as lists of these. A plain value.

#include <cstdint>

namespace orv {

struct AStarPoint {
  int32_t x = 0;
  int32_t y = 0;

  AStarPoint() = default;
  AStarPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  bool operator==(const AStarPoint&) const = default;
};

}  // namespace orv
