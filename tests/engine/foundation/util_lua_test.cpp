/*
 * Checks Util as Lua scripts see it, in two settings. UtilLua binds Util alone into a test state;
 * BindingListLua registers the engine's whole list into the state of LuaScriptMgr, where calls
 * that reach other classes can be tried too. Many checks are tables of a Lua expression and the
 * text its value should become. Both fixtures point the host paths at a temporary directory before
 * Util::Initpath, which takes its roots from them.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "host/files/app_paths.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindUtil(host::lua::Binder& b);

namespace {

class UtilLua : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    host::lua::Binder b(state_.L());
    BindUtil(b);
  }
  test::TempDir dir_;
  test::LuaTestState state_;
};

TEST_F(UtilLua, PathsDigestsAndFieldsFromLua) {
  host::lua::StackGuard guard(state_.L());
  struct Case {
    std::string expr, want;
  };
  // The writable path is joined with two slashes and the read-only path with one.
  const Case cases[] = {
      {"Util.GetWritablePath('a/b')", dir_.str() + "/persistent//a/b"},
      {"Util.GetReadOnlyPath('a')", dir_.str() + "/streaming/a"},
      {"Util.NormalizePath('///a')", "//a"},
      {"Util.MD5Buffer('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Util.m_persistent_data_path", dir_.str() + "/persistent"},
      {"Util.IsFunExist('SetRainArg')", "true"},
      {"Util.GetWritablePath('../x')", ""},  // refused outside path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(state_.Eval(c.expr), c.want);
  }
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(UtilLua, RootsStayFixedWhenLuaWritesThem) {
  host::lua::StackGuard guard(state_.L());
  std::string error;
  ASSERT_TRUE(
      state_.DoBuffer("Util.m_persistent_data_path = '/elsewhere' "
                      "Util.m_lua_script_path = 'scripts' Util.debugUILog = true",
                      "=test", &error))
      << error;
  // The script above ran without an error, so writing a root from Lua is ignored quietly, while
  // the other two fields take their new values.
  EXPECT_EQ(Util::m_persistent_data_path(), dir_.str() + "/persistent");
  EXPECT_EQ(Util::m_lua_script_path, "scripts");
  EXPECT_TRUE(CommonProxy::debugUILog);
  // Both fields are static, so they are put back by hand. The setter is used because it also
  // updates the copy in CommonProxy.
  Util::set_debugUILog(false);
  Util::m_lua_script_path.clear();
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(UtilLua, WrongArgumentsAreLuaErrors) {
  host::lua::StackGuard guard(state_.L());
  std::string error;
  EXPECT_FALSE(state_.DoBuffer("Util.GetWritablePath({})", "=test", &error));
  // Looks only for the function's name, which leaves the rest of the wording free to change.
  EXPECT_NE(error.find("Util.GetWritablePath"), std::string::npos) << error;
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv

#include "engine/core/client_info.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/lua_bindings.h"
#include "engine/lua_api/script_util.h"
#include "host/loop/host.h"

namespace orv {
namespace {

// The engine's one binding list, registered into the Lua state manager's state.
class BindingListLua : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    // Binder and manager are static, so progress and a Lua state left by an earlier test are
    // dropped before the list is registered.
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    LuaBinder::BindingList = &LuaBindings::Fill;
    // The list has to be set before this call. The loop then calls FrameRegister until
    // register_over is set, so the tests see every class in place.
    LuaBinder::Bind(nullptr);
    while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  }
  void TearDown() override {
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    host::Host::Reset();
  }
  // Returns a failure as text with "error: " in front, so a table row shows the Lua message and
  // the rows after it still run. tostring turns nil and booleans into text that can be compared.
  std::string Eval(const std::string& expr) {
    lua_State* L = LuaScriptMgr::Instance().L();
    std::string code = "return tostring(" + expr + ")";
    if (luaL_dostring(L, code.c_str()) != 0) {
      std::string error = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + error;
    }
    // Copied before the pop, because Lua owns the characters and may free them once the value has
    // left the stack.
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  test::TempDir dir_;
};

TEST_F(BindingListLua, UtilBridgesAndTheListedClassesReachLua) {
  lua_State* L = LuaScriptMgr::Instance().L();
  host::lua::StackGuard guard(L);
  // probe and go are globals because the rows below run as separate chunks.
  ScriptUtil::DoLuaString("function probe() return 1 end go = host.SceneObject.New('g')");
  dir_.Write("streaming/abc", "abc");
  EXPECT_TRUE(ScriptUtil::IsFunctionExist("probe"));
  EXPECT_FALSE(ScriptUtil::IsFunctionExist("absent"));
  struct Case {
    std::string expr, want;
  };
  // The order matters for go: the row that destroys it must come after the one that expects it to
  // exist. Rows that need statements wrap them in a function called on the spot, since Eval takes
  // an expression. The rows with pcall pick the message, its second result, and match a part of
  // it.
  const Case cases[] = {
      {"Util.IsFunctionExist('probe')", "true"},
      {"Util.ObjectIsExisted(go)", "true"},
      {"Util.ObjectIsExisted(nil)", "false"},
      {"(function() host.Object.DestroyImmediate(go) return Util.ObjectIsExisted(go) end)()",
       "false"},
      {"Util.GetRotFromSeg(Vector2.New(0, 0), Vector2.New(0, -1))", "90"},
      {"(function() Util.AddSearchPath() return package.path:find('" + dir_.str() +
           "/persistent/?.lua', 1, true) ~= nil end)()",
       "true"},
      {"type(host.SceneObject.New('h').Assert)", "function"},
      {"type(MoteHelper.RigisterUpdateCall)", "function"},
      {"type(HttpManager.New)", "function"},
      {"type(UploadFile.New)", "function"},
      {"Singleton_XDevice.Instance:GetPlatForm()", "android"},
      {"type(Singleton_PlatformSDK.GetInstance())", "userdata"},
      {"type(UIHelper.Log)", "function"},
      {"type(MoteObjectsManager.Get)", "function"},
      // The canvas group's class holds the alpha tween; Util does not.
      {"Util.IsMemExist('CanvasGroup', 'StartObjectAlpha')", "true"},
      {"Util.IsMemExist('Util', 'StartObjectAlpha')", "false"},
      {"Util.IsMemExist('Util', '')", "false"},
      {"UIHelper.uiCamera", "nil"},
      // Failures the Parts raise are the script's errors, with their messages.
      {"select(2, pcall(Util.GetLuaScriptPath)):match('load lua script failed, pls check your "
       "lua script path in platform.lua') ~= nil",
       "true"},
      {"select(2, pcall(Util.md5file, '" + dir_.str() +
           "/absent')):match('md5file%(%) fail, error:No such file or directory') ~= nil",
       "true"},
      {"Util.md5file('" + dir_.str() + "/streaming/abc')", "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Eval(c.expr), c.want);
  }
  // The call chain names frames of this executable, linked with its symbols exported like the
  // runner: the binding's own frame at least.
  const std::string chain = Eval("Util.GetStackTraceModelName()");
  EXPECT_FALSE(chain.empty());
  // Eval marks a failed call with "error: ", which would otherwise pass as a chain that is not
  // empty.
  EXPECT_EQ(chain.find("error"), std::string::npos) << chain;
  EXPECT_EQ(Eval("UIHelper.GetStackTraceModelName() ~= ''"), "true");
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(BindingListLua, ConfigurationReadsTheManagersStateByDefault) {
  // The provider is static, so the previous one is kept and put back at the end.
  auto saved = ClientInfo::LuaStateProvider;
  ClientInfo::LuaStateProvider = &ClientInfo::ManagerLuaState;
  ScriptUtil::DoLuaString("ConfigTable = {PrintModule = {out_to_file = 1}, http_thread = 4}");
  // A dotted name reaches into the nested table, and the number 1 reads as true.
  EXPECT_TRUE(ClientInfo::ReadConfigBool("PrintModule.out_to_file"));
  EXPECT_EQ(ClientInfo::ReadConfigNumber("http_thread"), 4);
  ClientInfo::LuaStateProvider = saved;
}

}  // namespace
}  // namespace orv
