/*
 * Calls the helper's event methods directly, without a running host, to check callback order,
 * visibility changes and the release of Lua references. Lua functions made by the fixture record
 * their names in a table, while C++ handlers record into local variables. Registered functions run
 * in the order they were added and are also kept in one list, which OnDestroy empties after
 * running the destroy callbacks.
 */
#include "engine/foundation/mote_helper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/lua/stack.h"
#include "host/lua/state.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

class MoteHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua_ = std::make_unique<host::lua::State>();
    // rec returns a new function for each name, so every callback leaves its own mark in calls.
    Run("calls = {} function rec(n) return function() calls[#calls+1] = n end end");
    go_ = host::SceneObject::Create("mote");
    helper_ = go_->AddComponent<MoteHelper>();
  }
  // The level hook is static and the test's lambda captures locals, so it must not outlive the
  // test.
  void TearDown() override { MoteHelper::SmoothLevel = nullptr; }
  void Run(const std::string& code) {
    std::string error;
    ASSERT_TRUE(lua_->DoBuffer(code, "test", &error)) << error;
  }
  // Calls rec(name) and takes a reference to the function it leaves on the stack. The pop then
  // restores the stack, while the reference keeps the function alive.
  host::lua::FunctionRef Fn(const std::string& name) {
    lua_State* L = lua_->L();
    lua_getglobal(L, "rec");
    lua_pushstring(L, name.c_str());
    lua_call(L, 1, 1);
    auto f = host::lua::FunctionRef::FromStack(L, -1);
    lua_pop(L, 1);
    return f;
  }
  std::string Calls() {
    lua_State* L = lua_->L();
    luaL_dostring(L, "return table.concat(calls, ',')");
    // Copied before the pop, because Lua may free the string once it is off the stack.
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  }
  // Declared first and so destroyed last, after the fixture has let go of the helper and its Lua
  // references.
  std::unique_ptr<host::lua::State> lua_;
  std::shared_ptr<host::SceneObject> go_;
  std::shared_ptr<MoteHelper> helper_;
};

TEST_F(MoteHelperTest, VisibilityIsEdgeTriggered) {
  std::vector<std::string> handled;
  helper_->OnBecameVisibleDelete = [&](auto& o) { handled.push_back("show:" + o->name()); };
  helper_->OnBecameInvisibleDelete = [&](auto& o) { handled.push_back("hide:" + o->name()); };
  helper_->RigisterBecameVisibleCall(Fn("v"));
  helper_->RigisterBecameInVisibleCall(Fn("i"));
  // The helper starts out as not visible, so this is no change and calls neither handler.
  helper_->OnBecameInvisible();  // before ever visible: nothing
  helper_->OnBecameVisible();
  helper_->OnBecameVisible();  // again: nothing
  helper_->OnBecameInvisible();
  EXPECT_EQ(Calls(), "v,i");
  EXPECT_EQ(handled, (std::vector<std::string>{"show:mote", "hide:mote"}));
}

TEST_F(MoteHelperTest, SmoothingLevelChoosesTheHandler) {
  struct Case {
    int level;
    const char* handler;
  };
  for (const Case& c : {Case{0, "show"}, Case{1, "show"}, Case{2, "hide"}}) {
    SCOPED_TRACE(c.level);
    // A fresh helper for each level, since one already visible would ignore the next
    // OnBecameVisible.
    auto helper = host::SceneObject::Create("m")->AddComponent<MoteHelper>();
    std::string called;
    helper->OnBecameVisibleDelete = [&](auto&) { called = "show"; };
    helper->OnBecameInvisibleDelete = [&](auto&) { called = "hide"; };
    MoteHelper::SmoothLevel = [&] { return c.level; };
    helper->OnBecameVisible();
    EXPECT_EQ(called, c.handler);
    // Level 2 changes which handler runs, not the recorded visibility.
    EXPECT_TRUE(helper->IsVisible);
  }
}

TEST_F(MoteHelperTest, ChainsAndReferences) {
  auto upd = Fn("u");
  helper_->RigisterUpdateCall(upd);
  helper_->RigisterUpdateCall(upd);  // twice: called twice, listed twice
  helper_->RigisterStartCall(Fn("s"));
  helper_->RigisterOnDestroy(Fn("d"));
  helper_->RigisterTriggerEnter(host::lua::FunctionRef());  // absent: ignored
  // Two for the repeated update function, one for start and one for destroy; the absent reference
  // is not listed.
  EXPECT_EQ(helper_->luaCallBackList().size(), 4u);
  helper_->Start();
  helper_->Update();
  EXPECT_EQ(Calls(), "s,u,u");
  // A copy of the list, taken because OnDestroy empties the helper's own.
  auto list = helper_->luaCallBackList();
  helper_->OnDestroy();
  EXPECT_EQ(Calls(), "s,u,u,d");  // destroy callbacks ran before the release
  EXPECT_TRUE(helper_->luaCallBackList().empty());
  // The copies are unset as well, so the release reaches every holder of a reference and not just
  // the helper's list.
  for (const auto& f : list) EXPECT_FALSE(f.IsSet());
}

TEST_F(MoteHelperTest, TriggerChainsGetTheOtherObject) {
  Run("seen = {} function onenter(o) seen[#seen+1] = (o ~= nil) end");
  lua_State* L = lua_->L();
  lua_getglobal(L, "onenter");
  auto f = host::lua::FunctionRef::FromStack(L, -1);
  lua_pop(L, 1);
  helper_->RigisterTriggerEnter(f);
  // A null object must still reach the chain: the script adds one entry per call, whatever the
  // argument.
  helper_->OnTriggerEnter(nullptr);
  luaL_dostring(L, "return #seen");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);
}

}  // namespace
}  // namespace orv
