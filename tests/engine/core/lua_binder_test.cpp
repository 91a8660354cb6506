/*
 * Tests the paced registration of Lua bindings and then what scripts can reach once it is
 * complete. Binding functions are queued in a static list, and each FrameRegister call runs the
 * next six until register_over is set. The first tests fill the list with counting stubs, while
 * the later ones install the engine's real list, run it to the end and call the bound classes from
 * Lua. Everything involved is static, so the fixture resets it around each test.
 */
#include "engine/core/lua_binder.h"
#include "engine/driver/lua_bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/lua_helper.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/x_client_proxy.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/mote_helper.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/activity/scripted_activity.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Counts the stub bindings that have run; reset for each test.
int g_runs = 0;
template <int N>
void Count(host::lua::Binder& b) {
  // Each N makes a separate function that binds a constant named after itself, so a test can tell
  // which entries ran and where they landed.
  ++g_runs;
  b.Constant("entry" + std::to_string(N), N);
}

// Queues the stubs in order of N, odd ones for the table Mod and even ones for the globals.
template <int... N>
void AddEntries(std::integer_sequence<int, N...>) {
  (LuaBinder::Add(&Count<N>, N % 2 ? "Mod" : ""), ...);
}

class LuaBinderTest : public ::testing::Test {
 protected:
  // Resets both before and after, so state left by tests outside this fixture does not leak in.
  void SetUp() override {
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    g_runs = 0;
  }
  void TearDown() override {
    LuaBinder::Reset();
    LuaScriptMgr::DestroyInstance();
    host::Host::Reset();
  }
};

TEST_F(LuaBinderTest, PacesSixPerCallOverAnyCount) {
  for (int n : {0, 1, 6, 7, 178}) {
    SCOPED_TRACE(n);
    LuaBinder::Reset();
    g_runs = 0;
    // The sequence length must be known at compile time, so all 178 are added and the list is then
    // cut to n.
    AddEntries(std::make_integer_sequence<int, 178>{});
    LuaBinder::binder_delgate_dic.resize(static_cast<size_t>(n));
    int calls = 0;
    while (!LuaBinder::register_over) {
      LuaBinder::FrameRegister();
      ++calls;
      // Stops a registration that never finishes; 178 entries need only 30 calls.
      ASSERT_LE(calls, 40);
    }
    // This is n / 6 rounded up: 7 gives 12 / 6 = 2 and 178 gives 183 / 6 = 30. An empty list still
    // takes one call to notice that it is done.
    EXPECT_EQ(calls, n == 0 ? 1 : (n + 5) / 6);
    EXPECT_EQ(g_runs, n);
    LuaBinder::FrameRegister();  // after the end: nothing
    EXPECT_EQ(g_runs, n);
  }
}

TEST_F(LuaBinderTest, TwentyNineCallsLeaveFourOfOneHundredSeventyEight) {
  AddEntries(std::make_integer_sequence<int, 178>{});
  // 29 calls of six make 174, so the thirtieth has only four left to run.
  for (int i = 0; i < 29; ++i) LuaBinder::FrameRegister();
  EXPECT_EQ(LuaBinder::frame_resister_count, 174);
  EXPECT_FALSE(LuaBinder::register_over);
  LuaBinder::FrameRegister();
  EXPECT_TRUE(LuaBinder::register_over);
  // Entries land in their module tables.
  lua_State* L = LuaScriptMgr::Instance().L();
  luaL_dostring(L, "return entry4, Mod.entry5");
  EXPECT_EQ(lua_tonumber(L, -2), 4);
  EXPECT_EQ(lua_tonumber(L, -1), 5);
  lua_pop(L, 2);
}

// Regression: progress used to be compared with the list's current size, so an entry added after
// the first call kept registration from ever finishing.
TEST_F(LuaBinderTest, CountIsFixedAtTheFirstCall) {
  AddEntries(std::make_integer_sequence<int, 7>{});
  LuaBinder::FrameRegister();
  // The first call ran six of seven entries and fixed the total at seven. The second runs the last
  // one and finishes, so this late entry never runs.
  LuaBinder::Add(&Count<100>, "");
  LuaBinder::FrameRegister();
  EXPECT_TRUE(LuaBinder::register_over);
  EXPECT_EQ(g_runs, 7);
}

