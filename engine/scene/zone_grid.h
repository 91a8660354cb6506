#pragma once
// The walk map's zone grid: one byte of SceneConfig zone bits per cell, stored as columns (cell
// (x, y) is grid[x][y]). One grid object is shared by the map reader that made it and the path
// finder that edits its cells, so both see the same bytes. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

using ZoneGrid = std::vector<std::vector<uint8_t>>;
using SharedZoneGrid = std::shared_ptr<ZoneGrid>;

}  // namespace orv
