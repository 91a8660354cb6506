// Scene input over the scene world: a camera straight above the 16 x 16 terrain, the window
// manager's UI root and event system, scripted touches and keys, and a Lua state where scene
// input is bound and a script records what reaches it.

#include "engine/scene/input_event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/scene/drag_scale_translate_script.h"
#include "engine/scene/map_instance.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/input/input.h"
#include "host/input/input_injector.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack_guard.h"
#include "host/math/math_lua.h"
#include "host/screen/screen.h"
#include "tests/support/scene_world.h"

namespace orv {
// The binders are defined outside this test, so their declarations must stay out of the unnamed
// namespace; inside it they would name different functions and fail to link.
void BindInputEventManager(host::lua::Binder& b);
void BindDragScaleTranslateScript(host::lua::Binder& b);
void BindVexilStaticFunciton(host::lua::Binder& b);

namespace {

// The screen centre sees world (8, 0, 8); the view reaches 20 * tan(30) ~ 11.5 units up and down
// the screen (world z) and 6.5 units across (world x).
constexpr float kCx = 540;
constexpr float kCy = 960;

// The tests inject touches or keys, run Step and then read what the Lua handlers recorded through
// Calls(), or what was logged through Count(). The managers are process-wide singletons, so SetUp
// and TearDown both reset them to keep one test's state out of the next.
class SceneInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The terrain layer is a global setting. It is pointed at the layer of the test world's
    // terrain for the probes, and TearDown puts the old value back.
    saved_layer_ = CommonConst::TerrainLayer;
    CommonConst::TerrainLayer = test::SceneWorld::kTerrainLayer;
    auto cam = world_.camera()->transform();
    cam->SetPosition({8, 20, 8});
    cam->SetEulerAngles({90, 0, 0});
    host::InputInjector::Reset();
    InputEventManager::Reset();
    MapInstance::DestroyInstance();
    GameUIManager::Reset();
    LuaScriptMgr::DestroyInstance();
    observer_ = QLog::AddObserver([this](int level, std::string_view t) {
      // The level goes in front of the text, so a search such as "1 GetHitTerrianPos" checks the
      // severity too.
      lines_.push_back(std::to_string(level) + " " + std::string(t));
    });
    // The UI root has to exist before scene input is used, because the dispatcher object is placed
    // under it.
    ASSERT_TRUE(GameUIManager::Instance());
    lua_State* L = LuaScriptMgr::Instance().L();
    host::lua::Binder g(L);
    host::BindMathValues(g);
    host::lua::Binder h(L, "host");
    for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                       &host::BindTransform, &host::BindCamera})
      bind(h);
    // Scripts call AddDragScaleComp as a method of a scene object, so this binder works on the
    // same host table and runs after the one for SceneObject.
    BindVexilStaticFunciton(h);
    BindDragScaleTranslateScript(g);
    BindInputEventManager(g);
    // The handlers append one string per event to the global calls. The drag handlers also note
    // the camera control's isStart as it stands at that moment, which lets a test see whether the
    // flag changed before or after Lua was called.
    Lua(R"(
      calls = {}
      local function put(s) calls[#calls + 1] = s end
      local function xy(p) return string.format("%.0f,%.0f", p.x, p.y) end
      local m = InputEventManager.Instance
      m.onClick = function(p) put("click " .. xy(p)) end
      m.onPress = function(p) put("press " .. xy(p)) end
      m.onRelease = function(p) put("release " .. xy(p)) end
      m.onDragStart = function() put("start " .. tostring(m:OpenCameraScaleEffect().isStart)) end
      m.onDragEnd = function() put("end " .. tostring(m:OpenCameraScaleEffect().isStart)) end
      m.onDrag = function(go, d, p)
        put("drag " .. go.name .. " " .. xy(d) .. " " .. tostring(m:OpenCameraScaleEffect().isStart))
      end
    )");
    // The interface's event system starts with the first frame.
    Step();
  }
  void TearDown() override {
    // Scene input goes first, while the UI root that holds its dispatcher and the Lua state that
    // its handlers came from still exist.
    InputEventManager::Reset();
    GameUIManager::Reset();
    LuaScriptMgr::DestroyInstance();
    MapInstance::DestroyInstance();
    QLog::RemoveObserver(observer_);
    host::InputInjector::Reset();
    CommonConst::TerrainLayer = saved_layer_;
  }

  void Lua(const std::string& code) {
    // Every script run through here must leave the Lua stack at the height it found; the check
    // fails if a value is left behind.
    host::lua::StackGuard guard(LuaScriptMgr::Instance().L());
    LuaScriptMgr::Instance().DoString(code);
    EXPECT_EQ(guard.Delta(), 0);
  }
  // Returns the recorded events and empties the record, so each call reports only what happened
  // since the last one.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, "calls");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
      // Each string is popped before the next read, so the table is always back at index -1 here.
      lua_rawgeti(L, -1, i);
      out.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The handlers look up the global calls each time they run, so they write to the new table
    // from now on.
    Lua("calls = {}");
    return out;
  }
  int Count(std::string_view part) const {
    int n = 0;
    // Counts the lines that contain the text, not the occurrences within a line.
    for (const auto& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }
  // A free walk map over the whole terrain (32 x 32 logic cells), all cells set to `zone`.
  static void WalkMap(uint8_t zone) {
    // The 16-unit terrain is split into 32 cells a side, so one cell covers half a unit.
    auto& map = MapInstance::Instance();
    map.SetMaxMapSize(32, 32);
    ASSERT_TRUE(
        map.CreateZoneInfo(std::make_shared<ZoneGrid>(32, std::vector<uint8_t>(32, zone)), 32, 32));
  }
  // One frame, with scene input's per-frame step as the driver runs it.
  void Step() {
    world_.Step();
    // Runs after the world's frame, so the toolkit's click and drag events come before the press
    // and release found by this step.
    M().OnUpdate(0.033f);
  }
  // Fetched anew on each use, since a test may reset the manager and a kept reference would then
  // dangle.
  static InputEventManager& M() { return *InputEventManager::Instance(); }

  test::SceneWorld world_;
  int saved_layer_ = 0;
  int observer_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(SceneInputTest, TheDispatcherCoversTheScreenUnderTheUIRoot) {
  auto go = M().InputEventScenode();
  ASSERT_TRUE(go);
  EXPECT_EQ(go->name(), "SceneEvenetDispatcher");
  EXPECT_EQ(go->transform()->parent(), GameUIManager::Instance()->UGUIRootTransform());
  EXPECT_TRUE(go->keptAcrossScenes());
  ASSERT_TRUE(M().eventListener);
  EXPECT_TRUE(M().eventListener->EnableEventPenetration);
  // The setters of the manager reach through to the listener on the dispatcher, which is where the
  // result is read.
  M().SetEnableEventPenetration(false);
  EXPECT_FALSE(M().eventListener->EnableEventPenetration);
  M().EnableUIEventChangeReset(true);
  EXPECT_TRUE(M().eventListener->m_ChangeObjResetState);
}

TEST_F(SceneInputTest, TapPressAndReleaseReachLuaWithThePointerPosition) {
  host::InputInjector::Down(0, {300, 700});
  Step();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"press 300,700"}));
  host::InputInjector::Up(0, {300, 700});
  Step();
  // The release is seen by the per-frame step after the tap's events.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"click 300,700", "release 300,700"}));
  // A function Lua cleared is skipped.
  Lua("InputEventManager.Instance.onClick = nil");
  host::InputInjector::Down(0, {300, 700});
  Step();
  host::InputInjector::Up(0, {300, 700});
  Step();
  // Only the click is gone; press and release have their own handlers and still arrive.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"press 300,700", "release 300,700"}));
}

