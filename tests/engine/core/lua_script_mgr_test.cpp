/*
 * Exercises LuaScriptMgr against scripts kept in a map: loading and running files, looking up and
 * calling functions by name, frame hooks, housekeeping, and the stack conversion helpers. The
 * fixture supplies the path provider, the buffer provider and the clock, then recreates the
 * singleton, so a test writes sources into the map and steps time by assigning fields. Results
 * come back through Lua globals and through the log lines an observer records with their level.
 * Many tests also hold a StackGuard and require a delta of zero, since a manager call that left a
 * value behind would shift the stack for later calls.
 */
#include "engine/core/lua_script_mgr.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/debugger.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// A fresh manager per test over an in-memory script package, with a stepped clock and every log
// line captured.
class LuaScriptMgrTest : public ::testing::Test {
 protected:
  // Resets the shared logger state first, then sets the static clock and providers, and only then
  // creates the manager, so the new instance never meets the settings of an earlier test. The
  // observer is added after OpenLog, so lines logged while opening are not recorded.
  void SetUp() override {
    QLog::Reset();
    Debugger::Reset();
    host::AppPaths::SetUnder(dir_.str());
    QLog::OpenLog(5);  // installs the Debugger delegates
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view t) { logs_.emplace_back(level, std::string(t)); });
    // Frame number and real time read the fixture's fields, so a test moves them by assignment.
    // The two constants reach the hooks as their argument: 0.5 for late update and 0.02 for fixed
    // update.
    LuaScriptMgr::SetClock({[this] { return frame_; }, [] { return 0.5f; }, [] { return 0.02f; },
                            [this] { return now_; }});
    LuaScriptMgr::ResetProviders();
    // An empty path means the name cannot be placed at all. That is a different failure from a
    // path with no entry in the map, for which the buffer provider returns nullopt.
    LuaScriptMgr::LuaPath(
        [](const std::string& n) { return n == "nowhere.lua" ? "" : "lua_source/" + n; });
    LuaScriptMgr::LuaGetBuf([this](const std::string& p) -> std::optional<std::string> {
      auto it = files_.find(p);
      if (it == files_.end()) return std::nullopt;
      return it->second;
    });
    LuaScriptMgr::DestroyInstance();
    mgr_ = &LuaScriptMgr::Instance();
  }
  // The clock, the providers and the observer capture this, so they must be replaced or removed
  // before the fixture is destroyed.
  void TearDown() override {
    LuaScriptMgr::DestroyInstance();
    LuaScriptMgr::ResetProviders();
    LuaScriptMgr::SetClock({});
    QLog::RemoveObserver(observer_);
    QLog::Reset();
    Debugger::Reset();
  }
  // Reads a global as a number. lua_tonumber gives 0 for nil and for booleans, so scripts that
  // report a condition store "and 1 or 0" and an unset global reads as 0.
  double Global(const char* name) {
    lua_getglobal(mgr_->L(), name);
    double v = lua_tonumber(mgr_->L(), -1);
    lua_pop(mgr_->L(), 1);
    return v;
  }
  // Counts recorded lines of exactly this level that contain the part; a line counts once however
  // often the part occurs in it.
  int CountLogs(int level, const std::string& part) {
    int n = 0;
    for (auto& [l, t] : logs_) n += (l == level && t.find(part) != std::string::npos);
    return n;
  }

  test::TempDir dir_;
  // Keyed by the full path the path provider returns, for example "lua_source/main.lua", not by
  // the name passed to DoFile.
  std::map<std::string, std::string> files_;
  std::vector<std::pair<int, std::string>> logs_;
  int observer_ = 0;
  int frame_ = 0;
  float now_ = 0;
  LuaScriptMgr* mgr_ = nullptr;
};

