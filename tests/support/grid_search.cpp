/*
 * Two reference searches over a GridProblem, a cost-ordered A* and a breadth-first flood fill,
 * draw their moves from one step generator, so both follow the same rules. Cells are numbered
 * column by column, x * height + y, and the A* turns that number back into x and y. The start must
 * lie inside the grid, since it is indexed unchecked. A seeded generator makes zone bytes read as
 * [x][y].
 */
#include "tests/support/grid_search.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <queue>
#include <utility>

namespace orv::test {
namespace {

// Calls f(nx, ny, cost) for every step the rules allow out of (x, y).
template <typename F>
void Steps(const GridProblem& grid, int x, int y, int ex, int ey, F&& f) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height) continue;
      if (grid.blocked(nx, ny)) continue;
      const bool diagonal = dx != 0 && dy != 0;
      const bool at_end = nx == ex && ny == ey;
      // From (1, 1) to (2, 2) the side cells are (2, 1) and (1, 2): one blocked side still lets
      // the step through.
      if (diagonal && !at_end && grid.blocked(nx, y) && grid.blocked(x, ny)) continue;
      f(nx, ny, diagonal ? 14142 : 10000);
    }
  }
}

}  // namespace

std::optional<int64_t> TextbookAStar(const GridProblem& grid, int sx, int sy, int ex, int ey) {
  const size_t n = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
  auto index = [&](int x, int y) { return static_cast<size_t>(x) * grid.height + y; };
  std::vector<int64_t> g(n, INT64_MAX);
  std::vector<char> closed(n, 0);
  auto h = [&](int x, int y) {
    const int64_t dx = std::abs(x - ex), dy = std::abs(y - ey);
    // Offsets 5 and 2 give 50000 + 8284 = 58284, exactly two diagonal and three straight steps. It
    // never overestimates, so the end's cost is final when first popped.
    return 10000 * std::max(dx, dy) + 4142 * std::min(dx, dy);
  };
  using Entry = std::pair<int64_t, size_t>;  // f, cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  g[index(sx, sy)] = 0;
  open.emplace(h(sx, sy), index(sx, sy));
  while (!open.empty()) {
    const size_t c = open.top().second;
    open.pop();
    // A cell is pushed again whenever its cost drops; its older, dearer entries are dropped here.
    if (closed[c]) continue;
    closed[c] = 1;
    const int x = static_cast<int>(c / grid.height), y = static_cast<int>(c % grid.height);
    if (x == ex && y == ey) return g[c];
    Steps(grid, x, y, ex, ey, [&](int nx, int ny, int cost) {
      const size_t i = index(nx, ny);
      if (closed[i] || g[c] + cost >= g[i]) return;
      g[i] = g[c] + cost;
      open.emplace(g[i] + h(nx, ny), i);
    });
  }
  return std::nullopt;
}

bool FloodReaches(const GridProblem& grid, int sx, int sy, int ex, int ey) {
  std::vector<char> seen(static_cast<size_t>(grid.width) * grid.height, 0);
  auto index = [&](int x, int y) { return static_cast<size_t>(x) * grid.height + y; };
  std::deque<std::pair<int, int>> todo{{sx, sy}};
  seen[index(sx, sy)] = 1;
  while (!todo.empty()) {
    auto [x, y] = todo.front();
    todo.pop_front();
    if (x == ex && y == ey) return true;
    Steps(grid, x, y, ex, ey, [&](int nx, int ny, int) {
      if (seen[index(nx, ny)]) return;
      // Marking on queueing, not on popping, keeps a cell from being queued twice.
      seen[index(nx, ny)] = 1;
      todo.emplace_back(nx, ny);
    });
  }
  return false;
}

std::vector<std::vector<uint8_t>> RandomZoneGrid(int width, int height, double blocked_share,
                                                 uint32_t seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution blocked(blocked_share);
  std::vector<std::vector<uint8_t>> grid(static_cast<size_t>(width),
                                         std::vector<uint8_t>(static_cast<size_t>(height), 0));
  for (auto& column : grid) {
    // Draws run column by column, so another height shifts which cell gets which draw.
    for (auto& cell : column) cell = blocked(rng) ? 1 : 0;
  }
  return grid;
}

}  // namespace orv::test