TEST_F(SceneInputTest, ADragRaisesAndLowersTheCameraControlsFlagAroundItsSteps) {
  ASSERT_TRUE(M().OpenCameraScaleEffect());
  EXPECT_EQ(M().OpenCameraScaleEffect(), M().OpenCameraScaleEffect());
  host::InputInjector::Down(0, {300, 700});
  Step();
  host::InputInjector::MoveTo(0, {340, 700});
  Step();
  host::InputInjector::MoveTo(0, {340, 760});
  Step();
  host::InputInjector::Up(0, {340, 760});
  Step();
  // The toolkit still clicks where a drag of the pressed object ends, before its end.
  std::vector<std::string> drag;
  for (const auto& c : Calls()) {
    // rfind with position 0 is a starts-with test. Press and release are left out because they
    // come from the per-frame step, not from the drag.
    if (c.rfind("press", 0) != 0 && c.rfind("release", 0) != 0) drag.push_back(c);
  }
  // The drag values are movements since the frame before: 300 to 340 gives 40,0 and then 700 to
  // 760 gives 0,60. The flag is already up when the start handler runs and already down when the
  // end handler runs.
  EXPECT_EQ(drag, (std::vector<std::string>{"start true", "drag SceneEvenetDispatcher 40,0 true",
                                            "drag SceneEvenetDispatcher 0,60 true", "click 340,760",
                                            "end false"}));
  EXPECT_FALSE(M().OpenCameraScaleEffect()->isStart);
}

