// Lua view of the walk map and its cells: MapInstance (the instance getter, path requests, cell
// queries and blocking, probes, connect points), AStarPoint (New(x, y), fields x and y) and the
// single-instance holder "Singleton_MapInstance". Routes cross as tables of AStarPoint objects;
// the list argument of FindWay is filled in place, and getPath answers a new table, end first.

#include <memory>
#include <vector>

#include "engine/foundation/singleton_lua.h"
#include "engine/scene/map_instance.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

using host::Vector2;
using host::lua::TableRef;
using Points = std::vector<std::shared_ptr<AStarPoint>>;

// Hands scripts the shared pointer, so a reference they hold shares ownership of the instance.
std::shared_ptr<MapInstance> GetInstance() { return MapInstance::SharedInstance(); }

// Each point is copied into an object of its own. A script that changes x or y of a point it
// received changes only that copy; to alter the stored route it has to assign a whole list back.
Points ToLua(const std::vector<AStarPoint>& route) {
  Points out;
  out.reserve(route.size());
  for (const AStarPoint& p : route) out.push_back(std::make_shared<AStarPoint>(p));
  return out;
}

// Null entries are skipped and later points move up: A, null, B becomes A, B.
std::vector<AStarPoint> FromLua(const Points& points) {
  std::vector<AStarPoint> out;
  out.reserve(points.size());
  for (const auto& p : points) {
    if (p) out.push_back(*p);
  }
  return out;
}

// Empties `list` and fills it with `route` (1..n).
void Fill(const TableRef& list, const std::vector<AStarPoint>& route) {
  lua_State* L = list.state();
  // Without a Lua state there is no table to write to, so the call does nothing.
  if (L == nullptr) return;
  list.Push(L);
  // Taken as an absolute index, because the pushes below would shift a relative one.
  const int t = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    // lua_next left a key and its value on the stack. The value is dropped and the key duplicated,
    // since lua_rawset consumes one copy and the next lua_next needs the other.
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, t);  // clearing a present field during the traversal is allowed
  }
  for (size_t i = 0; i < route.size(); ++i) {
    host::lua::Push(L, std::make_shared<AStarPoint>(route[i]));
    // Lua lists start at 1, so route[0] goes to slot 1. lua_rawseti pops the object it stores.
    lua_rawseti(L, t, static_cast<int>(i + 1));
  }
  // Removes the table pushed at the start, leaving the stack at the height it had on entry.
  lua_pop(L, 1);
}

bool FindWayInto(MapInstance& self, const AStarPoint& start, const AStarPoint& end, TableRef list,
                 float range, bool use_orignal) {
  std::vector<AStarPoint> route;
  const bool ok = self.FindWay(start, end, route, range, use_orignal);
  // Runs on failure too: the route is then empty, so the script's table is cleared instead of
  // keeping an older path. Unlike the position form, this call leaves resultPathList alone and
  // reports a one-point route as success.
  Fill(list, route);
  return ok;
}

// Goes through getPath, so in print mode each call also writes the debug picture; the
// resultPathList getter below does not.
Points GetPath(MapInstance& self) { return ToLua(self.getPath()); }
Points GetResultPathList(const MapInstance& self) { return ToLua(self.resultPathList); }
void SetResultPathList(MapInstance& self, Points points) { self.resultPathList = FromLua(points); }
// Returned by value: every read copies the whole grid, so a script that needs many cells should
// keep the result or use GetZoneInfo.
ZoneGrid GetOriginal(const MapInstance& self) { return self.m_v_original; }
// Replaces only the copy that SetCell consults when it opens a cell; the finder's own grid and the
// route searches are not changed by it.
void SetOriginal(MapInstance& self, ZoneGrid grid) { self.m_v_original = std::move(grid); }
// Holds the end of the latest probe, so it has to be read before another IsStraightLine or
// FindStraightEnd runs.
Vector2 GetStraightEnd(const MapInstance& self) { return self.mFindStraightEndPoint; }

// A grid made by a script: mask_width columns of mask_height bytes.
bool CreateZoneInfo(MapInstance& self, ZoneGrid grid, int mask_width, int mask_height) {
  // The grid is moved into a fresh shared object because the member takes shared ownership; the
  // size checks happen there.
  return self.CreateZoneInfo(std::make_shared<ZoneGrid>(std::move(grid)), mask_width, mask_height);
}

