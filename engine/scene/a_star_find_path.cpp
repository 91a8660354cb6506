/*
 * Answers cell questions and finds routes on the zone grid, all through arrays indexed by cell.
 * init takes the grid and readies the arrays; FindWay then takes a fresh stamp through Reset,
 * expands cells from the start in order of f and leaves the route as parent links in the nodes.
 * RouteCells and GenerateInflexPoint walk those links back from the end, so they must run before
 * the next search overwrites them. Marks and connect points last from search to search and go when
 * a new grid is taken.
 */
#include "engine/scene/a_star_find_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/log/q_log.h"
#include "engine/scene/scene_config.h"

namespace orv {
namespace {

// Costs add with two's-complement wrap-around, so a route long enough to pass the 32-bit range
// orders oddly instead of being undefined.
int32_t Plus(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A side within kMaxMapSide can still be too much in total: 4096 x 4096 cells at 14 bytes take 224
// MiB against the 64 MiB allowed, while 300 x 260 take about 1 MiB. Both sides are widened to
// size_t before multiplying.
size_t SearchBytes(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) *
         AStarFindPath::kBytesPerCell;
}

constexpr size_t kMiB = size_t{1} << 20;

}  // namespace

// The arrays come from malloc and calloc, so they must go back through free; the default delete[]
// of unique_ptr would not match.
void AStarFindPath::FreeDeleter::operator()(void* p) const { std::free(p); }

AStarFindPath::AStarFindPath() { m_open_list.SetCapacity(128); }

bool AStarFindPath::init(SharedZoneGrid grid, int width, int height) {
  // Whatever becomes of the grid, obstruction cells count as walkable again after init; a caller
  // that wants them blocked has to set the switch anew.
  ObstructionAreaOpenBlock = false;
  m_found = false;
  m_open_list.Clear();
  if (width < 0 || height < 0 || width > kMaxMapSide || height > kMaxMapSide) {
    QLog::LogError("AStar: refused a grid of {0} x {1} cells (0 to {2} a side)", width, height,
                   kMaxMapSide);
    m_is_init = false;
    m_v.reset();
    m_mask_width = 0;
    m_mask_height = 0;
    return false;
  }
  // A refused grid leaves the allocation size as it was.
  int want_width = std::max(m_mask_map_width, width);
  // Each side takes the larger of the allocation size and the grid, so smaller grids that follow
  // can reuse the arrays. With 300 x 260 set, a grid of 200 x 400 asks for 300 x 400.
  int want_height = std::max(m_mask_map_height, height);
  const bool fits = m_map && alloc_width_ >= want_width && alloc_height_ >= want_height;
  bool ok = true;
  if (fits) {
    const size_t n = static_cast<size_t>(alloc_width_) * static_cast<size_t>(alloc_height_);
    // Only the mark bit goes. Old stamps may stay, because the next search takes a newer one and
    // so sees every node as untouched.
    for (size_t i = 0; i < n; ++i) m_cell[i] &= static_cast<uint16_t>(~kMarkBit);
    // Connect points belong to the grid they were made for.
    m_connect_point.clear();
  } else if (SearchBytes(want_width, want_height) <= kMaxSearchBytes) {
    ok = AllocNewArray(want_width, want_height);
  } else if (SearchBytes(width, height) <= kMaxSearchBytes) {
    QLog::LogError(
        "AStar: search arrays of {0} x {1} cells would take {2} MiB, more than the {3} MiB "
        "allowed; they are sized to the grid, {4} x {5}",
        want_width, want_height, SearchBytes(want_width, want_height) / kMiB,
        kMaxSearchBytes / kMiB, width, height);
    want_width = width;
    want_height = height;
    ok = AllocNewArray(width, height);
  } else {
    QLog::LogError(
        "AStar: refused a grid of {0} x {1} cells: its search arrays would take {2} MiB, more "
        "than the {3} MiB allowed; no route is found on it",
        width, height, SearchBytes(width, height) / kMiB, kMaxSearchBytes / kMiB);
    ok = false;
  }
  if (ok) {
    m_mask_map_width = want_width;
    m_mask_map_height = want_height;
  }
  if (!ok) {
    m_is_init = false;
    m_v.reset();
    m_mask_width = 0;
    m_mask_height = 0;
    return false;
  }
  m_is_init = true;
  m_v = std::move(grid);
  m_mask_width = width;
  m_mask_height = height;
  return true;
}

bool AStarFindPath::AllocNewArray(int width, int height) {
  QLog::LogWarning(
      "KeyPath: AStar AllocNewArray. For better performance, this should be executed only one "
      "time !!! width={0}, height={1}",
      width, height);
  // The old arrays are released before the new ones are requested, so both never take memory
  // together. The sizes drop to 0 first, so a failed allocation leaves no size that claims arrays
  // are in place.
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  m_map.reset();
  m_cell.reset();
  m_connect_point.clear();
  alloc_width_ = 0;
  alloc_height_ = 0;
  // Zeroed words are untouched cells without marks; nodes need no first value (see m_map).
  m_map.reset(static_cast<PointInfo*>(std::malloc(std::max<size_t>(n, 1) * sizeof(PointInfo))));
  m_cell.reset(static_cast<uint16_t*>(std::calloc(std::max<size_t>(n, 1), sizeof(uint16_t))));
  if (!m_map || !m_cell) {
    QLog::LogError("AStar: out of memory for search arrays of {0} x {1} cells", width, height);
    m_map.reset();
    m_cell.reset();
    return false;
  }
  alloc_width_ = width;
  alloc_height_ = height;
  // Stamps run from 1, so the zero stamp of a cleared word never matches a search.
  reset_generation_ = 1;
  return true;
}

void AStarFindPath::SetMaxMapSize(int maxWidth, int maxHeight) {
  if (maxWidth < 1 || maxHeight < 1) {
    QLog::LogError("SetMaxMapSize: refused maxWidth = {0}, maxHeight = {1} (below 1)", maxWidth,
                   maxHeight);
    return;
  }
  maxWidth = std::min(maxWidth, kMaxMapSide);
  maxHeight = std::min(maxHeight, kMaxMapSide);
  // No memory is touched here. Before the first arrays exist the size can still shrink; afterwards
  // it only grows, and takes effect when init next finds the arrays too small.
  if (!m_map) {
    m_mask_map_width = maxWidth;
    m_mask_map_height = maxHeight;
  } else {
    m_mask_map_width = std::max(m_mask_map_width, maxWidth);
    m_mask_map_height = std::max(m_mask_map_height, maxHeight);
  }
  QLog::Log("SetMaxMapSize: maxWidth = {0}, maxHeight = {1}", m_mask_map_width, m_mask_map_height);
}

// A cell outside the grid, or any cell while there is no grid, reads as blocked, so callers need
// no bounds test of their own.
uint8_t AStarFindPath::GetZoneInfo(int x, int y, bool use_original) const {
  if (!Inside(x, y)) return SceneConfig::ZONE_TYPE_BLOCK;
  const uint8_t stored = (*m_v)[x][y];
  return use_original ? stored : static_cast<uint8_t>(stored | Mark(Index(x, y)));
}

// The mark bit changes in either case; is_gear also writes the shared zone byte. A block set
// without is_gear is therefore invisible to queries and searches that pass use_orignal, and one
// set with it is seen by both.
bool AStarFindPath::SetBlock(int x, int y, bool value, bool is_gear) {
  if (!Inside(x, y)) return false;
  uint8_t& stored = (*m_v)[x][y];
  if (value) {
    if (is_gear) stored |= SceneConfig::ZONE_TYPE_BLOCK;
    m_cell[Index(x, y)] |= kMarkBit;
  } else {
    if (is_gear) stored = SceneConfig::ZONE_TYPE_NONE;
    m_cell[Index(x, y)] &= static_cast<uint16_t>(~kMarkBit);
  }
  return true;
}

bool AStarFindPath::CheckIsFindWayBlock(int x, int y, bool use_orignal) const {
  return BlocksWay(GetZoneInfo(x, y, use_orignal));
}

void AStarFindPath::AddConnectPoint(AStarPoint from, AStarPoint to) {
  // A target outside the grid would send the search to a node that does not exist.
  if (!Inside(from.x, from.y) || !Inside(to.x, to.y)) return;
  // A cell has one target at most: a second call for the same from cell replaces the first.
  m_connect_point[static_cast<int32_t>(Index(from.x, from.y))] = to;
}

bool AStarFindPath::IsConnectPoint(AStarPoint from, AStarPoint to) const {
  if (!Inside(from.x, from.y)) return false;
  const auto it = m_connect_point.find(static_cast<int32_t>(Index(from.x, from.y)));
  return it != m_connect_point.end() && it->second == to;
}

// Makes every node stale by moving to the next stamp instead of clearing the arrays. The stamp has
// 14 bits, so on reaching 16384 the words are cleared down to their marks and counting restarts at
// 1; otherwise a stamp left by a much earlier search could pass for the current one.
void AStarFindPath::Reset() {
  m_open_list.Clear();
  if (++reset_generation_ == kStampLimit) {
    const size_t n = static_cast<size_t>(alloc_width_) * static_cast<size_t>(alloc_height_);
    for (size_t i = 0; i < n; ++i) m_cell[i] &= kMarkBit;
    reset_generation_ = 1;
  }
}

// Octile distance: as many diagonal steps as the shorter axis allows, the rest straight. For dx =
// 3 and dy = 1 it gives 40000 + 1 * (14142 - 20000) = 34142, that is two straight steps and one
// diagonal. Turns are not counted.
int32_t AStarFindPath::CalH(int x, int y) const {
  const int32_t dx = std::abs(x - m_end_point.x);
  const int32_t dy = std::abs(y - m_end_point.y);
  return Plus(Straight_Weight * (dx + dy),
              std::min(dx, dy) * (Diagonal_Weight - 2 * Straight_Weight));
}

// Keeps the cheaper way into a cell. From a node with g 10000 and dir 6, a diagonal step with dir
// 9 costs 10000 + 14142 + 5001 = 29143. An improved node is added to the open list again and its
// older entry stays there; FindWay drops that one when it comes up.
void AStarFindPath::Relax(PointInfo& next, size_t next_index, const PointInfo& current,
                          size_t current_index, bool diagonal, int32_t dir) {
  int32_t g = Plus(current.g, diagonal ? Diagonal_Weight : Straight_Weight);
  if (current.dir != -1 && current.dir != dir) g = Plus(g, Turn_Penalty);
  if (next.g != 0 && g >= next.g) return;
  next.g = g;
  next.parent = static_cast<int32_t>(current_index);
  next.dir = static_cast<int8_t>(dir);
  const AStarPoint cell = CellOf(static_cast<int32_t>(next_index));
  m_open_list.Add(OpenItem{static_cast<int16_t>(cell.x), static_cast<int16_t>(cell.y),
                           Plus(CalH(cell.x, cell.y), g)});
}

// A diagonal step from (4, 4) to (5, 5) passes between (5, 4) and (4, 5) and is refused only when
// both are blocked. FindWay holds the same rule and costs inline, so a change here has to be made
// there too.
void AStarFindPath::CalcWeight(AStarPoint next, AStarPoint current, bool diagonal, int32_t dir,
                               bool use_orignal) {
  if (diagonal && BlockedInside(next.x, current.y, use_orignal) &&
      BlockedInside(current.x, next.y, use_orignal)) {
    return;
  }
  const size_t n = Index(next.x, next.y), c = Index(current.x, current.y);
  Relax(m_map[n], n, m_map[c], c, diagonal, dir);
}

// Returns false for equal points, for a point outside the grid and when the open list runs out.
// m_found is cleared before any of these tests, so a failed call also withdraws the previous
// route.
bool AStarFindPath::FindWay(AStarPoint start, AStarPoint end, bool use_orignal) {
  m_found = false;
  if (!Inside(start.x, start.y) || !Inside(end.x, end.y)) return false;
  Reset();
  m_start_point = start;
  m_end_point = end;
  // The stored bytes alone: an end blocked only by the mark layer is refused later, by the search.
  if (CheckIsFindWayBlock(start.x, start.y, true) || CheckIsFindWayBlock(end.x, end.y, true) ||
      start == end) {
    return false;
  }

  // The blocked rule as two masks: the mark layer counts unless use_orignal.
  const uint16_t mark_mask = use_orignal ? 0 : kMarkBit;
  const uint8_t block_mask = static_cast<uint8_t>(
      SceneConfig::ZONE_TYPE_BLOCK |
      (ObstructionAreaOpenBlock ? SceneConfig::ZONE_TYPE_OBSTRUCTION : 0));
  const ZoneGrid& zones = *m_v;
  PointInfo* const nodes = m_map.get();
  uint16_t* const cells = m_cell.get();
  // Columns lie one allocated height apart, not one grid height: with 260 rows allocated, cell (2,
  // 5) has index 525 even on a grid 100 high.
  const size_t column = static_cast<size_t>(alloc_height_);
  const uint16_t fresh = static_cast<uint16_t>(reset_generation_ << kStampShift);
  const size_t end_index = Index(end.x, end.y);

  int cx = start.x, cy = start.y;
  size_t ci = Index(cx, cy);
  PointInfo* cur = &Touch(ci);
  while (true) {
    cells[ci] |= kClosedBit;
    bool found = false;
    const int x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, m_mask_width - 1);
    const int y0 = std::max(cy - 1, 0), y1 = std::min(cy + 1, m_mask_height - 1);
    // The blocked rule over the 3 x 3 cells around the current one, read once: the diagonal
    // rule looks at the side cells, which lie among them.
    bool blocked[3][3];
    // Entries of blocked that fall outside the grid stay unset. They are not read: the loop below
    // has the same bounds, and both side cells of a diagonal neighbour inside the grid are inside
    // it too.
    for (int x = x0; x <= x1; ++x) {
      const uint8_t* zone_column = zones[static_cast<size_t>(x)].data();
      const uint16_t* cell_column = cells + static_cast<size_t>(x) * column;
      for (int y = y0; y <= y1; ++y) {
        blocked[x - cx + 1][y - cy + 1] =
            ((zone_column[y] | (cell_column[y] & mark_mask)) & block_mask) != 0;
      }
    }
    const int32_t cur_g = cur->g, cur_dir = cur->dir;
    for (int x = x0; x <= x1; ++x) {
      const int dx = x - cx;
      for (int y = y0; y <= y1; ++y) {
        const int dy = y - cy;
        // A blocked cell is skipped before its node is touched: nothing reads a blocked node.
        if (blocked[dx + 1][dy + 1]) continue;
        const size_t ni = static_cast<size_t>(x) * column + static_cast<size_t>(y);
        uint16_t& word = cells[ni];
        // Compares the stamp alone, with mark and closed bits masked out. The closed bit counts
        // only under the current stamp, since an earlier search leaves its own behind. The current
        // cell, closed above, is skipped by the same test.
        const bool current = (word & ~(kMarkBit | kClosedBit)) == fresh;
        if (current && (word & kClosedBit) != 0) continue;
        if (ni == end_index) {
          // The last step adds no direction of its own.
          PointInfo& next = Touch(ni);
          next.parent = static_cast<int32_t>(ci);
          next.dir = static_cast<int8_t>(cur_dir);
          found = true;
          break;
        }
        const bool diagonal = dx != 0 && dy != 0;
        // A diagonal step needs one free side.
        if (diagonal && blocked[dx + 1][1] && blocked[1][dy + 1]) continue;
        // Relaxation (CalcWeight), with the node's reset folded in: a node this search has not
        // reset yet has g 0 and h 0, so it takes the step and every field is written here.
        const int32_t dir = POINT_DIR[dx + 1][dy + 1];
        int32_t g = Plus(cur_g, diagonal ? Diagonal_Weight : Straight_Weight);
        if (cur_dir != -1 && cur_dir != dir) g = Plus(g, Turn_Penalty);
        PointInfo& next = nodes[ni];
        if (!current) {
          // Stamps the word and keeps its mark, but drops a closed bit left from an earlier
          // search. The three remaining node fields are written below.
          word = static_cast<uint16_t>(fresh | (word & kMarkBit));
          next.is_connect = 0;
        } else if (next.g != 0 && g >= next.g) {
          continue;
        }
        next.g = g;
        next.parent = static_cast<int32_t>(ci);
        next.dir = static_cast<int8_t>(dir);
        m_open_list.Add(
            OpenItem{static_cast<int16_t>(x), static_cast<int16_t>(y), Plus(CalH(x, y), g)});
      }
    }

    if (!m_connect_point.empty()) {
      const auto it = m_connect_point.find(static_cast<int32_t>(ci));
      if (it != m_connect_point.end() && (it->second.x >= 0 || it->second.y >= 0)) {
        const AStarPoint target = it->second;
        const size_t ti = Index(target.x, target.y);
        // Touch has to come before the closed test, as it removes a closed bit left by an earlier
        // search.
        PointInfo& next = Touch(ti);
        if ((cells[ti] & kClosedBit) == 0 && !BlockedInside(target.x, target.y, use_orignal)) {
          if (target == end) {
            next.parent = static_cast<int32_t>(ci);
            next.dir = cur->dir;
            found = true;
          } else {
            // Both ends of a jump are flagged so that GenerateInflexPoint lists them even where
            // the direction does not change.
            cur->is_connect = 1;
            next.is_connect = 1;
            // The jump keeps the current direction, so it never pays the turn penalty.
            Relax(next, ti, *cur, ci, false, cur->dir);
          }
        }
      }
    }
    if (found) {
      m_found = true;
      return true;
    }

    // One cell can have several entries, one for each time its cost fell. The first to come up
    // closes the cell, and the others are thrown away here.
    OpenItem item;
    do {
      if (!m_open_list.Front(m_default_item)) return false;
      item = m_open_list.Remove();
    } while ((cells[Index(item.x, item.y)] & kClosedBit) != 0);
    cx = item.x;
    cy = item.y;
    ci = Index(cx, cy);
    // No Touch is needed: a cell enters the open list only after this search has stamped its node.
    cur = &nodes[ci];
  }
}