TEST_F(SceneInputTest, TheTerrainProbeHitsAndMisses) {
  const host::Vector3 hit = M().GetHitTerrianPos({kCx, kCy, 0});
  EXPECT_TRUE(M().IsCanReach());
  EXPECT_NEAR(hit.x, 8, 1e-3);
  EXPECT_NEAR(hit.z, 8, 1e-3);
  // The top of the screen looks past the terrain's far edge.
  EXPECT_EQ(M().GetHitTerrianPos({kCx, 1900, 0}), host::Vector3::zero());
  EXPECT_FALSE(M().IsCanReach());
  // Another layer's collider in front of the terrain is not seen.
  world_.terrain()->SetLayer(0);
  EXPECT_EQ(M().GetHitTerrianPos({kCx, kCy, 0}), host::Vector3::zero());
  EXPECT_FALSE(M().IsCanReach());
  world_.terrain()->SetLayer(test::SceneWorld::kTerrainLayer);
  // Without a main camera: zero, and the last answer stands.
  M().GetHitTerrianPos({kCx, kCy, 0});
  // Without its tag the camera no longer counts as the main camera, although it still exists.
  world_.camera()->gameObject()->SetTag("Untagged");
  EXPECT_EQ(M().GetHitTerrianPos({kCx, 1900, 0}), host::Vector3::zero());
  EXPECT_TRUE(M().IsCanReach());
}

TEST_F(SceneInputTest, TheNearestWalkablePointIsOneStepTowardsTheSource) {
  WalkMap(0);
  const host::Vector3 source(8, 0, 8);  // under the screen centre
  const host::Vector3 target(kCx + 200, kCy, 0);
  // The probe walks on the screen in steps of 10 pixels. From 200 pixels right of the centre, its
  // first stop towards the source is at 190.
  const host::Vector3 first_step = M().GetHitTerrianPos({kCx + 190, kCy, 0});
  // Raised by hand, so the false read afterwards must come from the call.
  M().m_isCanReach = true;
  const host::Vector3 got = M().GetNearnestAvailablePos(source, target);
  EXPECT_NEAR(got.x, first_step.x, 1e-3);
  EXPECT_NEAR(got.z, first_step.z, 1e-3);
  EXPECT_FALSE(M().IsCanReach());  // never set by this probe

  // Cells x > 9.5 (logic y >= 19) blocked: the probes walk in until the first free cell.
  auto& map = MapInstance::Instance();
  // World x runs along logic y at half a unit per cell, so blocking logic y from 19 up closes
  // everything beyond world x = 9.5.
  for (int x = 0; x < 32; ++x)
    for (int y = 19; y < 32; ++y) map.SetBlock(host::Vector2(x + 0.5f, y + 0.5f), true);
  // 400 pixels right of the centre is about world x = 12.8, inside the blocked part. Each 10-pixel
  // step is about 0.12 units, so the first free stop lies just under 9.5.
  const host::Vector3 inside = M().GetNearnestAvailablePos(source, {kCx + 400, kCy, 0});
  EXPECT_LT(inside.x, 9.5f);
  EXPECT_GT(inside.x, 9.0f);
}

