#pragma once
// The path finder of the walk map: an 8-connected A* search over the scene's zone grid with
// integer costs, a turn penalty, an octile heuristic and one-way connect points, plus the cell
// rules (stored zone byte, dynamic mark layer, obstruction switch) that the walk map reads and
// writes through. One instance, owned by the walk map, its only caller. Main thread only.
//
// Memory: the node and mark arrays are allocated at the allocation size by the first grid (or a
// later, larger one) and kept, at most kMaxSearchBytes; a search resets nodes lazily through
// their stamps. The zone grid is the caller's object, shared: gear blocking writes into it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/a_star_point.h"
#include "engine/scene/binary_heap.h"
#include "engine/scene/scene_config.h"
#include "engine/scene/zone_grid.h"

namespace orv {

// One entry of the open list; ordered by f alone. The coordinates fit 16 bits (a side is at most
// kMaxMapSide), so an entry is 8 bytes and the heap moves one word per level.
struct OpenItem {
  int16_t x = 0;
  int16_t y = 0;
  int32_t f = 0;
  int CompareTo(const OpenItem& other) const { return f < other.f ? -1 : (f > other.f ? 1 : 0); }
};

// The search node of one cell, found by the cell's index in the arrays (x * height + y). Whether
// the current search has reset it, and whether it is closed, are kept apart in the cell word
// (below), so that scanning a neighbourhood reads two bytes a cell and a node is only read or
// written when the search relaxes it.
// The heuristic is not kept: it depends on the cell and the end alone, so it is computed where
// it is needed.
struct PointInfo {
  int32_t g;       // 0: not reached
  int32_t parent;  // index of the predecessor, -1 none
  int8_t dir;
  uint8_t is_connect;

  void reset() {
    g = 0;
    parent = -1;
    dir = -1;
    is_connect = 0;
  }
};
static_assert(sizeof(PointInfo) == 12, "three words a node");

class AStarFindPath {
 public:
  // Direction codes by [dx + 1][dy + 1]; -1 is "no direction yet".
  static constexpr int32_t POINT_DIR[3][3] = {{1, 2, 3}, {4, 0, 6}, {7, 8, 9}};
  static constexpr int32_t Straight_Weight = 10000;
  static constexpr int32_t Diagonal_Weight = 14142;
  static constexpr int32_t Turn_Penalty = 5001;
  // Each side of the allocation size is capped like the map reader's grid.
  static constexpr int kMaxMapSide = 4096;
  static_assert(kMaxMapSide <= 32767, "open-list entries keep 16-bit coordinates");
  // The most the search arrays may take; a larger grid is refused (logged) rather than let a
  // downloaded map claim hundreds of megabytes.
  static constexpr size_t kMaxSearchBytes = size_t{64} << 20;
  static constexpr size_t kBytesPerCell = sizeof(PointInfo) + 2;  // node and cell word

  AStarFindPath();
  AStarFindPath(const AStarFindPath&) = delete;
  AStarFindPath& operator=(const AStarFindPath&) = delete;

  // Takes a new grid (width columns of at least height bytes; the caller checks it). False, with
  // an error logged, when its search arrays would pass kMaxSearchBytes: the finder then has no
  // grid (cells read as blocked, searches fail) until a grid that fits.
  bool init(SharedZoneGrid grid, int width, int height);
  // Sets (before the first allocation) or raises the allocation size; values below 1 are refused.
  void SetMaxMapSize(int maxWidth, int maxHeight);

  uint8_t GetZoneInfo(int x, int y, bool use_original) const;
  bool SetBlock(int x, int y, bool value, bool is_gear);
  bool CheckIsFindWayBlock(int x, int y, bool use_orignal) const;

  // The search; on success the route is held in the nodes until the next search.
  bool FindWay(AStarPoint start, AStarPoint end, bool use_orignal);
  // The last route's turning points, end first (see the walk map for range); empty unless the
  // last search succeeded.
  void GenerateInflexPoint(std::vector<AStarPoint>& list, float range);

  // A one-way jump from `from` to `to`; both must lie inside the grid.
  void AddConnectPoint(AStarPoint from, AStarPoint to);
  bool IsConnectPoint(AStarPoint from, AStarPoint to) const;

  void Reset();
  int32_t CalH(int x, int y) const;
  // Relaxes the step from `current` to `next` (both inside the grid and touched by this search).
  void CalcWeight(AStarPoint next, AStarPoint current, bool diagonal, int32_t dir,
                  bool use_orignal);