// Two callers share one counter: the driver's step and the routine each run six entries per frame.
// After 14 frames 168 are done; in frame 15 the driver takes six more and the routine the last
// four.
TEST_F(LuaBinderTest, RoutineAndDriverAdvanceTwelvePerFrame) {
  AddEntries(std::make_integer_sequence<int, 178>{});
  int frames = 0;
  bool routine_done = false;
  while (!routine_done) {
    ++frames;
    LuaBinder::FrameRegister();                   // the driver's step
    routine_done = LuaBinder::RegisterAllStep();  // the routine's resumption
    if (frames == 1) {
      EXPECT_EQ(LuaBinder::frame_resister_count, 12);
    }
  }
  EXPECT_EQ(g_runs, 178);
  EXPECT_EQ(frames, 16);  // 15 frames of 12 finish 178; the routine ends on the next resumption
}

TEST_F(LuaBinderTest, TheOneListRegistersTheEngineClasses) {
  // The list is supplied through a function pointer, which must be set before Bind uses it.
  LuaBinder::BindingList = &LuaBindings::Fill;
  LuaBinder::Bind(nullptr);
  while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  auto& mgr = LuaScriptMgr::Instance();
  mgr.DoString(
      "v = LuaHelper.GetEngineVersion(); a = "
      "LuaHelper.IsFunctionExist('ClearMainRoleScenodesPool');"
      "b = LuaHelper.IsFunctionExist(''); QLog.Log('from lua {0}', 5)");
  lua_State* L = mgr.L();
  luaL_dostring(L, "return v, a, b");
  EXPECT_EQ(lua_tonumber(L, -3), 36250);
  EXPECT_TRUE(lua_toboolean(L, -2));
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 3);
  EXPECT_TRUE(LuaHelper::IsMemExist("LuaHelper", "DoLuaString"));
  EXPECT_TRUE(LuaHelper::IsMemExist("QLog", "m_out_to_file"));
  EXPECT_FALSE(LuaHelper::IsMemExist("QLog", "nope"));
  EXPECT_FALSE(LuaHelper::IsMemExist("LuaHelper", ""));

  // The host classes are in the list under their table.
  host::lua::StackGuard guard(L);
  // A leaf object gives an empty table rather than nil, so scripts can take its length without a
  // check.
  mgr.DoString(
      "local go = host.SceneObject.New('root'); "
      "host.SceneObject.New('a').transform:SetParent(go.transform);"
      "local kids = LuaHelper.GetAllChild(go); n_kids = #kids; first = kids[1].gameObject.name;"
      "none = #LuaHelper.GetAllChild(host.SceneObject.New('leaf'));"
      "comp = LuaHelper.GetComponent(go, 'Nope') == nil");
  luaL_dostring(L, "return n_kids, first, none, comp");
  EXPECT_EQ(lua_tonumber(L, -4), 1);
  EXPECT_STREQ(lua_tostring(L, -3), "a");
  EXPECT_EQ(lua_tonumber(L, -2), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 4);
  EXPECT_EQ(guard.Delta(), 0);
}

