#pragma once
// The walk map of the current scene, as Lua and the scene driver see it: cell queries on the zone
// grid, dynamic blocking (the mark layer; the gear form also rewrites the stored bytes), segment
// and quadrilateral blocking, straight-line probes, connect points and path requests. A facade
// over its path finder, which holds the grid and the cell rules.
//
// Cells: a 2D position is truncated toward zero per coordinate (so -0.5 reads cell 0); a
// coordinate that is not finite or does not fit an int names no cell (reads see a blocked cell,
// writes are refused). Logic cell (x, y) lies at world x = y * 0.5, world z = x * 0.5.
//
// One instance (the holder's) for the process; it owns the path finder. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/scene/a_star_find_path.h"
#include "engine/scene/a_star_point.h"
#include "engine/scene/zone_grid.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"

namespace orv {

class MapInstance : public Singleton<MapInstance> {
 public:
  // The debug picture of print mode, under the working directory.
  static constexpr const char* kPrintMapPath = "Assets/outPath_orv_original.txt";

  MapInstance() = default;

  void SetMaxMapSize(int maxWidth, int maxHeight) { finder_.SetMaxMapSize(maxWidth, maxHeight); }
  // Keeps a deep copy as m_v_original and hands the grid itself to the path finder. A grid that
  // does not hold mask_width columns of mask_height bytes, or is larger than the path finder's
  // cap, is refused with an error and the current one stays.
  bool CreateZoneInfo(SharedZoneGrid grid, int mask_width, int mask_height);

  // Clears `list`; on success fills it with the turning points for `range` (end first).
  bool FindWay(const AStarPoint& start, const AStarPoint& end, std::vector<AStarPoint>& list,
               float range, bool use_orignal);
  // Into resultPathList; true only on success with a list of other than exactly one point.
  bool FindWay(host::Vector2 start, host::Vector2 end, float range, bool use_orignal);
  // A copy of resultPathList; in print mode also writes the debug picture.
  std::vector<AStarPoint> getPath();
  int getPathLength() const { return static_cast<int>(resultPathList.size()); }

  bool IsStraightLine(host::Vector2 start, host::Vector2 end);
  host::Vector2 FindStraightEnd(host::Vector2 position, host::Vector2 direction,
                                float max_distance);

  bool SetBlock(host::Vector2 position, bool flag) { return SetCell(position, flag, false); }
  bool SetGearBlock(host::Vector2 position, bool flag) { return SetCell(position, flag, true); }
  // Gear-blocks the cells along a-b by midpoint subdivision.
  void SetBlock(host::Vector2 a, host::Vector2 b, bool flag);
  // Gear-blocks the quadrilateral a, b, c, d (corners in order) by recursive subdivision.
  void SetBlock(host::Vector2 a, host::Vector2 b, host::Vector2 c, host::Vector2 d, bool flag);

  bool IsBlock(host::Vector2 position, bool use_original) const;
  bool IsBlock(int x, int y, bool use_original) const;
  uint8_t GetZoneInfo(host::Vector2 position, bool use_original) const;
  uint8_t GetZoneInfo(int x, int y, bool use_original) const;
  bool IsSafeArea(host::Vector2 position) const;
  bool IsObstructionArea(host::Vector2 position) const;
  void SetObstructionAreaBlock(bool is_open) { finder_.ObstructionAreaOpenBlock = is_open; }
  void setPrintMap(bool on) { mPrintMap = on; }

  // A line cast straight down through logic point (x, y) against the terrain layer.
  bool canHitTerrain(float x, float y);

  // Ignored when either end is blocked (mark layer included).
  void AddConnectPoint(host::Vector2 from, host::Vector2 to);
  bool IsConnectPoint(host::Vector2 from, host::Vector2 to) const;

  AStarFindPath& PathFinder() { return finder_; }
  const AStarFindPath& PathFinder() const { return finder_; }

  // The cell coordinate of a position coordinate; -1 (outside every grid) when it names none.
  static int CellOf(float v);

  bool mPrintMap = false;
  std::vector<AStarPoint> resultPathList;
  ZoneGrid m_v_original;
  host::Vector2 mFindStraightEndPoint;
  host::Vector3 mTerrainRayBegin;
  host::Vector3 mTerrainRayEnd;

 private:
  bool SetCell(host::Vector2 position, bool flag, bool gear);
  // The straight-line probe: true when free; the end of the free part goes to
  // mFindStraightEndPoint.
  bool Probe(host::Vector2 start, host::Vector2 n, float length);
  void WritePrintMap() const;

  AStarFindPath finder_;
};

}  // namespace orv