// The casts pick one overload each, as the bare member name is ambiguous as a template argument.
// They must be constexpr to be used as one.
constexpr auto kFindWay2D =
    static_cast<bool (MapInstance::*)(Vector2, Vector2, float, bool)>(&MapInstance::FindWay);
constexpr auto kSetBlockCell =
    static_cast<bool (MapInstance::*)(Vector2, bool)>(&MapInstance::SetBlock);
constexpr auto kSetBlockSegment =
    static_cast<void (MapInstance::*)(Vector2, Vector2, bool)>(&MapInstance::SetBlock);
constexpr auto kSetBlockQuad =
    static_cast<void (MapInstance::*)(Vector2, Vector2, Vector2, Vector2, bool)>(
        &MapInstance::SetBlock);
constexpr auto kIsBlock2D =
    static_cast<bool (MapInstance::*)(Vector2, bool) const>(&MapInstance::IsBlock);
constexpr auto kIsBlockXY =
    static_cast<bool (MapInstance::*)(int, int, bool) const>(&MapInstance::IsBlock);
constexpr auto kZone2D =
    static_cast<uint8_t (MapInstance::*)(Vector2, bool) const>(&MapInstance::GetZoneInfo);
constexpr auto kZoneXY =
    static_cast<uint8_t (MapInstance::*)(int, int, bool) const>(&MapInstance::GetZoneInfo);

}  // namespace

void BindAStarPoint(host::lua::Binder& b) {
  b.Class<AStarPoint>("AStarPoint")
      .Constructor<int32_t, int32_t>()
      .Property<&AStarPoint::x>("x")
      .Property<&AStarPoint::y>("y");
}

// FindWay, SetBlock, IsBlock and GetZoneInfo are registered once per signature under a single Lua
// name. The list form of FindWay and the route properties use the wrappers above, which convert
// between stored values and shared objects. mFindStraightEndPoint has a getter only.
void BindMapInstance(host::lua::Binder& b) {
  b.Class<MapInstance>("MapInstance")
      .Static<&GetInstance>("GetInstance")
      .Method<&MapInstance::SetMaxMapSize>("SetMaxMapSize")
      .Method<&CreateZoneInfo>("CreateZoneInfo")
      .Method<&FindWayInto>("FindWay")
      .Method<kFindWay2D>("FindWay")
      .Method<&GetPath>("getPath")
      .Method<&MapInstance::getPathLength>("getPathLength")
      .Method<&MapInstance::IsStraightLine>("IsStraightLine")
      .Method<&MapInstance::FindStraightEnd>("FindStraightEnd")
      .Method<kSetBlockCell>("SetBlock")
      .Method<kSetBlockSegment>("SetBlock")
      .Method<kSetBlockQuad>("SetBlock")
      .Method<&MapInstance::SetGearBlock>("SetGearBlock")
      .Method<kIsBlock2D>("IsBlock")
      .Method<kIsBlockXY>("IsBlock")
      .Method<kZone2D>("GetZoneInfo")
      .Method<kZoneXY>("GetZoneInfo")
      .Method<&MapInstance::IsSafeArea>("IsSafeArea")
      .Method<&MapInstance::IsObstructionArea>("IsObstructionArea")
      .Method<&MapInstance::SetObstructionAreaBlock>("SetObstructionAreaBlock")
      .Method<&MapInstance::setPrintMap>("setPrintMap")
      .Method<&MapInstance::canHitTerrain>("canHitTerrain")
      .Method<&MapInstance::AddConnectPoint>("AddConnectPoint")
      .Method<&MapInstance::IsConnectPoint>("IsConnectPoint")
      .Property<&MapInstance::mPrintMap>("mPrintMap")
      .Property<&GetResultPathList, &SetResultPathList>("resultPathList")
      .Property<&GetOriginal, &SetOriginal>("m_v_original")
      .Property<&GetStraightEnd>("mFindStraightEndPoint");
}

void BindSingletonMapInstance(host::lua::Binder& b) {
  BindSingleton<MapInstance>(b, "Singleton_MapInstance");
}

}  // namespace orv