  bool Inside(int x, int y) const {
    return m_is_init && x >= 0 && y >= 0 && x < m_mask_width && y < m_mask_height;
  }
  bool IsInit() const { return m_is_init; }
  int MaskWidth() const { return m_mask_width; }
  int MaskHeight() const { return m_mask_height; }
  int MapWidth() const { return m_mask_map_width; }
  int MapHeight() const { return m_mask_map_height; }
  // Size of the arrays in place (0 x 0 before the first grid).
  int AllocatedWidth() const { return alloc_width_; }
  int AllocatedHeight() const { return alloc_height_; }
  const Navigation::BinaryHeap<OpenItem>& OpenList() const { return m_open_list; }
  // The cells of the last route, start first; empty unless the last search succeeded.
  std::vector<AStarPoint> RouteCells() const;
  // The node of a cell inside the grid as the last search left it (stale when that search did
  // not reach it); null outside the grid.
  const PointInfo* NodeAt(int x, int y) const {
    return Inside(x, y) ? &m_map[Index(x, y)] : nullptr;
  }
  // The cell of a node's predecessor, (-1, -1) when it has none.
  AStarPoint ParentOf(const PointInfo& node) const {
    return node.parent >= 0 ? CellOf(node.parent) : AStarPoint(-1, -1);
  }

  bool ObstructionAreaOpenBlock = false;

 private:
  struct FreeDeleter {
    void operator()(void* p) const;
  };

  size_t Index(int x, int y) const {
    return static_cast<size_t>(x) * static_cast<size_t>(alloc_height_) + static_cast<size_t>(y);
  }
  AStarPoint CellOf(int32_t index) const {
    return AStarPoint(index / alloc_height_, index % alloc_height_);
  }
  // The cell word: the mark layer's bit (the value of ZONE_TYPE_BLOCK), the closed bit, and
  // above them the stamp of the search that last reset the cell's node.
  static constexpr uint16_t kMarkBit = SceneConfig::ZONE_TYPE_BLOCK;
  static constexpr uint16_t kClosedBit = 2;
  static constexpr int kStampShift = 2;
  static constexpr uint16_t kStampLimit = 1 << (16 - kStampShift);
  static_assert(kMarkBit == 1, "the mark bit is the block bit");

  uint8_t Mark(size_t i) const { return static_cast<uint8_t>(m_cell[i] & kMarkBit); }
  bool Current(uint16_t word) const { return (word >> kStampShift) == reset_generation_; }
  // The node of a cell, reset first when this search has not touched it yet.
  PointInfo& Touch(size_t i) {
    uint16_t& word = m_cell[i];
    if (!Current(word)) {
      word = static_cast<uint16_t>((reset_generation_ << kStampShift) | (word & kMarkBit));
      m_map[i].reset();
    }
    return m_map[i];
  }
  bool Closed(size_t i) const { return Current(m_cell[i]) && (m_cell[i] & kClosedBit) != 0; }
  // CheckIsFindWayBlock for a cell known to lie inside the grid.
  bool BlockedInside(int x, int y, bool use_orignal) const {
    uint8_t z = (*m_v)[x][y];
    if (!use_orignal) z |= Mark(Index(x, y));
    return BlocksWay(z);
  }
  // The blocked rule on a zone byte.
  bool BlocksWay(uint8_t z) const {
    return (z & SceneConfig::ZONE_TYPE_BLOCK) != 0 ||
           (ObstructionAreaOpenBlock && (z & SceneConfig::ZONE_TYPE_OBSTRUCTION) != 0);
  }
  // The step of relaxation once the diagonal rule has let it through; `next` is touched.
  void Relax(PointInfo& next, size_t next_index, const PointInfo& current, size_t current_index,
             bool diagonal, int32_t dir);
  bool AllocNewArray(int width, int height);

  int m_mask_width = 0;
  int m_mask_height = 0;
  int m_mask_map_width = 300;
  int m_mask_map_height = 260;
  SharedZoneGrid m_v;
  // Nodes and cell words by cell index. Only the words start zeroed: a node is read only once
  // its cell's stamp equals reset_generation_, that is once this search has reset it, so
  // resetting every node is one step of the counter (a full clear of the words when it wraps).
  std::unique_ptr<PointInfo[], FreeDeleter> m_map;
  std::unique_ptr<uint16_t[], FreeDeleter> m_cell;
  uint16_t reset_generation_ = 1;
  AStarPoint m_start_point;
  AStarPoint m_end_point;
  bool m_is_init = false;
  bool m_found = false;  // the nodes hold the route of the last search
  // Connect-point targets by cell index; few cells have one.
  std::unordered_map<int32_t, AStarPoint> m_connect_point;
  int alloc_width_ = 0;
  int alloc_height_ = 0;

  Navigation::BinaryHeap<OpenItem> m_open_list;
  OpenItem m_default_item;
};

}  // namespace orv
