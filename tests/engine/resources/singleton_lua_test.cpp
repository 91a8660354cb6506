// The "Singleton_..." holders driven from Lua scripts.
#include "engine/core/cookie_manager.h"
#include "engine/foundation/tween_supervise.h"
#include "engine/resources/shader_manager.h"
#include "engine/updater/level_pack_manager.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv::test {
namespace {

// Each test starts with none of the four managers alive, since the life cycle script first asserts
// that GetInstance(0) finds nothing.
class SingletonLua : public LuaResEnv {
 protected:
  void SetUp() override {
    LuaResEnv::SetUp();
    DestroyAll();
    // The cookie manager is given this fixture's Lua state, which exists only after the base
    // SetUp. TearDown takes it back before the base TearDown, so no pointer to the state outlives
    // the fixture.
    CookieManager::SetState(lua_.L());
  }
  void TearDown() override {
    DestroyAll();
    CookieManager::SetState(nullptr);
    LuaResEnv::TearDown();
  }
  // CookieManager keeps its own shared instance and so has its own destroy call; the other three
  // go through DestroyInstance.
  static void DestroyAll() {
    ShaderManager::DestroyInstance();
    TweenSupervise::DestroyInstance();
    LevelPackManager::DestroyInstance();
    CookieManager::DestroySharedCookieManager();
  }
};

// One life cycle, run against every holder of a Singleton-derived manager.
constexpr const char* kLifeCycle = R"(
  function LifeCycle(name)
    local H = _G[name]
    assert(H ~= nil, name .. " is not bound")
    assert(H.GetInstance(0) == nil and H.GetInstance(1) == nil, "never creates")
    local a = H.GetInstance()
    assert(a ~= nil and H.GetInstance() == a and H.Instance == a)
    assert(H.GetInstance(0) == a and H.GetInstance(0.9) == a and H.GetInstance(-0.5) == a,
           "the number is truncated")
    assert(H.GetInstance(1) == nil and H.GetInstance(2.5) == nil and H.GetInstance(0/0) == nil)
    H.CreateInstance()
    assert(H.GetInstance() == a, "CreateInstance keeps the instance")
    H.DestroyInstance()
    H.DestroyInstance()
    assert(H.GetInstance(0) == nil)
    H.CreateInstance()
    local b = H.GetInstance(0)
    assert(b ~= nil and b ~= a, "a fresh instance after DestroyInstance")
    local holder = H.New()
    assert(holder ~= nil and holder ~= b and holder ~= H.New())
    return a, b
  end
)";

// LifeCycle is defined once as a global function and then called by name for each holder.
// GetInstance with a number never creates: 0.9 and -0.5 truncate to 0 and give the current
// instance, while 1, 2.5 (truncated to 2) and NaN give nil.
TEST_F(SingletonLua, HoldersFollowTheInstanceLifeCycle) {
  host::lua::StackGuard guard(lua_.L());
  ASSERT_TRUE(Run(kLifeCycle));
  // Pairs a holder's Lua name with a C++ way to read the current instance. Neither GetInstance(0)
  // nor currentCookieManager is meant to create one, so a missing instance shows up as null at the
  // check below.
  struct Case {
    const char* name;
    const void* (*current)();
  };
  const Case cases[] = {
      {"Singleton_ShaderManager", [] { return (const void*)ShaderManager::GetInstance(0); }},
      {"Singleton_TweenSupervise", [] { return (const void*)TweenSupervise::GetInstance(0); }},
      {"Singleton_LevelPackManager", [] { return (const void*)LevelPackManager::GetInstance(0); }},
      {"Singleton_CookieManagerSpace_CookieManager",
       [] { return (const void*)CookieManager::currentCookieManager(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two returned instances are kept in Lua globals: first was made by GetInstance() and then
    // destroyed through the holder, second was made by the later CreateInstance().
    ASSERT_TRUE(Run(std::string("first, second = LifeCycle('") + c.name + "')"));
    ASSERT_NE(c.current(), nullptr);
    // Lua's second instance is the C++ holder's current one; the first stays alive in Lua.
    lua_getglobal(lua_.L(), "second");
    auto* box = host::lua::ToBox(lua_.L(), -1);
    ASSERT_NE(box, nullptr);
    // The box key is the address of the native object, so equality means that Lua and C++ hold the
    // same instance, not merely two of one type.
    EXPECT_EQ(box->key, c.current());
    // Takes off the value pushed by lua_getglobal; otherwise the stack check at the end would
    // count one leftover per case.
    lua_pop(lua_.L(), 1);
    // Clearing both globals drops Lua's references before the next holder runs.
    ASSERT_TRUE(Run("assert(first ~= nil and first ~= second); first, second = nil, nil"));
  }
  EXPECT_TRUE(Run("assert(Singleton_ShaderManager.GetInstance():GetDefaultShader() == nil)"));
  EXPECT_EQ(guard.Delta(), 0);
}

// One argument too many, a string that is not a number, and a write to the property each raise an
// error. The message is matched in part, so text around it may vary.
TEST_F(SingletonLua, WrongCallsAreLuaErrors) {
  host::lua::StackGuard guard(lua_.L());
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"Singleton_ShaderManager.GetInstance(0, 1)", "no overload for method 'GetInstance'"},
      {"Singleton_ShaderManager.GetInstance('zero')", "no overload for method 'GetInstance'"},
      {"Singleton_ShaderManager.Instance = 1", "Instance is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string e = RunError(c.code);
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
  // The refused write did not hide the property.
  EXPECT_TRUE(Run("assert(Singleton_ShaderManager.Instance == ShaderManager.GetInstance())"));
  EXPECT_EQ(guard.Delta(), 0);
}

// The cookie manager's holder reaches the manager's own shared instance: a second manager over
// the same cookie files would be a second writer.
TEST_F(SingletonLua, CookieHolderIsTheSharedCookieManager) {
  host::lua::StackGuard guard(lua_.L());
  // DestroyInstance on the holder must also end the shared manager. The next GetInstance then
  // gives n, different from m, and sharedCookieManager() has to answer with that same n rather
  // than keep the old one.
  ASSERT_TRUE(Run(R"(
    local H = Singleton_CookieManagerSpace_CookieManager
    local m = H.GetInstance()
    assert(m == CookieManagerSpace.CookieManager.sharedCookieManager() and H.Instance == m and H.GetInstance(0) == m)
    assert(H.GetInstance(1) == nil)
    H.DestroyInstance()
    local n = H.GetInstance()
    assert(n ~= m and n == CookieManagerSpace.CookieManager.sharedCookieManager())
  )"));
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv::test