// Follows the parents from the end until the start, whose parent is -1, then reverses the list.
std::vector<AStarPoint> AStarFindPath::RouteCells() const {
  std::vector<AStarPoint> cells;
  if (!m_found) return cells;
  for (int32_t i = static_cast<int32_t>(Index(m_end_point.x, m_end_point.y)); i >= 0;
       i = m_map[static_cast<size_t>(i)].parent) {
    cells.push_back(CellOf(i));
  }
  std::reverse(cells.begin(), cells.end());
  return cells;
}

// Lists the route from the end back to the start, keeping only cells where the direction changes
// or a jump begins or ends. A positive range first cuts the tail: with the end at (3, 0), range 2
// and a straight route from (0, 0), it begins at (1, 0), whose squared distance 4 is still within
// 4.
void AStarFindPath::GenerateInflexPoint(std::vector<AStarPoint>& list, float range) {
  list.clear();
  if (!m_found) return;
  int32_t node = static_cast<int32_t>(Index(m_end_point.x, m_end_point.y));
  auto parent = [this](int32_t i) { return m_map[static_cast<size_t>(i)].parent; };
  if (range > 0.001f) {
    const float r2 = range * range;
    auto dist2 = [this](int32_t i) {
      const AStarPoint p = CellOf(i);
      const float dx = static_cast<float>(p.x - m_end_point.x);
      const float dy = static_cast<float>(p.y - m_end_point.y);
      return dx * dx + dy * dy;
    };
    const float sx = static_cast<float>(m_start_point.x - m_end_point.x);
    const float sy = static_cast<float>(m_start_point.y - m_end_point.y);
    // The start is already within range, so both ends of the result are the start and there is
    // nothing to walk.
    if (sx * sx + sy * sy <= r2) {
      list.assign(2, m_start_point);
      return;
    }
    while (parent(node) >= 0 && dist2(parent(node)) <= r2) node = parent(node);
  }
  int32_t d = -1;
  // A node's dir is that of the step into it, so a change shows at the corner cell itself. In a
  // straight route from (0, 0) to (3, 0) the later cells all carry 8 and the start -1, which gives
  // (3, 0) and (0, 0).
  for (int32_t i = node; i >= 0; i = parent(i)) {
    const PointInfo& p = m_map[static_cast<size_t>(i)];
    if (p.dir != d || p.is_connect) {
      list.push_back(CellOf(i));
      d = p.dir;
    }
  }
}

}  // namespace orv