TEST_F(SceneInputTest, NoWalkablePointGivesZero) {
  struct Case {
    const char* name;
    uint8_t zone;  // every cell
    bool camera;
    int errors;
  };
  // Both cases return zero, but only the missing camera is an error worth a log line; a fully
  // blocked map is an ordinary result.
  for (const Case& c : {Case{"all blocked", 1, true, 0}, Case{"no camera", 0, false, 1}}) {
    SCOPED_TRACE(c.name);
    WalkMap(c.zone);
    world_.camera()->gameObject()->SetTag(c.camera ? "MainCamera" : "Untagged");
    // Cleared so that the count below belongs to this case alone.
    lines_.clear();
    EXPECT_EQ(M().GetNearnestAvailablePos({8, 0, 8}, {kCx + 100, kCy + 100, 0}),
              host::Vector3::zero());
    EXPECT_FALSE(M().IsCanReach());
    EXPECT_EQ(Count("1 GetHitTerrianPos outside error : no main camera"), c.errors);
  }
}

TEST_F(SceneInputTest, AfterDestoryThereIsNeverADispatcher) {
  auto go = M().InputEventScenode();
  // The camera control is opened first so that there is one to lose: after Destory the same call
  // gives null.
  M().OpenCameraScaleEffect();
  M().Destory();
  EXPECT_FALSE(host::Alive(go));
  // The handle go is still held here, so the object's end is checked through Alive and not through
  // the pointer.
  EXPECT_EQ(InputEventManager::Instance()->InputEventScenode(), nullptr);
  EXPECT_EQ(InputEventManager::GetInstance()->OpenCameraScaleEffect(), nullptr);
  M().Destory();  // again: nothing to do
  // The window manager's teardown ends scene input too.
  InputEventManager::Reset();
  // Only a reset brings the dispatcher back, since it replaces the manager that was shut down.
  ASSERT_TRUE(M().InputEventScenode());
  host::Object::DestroyImmediate(GameUIManager::Instance()->gameObject());
  EXPECT_EQ(M().sceneEvenetDispatcherObj, nullptr);
}

