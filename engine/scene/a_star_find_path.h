#pragma once
// The path finder of the walk map: an 8-connected A* search over the scene's zone grid with
// integer costs, a turn penalty, an octile heuristic and one-way connect points, plus the cell
// rules (stored zone byte, dynamic mark layer, obstruction switch) that the walk map reads and
// writes through. One instance, owned by the walk map, its only caller. Main thread only.
//
// Memory: the node, reset-flag, mark and connect-point arrays are allocated at the allocation size
// by the first grid (or a later, larger one) and kept; a search resets nodes lazily through the
// reset flags. The zone grid is the caller's object, shared: gear blocking writes into it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/a_star_point.h"
#include "engine/scene/binary_heap.h"
#include "engine/scene/scene_config.h"
#include "engine/scene/zone_grid.h"

namespace orv {

// One entry of the open list; ordered by f alone.
struct OpenItem {
  int32_t x = 0;
  int32_t y = 0;
  int32_t f = 0;
  int CompareTo(const OpenItem& other) const { return f < other.f ? -1 : (f > other.f ? 1 : 0); }
};

// The search node of one cell.
struct PointInfo {
  int32_t x = 0;
  int32_t y = 0;
  int32_t g = 0;  // 0: not reached
  int32_t h = 0;  // 0: not computed
  int32_t dir = -1;
  bool block = false;  // closed
  bool is_connect = false;

  PointInfo* Parent() const { return parent_; }
  void SetParent(PointInfo* p) { parent_ = p; }
  void reset() {
    block = false;
    g = 0;
    h = 0;
    parent_ = nullptr;
    dir = -1;
    is_connect = false;
  }

 private:
  PointInfo* parent_ = nullptr;
};
static_assert(sizeof(PointInfo) <= 32, "one node per half cache line");

class AStarFindPath {
 public:
  // Direction codes by [dx + 1][dy + 1]; -1 is "no direction yet".
  static constexpr int32_t POINT_DIR[3][3] = {{1, 2, 3}, {4, 0, 6}, {7, 8, 9}};
  static constexpr int32_t Straight_Weight = 10000;
  static constexpr int32_t Diagonal_Weight = 14142;
  static constexpr int32_t Turn_Penalty = 5001;
  // Each side of the allocation size is capped like the map reader's grid.
  static constexpr int kMaxMapSide = 4096;

  AStarFindPath();
  AStarFindPath(const AStarFindPath&) = delete;
  AStarFindPath& operator=(const AStarFindPath&) = delete;

  // Takes a new grid (width columns of at least height bytes; the caller checks it). Always true.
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
  void CalcWeight(PointInfo& next, PointInfo& current, bool diagonal, int32_t dir,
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
  // The node of a cell inside the grid as the last search left it (stale when that search did
  // not reach it); null outside the grid.
  const PointInfo* NodeAt(int x, int y) const {
    return Inside(x, y) ? &m_map[Index(x, y)] : nullptr;
  }

  bool ObstructionAreaOpenBlock = false;

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(x) * static_cast<size_t>(alloc_height_) + static_cast<size_t>(y);
  }
  // The node of a cell, reset first when this search has not touched it yet.
  PointInfo& Touch(int x, int y) {
    const size_t i = Index(x, y);
    PointInfo& p = m_map[i];
    if (m_reset_flag[i] != reset_generation_) {
      p.reset();
      m_reset_flag[i] = reset_generation_;
    }
    return p;
  }
  // CheckIsFindWayBlock for a cell known to lie inside the grid.
  bool BlockedInside(int x, int y, bool use_orignal) const {
    uint8_t z = (*m_v)[x][y];
    if (!use_orignal) z |= m_map_mark_block[Index(x, y)];
    return BlocksWay(z);
  }
  // The blocked rule on a zone byte.
  bool BlocksWay(uint8_t z) const {
    return (z & SceneConfig::ZONE_TYPE_BLOCK) != 0 ||
           (ObstructionAreaOpenBlock && (z & SceneConfig::ZONE_TYPE_OBSTRUCTION) != 0);
  }
  void AllocNewArray();

  int m_mask_width = 0;
  int m_mask_height = 0;
  int m_mask_map_width = 300;
  int m_mask_map_height = 260;
  SharedZoneGrid m_v;
  std::vector<PointInfo> m_map;
  // A cell's flag is set while it holds the current generation, so a reset of every flag is one
  // step of the generation (a full clear only when the counter wraps).
  std::vector<uint32_t> m_reset_flag;
  uint32_t reset_generation_ = 1;
  std::vector<uint8_t> m_map_mark_block;
  AStarPoint m_start_point;
  AStarPoint m_end_point;
  bool m_is_init = false;
  bool m_found = false;  // the nodes hold the route of the last search
  std::vector<AStarPoint> m_connect_point;
  int alloc_width_ = 0;
  int alloc_height_ = 0;

  Navigation::BinaryHeap<OpenItem> m_open_list;
  OpenItem m_default_item;
};

}  // namespace orv
