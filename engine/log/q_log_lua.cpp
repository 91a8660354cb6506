/*
 * Registers the logger with Lua under the name "QLog". The raw functions take the text from the
 * first argument and let ArgsFrom turn whatever follows into format arguments before calling the
 * logger. LuaLog differs: it takes a level and then a finished text. The output switches are
 * properties that read and write the logger's own state, so a script's change applies to engine
 * lines too.
 */
#include "engine/log/q_log.h"
#include "host/lua/lua.h"

namespace orv {
namespace {

// QLog.Log(content, ...): the extra arguments become the format arguments.
LogArgs ArgsFrom(lua_State* L, int first) {
  LogArgs args;
  // For Log("{0} {1}", 3, true) the top is 3, so slots 2 and 3 become arguments 0 and 1. With the
  // text alone the loop does not run and the list stays empty.
  for (int i = first; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER:
        args.emplace_back(static_cast<double>(lua_tonumber(L, i)));
        break;
      case LUA_TBOOLEAN:
        args.emplace_back(lua_toboolean(L, i) != 0);
        break;
      case LUA_TSTRING:
        args.emplace_back(std::string(lua_tostring(L, i)));
        break;
      default:
        // Nil, tables, functions and userdata go in as their type name, so a nil still takes its
        // index and later placeholders keep theirs.
        args.emplace_back(std::string(luaL_typename(L, i)));
    }
  }
  return args;
}

template <int Level>
int EngineAt(lua_State* L) {
  // Read before the argument list is built, so a Lua error raised here leaves no list behind.
  const char* content = luaL_checkstring(L, 1);
  QLog::EngineLog(Level, content, ArgsFrom(L, 2));
  return 0;
}

int LuaLogFn(lua_State* L) {
  int level = static_cast<int>(luaL_checkinteger(L, 1));
  QLog::LuaLog(level, luaL_checkstring(L, 2));
  return 0;
}

int DebugLogFn(lua_State* L) {
  QLog::LogDebugArgs(luaL_checkstring(L, 1), ArgsFrom(L, 2));
  return 0;
}

int PerformanceLogFn(lua_State* L) {
  QLog::PerformanceLog(4, luaL_checkstring(L, 1), ArgsFrom(L, 2));
  return 0;
}

}  // namespace

void BindQLog(host::lua::Binder& b) {
  b.Class<QLog>("QLog")
      .Raw("Log", &EngineAt<4>)
      .Raw("LogWarning", &EngineAt<3>)
      .Raw("LogError", &EngineAt<1>)
      .Raw("LogDebug", &DebugLogFn)
      .Raw("LuaLog", &LuaLogFn)
      .Raw("PerformanceLog", &PerformanceLogFn)
      .Static<&QLog::OpenLog>("OpenLog")
      .Static<&QLog::OpenPerformanceLog>("OpenPerformanceLog")
      .Static<&QLog::QuitGame>("QuitGame")
      .StaticProperty<&QLog::GetOutToConsole, &QLog::SetOutToConsole>("m_out_to_console")
      .StaticProperty<&QLog::GetOutToFile, &QLog::SetOutToFile>("m_out_to_file")
      .StaticProperty<&QLog::GetOutToLogServer, &QLog::SetOutToLogServer>("m_out_to_log_server")
      .StaticProperty<&QLog::GetLogByStreamWrite, &QLog::SetLogByStreamWrite>(
          "m_log_by_stream_write")
      .StaticProperty<&QLog::GetLogByAgent, &QLog::SetLogByAgent>("m_log_by_agent");
}

}  // namespace orv