TEST_F(LuaScriptMgrTest, RunsFilesOnceAndNormalisesNames) {
  files_["lua_source/main.lua"] = "runs = (runs or 0) + 1; return 7";
  files_["lua_source/reload.lua"] = "reloads = (reloads or 0) + 1";
  files_["lua_source/ui/panel.lua"] = "return { ok = true }";
  host::lua::StackGuard guard(mgr_->L());
  auto r = mgr_->DoFile("main.lua");
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<double>((*r)[0]), 7);
  EXPECT_FALSE(mgr_->DoFile("main.lua"));  // served before: skipped
  EXPECT_EQ(Global("runs"), 1);
  mgr_->DoFile("reload");
  mgr_->DoFile("reload");  // "reload" is not the recorded name "reload.lua": runs again
  EXPECT_EQ(Global("reloads"), 2);
  mgr_->ReloadFile("ignored");
  // One call takes the counter from 2 to 4, although the name passed matches no script in the map.
  EXPECT_EQ(Global("reloads"), 4);
  // The dotted module name becomes a slashed file name: "ui.panel" is served and recorded as
  // "ui/panel.lua".
  mgr_->DoString("p = require('ui.panel').ok and 1 or 0");
  EXPECT_EQ(Global("p"), 1);
  EXPECT_TRUE(mgr_->loadedFiles().count("ui/panel.lua"));
  // A buffer under a name the loader has served is not run.
  EXPECT_FALSE(mgr_->DoFile(std::optional<std::string>("runs = 100"), "ui/panel.lua"));
  EXPECT_TRUE(mgr_->DoFile(std::optional<std::string>("cfg = 5"), "platform/platform.lua"));
  EXPECT_EQ(Global("cfg"), 5);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LuaScriptMgrTest, CodeErrorsAreLoggedNeverThrown) {
  struct Case {
    std::function<void()> run;
    const char* logged;
  };
  files_["lua_source/bad.lua"] = "error('in file')";
  files_["lua_source/syntax.lua"] = "this is not lua";
  // Each case must log its fragment exactly once at level 1. "missing" gets a path but no buffer,
  // while "nowhere" gets an empty path, and the two are reported with different messages.
  const Case cases[] = {
      {[&] { mgr_->DoString("error('in string')"); }, "in string"},
      {[&] { mgr_->DoString("local = 1"); }, "DoString"},
      {[&] { mgr_->DoFile("bad"); }, "in file"},
      {[&] { mgr_->DoFile("syntax"); }, "syntax.lua"},
      {[&] { mgr_->DoFile("missing"); }, "Load lua file failed: missing.lua"},
      {[&] { mgr_->DoFile("nowhere"); }, "lua error\n   loader nowhere.lua lua file  faild: "},
  };
  host::lua::StackGuard guard(mgr_->L());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    logs_.clear();
    EXPECT_NO_THROW(c.run());
    EXPECT_EQ(CountLogs(1, c.logged), 1);
  }
  EXPECT_EQ(guard.Delta(), 0);
}

// An absent name is only a level 3 warning when called by name, but GetLuaFunction raises for it.
// A function that exists and fails raises LuaException to the caller.
TEST_F(LuaScriptMgrTest, CallsByNameWarnOrRaise) {
  mgr_->DoString(
      "T = { add = function(a, b) sum = a + b; return a + b, 'x' end }"
      "function boom() error('kaput') end");
  host::lua::StackGuard guard(mgr_->L());
  mgr_->CallLuaFunction("T.add", 2, 3);
  EXPECT_EQ(Global("sum"), 5);
  auto r = mgr_->LazyCallFuction("T.add", 1, 1);
  ASSERT_TRUE(r);
  // Both Lua results come back, the sum and 'x', not just the first.
  EXPECT_EQ(r->size(), 2u);
  EXPECT_FALSE(mgr_->LazyCallFuction("T.nothing"));
  mgr_->CallLuaFunction("nothing");
  EXPECT_EQ(CountLogs(3, "Lua function T.nothing not exists"), 1);
  EXPECT_EQ(CountLogs(3, "Lua function nothing not exists"), 1);
  EXPECT_THROW(mgr_->CallLuaFunction("boom"), LuaScriptMgr::LuaException);
  EXPECT_THROW(mgr_->GetLuaFunction("nothing"), LuaScriptMgr::LuaException);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LuaScriptMgrTest, IsFuncExistsUsesRawAccess) {
  // M answers any missing key through __index with a table that has f, so an ordinary lookup of
  // M.X.f would succeed.
  mgr_->DoString(
      "A = { B = { f = function() end } }; g = function() end;"
      "M = setmetatable({}, { __index = function() return { f = function() end } end })");
  host::lua::StackGuard guard(mgr_->L());
  EXPECT_TRUE(mgr_->IsFuncExists("A.B.f"));
  EXPECT_TRUE(mgr_->IsFuncExists("g"));
  EXPECT_FALSE(mgr_->IsFuncExists("A.B.nope"));
  EXPECT_FALSE(mgr_->IsFuncExists("M.X.f"));  // reachable only through a metatable
  // The message names the path up to the table that could not be reached, not the function looked
  // for.
  EXPECT_EQ(CountLogs(1, "Push lua table M.X failed"), 1);
  EXPECT_FALSE(mgr_->IsFuncExists("Nope.f"));
  EXPECT_EQ(CountLogs(1, "Push lua table Nope failed"), 1);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LuaScriptMgrTest, PrintAndErrorGoToTheLog) {
  // Start needs this global. The stub's fixed result makes the text appended to an error
  // predictable: "oops" is logged as "oopsTB".
  mgr_->DoString("function traceback(msg) return 'TB' end");
  mgr_->Start();
  mgr_->DoString("print(1, nil, true)");
  EXPECT_EQ(CountLogs(4, "1\tnil\ttrue"), 1);
  // The switch works as the string '0' here and as the number 1 below.
  mgr_->DoString("ConfigTable = { open_lua_print = '0' }; print('hidden')");
  EXPECT_EQ(CountLogs(4, "hidden"), 0);
  mgr_->DoString("ConfigTable.open_lua_print = 1; print('shown')");
  EXPECT_EQ(CountLogs(4, "shown"), 1);
  mgr_->DoString("error('oops'); after = 1");
  EXPECT_EQ(Global("after"), 1);  // "error" does not stop the script
  EXPECT_EQ(CountLogs(1, "oopsTB"), 1);
}

