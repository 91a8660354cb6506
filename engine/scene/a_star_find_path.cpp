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

}  // namespace

AStarFindPath::AStarFindPath() { m_open_list.SetCapacity(128); }

bool AStarFindPath::init(SharedZoneGrid grid, int width, int height) {
  ObstructionAreaOpenBlock = false;
  m_is_init = true;
  m_found = false;
  m_open_list.Clear();
  m_v = std::move(grid);
  m_mask_width = width;
  m_mask_height = height;
  m_mask_map_width = std::max(m_mask_map_width, width);
  m_mask_map_height = std::max(m_mask_map_height, height);
  if (m_map.empty() || alloc_width_ < m_mask_map_width || alloc_height_ < m_mask_map_height) {
    AllocNewArray();
  } else {
    std::fill(m_map_mark_block.begin(), m_map_mark_block.end(), SceneConfig::ZONE_TYPE_NONE);
    // Connect points belong to the grid they were made for.
    std::fill(m_connect_point.begin(), m_connect_point.end(), AStarPoint(-1, -1));
  }
  return true;
}

void AStarFindPath::AllocNewArray() {
  QLog::LogWarning(
      "KeyPath: AStar AllocNewArray. For better performance, this should be executed only one "
      "time !!! width={0}, height={1}",
      m_mask_map_width, m_mask_map_height);
  alloc_width_ = m_mask_map_width;
  alloc_height_ = m_mask_map_height;
  const size_t n = static_cast<size_t>(alloc_width_) * static_cast<size_t>(alloc_height_);
  m_map.clear();
  m_map.shrink_to_fit();
  m_map.reserve(n);
  for (int x = 0; x < alloc_width_; ++x) {
    for (int y = 0; y < alloc_height_; ++y) {
      PointInfo& p = m_map.emplace_back();
      p.x = x;
      p.y = y;
    }
  }
  m_reset_flag.assign(n, 0);
  m_map_mark_block.assign(n, SceneConfig::ZONE_TYPE_NONE);
  m_connect_point.assign(n, AStarPoint(-1, -1));
}

void AStarFindPath::SetMaxMapSize(int maxWidth, int maxHeight) {
  if (maxWidth < 1 || maxHeight < 1) {
    QLog::LogError("SetMaxMapSize: refused maxWidth = {0}, maxHeight = {1} (below 1)", maxWidth,
                   maxHeight);
    return;
  }
  maxWidth = std::min(maxWidth, kMaxMapSide);
  maxHeight = std::min(maxHeight, kMaxMapSide);
  if (m_map.empty()) {
    m_mask_map_width = maxWidth;
    m_mask_map_height = maxHeight;
  } else {
    m_mask_map_width = std::max(m_mask_map_width, maxWidth);
    m_mask_map_height = std::max(m_mask_map_height, maxHeight);
  }
  QLog::Log("SetMaxMapSize: maxWidth = {0}, maxHeight = {1}", m_mask_map_width, m_mask_map_height);
}

uint8_t AStarFindPath::GetZoneInfo(int x, int y, bool use_original) const {
  if (!Inside(x, y)) return SceneConfig::ZONE_TYPE_BLOCK;
  const uint8_t stored = (*m_v)[x][y];
  return use_original ? stored : static_cast<uint8_t>(stored | m_map_mark_block[Index(x, y)]);
}

bool AStarFindPath::SetBlock(int x, int y, bool value, bool is_gear) {
  if (!Inside(x, y)) return false;
  uint8_t& stored = (*m_v)[x][y];
  if (value) {
    if (is_gear) stored |= SceneConfig::ZONE_TYPE_BLOCK;
    m_map_mark_block[Index(x, y)] = SceneConfig::ZONE_TYPE_BLOCK;
  } else {
    if (is_gear) stored = SceneConfig::ZONE_TYPE_NONE;
    m_map_mark_block[Index(x, y)] = SceneConfig::ZONE_TYPE_NONE;
  }
  return true;
}

bool AStarFindPath::CheckIsFindWayBlock(int x, int y, bool use_orignal) const {
  return BlocksWay(GetZoneInfo(x, y, use_orignal));
}

void AStarFindPath::AddConnectPoint(AStarPoint from, AStarPoint to) {
  // A target outside the grid would send the search to a node that does not exist.
  if (!Inside(from.x, from.y) || !Inside(to.x, to.y)) return;
  m_connect_point[Index(from.x, from.y)] = to;
}

bool AStarFindPath::IsConnectPoint(AStarPoint from, AStarPoint to) const {
  return Inside(from.x, from.y) && m_connect_point[Index(from.x, from.y)] == to;
}