// The holders the Lua logic reaches: the 22 single-instance managers, no more and no fewer.
TEST_F(LuaBinderTest, TheHoldersAreTheTwentyTwoManagers) {
  LuaBinder::BindingList = &LuaBindings::Fill;
  LuaBinder::Bind(nullptr);
  while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  lua_State* L = LuaScriptMgr::Instance().L();
  host::lua::StackGuard guard(L);
  std::vector<std::string> names;
  // A nil key starts the walk; lua_next then replaces the key with the next key and its value
  // until the table is finished.
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    // The type is checked first because lua_tostring would convert a number key in place and
    // confuse the next lua_next call.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -2);
      // The prefix is 10 characters long, so substr(10) leaves the manager's name.
      if (key.rfind("Singleton_", 0) == 0) names.push_back(key.substr(10));
    }
    // Removes the value only; the key stays on the stack for the next step.
    lua_pop(L, 1);
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "Aoi",           "AvatarManager",   "CSceneFxManager",  "CookieManagerSpace_CookieManager",
      "FxManager",     "IflytekVoiceHelper", "ImagePicker",   "JPushHelper",
      "LevelPackManager", "LocationService", "MapInstance",   "MiPushHelper",
      "ModelDataManager", "NetManager",    "PlatformSDK",     "ReYunTrackHelper",
      "ShaderManager", "SmoothModule",     "SoundManager",    "SoundRecorder",
      "TweenSupervise", "XDevice"};
  // Table traversal has no fixed order, so both sides are sorted before comparison.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  // The new holders reach their managers; the sound manager's holder makes and destroys it.
  auto& mgr = LuaScriptMgr::Instance();
  mgr.DoString(
      "net = Singleton_NetManager.GetInstance() == NetManager.GetInstance();"
      "smooth = Singleton_SmoothModule.Instance ~= nil;"
      "fx = Singleton_CSceneFxManager.GetInstance() ~= nil;"
      "sound = Singleton_SoundManager.GetInstance() ~= nil;"
      "Singleton_SoundManager.DestroyInstance()");
  // One host frame runs between the destroy and the check. The check passes 0 to GetInstance,
  // which must then return nil, whereas the call without an argument made the manager.
  host::Host::Frame(0);
  mgr.DoString("gone = Singleton_SoundManager.GetInstance(0) == nil");
  luaL_dostring(L, "return net, smooth, fx, sound, gone");
  for (int i = -5; i <= -1; ++i) EXPECT_TRUE(lua_toboolean(L, i)) << i;
  lua_pop(L, 5);
  EXPECT_EQ(guard.Delta(), 0);
}