TEST_F(LuaScriptMgrTest, StartNeedsTraceback) {
  EXPECT_THROW(mgr_->Start(), LuaScriptMgr::LuaException);
}

TEST_F(LuaScriptMgrTest, HooksAreProtectedAndTheFrameGoesOn) {
  // The update hook fails from its second call on, so of the four frames below, frames 2, 3 and 4
  // each log one error while n still reaches 4.
  mgr_->DoString(
      "n = 0; function update(dt) n = n + 1; if n >= 2 then error('frame fault') end end;"
      "function fixedUpdate(dt) fixed = dt end; function lateUpdate(dt) late = dt end");
  mgr_->SetLuaUpdateFun("update");
  mgr_->SetLuaFixedUpdateFun("fixedUpdate");
  mgr_->SetLuaLateUpdateFun("lateUpdate");
  EXPECT_THROW(mgr_->SetLuaUpdateFun("missing"), LuaScriptMgr::LuaException);  // keeps "update"
  host::lua::StackGuard guard(mgr_->L());
  for (frame_ = 1; frame_ <= 4; ++frame_) {
    EXPECT_NO_THROW(mgr_->Update());
    mgr_->FixedUpdate();
    mgr_->LateUpate();
  }
  EXPECT_EQ(Global("n"), 4);
  EXPECT_EQ(CountLogs(1, "frame fault"), 3);  // once per failing frame
  EXPECT_NE(logs_.back().second.find("stack traceback"), std::string::npos);
  EXPECT_FLOAT_EQ(Global("fixed"), 0.02f);
  EXPECT_FLOAT_EQ(Global("late"), 0.5f);
  // An empty name removes the hook, so the next Update leaves n at 4.
  mgr_->SetLuaUpdateFun("");
  mgr_->Update();
  EXPECT_EQ(Global("n"), 4);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LuaScriptMgrTest, HousekeepingAndCollectorPacing) {
  mgr_->DoString("f = function() end");
  auto f = mgr_->GetLuaFunction("f");
  // The reference is only queued here. The update at frame 59 leaves it in the queue and the one
  // at frame 60 empties it.
  f.ReleaseDeferred();
  auto& deferred = mgr_->state().core()->deferred;
  frame_ = 59;
  mgr_->Update();
  EXPECT_EQ(deferred.size(), 1u);
  frame_ = 60;
  mgr_->Update();
  EXPECT_TRUE(deferred.empty());

  // The collector steps only after 120 s of real time (and with 11 KB in use).
  mgr_->DoString("big = {} for i = 1, 20000 do big[i] = {i} end big = nil");
  int before = mgr_->LuaGCCount();
  // The limit is strict: at exactly 120 seconds the memory count must not move, at 120.5 it must
  // fall.
  now_ = 120.0f;
  mgr_->Update();
  EXPECT_EQ(mgr_->LuaGCCount(), before);
  now_ = 120.5f;
  mgr_->Update();
  EXPECT_LT(mgr_->LuaGCCount(), before);
}

