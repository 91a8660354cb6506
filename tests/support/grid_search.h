#pragma once
// Plain grid searches that the path finder is measured and checked against: a textbook A*
// (std::priority_queue, octile heuristic, fresh arrays per call) and a flood fill, both with the
// walk map's step rules: 8 neighbours, a diagonal step refused when both side cells are blocked
// unless it lands on the end, blocked cells never entered (the start is not tested).

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace orv::test {

struct GridProblem {
  int width = 0;
  int height = 0;
  std::function<bool(int x, int y)> blocked;  // inside the grid only
};

// The least cost (straight 10000, diagonal 14142, no turn penalty) from start to end, or none.
std::optional<int64_t> TextbookAStar(const GridProblem& grid, int sx, int sy, int ex, int ey);
// Whether end can be reached from start.
bool FloodReaches(const GridProblem& grid, int sx, int sy, int ex, int ey);

// Columns of zone bytes: 1 (blocked) with the given chance per cell, else 0, from a seed.
std::vector<std::vector<uint8_t>> RandomZoneGrid(int width, int height, double blocked_share,
                                                 uint32_t seed);

}  // namespace orv::test