// Classes by full name, components by class in a tree, and the batch callback.
TEST_F(LuaBinderTest, LuaHelperFindsEngineClassesAndTheirComponents) {
  LuaBinder::BindingList = &LuaBindings::Fill;
  LuaBinder::Bind(nullptr);
  while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  auto& mgr = LuaScriptMgr::Instance();
  lua_State* L = mgr.L();
  host::lua::StackGuard guard(L);
  // Builds the chain root, child, grandchild with a component on each of the lower two, so the
  // search has to go deeper than direct children.
  auto root = host::SceneObject::Create("root");
  auto child = host::SceneObject::Create("child");
  auto grandchild = host::SceneObject::Create("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  auto first = child->AddComponent<MoteHelper>();
  auto second = grandchild->AddComponent<MoteHelper>();
  host::lua::Push(L, root);
  lua_setglobal(L, "root");
  // Nested classes are found by their full dotted name. SceneObject is bound under the host table,
  // so its bare name finds nothing. An unknown component class gives nil instead of an empty list.
  mgr.DoString(
      "t1 = LuaHelper.GetType('LuaHelper') == LuaHelper;"
      "t2 = LuaHelper.GetType('CookieManagerSpace.CookieManager') == CookieManagerSpace.CookieManager;"
      "t3 = LuaHelper.GetType('UGUIScrollView') == nil and LuaHelper.GetType('GearParent') == nil;"
      "t4 = LuaHelper.GetType('SceneObject') == nil and LuaHelper.GetType('Nope') == nil;"
      "one = LuaHelper.GetComponentInChildren(root, 'MoteHelper');"
      "all = LuaHelper.GetComponentsInChildren(root, 'MoteHelper');"
      "t5 = LuaHelper.GetComponentsInChildren(root, 'Nope') == nil;"
      "t6 = LuaHelper.GetComponentInChildren(root, 'UGUIScrollView') == nil;"
      "got = nil; cb = LuaHelper.BachDelegate(function(b) got = 'called' end)");
  luaL_dostring(L, "return t1, t2, t3, t4, t5, t6, #all");
  for (int i = -7; i <= -2; ++i) EXPECT_TRUE(lua_toboolean(L, i)) << i;
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_pop(L, 7);
  lua_getglobal(L, "one");
  // The single search must return the component nearer the root.
  EXPECT_EQ(host::lua::Get<std::shared_ptr<MoteHelper>>(L, -1), first);
  lua_pop(L, 1);
  // An inactive descendant's components are not found.
  child->SetActive(false);
  luaL_dostring(L, "return #LuaHelper.GetComponentsInChildren(root, 'MoteHelper')");
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  lua_pop(L, 1);
  lua_getglobal(L, "cb");
  // The Lua function comes back as a C++ callback; calling it runs the Lua code, which sets the
  // global got.
  auto callback = host::lua::Get<WWWLoaderBatch::BatchComplete>(L, -1);
  lua_pop(L, 1);
  ASSERT_TRUE(callback);
  callback(nullptr);
  luaL_dostring(L, "return got");
  EXPECT_STREQ(lua_tostring(L, -1), "called");
  lua_pop(L, 1);
  // An empty function stays empty instead of becoming a callback that fails when called.
  EXPECT_FALSE(LuaHelper::BachDelegate({}));
  EXPECT_EQ(guard.Delta(), 0);
  (void)second;
}

TEST_F(LuaBinderTest, LuaHelperReachesTheDriversHousekeeping) {
  LuaBinder::BindingList = &LuaBindings::Fill;
  LuaBinder::Bind(nullptr);
  while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  // LuaHelper reaches the driver through its service slots, which the driver fills when it is
  // created; here they are filled by hand.
  CommonProxy::GCCollectFun = &xClientProxy::DoGCCollect;
  CommonProxy::SetGCDelayTimeFun = &xClientProxy::SetGCDelayTime;
  CommonProxy::SetGCWeightThresholdFun = &xClientProxy::SetGCWeightThreshold;
  CommonProxy::DoUnloadUnusedAssetsFun = &xClientProxy::DoUnloadUnusedAssets;
  LuaHelper::MemoryVailFun = &Plinth3DHelper::memory_vail;
  auto& mgr = LuaScriptMgr::Instance();
  // Leaves an unload request pending, so the cleared flag and zero weight checked below have
  // something to clear.
  xClientProxy::UnloadUnusedAssets(7);
  // One unused asset: loaded, its bundle unloaded keeping it, and nobody holds it.
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(
      host::WriteBundle(dir.str() + "/b.assetpk", {{"note", "text", "note.txt", {'h'}}}, &error))
      << error;
  auto bundle = host::AssetBundle::LoadFromFile(dir.str() + "/b.assetpk");
  // The returned asset is a temporary that is gone after this statement, so no reference keeps it
  // in use.
  ASSERT_TRUE(bundle && bundle->LoadAsset("note"));
  bundle->Unload(false);
  // Zeroes the counters so that assets_destroyed reflects only the script's call.
  host::AssetBundle::ResetStats();
  mgr.DoString(
      "LuaHelper.SetGCDelayTime(12.5) LuaHelper.SetGCWeightThreshold(9) "
      "LuaHelper.UnloadUnusedAssets() LuaHelper.ClearLuaPak()");
  EXPECT_DOUBLE_EQ(xClientProxy::mGCDelayTime, 12.5);
  EXPECT_EQ(xClientProxy::mNeedUnloadUnusedAssetsThreshold, 9);
  EXPECT_FALSE(xClientProxy::mNeedUnloadUnusedAssets);
  EXPECT_EQ(xClientProxy::mNeedUnloadUnusedAssetsWeight, 0);
  EXPECT_EQ(host::AssetBundle::stats().assets_destroyed, 1);
  // The free memory is the host activity's answer; without an activity the call is a Lua error.
  auto activity = std::make_shared<host::ScriptedActivity>();
  // The activity answers in bytes and Lua receives megabytes: 268435456 / 1048576 = 256.
  activity->Answer("getVailMemory", int64_t{256} * 1024 * 1024);
  host::Activity::Install(activity);
  mgr.DoString("mem = LuaHelper.GetMemoryVail()");
  host::Activity::Install(nullptr);
  lua_State* L = mgr.L();
  lua_getglobal(L, "mem");
  EXPECT_EQ(lua_tonumber(L, -1), 256);
  lua_pop(L, 1);
  // The error text must name the called function, so a script author can find the failing call.
  EXPECT_NE(luaL_dostring(L, "return LuaHelper.GetMemoryVail()"), LUA_OK);
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("LuaHelper.GetMemoryVail"), std::string::npos);
  lua_pop(L, 1);
  // These slots are static and the fixture does not reset them, so the test empties them itself.
  LuaHelper::MemoryVailFun = nullptr;
  CommonProxy::ClearSlots();
  xClientProxy::ResetStatics();
}

}  // namespace
}  // namespace orv
