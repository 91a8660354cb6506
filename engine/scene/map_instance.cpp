/*
 * Turns positions into cells and passes the cell work to finder_, adding size checks, shape
 * subdivision and line probing around it. SetCell refuses while the finder is not initialised, so
 * a grid has to be installed before blocking has an effect. Segments and quadrilaterals are broken
 * into sampled points that each go through SetCell, which consults m_v_original before it opens a
 * cell. The position form of FindWay leaves its route in resultPathList and the probes leave their
 * end in mFindStraightEndPoint, so a later request overwrites an earlier answer.
 */
#include "engine/scene/map_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/scene/scene_config.h"
#include "host/files/files.h"
#include "host/physics/physics.h"

namespace orv {
namespace {

using host::Vector2;

bool Finite(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Vector2 Mid(Vector2 a, Vector2 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
// Squared distance, so limits compared with it are squared too: 0.25 stands for half a cell.
float Dist2(Vector2 a, Vector2 b) { return (b - a).sqrMagnitude(); }

}  // namespace

int MapInstance::CellOf(float v) {
  if (!std::isfinite(v)) return -1;
  // Truncation gives 3 for 3.9, 0 for -0.5 and -1 for -1.2. The range has to be tested before the
  // cast, because converting a float that does not fit an int is undefined behaviour.
  const float t = std::trunc(v);
  // 2^31 is exact as a float; anything at or beyond it does not fit.
  if (t >= 2147483648.0f || t < -2147483648.0f) return -1;
  return static_cast<int>(t);
}

bool MapInstance::CreateZoneInfo(SharedZoneGrid grid, int mask_width, int mask_height) {
  // The tests run left to right, so columns are examined only once the grid exists and holds at
  // least mask_width of them. Columns may be longer than asked: 12 bytes pass for a mask_height of
  // 10.
  const bool sized = grid && mask_width >= 0 && mask_height >= 0 &&
                     mask_width <= AStarFindPath::kMaxMapSide &&
                     mask_height <= AStarFindPath::kMaxMapSide &&
                     grid->size() >= static_cast<size_t>(mask_width) &&
                     std::all_of(grid->begin(), grid->begin() + std::max(mask_width, 0),
                                 [mask_height](const std::vector<uint8_t>& column) {
                                   return column.size() >= static_cast<size_t>(mask_height);
                                 });
  if (!sized) {
    QLog::LogError(
        "MapInstance.CreateZoneInfo: refused a zone grid that does not hold {0} x {1} "
        "cells (at most {2} a side)",
        mask_width, mask_height, AStarFindPath::kMaxMapSide);
    return false;
  }
  // The copy must be taken before the grid is moved into the finder, which leaves `grid` empty.
  // Surplus columns and bytes are cut off. Gear blocking does not touch this copy, so SetCell can
  // still see what was loaded.
  m_v_original.assign(grid->begin(), grid->begin() + mask_width);
  for (auto& column : m_v_original) column.resize(static_cast<size_t>(mask_height));
  return finder_.init(std::move(grid), mask_width, mask_height);
}

bool MapInstance::FindWay(const AStarPoint& start, const AStarPoint& end,
                          std::vector<AStarPoint>& list, float range, bool use_orignal) {
  list.clear();
  // A failed search returns with `list` already emptied. GenerateInflexPoint takes no end points,
  // so it has to follow the search it belongs to.
  if (!finder_.FindWay(start, end, use_orignal)) return false;
  finder_.GenerateInflexPoint(list, range);
  return true;
}

bool MapInstance::FindWay(Vector2 start, Vector2 end, float range, bool use_orignal) {
  const AStarPoint s(CellOf(start.x), CellOf(start.y));
  const AStarPoint e(CellOf(end.x), CellOf(end.y));
  resultPathList.clear();
  // A one-point route gives false, yet the point stays in resultPathList and getPathLength()
  // answers 1.
  return FindWay(s, e, resultPathList, range, use_orignal) && resultPathList.size() != 1;
}

std::vector<AStarPoint> MapInstance::getPath() {
  if (mPrintMap) WritePrintMap();
  return resultPathList;
}

void MapInstance::WritePrintMap() const {
  const int w = finder_.MaskWidth(), h = finder_.MaskHeight();
  std::string text;
  // One text line per y and one character per x, plus the line end: a 3 x 2 grid takes 8
  // characters.
  text.reserve(static_cast<size_t>(w + 1) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t z = GetZoneInfo(x, y, false);
      // The first match wins, so a route point hides the zone below it and a blocked cell with the
      // safe bit shows as S, not X. Q marks only the points kept in resultPathList, not the cells
      // between them.
      char c = ' ';
      if (std::find(resultPathList.begin(), resultPathList.end(), AStarPoint(x, y)) !=
          resultPathList.end()) {
        c = 'Q';
      } else if (z & SceneConfig::ZONE_TYPE_OBSTRUCTION) {
        c = 'B';
      } else if (z & SceneConfig::ZONE_TYPE_SAFE) {
        c = 'S';
      } else if (IsBlock(x, y, false)) {
        c = 'X';
      }
      text += c;
    }
    text += '\n';
  }
  std::string error;
  if (!host::AtomicWrite(kPrintMapPath, text, &error)) {
    QLog::LogError("MapInstance.getPath: cannot write {0}: {1}", kPrintMapPath, error);
  }
}

bool MapInstance::Probe(Vector2 start, Vector2 n, float length) {
  int qx = CellOf(start.x), qy = CellOf(start.y);
  // A direction that did not normalise (zero, not finite) would sample the start for ever.
  if (!(length > 0) || !(n.sqrMagnitude() >= 0.5f)) {
    mFindStraightEndPoint = Vector2(static_cast<float>(qx), static_cast<float>(qy));
    return true;
  }
  int bx = qx, by = qy;  // the cell of the sample before the last
  float d = 0;
  while (d < length) {
    // Steps are half a cell and the last one is cut to fit: a length of 1.2 is sampled at 0.5, 1.0
    // and 1.2. The start cell itself is not tested.
    d = std::min(d + 0.5f, length);
    const Vector2 p(start.x + n.x * d, start.y + n.y * d);
    const int cx = CellOf(p.x), cy = CellOf(p.y);
    // A step from (2,2) to (3,3) changes both coordinates and slips between (2,3) and (3,2). It is
    // refused only when both of those are blocked; one open neighbour is enough.
    const bool diagonal = std::abs(cx - qx) + std::abs(cy - qy) == 2;
    if (IsBlock(cx, cy, false) || (diagonal && IsBlock(qx, cy, false) && IsBlock(cx, qy, false))) {
      // qx, qy is still the last cell that passed, since it advances only after the test.
      mFindStraightEndPoint = Vector2(static_cast<float>(qx), static_cast<float>(qy));
      return false;
    }
    bx = qx, by = qy;
    qx = cx, qy = cy;
  }
  // On a free line the stored end is the cell of the sample before the last, or the start cell
  // when a single sample covered the length.
  mFindStraightEndPoint = Vector2(static_cast<float>(bx), static_cast<float>(by));
  return true;
}

bool MapInstance::IsStraightLine(Vector2 start, Vector2 end) {
  const Vector2 diff = end - start;
  return Probe(start, diff.normalized(), diff.magnitude());
}

Vector2 MapInstance::FindStraightEnd(Vector2 position, Vector2 direction, float max_distance) {
  // A zero direction hands back the exact position and leaves mFindStraightEndPoint as it was;
  // otherwise the answer holds whole cell coordinates.
  if (direction == Vector2::zero()) return position;
  Probe(position, direction.normalized(), max_distance);
  return mFindStraightEndPoint;
}

bool MapInstance::SetCell(Vector2 p, bool flag, bool gear) {
  // The bounds are tested on the floats, before truncation: -0.5 would become cell 0, but a write
  // there is refused.
  if (!finder_.IsInit() || !Finite(p) || p.x < 0 || p.y < 0 ||
      p.x >= static_cast<float>(finder_.MaskWidth()) ||
      p.y >= static_cast<float>(finder_.MaskHeight())) {
    return false;
  }
  const int x = CellOf(p.x), y = CellOf(p.y);
  bool blocked = flag;
  if (!flag) {
    // A cell the map file blocks outright stays blocked; Lua may have replaced the copy.
    const bool known = static_cast<size_t>(x) < m_v_original.size() &&
                       static_cast<size_t>(y) < m_v_original[x].size();
    blocked = known && m_v_original[x][y] == SceneConfig::ZONE_TYPE_BLOCK;
  }
  return finder_.SetBlock(x, y, blocked, gear);
}

namespace {

// Whether every point of the box around `points` lies outside the w x h grid, so that no
// subdivision of the shape can reach a cell.
bool OutsideGrid(std::initializer_list<Vector2> points, int w, int h) {
  // Relies on at least one point being passed, as the first one seeds the box.
  float min_x = points.begin()->x, max_x = min_x, min_y = points.begin()->y, max_y = min_y;
  for (const Vector2& p : points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  // Only a box wholly past one edge is dropped. One that overlaps the grid is kept even if the
  // shape misses it; its smaller pieces are tested again.
  return max_x < 0 || max_y < 0 || min_x >= static_cast<float>(w) || min_y >= static_cast<float>(h);
}

}  // namespace

void MapInstance::SetBlock(Vector2 a, Vector2 b, bool flag) {
  // With a NaN the length test below would stay false, and the recursion could go on without end.
  if (!Finite(a) || !Finite(b)) {
    QLog::LogError("MapInstance.SetBlock: refused a segment with a coordinate that is not finite");
    return;
  }
  const int w = finder_.MaskWidth(), h = finder_.MaskHeight();
  // Parts of the segment outside the grid would only be refused cell by cell.
  auto split = [&](auto& self, Vector2 p, Vector2 q) -> void {
    if (OutsideGrid({p, q}, w, h)) return;
    // Pieces are halved until shorter than half a cell. From (0,0) to (2,0) the lengths go 2, 1,
    // 0.5, 0.25; 0.5 is still split because its square equals 0.25, so writes fall a quarter cell
    // apart.
    if (Dist2(p, q) < 0.25f) {
      SetGearBlock(p, flag);
      return;
    }
    const Vector2 m = Mid(p, q);
    SetGearBlock(m, flag);
    self(self, p, m);
    self(self, m, q);
  };
  split(split, a, b);
}

void MapInstance::SetBlock(Vector2 a, Vector2 b, Vector2 c, Vector2 d, bool flag) {
  if (!Finite(a) || !Finite(b) || !Finite(c) || !Finite(d)) {
    QLog::LogError(
        "MapInstance.SetBlock: refused a quadrilateral with a coordinate that is not finite");
    return;
  }
  const int w = finder_.MaskWidth(), h = finder_.MaskHeight();
  auto split = [&](auto& self, Vector2 p, Vector2 q, Vector2 r, Vector2 s) -> void {
    if (OutsideGrid({p, q, r, s}, w, h)) return;
    // The p-r diagonal alone decides when to stop. It halves exactly in all four children, so a
    // diagonal of 4 needs four rounds (2, 1, 0.5, 0.25) and can end in 256 pieces.
    if (Dist2(p, r) < 0.25f) {
      SetGearBlock(Mid(p, q), flag);
      return;
    }
    // The centre and the edge midpoints cut the shape in four. Each child lists its corners in the
    // same turning order, which keeps its first-to-third diagonal parallel to p-r and half as
    // long.
    const Vector2 o = Mid(p, r), pq = Mid(p, q), qr = Mid(q, r), rs = Mid(r, s), sp = Mid(s, p);
    SetGearBlock(o, flag);
    self(self, p, pq, o, sp);
    self(self, pq, q, qr, o);
    self(self, o, qr, r, rs);
    self(self, sp, o, rs, s);
  };
  split(split, a, b, c, d);
}

bool MapInstance::IsBlock(Vector2 p, bool use_original) const {
  return IsBlock(CellOf(p.x), CellOf(p.y), use_original);
}

bool MapInstance::IsBlock(int x, int y, bool use_original) const {
  return finder_.CheckIsFindWayBlock(x, y, use_original);
}

uint8_t MapInstance::GetZoneInfo(Vector2 p, bool use_original) const {
  return GetZoneInfo(CellOf(p.x), CellOf(p.y), use_original);
}

uint8_t MapInstance::GetZoneInfo(int x, int y, bool use_original) const {
  return finder_.GetZoneInfo(x, y, use_original);
}

bool MapInstance::IsSafeArea(Vector2 p) const {
  return (GetZoneInfo(p, false) & SceneConfig::ZONE_TYPE_SAFE) != 0;
}

bool MapInstance::IsObstructionArea(Vector2 p) const {
  return (GetZoneInfo(p, false) & SceneConfig::ZONE_TYPE_OBSTRUCTION) != 0;
}

bool MapInstance::canHitTerrain(float x, float y) {
  // The axes swap and halve here: logic point (10, 20) is cast at world x = 10, z = 5, from height
  // 500 down to -500.
  mTerrainRayBegin = host::Vector3(y * 0.5f, 500.0f, x * 0.5f);
  mTerrainRayEnd = host::Vector3(y * 0.5f, -500.0f, x * 0.5f);
  const int layer = CommonConst::TerrainLayer;
  // A layer outside 0 to 31 gives an empty mask, which also avoids an invalid shift; layer 8 gives
  // 256.
  const int mask = layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
  host::RaycastHit hit;
  return host::Physics::Linecast(mTerrainRayBegin, mTerrainRayEnd, &hit, mask);
}

void MapInstance::AddConnectPoint(Vector2 from, Vector2 to) {
  if (IsBlock(from, false) || IsBlock(to, false)) return;
  finder_.AddConnectPoint(AStarPoint(CellOf(from.x), CellOf(from.y)),
                          AStarPoint(CellOf(to.x), CellOf(to.y)));
}

bool MapInstance::IsConnectPoint(Vector2 from, Vector2 to) const {
  return finder_.IsConnectPoint(AStarPoint(CellOf(from.x), CellOf(from.y)),
                                AStarPoint(CellOf(to.x), CellOf(to.y)));
}

}  // namespace orv
