#pragma once
// The engine's Lua state with the codec, the connection facade and the managed transport bound, a
// fresh networking state per test, a global InPoll() that tells a script whether it runs inside
// NetManager.Update or the managed pump, and every log line captured.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/lua_script_mgr.h"
#include "engine/log/q_log.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_manager.h"
#include "engine/net/protocal.h"
#include "engine/net/protocal_analyze.h"
#include "host/files/app_paths.h"
#include "host/lua/binder.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindProtocal(host::lua::Binder& b);
void BindNetManager(host::lua::Binder& b);
void BindNNetManager(host::lua::Binder& b);

namespace test {

class NetLuaEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    QLog::Reset();
    host::AppPaths::SetUnder(dir_.str());
    LuaScriptMgr::DestroyInstance();
    NetManager::ResetNetworking();
    mgr_ = &LuaScriptMgr::Instance();
    host::lua::Binder b(mgr_->L());
    BindProtocal(b);
    BindNetManager(b);
    host::lua::Binder managed(mgr_->L(), "GameNetC");
    BindNNetManager(managed);
    lua_pushcfunction(mgr_->L(), [](lua_State* L) {
      lua_pushboolean(L, NetManager::polling() || NNetManager::pumping());
      return 1;
    });
    lua_setglobal(mgr_->L(), "InPoll");
    log_ = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    log_.reset();
    NetManager::ResetNetworking();
    LuaScriptMgr::DestroyInstance();
    QLog::Reset();
  }
  // Runs a chunk that must leave the stack as it found it.
  void Run(const std::string& code) {
    lua_State* L = mgr_->L();
    const int top = lua_gettop(L);
    if (luaL_dostring(L, code.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, top);
      return;
    }
    EXPECT_EQ(lua_gettop(L), top);
  }
  std::string Eval(const std::string& expr) {
    lua_State* L = mgr_->L();
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) == 0) {
      out = lua_tostring(L, -1);
    } else {
      ADD_FAILURE() << lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return out;
  }

  TempDir dir_;
  LuaScriptMgr* mgr_ = nullptr;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace test
}  // namespace orv