TEST_F(SceneInputTest, EachDebugKeyActsOncePerPress) {
  LuaScriptMgr::ResetProviders();
  // This provider knows a single script, which counts its own runs in a Lua global.
  LuaScriptMgr::LuaGetBuf([](const std::string& path) -> std::optional<std::string> {
    if (path == "reload.lua") return std::string("reloads = (reloads or 0) + 1");
    return std::nullopt;
  });
  int unloading_cleared = 0;
  int unload_dropped = 0;
  // Counts only the calls that pass false, that is, those that clear the unloading state.
  CommonProxy::SetAssetsUnLoadingFun = [&](bool on) { unloading_cleared += !on; };
  CommonProxy::DoUnloadUnusedAssetsFun = [&](bool) { ++unload_dropped; };
  const bool full = host::Screen::fullScreen();
  // Key down on one frame, held on the next, up on the third.
  auto press = [this](host::KeyCode key) {
    host::InputScript::Key(key, true);
    Step();
    Step();
    host::InputScript::Key(key, false);
    Step();
  };
  press(host::KeyCode::F11);
  lua_getglobal(LuaScriptMgr::Instance().L(), "reloads");
  EXPECT_EQ(lua_tonumber(LuaScriptMgr::Instance().L(), -1), 2);  // run, stack cleared, run
  lua_pop(LuaScriptMgr::Instance().L(), 1);
  press(host::KeyCode::F9);
  EXPECT_EQ(host::Screen::fullScreen(), !full);
  press(host::KeyCode::F7);
  EXPECT_EQ(Count("3 ======================== Manual GC ========================"), 1);
  EXPECT_EQ(unloading_cleared, 1);
  EXPECT_EQ(unload_dropped, 1);
  // A Lua table keeps both objects referenced, so they are sure to be in the object table that F8
  // prints.
  Lua("held = { host.SceneObject.Find('SceneEvenetDispatcher'), InputEventManager.Instance }");
  press(host::KeyCode::F8);
  EXPECT_EQ(Count("Lua object table"), 1);
  EXPECT_EQ(Count("  InputEventManager 1"), 1);
  EXPECT_EQ(Count("  SceneObject 1"), 1);
  // F12: a forced statistics report, whose first line reads the used memory.
  int reports = 0;
  CommonProxy::GetUsedMemoryFun = [&] { return ++reports; };
  press(host::KeyCode::F12);
  EXPECT_EQ(reports, 1);
  // The slots hold lambdas that refer to local counters, so they must be emptied before this test
  // returns.
  CommonProxy::ClearSlots();
  LuaScriptMgr::ResetProviders();
}

TEST_F(SceneInputTest, ScriptsDriveTheCameraControlThroughItsFields) {
  // The script stores its results in globals, which are read back below. Move asks for 5,-5 and is
  // clamped to 2,-1. Writing SmoothTime must show up in m_SmoothTime. In probe, Lua evaluates from
  // left to right, so IsCanReach is read before the terrain hit and m_isCanReach after it.
  Lua(R"(
    local m = InputEventManager.GetInstance()
    local ctl = m:OpenCameraScaleEffect()
    same = ctl == m.InputEventScenode:AddDragScaleComp()
    local target = host.SceneObject.New("target")
    ctl:SetCamera(host.Camera.main)
    ctl:SetTargetTransform(target.transform)
    ctl:SetSmoothMinDistance(Vector3.New(-1, -1, 0))
    ctl:SetSmoothMaxDistance(Vector3.New(2, 2, 0))
    ctl:Move(Vector3.New(5, -5, 0))
    moved = string.format("%.0f,%.0f", target.transform.position.x, target.transform.position.y)
    ctl.SmoothTime = 0.5
    ctl.m_SmoothMoveTargetPos = Vector3.New(1, 1, 0)
    fields = tostring(ctl.m_SmoothTime) .. " " .. tostring(ctl.Target == target.transform) ..
             " " .. tostring(ctl.m_SmoothMoveTargetPos.x)
    local pos = m.CurrentMousePos
    probe = tostring(m:IsCanReach()) .. " " .. tostring(m:GetHitTerrianPos(Vector3.New(540, 960, 0)).x)
            .. " " .. tostring(m.m_isCanReach) .. " " .. tostring(pos.z)
  )");
  lua_State* L = LuaScriptMgr::Instance().L();
  auto global = [L](const char* name) {
    lua_getglobal(L, name);
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    // lua_tostring gives null for a boolean, so the "?" set above is replaced here by the real
    // value.
    if (lua_isboolean(L, -1)) v = lua_toboolean(L, -1) ? "true" : "false";
    lua_pop(L, 1);
    return v;
  };
  EXPECT_EQ(global("same"), "true");
  EXPECT_EQ(global("moved"), "2,-1");
  EXPECT_EQ(global("fields"), "0.5 true 1");
  EXPECT_EQ(global("probe"), "false 8 true 0");
}

}  // namespace
}  // namespace orv