TEST_F(LuaScriptMgrTest, ClearLuaStackKeepsStandardLibraries) {
  files_["lua_source/mod.lua"] = "return {}";
  mgr_->DoString("require('mod')");
  // Forgets the record of served files as well as the package.loaded entry, so a later require has
  // to load the module again.
  mgr_->ClearLuaStack();
  EXPECT_TRUE(mgr_->loadedFiles().empty());
  mgr_->DoString(
      "has_mod = package.loaded['mod'] ~= nil and 1 or 0;"
      "has_string = package.loaded['string'] ~= nil and 1 or 0");
  EXPECT_EQ(Global("has_mod"), 0);
  EXPECT_EQ(Global("has_string"), 1);
  EXPECT_EQ(CountLogs(4, "Reload lua files over"), 1);
}

TEST_F(LuaScriptMgrTest, GlobalsTablesAndSearchPath) {
  EXPECT_FALSE(mgr_->PushGlobalIndexToLua("", true));
  EXPECT_TRUE(mgr_->PushGlobalIndexToLua("OPEN_LUA_GC", true));
  mgr_->DoString("flag = OPEN_LUA_GC and 1 or 0; T = { x = 4 }");
  EXPECT_EQ(Global("flag"), 1);
  auto t = mgr_->GetLuaTable("T");
  EXPECT_EQ(t.Get<int>("x"), 4);
  EXPECT_FALSE(mgr_->GetLuaTable("Nope").IsSet());
  mgr_->DoString("function DeleteTabel(n) deleted = n end");
  mgr_->ClearTable("");
  mgr_->ClearTable("Cfg");
  lua_getglobal(mgr_->L(), "deleted");
  EXPECT_STREQ(lua_tostring(mgr_->L(), -1), "Cfg");
  lua_pop(mgr_->L(), 1);
  mgr_->AddSearchPath("/data/lua");
  // The expected suffix is 16 characters long, which is where the -16 comes from; the new entry is
  // appended, not put in front.
  mgr_->DoString("ok = package.path:sub(-16) == ';/data/lua/?.lua' and 1 or 0");
  EXPECT_EQ(Global("ok"), 1);
  EXPECT_EQ(Global("_LuaScriptMgr"), 0);
}

TEST_F(LuaScriptMgrTest, StackHelpers) {
  lua_State* L = mgr_->L();
  host::lua::StackGuard guard(L);
  // 3000000000 does not fit a signed 32-bit integer, and the two negative values must keep their
  // sign when widened to a Lua number.
  LuaScriptMgr::Push(L, static_cast<uint32_t>(3000000000u));
  LuaScriptMgr::Push(L, static_cast<int64_t>(-5));
  LuaScriptMgr::Push(L, static_cast<int8_t>(-3));
  EXPECT_EQ(LuaScriptMgr::GetNumber(L, -3), 3000000000.0);
  EXPECT_EQ(LuaScriptMgr::GetNumber(L, -2), -5.0);
  EXPECT_EQ(LuaScriptMgr::GetNumber(L, -1), -3.0);
  // Delta is 3 after the three pushes, so the top moves down by three and the second half starts
  // from an empty frame.
  lua_settop(L, guard.Delta() > 0 ? lua_gettop(L) - 3 : lua_gettop(L));
  lua_pushboolean(L, 1);
  lua_pushnumber(L, 1.5);
  lua_pushnil(L);
  lua_newtable(L);
  EXPECT_EQ(LuaScriptMgr::GetLuaString(L, -4), "True");
  EXPECT_EQ(LuaScriptMgr::GetLuaString(L, -3), "1.5");
  EXPECT_EQ(LuaScriptMgr::GetLuaString(L, -2), std::nullopt);
  EXPECT_EQ(LuaScriptMgr::GetLuaString(L, -1)->substr(0, 6), "table:");
  // For nil this helper gives an empty string where GetLuaString gives nullopt.
  EXPECT_EQ(LuaScriptMgr::GetStringBuffer(L, -2), "");
  lua_pop(L, 4);
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
