/*
 * Publishes Screen to Lua as static properties, one method and constants, converting what Lua
 * can't take directly: the safe area becomes a table and the orientation an int. Values are read
 * from Screen on each access, and writes go through its checked setters.
 */
#include "host/lua/lua.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

// The safe area as a plain table {x, y, width, height} (a fresh copy on each read).
lua::TableRef SafeAreaTable(lua_State* L) {
  const Rect r = Screen::safeArea();
  // Reserves room for four named fields and no array part.
  lua_createtable(L, 0, 4);
  lua_pushnumber(L, r.x);
  // Pops the number and stores it in the table, which is at -2 while the number is on top.
  lua_setfield(L, -2, "x");
  lua_pushnumber(L, r.y);
  lua_setfield(L, -2, "y");
  lua_pushnumber(L, r.width);
  lua_setfield(L, -2, "width");
  lua_pushnumber(L, r.height);
  lua_setfield(L, -2, "height");
  // The reference is taken while the table is still on the stack; the pop then restores the
  // stack's height.
  lua::TableRef table = lua::TableRef::FromStack(L, -1);
  lua_pop(L, 1);
  return table;
}

int Orientation() { return static_cast<int>(Screen::orientation()); }
// Refusals are logged by Screen; Lua sees the value unchanged.
void SetOrientation(int value) { Screen::SetOrientation(static_cast<ScreenOrientation>(value)); }
void SetSleepTimeout(int timeout) { Screen::SetSleepTimeout(timeout); }
// Unlike the property setters, this passes the result on, so a script can tell a refused size.
bool SetResolution(int width, int height, bool fullscreen) {
  return Screen::SetResolution(width, height, fullscreen);
}

}  // namespace

void BindScreen(lua::Binder& b) {
  b.Class<Screen>("Screen")
      .StaticProperty<&Screen::width>("width")
      .StaticProperty<&Screen::height>("height")
      .StaticProperty<&Screen::dpi>("dpi")
      .StaticProperty<&Screen::fullScreen>("fullScreen")
      .StaticProperty<&SafeAreaTable>("safeArea")
      .StaticProperty<&Screen::sleepTimeout, &SetSleepTimeout>("sleepTimeout")
      .StaticProperty<&Orientation, &SetOrientation>("orientation")
      .Static<&SetResolution>("SetResolution")
      .Constant("NeverSleep", Screen::NeverSleep)
      .Constant("SystemSetting", Screen::SystemSetting);
  // These numbers repeat the values of the C++ ScreenOrientation and must change with it, because
  // SetOrientation casts them straight back.
  b.Enum("ScreenOrientation", {{"Unknown", 0},
                               {"Portrait", 1},
                               {"PortraitUpsideDown", 2},
                               {"LandscapeLeft", 3},
                               {"LandscapeRight", 4},
                               {"AutoRotation", 5}});
}

}  // namespace orv::host
