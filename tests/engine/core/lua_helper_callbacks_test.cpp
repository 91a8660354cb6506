// The Lua callback wrappers of LuaHelper (Action, VoidDelegateFromLuaFunction, BachDelegate) and
// the clean-up registry LuaCollector.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/lua_binder.h"
#include "engine/core/lua_collector.h"
#include "engine/core/lua_helper.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/lua_bindings.h"
#include "engine/log/q_log.h"
#include "host/loop/host.h"

namespace orv {
namespace {

class LuaCallbackWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    LuaBinder::BindingList = &LuaBindings::Fill;
    LuaBinder::Bind(nullptr);
    while (!LuaBinder::register_over) LuaBinder::FrameRegister();
    L = LuaScriptMgr::Instance().L();
  }
  void TearDown() override {
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    host::Host::Reset();
  }
  void Run(const std::string& code) {
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
  }
  double Number(const char* global) {
    lua_getglobal(L, global);
    const double n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return n;
  }
  template <typename F>
  F Take(const char* global) {
    lua_getglobal(L, global);
    F f = host::lua::Get<F>(L, -1);
    lua_pop(L, 1);
    return f;
  }
  lua_State* L = nullptr;
};

// Each wrapper keeps its function after Lua has dropped every reference to it, calls it on each
// invocation, and survives a Lua error inside it: the error is logged at level 1, the invoker
// goes on and the stack is balanced.
TEST_F(LuaCallbackWrappers, KeepTheFunctionCallItEachTimeAndSurviveItsErrors) {
  host::lua::StackGuard guard(L);
  int errors = 0;
  const int observer = QLog::AddObserver([&](int level, std::string_view t) {
    if (level == 1 && t.find("boom") != std::string_view::npos) ++errors;
  });
  Run("n = 0; seen = nil;"
      "a = LuaHelper.Action(function() n = n + 1 end);"
      "v = LuaHelper.VoidDelegateFromLuaFunction(function() n = n + 10 end);"
      "b = LuaHelper.BachDelegate(function(batch) n = n + 100; seen = batch == nil end);"
      "e = LuaHelper.Action(function() n = n + 1000; error('boom') end)");
  auto action = Take<std::function<void()>>("a");
  auto voids = Take<std::function<void()>>("v");
  auto batch = Take<WWWLoaderBatch::BatchComplete>("b");
  auto failing = Take<std::function<void()>>("e");
  ASSERT_TRUE(action && voids && batch && failing);
  Run("a, v, b, e = nil, nil, nil, nil; collectgarbage('collect'); collectgarbage('collect')");
  for (int i = 0; i < 2; ++i) {
    action();
    voids();
    batch(nullptr);
    EXPECT_NO_THROW(failing());
  }
  QLog::RemoveObserver(observer);
  EXPECT_EQ(Number("n"), 2 * 1111);
  EXPECT_EQ(errors, 2);
  Run("assert(seen == true)");
  EXPECT_EQ(guard.Delta(), 0);
}

// A nil function gives no callback; anything else that is not a function is a Lua error naming
// the argument, and the state goes on.
TEST_F(LuaCallbackWrappers, BadArgumentsFromLuaAreErrors) {
  host::lua::StackGuard guard(L);
  Run("t = {LuaHelper.Action(nil), LuaHelper.VoidDelegateFromLuaFunction(),"
      "     LuaHelper.BachDelegate(nil)}; assert(#t == 0 and next(t) == nil)");
  for (const char* call : {"LuaHelper.Action(5)", "LuaHelper.VoidDelegateFromLuaFunction({})",
                           "LuaHelper.BachDelegate('f')", "LuaHelper.Action(true)"}) {
    SCOPED_TRACE(call);
    const std::string code = std::string("return pcall(function() return ") + call + " end)";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_FALSE(lua_toboolean(L, -2));
    const std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    EXPECT_NE(message.find("function"), std::string::npos) << message;
    lua_pop(L, 2);
  }
  Run("ok = LuaHelper.Action(function() end) ~= nil; assert(ok)");
  EXPECT_EQ(guard.Delta(), 0);
}

struct Base {
  virtual ~Base() = default;
  std::vector<std::string> calls;
};
struct Derived : Base {};
struct Other {
  int cleaned = 0;
};

class LuaCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaCollector::DestroyInstance();
    QLog::Reset();
    observer_ = QLog::AddObserver([this](int, std::string_view t) { log_.emplace_back(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    QLog::Reset();
    LuaCollector::DestroyInstance();
  }
  int observer_ = 0;
  std::vector<std::string> log_;
};

// The first registration of a class stays, a later Init keeps the table, and an object is
// cleaned by the method of its exact class only.
TEST_F(LuaCollectorTest, RunsTheFirstMethodRegisteredForTheExactClass) {
  auto& c = LuaCollector::Instance();
  c.Init();
  EXPECT_TRUE(c.IsInit());
  c.RegisterCollector<Base>("Clean", [](Base& b) { b.calls.push_back("first"); });
  c.RegisterCollector<Base>("Clean", [](Base& b) { b.calls.push_back("second"); });
  c.RegisterCollector<Other>("Dispose", [](Other& o) { ++o.cleaned; });
  c.Init();

  Base base;
  Derived derived;
  Other other;
  c.Collector(base);
  c.Collector(other);
  c.Collector(other);
  c.Collector(derived);
  Base& as_base = derived;  // the dynamic class decides
  c.Collector(as_base);
  EXPECT_EQ(base.calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(other.cleaned, 2);
  EXPECT_TRUE(derived.calls.empty());
  c.Collector(typeid(Base), nullptr);  // no object: nothing runs
  EXPECT_TRUE(log_.empty());
}

TEST_F(LuaCollectorTest, AnErrorInTheMethodIsLoggedAsAWarning) {
  auto& c = LuaCollector::Instance();
  c.Init();
  int after = 0;
  c.RegisterCollector<Base>("Clean", [](Base&) { throw std::runtime_error("boom"); });
  c.RegisterCollector<Other>("Clean", [&](Other&) { ++after; });
  Base base;
  Other other;
  EXPECT_NO_THROW(c.Collector(base));
  c.Collector(other);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("LuaCollector failed: boom"), std::string::npos) << log_[0];
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace orv
