// Kills in the middle of a cookie save: the saving process ends at the N-th write, flush, rename
// or removal; the next start reads the old table or the new one, never a torn or lost one.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/core/cookie_handler.h"
#include "engine/core/key_settings.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

constexpr host::FileOp kSteps = host::kDurableOps | host::FileOp::kRemove;

class CookieCrashTest : public ::testing::Test {
 protected:
  void SetUp() override { KeySettings::SetCookieKey(0x0BADC0DE); }
  void TearDown() override { KeySettings::Reset(); }

  std::string Dir() const { return dir_.str() + "/cookies/"; }

  // A start of the game that sets t.v (a long value, so the file spans several pages) and saves.
  bool Save(const std::string& v) {
    Session s;
    s.Run("Cookies.t = { v = string.rep('" + v + "', 5000) }");
    return s.handler->WriteCookie("t", "t", Dir());
  }
  // A start of the game that reads t: the first letter of t.v, or what went wrong.
  std::string Load() {
    Session s;
    if (!s.handler->CreateCookie("t", Dir())) return "<no cookie>";
    s.Run(
        "r = (Cookies.t and Cookies.t.v == string.rep(Cookies.t.v:sub(1, 1), 5000)) "
        "and Cookies.t.v:sub(1, 1) or 'torn'");
    lua_getglobal(s.L, "r");
    return lua_isstring(s.L, -1) ? lua_tostring(s.L, -1) : "<no value>";
  }

  struct Session {
    Session() : L(luaL_newstate()), handler(std::make_unique<CookieHandler>()) {
      luaL_openlibs(L);
      handler->Init(L);
    }
    ~Session() {
      handler.reset();
      lua_close(L);
    }
    void Run(const std::string& code) {
      ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    }
    lua_State* L;
    std::unique_ptr<CookieHandler> handler;
  };

  test::TempDir dir_;
};

TEST_F(CookieCrashTest, AKillAtAnyStepOfASaveLeavesTheOldOrTheNewTable) {
  ASSERT_TRUE(Save("o"));
  const test::ChildRun counting = test::RunInChild(kSteps, 0, [&] { return Save("n"); });
  ASSERT_TRUE(counting.ok);
  ASSERT_GE(counting.ops, 5);  // the new file's write, flush and rename, the backup, its removal
  bool saw_old = false, saw_new = false;
  for (int n = 1; n <= counting.ops; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Save("o"));
    EXPECT_TRUE(test::RunInChild(kSteps, n, [&] { return Save("n"); }).crashed);
    const std::string v = Load();
    EXPECT_TRUE(v == "o" || v == "n") << v;
    saw_old = saw_old || v == "o";
    saw_new = saw_new || v == "n";
    // The next save on the real file system goes through.
    ASSERT_TRUE(Save("m"));
    EXPECT_EQ(Load(), "m");
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

}  // namespace
}  // namespace orv
