/*
 * Exposes UIHelper to Lua as a class table. The five log calls share one raw template, which turns
 * the Lua arguments into strings, calls the C++ function and turns a C++ exception into a Lua
 * error. The other methods and the switches bind through typed wrappers.
 */
#include <string>

#include "engine/foundation/ui_helper.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {
namespace {

// The text of a log argument; no metamethod runs, so nothing here can raise a Lua error.
std::string ArgText(lua_State* L, int i) {
  switch (lua_type(L, i)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      size_t len = 0;
      // The length keeps bytes after an embedded NUL, which a plain C string copy would drop.
      const char* s = lua_tolstring(L, i, &len);
      return std::string(s, len);
    }
    case LUA_TBOOLEAN:
      return lua_toboolean(L, i) ? "true" : "false";
    default:
      return luaL_typename(L, i);
  }
}

// Log calls from Lua: a text and any number of arguments for its {0}, {1}... places.
template <void (*F)(std::string_view, const LogArgs&)>
int LogFromLua(lua_State* L) {
  int n = lua_gettop(L);
  std::string text = n >= 1 ? ArgText(L, 1) : std::string();
  LogArgs args;
  // Argument 2 fills {0}, argument 3 fills {1}: Log("{0} {1}", "a", true) passes "a" and "true".
  for (int i = 2; i <= n; ++i) args.emplace_back(ArgText(L, i));
  // Carries the message out of the handler, so lua_error runs after the exception object is gone.
  std::string error;
  try {
    F(text, args);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) return 0;
  lua_pushstring(L, error.c_str());
  text.clear();
  args.clear();
  return lua_error(L);
}

}  // namespace

void BindUIHelper(host::lua::Binder& b) {
  using host::lua::StaticGet;
  using host::lua::StaticSet;
// One token gives both the member pointer and the Lua key, so the two names cannot differ.
#define ORV_UI_SWITCH(name) \
  StaticProperty<&StaticGet<&UIHelper::name>, &StaticSet<&UIHelper::name>>(#name)
  b.Class<UIHelper>("UIHelper")
      .Raw("Log", &LogFromLua<&UIHelper::Log>)
      .Raw("IfLog", &LogFromLua<&UIHelper::IfLog>)
      .Raw("LogWarning", &LogFromLua<&UIHelper::LogWarning>)
      .Raw("LogError", &LogFromLua<&UIHelper::LogError>)
      .Raw("LogDebug", &LogFromLua<&UIHelper::LogDebug>)
      .Static<&UIHelper::PrintLuaStack>("PrintLuaStack")
      .Static<&UIHelper::GetStackTraceModelName>("GetStackTraceModelName")
      .Static<&UIHelper::InitHelp>("InitHelp")
      .Static<&UIHelper::ErrorShowWindow>("ErrorShowWindow")
      .Static<&UIHelper::BeginSample>("BeginSample")
      .Static<&UIHelper::EndSample>("EndSample")
      .ORV_UI_SWITCH(createContent)
      .ORV_UI_SWITCH(uiCamera)
      .ORV_UI_SWITCH(version)
      .ORV_UI_SWITCH(openInterceptChar)
      .ORV_UI_SWITCH(openUIProfiler)
      .ORV_UI_SWITCH(openDetailProfiler)
      .ORV_UI_SWITCH(openPanelProfiler)
      .ORV_UI_SWITCH(openUIRectProfiler)
      .ORV_UI_SWITCH(openUIRichLabelProfiler)
      .ORV_UI_SWITCH(openReportStatics);
#undef ORV_UI_SWITCH
}

}  // namespace orv