void AStarFindPath::Reset() {
  m_open_list.Clear();
  if (++reset_generation_ == 0) {
    std::fill(m_reset_flag.begin(), m_reset_flag.end(), 0);
    reset_generation_ = 1;
  }
}

int32_t AStarFindPath::CalH(int x, int y) const {
  const int32_t dx = std::abs(x - m_end_point.x);
  const int32_t dy = std::abs(y - m_end_point.y);
  return Plus(Straight_Weight * (dx + dy),
              std::min(dx, dy) * (Diagonal_Weight - 2 * Straight_Weight));
}

void AStarFindPath::CalcWeight(PointInfo& next, PointInfo& current, bool diagonal, int32_t dir,
                               bool use_orignal) {
  int32_t g = Plus(current.g, diagonal ? Diagonal_Weight : Straight_Weight);
  if (current.dir != -1 && current.dir != dir) g = Plus(g, Turn_Penalty);
  if (diagonal && BlockedInside(next.x, current.y, use_orignal) &&
      BlockedInside(current.x, next.y, use_orignal)) {
    return;
  }
  if (next.g != 0 && g >= next.g) return;
  next.g = g;
  next.SetParent(&current);
  next.dir = dir;
  if (next.h == 0) next.h = CalH(next.x, next.y);
  m_open_list.Add(OpenItem{next.x, next.y, Plus(next.h, g)});
}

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

  PointInfo* cur = &Touch(start.x, start.y);
  while (true) {
    cur->block = true;
    bool found = false;
    const int x0 = std::max(cur->x - 1, 0), x1 = std::min(cur->x + 1, m_mask_width - 1);
    const int y0 = std::max(cur->y - 1, 0), y1 = std::min(cur->y + 1, m_mask_height - 1);
    for (int x = x0; x <= x1; ++x) {
      for (int y = y0; y <= y1; ++y) {
        // A blocked cell is skipped before its node is touched: nothing reads a blocked node.
        if (BlockedInside(x, y, use_orignal)) continue;
        PointInfo& next = Touch(x, y);
        if (next.block) continue;
        if (x == end.x && y == end.y) {
          // The last step adds no direction of its own.
          next.SetParent(cur);
          next.dir = cur->dir;
          found = true;
          break;
        }
        const int dx = x - cur->x, dy = y - cur->y;
        CalcWeight(next, *cur, std::abs(dx) + std::abs(dy) == 2, POINT_DIR[dx + 1][dy + 1],
                   use_orignal);
      }
    }

    const AStarPoint target = m_connect_point[Index(cur->x, cur->y)];
    if (target.x >= 0 || target.y >= 0) {
      PointInfo& next = Touch(target.x, target.y);
      if (!next.block && !BlockedInside(target.x, target.y, use_orignal)) {
        if (target == end) {
          next.SetParent(cur);
          next.dir = cur->dir;
          found = true;
        } else {
          cur->is_connect = true;
          next.is_connect = true;
          // The jump keeps the current direction, so it never pays the turn penalty.
          CalcWeight(next, *cur, false, cur->dir, use_orignal);
        }
      }
    }
    if (found) {
      m_found = true;
      return true;
    }

    OpenItem item;
    do {
      if (!m_open_list.Front(m_default_item)) return false;
      item = m_open_list.Remove();
    } while (m_map[Index(item.x, item.y)].block);
    cur = &m_map[Index(item.x, item.y)];
  }
}

void AStarFindPath::GenerateInflexPoint(std::vector<AStarPoint>& list, float range) {
  list.clear();
  if (!m_found) return;
  const PointInfo* node = &m_map[Index(m_end_point.x, m_end_point.y)];
  if (range > 0.001f) {
    const float r2 = range * range;
    auto dist2 = [this](const PointInfo* p) {
      const float dx = static_cast<float>(p->x - m_end_point.x);
      const float dy = static_cast<float>(p->y - m_end_point.y);
      return dx * dx + dy * dy;
    };
    const float sx = static_cast<float>(m_start_point.x - m_end_point.x);
    const float sy = static_cast<float>(m_start_point.y - m_end_point.y);
    if (sx * sx + sy * sy <= r2) {
      list.assign(2, m_start_point);
      return;
    }
    while (node->Parent() != nullptr && dist2(node->Parent()) <= r2) node = node->Parent();
  }
  int32_t d = -1;
  for (const PointInfo* p = node; p != nullptr; p = p->Parent()) {
    if (p->dir != d || p->is_connect) {
      list.emplace_back(p->x, p->y);
      d = p->dir;
    }
  }
}

}  // namespace orv
