#include "engine/driver/x_client_proxy.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/orv-client/game_layers.h"
#include "engine/core/client_info.h"
#include "engine/core/cookie_manager.h"
#include "engine/core/key_settings.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_helper.h"
#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/main_start.h"
#include "engine/effects/fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/mote_helper.h"
#include "engine/log/q_log.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/template_factory_manager.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_manager.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/performance_module.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/sound_manager.h"
#include "engine/platform/stat_helper.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/res_service.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/input_event_manager.h"
#include "engine/scene/smooth_module.h"
#include "engine/scene/terrain_helper.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "engine/updater/zip_package_manager.h"
#include "host/activity/scripted_activity.h"
#include "host/assets/bundle_writer.h"
#include "host/files/app_paths.h"
#include "host/input/input_injector.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/native/entry_points.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/system/process_memory.h"
#include "tests/support/scene_world.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

constexpr double kDt = 0.025;  // one fixed step (0.02 s) per frame

// A start scene over a temporary package (script packages made here, with a package list so the
// resource store serves them) and a writable root; every engine and host log line is captured
// with the frame it came in.
class XClientProxyTest : public ::testing::Test {
 protected:
  struct Line {
    int frame;
    int level;
    std::string text;
  };

  void SetUp() override {
    QLog::Reset();
    host::Host::Reset();
    host::HostLog::SetConsoleEnabled(false);
    host::AppPaths::Set({.data_path = package_.str(),
                         .persistent_data_path = data_.str(),
                         .streaming_assets_path = package_.str(),
                         .temporary_cache_path = data_.str() + "/cache"});
    observer_ = QLog::AddObserver([this](int level, std::string_view t) {
      lines_.push_back({host::Time::frameCount(), level, std::string(t)});
    });
    host_log_ =
        host::HostLog::Subscribe([this](std::string_view t, std::string_view, host::LogType) {
          lines_.push_back({host::Time::frameCount(), 4, std::string(t)});
        });
  }

  void TearDown() override {
    xClientProxy::frame_trace = nullptr;
    host::Host::Shutdown();
    host::Host::Reset();
    xClientProxy::ResetEngine();
    QLog::RemoveObserver(observer_);
    host::HostLog::Unsubscribe(host_log_);
    host::HostLog::Reset();
    QLog::Reset();
    CommonConst::TemplateFactoryCacheTime = 60;
    CommonConst::ModelResCacheTime = 60;
  }

  // The five packages; `scripts` go into "scripts.pak" under "lua_source/".
  void WritePackages(const std::vector<std::pair<std::string, std::string>>& scripts) {
    std::string list = "{";
    for (const char* name : LuaLoader::pak_files) {
      std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
      if (std::string(name) == "scripts.pak") {
        for (const auto& [file, text] : scripts) {
          entries.emplace_back("lua_source/" + file,
                               std::vector<uint8_t>(text.begin(), text.end()));
        }
      }
      auto bytes = LuaLoader::BuildPak(entries, KeySettings::ScriptPakKey());
      const std::string rel = "scriptspak/android/" + std::string(name);
      package_.Write(rel, std::string(bytes.begin(), bytes.end()));
      if (list.size() > 1) list += ",";
      list += "\"/" + rel + "\": {\"size\": " + std::to_string(bytes.size()) +
              ", \"version\": 1, \"md5\": \"" + CommonProxy::MD5Buffer(bytes) + "\"}";
    }
    // The shader bundle the game start waits for.
    const std::string shader_rel = "assetbundle/android/shader/shaderex.assetpk";
    std::string error;
    const std::string json = R"({"name": "K7/Default", "supported": true})";
    ASSERT_TRUE(host::WriteBundle(
        (package_.path() / shader_rel).string(),
        {{"default", "shader", "default.json", std::vector<uint8_t>(json.begin(), json.end())}},
        &error))
        << error;
    list += ",\"/" + shader_rel + "\": {\"size\": 1, \"version\": 1, \"md5\": \"\"}";
    package_.Write("pack/rawpack/local_res.json", list + "}");
    package_.Write("scriptspak/engineconfig.lua",
                   "ConfigTable = { open_lua_print = '1' }\n"
                   "function traceback(m) return tostring(m) end\n");
  }

  void BuildScene(bool with_camera = true) {
    auto camera = host::SceneObject::Create("MainCamera");
    if (with_camera) camera->SetTag("MainCamera");
    host::SceneObject::Create("GameMain");
    host::SceneObject::Create("MainStart")->AddComponent<MainStart>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) host::Host::Frame(kDt);
  }

  // Frame of the first line containing `text`, -1 when none.
  int FrameOf(std::string_view text) const {
    for (const auto& l : lines_) {
      if (l.text.find(text) != std::string::npos) return l.frame;
    }
    return -1;
  }
  int Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
      return l.text.find(text) != std::string::npos;
    }));
  }
  double LuaNumber(const char* name) {
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
  }

  test::TempDir package_;
  test::TempDir data_;
  std::vector<Line> lines_;
  int observer_ = 0;
  int host_log_ = 0;
};

TEST_F(XClientProxyTest, StartsOverThreeFramesAndTicksThePhasesInOrder) {
  BuildScene();
  std::vector<std::string> trace;
  xClientProxy::frame_trace = &trace;

  Frames(2);
  ASSERT_NE(xClientProxy::instance, nullptr);
  EXPECT_EQ(FrameOf("Init Engine point suc"), 1);
  EXPECT_EQ(FrameOf("[keypath] xClientProxy_FirstInit_end"), 2);
  EXPECT_TRUE(xClientProxy::instance->gameObject()->keptAcrossScenes());
  // Frames 1 and 2 run no phase, and the fixed and late steps wait for the start-up.
  EXPECT_TRUE(trace.empty());

  Frames(1);
  EXPECT_EQ(FrameOf("[keypath] xClientProxy_Init_begin"), 3);
  EXPECT_EQ(FrameOf("[keypath] xClientProxy_Init_end"), 3);
  EXPECT_EQ(FrameOf("FxManager ReadEffectDependencyConfig"), 3);
  const std::vector<std::string> frame3 = {"LuaLoader.FrameRegister",
                                           "LuaScriptMgr.Update",
                                           "UpdateControllerEx.Update",
                                           "ModelDataManager.OnUpdate",
                                           "FxManager.OnUpdate",
                                           "InputEventManager.OnUpdate",
                                           "Aoi.OnUpdate",
                                           "StatHelper.OnUpdate",
                                           "HttpAccessor.OnUpdate",
                                           "DownloadManager.Update",
                                           "ResService.Update",
                                           "ZipLoader.Update",
                                           "SoundManager.OnUpdate",
                                           "SmoothModule.OnUpdate",
                                           "UIResourceManager.OnUpdate",
                                           "CheckUnloadUnusedAssets",
                                           "LuaScriptMgr.FixedUpdate",
                                           "ModelDataManager.OnLateUpdate",
                                           "BatchManager.OnLateUpdate",
                                           "LuaScriptMgr.LateUpate"};
  EXPECT_EQ(trace, frame3);

  // The periodic unload runs at the first engine frame of 500 or more, then 500 frames later.
  trace.clear();
  Frames(496);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "IUnloadUnusedAssetsEx"), 0);
  Frames(1);
  EXPECT_EQ(host::Time::frameCount(), 500);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "IUnloadUnusedAssetsEx"), 1);
  EXPECT_EQ(xClientProxy::instance->mLastGCFrameCount, 500);
  // The first late step logs its duration once.
  EXPECT_EQ(Count("ModelDataManager.first update"), 1);
}

TEST_F(XClientProxyTest, TheManagedModelPumpsAfterTheBindingsAndSkipsTheNativePoll) {
  NNetManager::USE_NEWNETMODEL = true;  // on before the driver is made
  BuildScene();
  std::vector<std::string> trace;
  xClientProxy::frame_trace = &trace;
  Frames(3);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "LuaLoader.FrameRegister");
  EXPECT_EQ(trace[1], "NNetManager.UpdateCheckOnCompleted");
  // The native poll would have made the connection facade in its first round.
  EXPECT_EQ(NetManager::GetInstance(0), nullptr);
}

TEST_F(XClientProxyTest, CreationFillsEveryServiceSlotWhoseTargetExists) {
  auto activity = std::make_shared<host::ScriptedActivity>();
  activity->Answer("getCPUMaxFreqKHz", int32_t{1800000});
  activity->Answer("getVailMemory", int64_t{512} * 1024 * 1024);
  host::Activity::Install(activity);
  package_.Write("screen.txt", R"({"Width": 720, "Height": 1440})");
  package_.Write("scriptspak/engineconfig.lua",
                 "ConfigTable = { PrintModule = { error_printer = 1, out_to_file = 1 },\n"
                 "  log_by_agent_write = 1,\n"
                 "  PerformancePrintModule = { print_mem_static = 1, print_fps_static = 1,\n"
                 "    print_performance_log = 1, time_interval_print = 40 } }");
  BuildScene();
  Frames(1);
  ASSERT_NE(xClientProxy::instance, nullptr);
  // Empty for the whole run, or filled by a later subsystem.
  const std::vector<std::string> empty_by_design = {
      "SetIsFullPackageFun",
  };
  std::vector<std::string> empty;
  for (const auto& slot : CommonProxy::SlotStates()) {
    if (!slot.filled) empty.emplace_back(slot.name);
  }
  EXPECT_EQ(empty, empty_by_design);
  EXPECT_EQ(CommonProxy::SlotStates().size(), 47u);

  // Device queries answer through the host activity; a failing call answers the neutral value.
  EXPECT_EQ(CommonProxy::getCPUMaxFreqKHz(), 1800000);
  EXPECT_FLOAT_EQ(CommonProxy::memory_vail(), 512.0f);
  EXPECT_FLOAT_EQ(LuaHelper::GetMemoryVail(), 512.0f);
  EXPECT_EQ(CommonProxy::getNumberOfCPUCores(), 1);  // not answered by this activity
  host::Activity::Install(nullptr);
  EXPECT_FLOAT_EQ(CommonProxy::getNativeHeapAllocateSize(), 0.0f);

  // The settings: the screen never sleeps and "screen.txt" sets the one screen model.
  EXPECT_EQ(host::Screen::sleepTimeout(), host::Screen::NeverSleep);
  EXPECT_EQ(host::Screen::width(), 720);
  EXPECT_EQ(host::Screen::height(), 1440);
  host::Screen::Reset();
  // The configuration's switches reach their owners.
  EXPECT_TRUE(StatHelper::GetErrorPrint());
  EXPECT_TRUE(PerformanceModule::mem_static_flag);
  EXPECT_TRUE(PerformanceModule::fame_static_flag);
  EXPECT_TRUE(PerformanceModule::print_performance_log);
  EXPECT_EQ(PerformanceModule::time_interval, 40);
  // The logger's too (out_to_console is absent: off), and it reaches up through its hooks: the
  // performance log opened with the memory statistics, a script error queued for the window.
  EXPECT_FALSE(QLog::GetOutToConsole());
  QLog::PerformanceLog("after the start");
  EXPECT_NE(data_.Read("game_performance.log").find("after the start"), std::string::npos);
  QLog::LuaLog(1, "script broke");
  const std::vector<std::string> errors = StatHelper::ErrorList();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "script broke"), errors.end());
  StatHelper::ResetForTest();
  PerformanceModule::ResetForTest();
  // The used memory is the resident set, in MB.
  host::ProcessMemory::SetResidentSetBytes(uint64_t{300} << 20);
  EXPECT_EQ(CommonProxy::GetUsedMemory(), 300);
  host::ProcessMemory::Reset();
  EXPECT_GT(CommonProxy::GetUsedMemory(), 0);

  // Scene helpers reach Util.
  auto root = host::SceneObject::Create("root");
  auto child = host::SceneObject::Create("leaf");
  child->transform()->SetParent(root->transform(), false);
  EXPECT_EQ(CommonProxy::GetChild(root, "leaf", false), child);
  CommonProxy::SetObjectAndChildrenLayer(root, 5);
  EXPECT_EQ(child->layer(), 5);
}

TEST_F(XClientProxyTest, RoutinesStartAndStopThroughTheServiceSlots) {
  BuildScene();
  Frames(1);
  int resumed = 0;
  auto counting = [](int* n) -> host::Routine {
    for (;;) {
      ++*n;
      co_await host::NextFrame();
    }
  };
  host::RoutineHandle handle = CommonProxy::StartYieldletFunc(counting(&resumed));
  ASSERT_TRUE(handle);
  EXPECT_TRUE(handle.running());
  Frames(3);
  const int after_three = resumed;
  EXPECT_GE(after_three, 3);
  CommonProxy::StopYieldletFunc(handle);
  EXPECT_FALSE(handle.running());
  Frames(3);
  EXPECT_EQ(resumed, after_three);
}

TEST_F(XClientProxyTest, WithoutMainCameraNothingStarts) {
  BuildScene(/*with_camera=*/false);
  Frames(3);
  EXPECT_EQ(xClientProxy::instance, nullptr);
  EXPECT_EQ(FrameOf("MainStart Start : find MainCamera failed "), 1);
  EXPECT_EQ(FrameOf("Init Engine point faild"), 1);
  EXPECT_EQ(Count("xClientProxy_Init_begin"), 0);
}

// The quit sequence used to run twice when the application quit was followed by the driver's
// destruction, calling Lua "Stop" and shutting the workers down again.
TEST_F(XClientProxyTest, QuitRunsOnceThroughQuitAndDestruction) {
  BuildScene();
  Frames(3);
  LuaScriptMgr::Instance().DoString("stops = 0 function Stop() stops = stops + 1 end");
  auto driver = xClientProxy::instance->gameObject()->GetComponent<xClientProxy>();
  EXPECT_TRUE(driver->SendMessage("OnCancleGameStart"));
  host::Host::Shutdown();  // application quit, then every object destroyed
  EXPECT_TRUE(driver->quitDone());
  EXPECT_EQ(LuaNumber("stops"), 1);
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_begin"), 1);
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_end"), 1);
  EXPECT_EQ(xClientProxy::instance, nullptr);
}

// A quit during the update (Ctrl-C before any game script ran) used to warn "Lua function Stop
// not exists", an error-looking line on a normal stop.
TEST_F(XClientProxyTest, QuitBeforeTheGameScriptsRanCallsNoStop) {
  BuildScene();
  Frames(3);
  auto driver = xClientProxy::instance->gameObject()->GetComponent<xClientProxy>();
  EXPECT_TRUE(driver->SendMessage("OnCancleGameStart"));
  EXPECT_TRUE(driver->quitDone());
  EXPECT_EQ(Count("Lua function Stop not exists"), 0);
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_end"), 1);
}

TEST_F(XClientProxyTest, LowMemoryActsOnceUntilReset) {
  BuildScene();
  Frames(3);
  xClientProxy::UnloadUnusedAssets(30);
  xClientProxy::UnloadUnusedAssets(12);
  EXPECT_TRUE(xClientProxy::mNeedUnloadUnusedAssets);
  EXPECT_EQ(xClientProxy::mNeedUnloadUnusedAssetsWeight, 42);

  // The model cache lets go of what nobody uses, before the keep times are halved.
  auto* models = ModelResourceManager::GetInstance();
  ASSERT_TRUE(models);
  using Type = ModelResourceManager::ResCacheType;
  models->SetResCache(host::Texture2D::Create(1, 1), Type::MaterialType, "idle",
                      EntityType::MainRole);
  models->SetResCache(host::Texture2D::Create(1, 1), Type::MaterialType, "used",
                      EntityType::MainRole);
  models->AddResRefCount(Type::MaterialType, "used");
  // So do the template factories, whatever their idle time.
  auto* factories = TemplateFactoryManager::GetInstance();
  ASSERT_TRUE(factories);
  factories->CreateTemplateFactory("idle");
  factories->CreateTemplateFactory("used")->AddRefCount(1);

  auto driver = xClientProxy::instance->gameObject()->GetComponent<xClientProxy>();
  EXPECT_TRUE(driver->SendMessage("GetMemWarning"));
  EXPECT_FALSE(models->Contains({Type::MaterialType, "idle"}));
  EXPECT_TRUE(models->Contains({Type::MaterialType, "used"}));
  EXPECT_EQ(factories->GetTemplateFactory("idle"), nullptr);
  EXPECT_NE(factories->GetTemplateFactory("used"), nullptr);
  EXPECT_FLOAT_EQ(models->GetCacheUnUsedTime(), 60);
  EXPECT_FALSE(xClientProxy::mNeedUnloadUnusedAssets);
  EXPECT_EQ(xClientProxy::mNeedUnloadUnusedAssetsWeight, 0);
  EXPECT_FLOAT_EQ(CommonConst::TemplateFactoryCacheTime, 30);
  driver->GetMemWarning();
  EXPECT_FLOAT_EQ(CommonConst::ModelResCacheTime, 30);
  CommonProxy::Reset();  // the slot the scene driver re-arms it through
  driver->GetMemWarning();
  EXPECT_FLOAT_EQ(CommonConst::TemplateFactoryCacheTime, 15);
  EXPECT_FLOAT_EQ(CommonConst::ModelResCacheTime, 15);
}

TEST_F(XClientProxyTest, ScenesLoadingDropUnloadRequestsAndTheBatchHookMakesNoSceneDriver) {
  BuildScene();
  Frames(3);
  ASSERT_TRUE(BatchManager::IsLoadingSceneFun);
  EXPECT_FALSE(BatchManager::IsLoadingSceneFun());
  // The mote callbacks read the smoothing level of the running game.
  ASSERT_TRUE(MoteHelper::SmoothLevel);
  EXPECT_EQ(MoteHelper::SmoothLevel(), SmoothModule::Instance().GetSmoothLevel());
  EXPECT_EQ(TerrainHelper::Existing(), nullptr);
  xClientProxy::DoUnloadUnusedAssets(false);
  TerrainHelper::GetInstance()->mIsLoadingScene = true;
  EXPECT_TRUE(BatchManager::IsLoadingSceneFun());
  xClientProxy::UnloadUnusedAssets(30);
  EXPECT_FALSE(xClientProxy::mNeedUnloadUnusedAssets);
  TerrainHelper::GetInstance()->mIsLoadingScene = false;
  xClientProxy::UnloadUnusedAssets(30);
  EXPECT_TRUE(xClientProxy::mNeedUnloadUnusedAssets);
}

// A missing hook or a failing "start" used to end the game start, leaving "OnCreateUiManager"
// and the other hooks unset.
TEST_F(XClientProxyTest, ReloadRunsMainAndStartsTheGameAcrossFrames) {
  WritePackages({{"main.lua",
                  "main_runs = (main_runs or 0) + 1\n"
                  "updates = 0 ui = 0 lates = 0 reconnects = 0\n"
                  "function start() starts = (starts or 0) + 1 error('start broke') end\n"
                  "function update(dt) updates = updates + 1 end\n"
                  "function lateUpdate() lates = lates + 1 end\n"
                  "function OnCreateUiManager() ui = ui + 1 end\n"
                  "function ReConnectSuccess() reconnects = reconnects + 1 end\n"},
                 {"reload.lua", "reload_runs = (reload_runs or 0) + 1\n"}});
  BuildScene();
  Frames(4);  // the bindings are registered by the driver's step from frame 3 on
  ASSERT_NE(xClientProxy::instance, nullptr);

  const int begin = host::Time::frameCount();
  xClientProxy::StartYieldletFunc(xClientProxy::Reload());
  // The registration routine takes as many frames as the binding list needs (12 a frame).
  for (int i = 0; i < 100 && Count("[keypath] xClientProxy_Reload_end at Time:") == 0; ++i) {
    Frames(1);
  }
  Frames(2);  // the hooks run from the frame after the game started

  EXPECT_EQ(FrameOf("[keypath] xClientProxy_Reload_begin at Time:"), begin);
  EXPECT_EQ(FrameOf("LuaLoader Reload Pak"), begin + 1);
  const int lua_start = FrameOf("[key_stat] LuaScriptMgr.Start:");
  EXPECT_EQ(lua_start, begin + 2);
  // After the registration routine ends, one more frame, then "main.lua".
  EXPECT_GT(FrameOf("LoadMainLua"), lua_start);
  EXPECT_GT(FrameOf("[keypath] xClientProxy_Reload_end at Time:"), FrameOf("LoadMainLua"));
  EXPECT_TRUE(LuaBinder::register_over);
  EXPECT_TRUE(xClientProxy::mLoadMainLua);

  lua_State* L = LuaScriptMgr::Instance().L();
  for (const char* g : {xClientProxy::kBindingLayerGlobal, "OPEN_LUA_GC",
                        "OPEN_JUDGE_FUNCTION_EXIST", "OPEN_DEBUG_MODULE"}) {
    lua_getglobal(L, g);
    EXPECT_EQ(lua_toboolean(L, -1),
              g != std::string("OPEN_DEBUG_MODULE") || ClientInfo::open_debug_module)
        << g;
    lua_pop(L, 1);
  }
  EXPECT_EQ(LuaNumber("main_runs"), 1);
  EXPECT_EQ(LuaNumber("starts"), 1);
  EXPECT_GE(Count("start broke"), 1);
  EXPECT_GE(Count("Lua function fixedUpdate not exists"), 1);
  EXPECT_EQ(LuaNumber("ui"), 1);
  EXPECT_GT(LuaNumber("updates"), 0);
  EXPECT_GT(LuaNumber("lates"), 0);

  // A reconnect: "main.lua" is asked for again, "reload" runs, "ReConnectSuccess" is called and
  // the game is not started again.
  xClientProxy::IsReConnect = true;
  xClientProxy::mLoadMainLua = false;
  LuaScriptMgr::Instance().SetLuaUpdateFun("");
  xClientProxy::StartYieldletFunc(xClientProxy::Reload());
  Frames(10);
  EXPECT_EQ(Count("LoadMainLua"), 2);
  EXPECT_EQ(LuaNumber("reconnects"), 1);
  EXPECT_GE(LuaNumber("reload_runs"), 1);
  EXPECT_EQ(LuaNumber("starts"), 1);
  EXPECT_EQ(LuaNumber("ui"), 1);
  const double updates = LuaNumber("updates");
  Frames(1);
  EXPECT_EQ(LuaNumber("updates"), updates + 1);  // the hooks are set again
}

TEST_F(XClientProxyTest, ScriptsWalkTheMapAndHearTheTrackerInTheFrameOfItsPass) {
  WritePackages({{"main.lua",
                  "local map = MapInstance.GetInstance()\n"
                  "map:CreateZoneInfo({{0,0,0},{0,0,0},{1,0,1},{0,0,0}}, 4, 3)\n"
                  "map:SetBlock(Vector2.New(2.5, 1.5), true)\n"
                  "blocked_way = map:FindWay(Vector2.New(0, 1), Vector2.New(3, 1), 0, false)\n"
                  "map:SetBlock(Vector2.New(2.5, 1.5), false)\n"
                  "open_way = map:FindWay(Vector2.New(0, 1), Vector2.New(3, 1), 0, false)\n"
                  "local aoi = Singleton_Aoi.Instance\n"
                  "aoi:SetEnable(true)\n"
                  "aoi:RegisterEnterCallBack(AoiType.NPC, function(t, id)\n"
                  "  entered_frame = host.Time.frameCount entered_id = id end)\n"
                  "function update(dt)\n"
                  "  if not added_frame then\n"
                  "    added_frame = host.Time.frameCount\n"
                  "    aoi:AddEntity(true, AoiType.MainRole, 1, Vector2.New(0, 0))\n"
                  "    aoi:AddEntity(false, AoiType.NPC, 42, Vector2.New(3, 4))\n"
                  "  end\n"
                  "end\n"}});
  BuildScene();
  Frames(4);
  ASSERT_NE(xClientProxy::instance, nullptr);
  xClientProxy::StartYieldletFunc(xClientProxy::Reload());
  for (int i = 0; i < 100 && LuaNumber("added_frame") == 0; ++i) Frames(1);
  ASSERT_GT(LuaNumber("added_frame"), 0);

  lua_State* L = LuaScriptMgr::Instance().L();
  for (const char* g : {"blocked_way", "open_way"}) {
    lua_getglobal(L, g);
    EXPECT_EQ(lua_toboolean(L, -1), g == std::string("open_way")) << g;
    lua_pop(L, 1);
  }
  // Added by the Lua update, reported by the tracker's pass later in the same frame.
  EXPECT_EQ(LuaNumber("entered_frame"), LuaNumber("added_frame"));
  EXPECT_EQ(LuaNumber("entered_id"), 42);
}

TEST_F(XClientProxyTest, ATapOnTheTerrainReachesTheScriptsClickWithTheWalkablePoint) {
  WritePackages({{"main.lua",
                  "local cols = {}\n"
                  "for x = 1, 32 do cols[x] = {} for y = 1, 32 do cols[x][y] = 0 end end\n"
                  "MapInstance.GetInstance():CreateZoneInfo(cols, 32, 32)\n"
                  "local input = InputEventManager.Instance\n"
                  "input.onClick = function(p)\n"
                  "  local w = input:GetNearnestAvailablePos(Vector3.New(8, 0, 8), p)\n"
                  "  print(string.format('walkable point %.2f %.2f', w.x, w.z))\n"
                  "end\n"}});
  app::NameGameLayers();
  BuildScene();
  // A camera straight above the middle of a 16 x 16 terrain.
  auto camera = host::SceneObject::Find("MainCamera");
  camera->AddComponent<host::Camera>();
  camera->transform()->SetPosition({8, 20, 8});
  camera->transform()->SetEulerAngles({90, 0, 0});
  auto mesh = test::MakeGridMesh(16, 1.0f);
  auto terrain = host::SceneObject::Create("Terrain");
  terrain->SetLayer(test::SceneWorld::kTerrainLayer);
  terrain->AddComponent<host::MeshCollider>()->SetSharedMesh(mesh);
  Frames(4);
  ASSERT_NE(xClientProxy::instance, nullptr);
  xClientProxy::StartYieldletFunc(xClientProxy::Reload());
  for (int i = 0; i < 100 && !xClientProxy::mLoadMainLua; ++i) Frames(1);
  ASSERT_TRUE(xClientProxy::mLoadMainLua);

  host::InputInjector::Down(0, {740, 960});
  Frames(1);
  host::InputInjector::Up(0, {740, 960});
  Frames(1);
  // One twentieth of the way back towards the source's screen point (the centre).
  const host::Vector3 expect = InputEventManager::Instance()->GetHitTerrianPos({730, 960, 0});
  ASSERT_TRUE(InputEventManager::Instance()->IsCanReach());
  char text[64];
  std::snprintf(text, sizeof text, "walkable point %.2f %.2f", expect.x, expect.z);
  EXPECT_EQ(Count(text), 1) << text;
  host::InputInjector::Reset();
}

// The game start used to log "Shader not load complete yet" every frame for as long as the
// shaders were missing, and to wait for ever on a shader bundle that could not be loaded.
TEST_F(XClientProxyTest, GameStartWaitLogsSparselyAndEndsOnAFailedShaderBundle) {
  WritePackages({});
  BuildScene();
  Frames(10);
  ASSERT_TRUE(ShaderManager::Instance().CheckAllShaderLoadComplete());
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failed bundle" : "late bundle");
    LuaScriptMgr::Instance().DoString("starts = 0 function start() starts = starts + 1 end");
    ShaderManager::DestroyInstance();  // nothing loaded, nothing loading
    lines_.clear();
    xClientProxy::StartYieldletFunc(xClientProxy::StartLuaAfterShaderComplete());
    Frames(420);                                                              // 10.5 s of frames
    EXPECT_EQ(Count("Shader not load complete yet, can't start lua!!!"), 3);  // 0 s, 5 s, 10 s
    EXPECT_EQ(LuaNumber("starts"), 0);
    if (fail) {
      ShaderManager::Instance().ShaderBundleFailed("");
    } else {
      ShaderManager::Instance().LoadIndependentShaderComplete({}, "");
    }
    Frames(2);
    EXPECT_EQ(LuaNumber("starts"), fail ? 0 : 1);
    EXPECT_EQ(xClientProxy::mShaderLoadFailed, fail);
    EXPECT_EQ(Count("Shader bundle failed to load, can't start lua!!!"), fail ? 1 : 0);
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(XClientProxyTest, DeviceFactsAtCreationTheirLinesAtInitAndFailingServicesGoOn) {
  auto activity = std::make_shared<host::ScriptedActivity>();
  activity->Answer("getNumberOfCPUCores", int32_t{6});
  activity->Answer("getCPUMaxFreqKHz", int32_t{2048000});
  host::Activity::Install(activity);
  BuildScene();
  Frames(1);
  ASSERT_NE(xClientProxy::instance, nullptr);
  EXPECT_EQ(HardWareQuality::cpuCores, 6);
  EXPECT_DOUBLE_EQ(HardWareQuality::processorFreq, 2000.0);
  Frames(2);
  const int begin = FrameOf("[keypath] xClientProxy_Init_begin");
  EXPECT_EQ(begin, 3);
  // The two device lines come right after the start of Init.
  size_t at = 0;
  while (at < lines_.size() && lines_[at].text != "[keypath] xClientProxy_Init_begin") ++at;
  ASSERT_LT(at + 2, lines_.size());
  EXPECT_EQ(lines_[at + 1].text.rfind("This Device's cpuName = ", 0), 0u);
  EXPECT_NE(lines_[at + 1].text.find("cpuCores = 6, processorFreq = 2000.00(MHz)"),
            std::string::npos);
  EXPECT_EQ(lines_[at + 2].text.rfind("graphicsDeviceName = headless, ", 0), 0u);

  // The tier's threshold reaches the driver.
  HardWareQuality::mLowQuality->mGCWeightThreshold = 777;
  HardWareQuality::SetPlayerQualityLevel(0);
  EXPECT_EQ(xClientProxy::mNeedUnloadUnusedAssetsThreshold, 777);

  // The package reader without its entry point: logged, and the slot answers none.
  host::native::HideEntryPoint("libZenAssets", "LoadAssetsBytes");
  EXPECT_FALSE(CommonProxy::readBytesFromAssets("scriptspak/engineconfig.lua"));
  host::native::ShowAllEntryPoints();
  EXPECT_EQ(Count("Plinth3DHelper.readBytesFromAssets failed: libZenAssets has no entry point "
                  "LoadAssetsBytes"),
            1);
  // The update flow's login: the host is asked; a host without it is logged and the flow goes on.
  ASSERT_TRUE(UpdateControllerEx::hooks.OpenLogin);
  UpdateControllerEx::hooks.OpenLogin();
  EXPECT_EQ(Count("PlatformSDK.OpenLogin failed: no such host method: OpenLogin"), 1);
  activity->Answer("OpenLogin", host::ActivityValue{});
  UpdateControllerEx::hooks.OpenLogin();
  EXPECT_EQ(activity->CountOf("OpenLogin"), 2);
  EXPECT_EQ(Count("OpenLogin  Set call_back is null"), 2);
  host::Activity::Install(nullptr);
}

// A full engine reset leaves nothing of a run behind: the managers the run made are gone, those it
// destroyed are made anew on their next use, the class-wide state is back as at start, and the
// next driver starts over as the first did.
TEST_F(XClientProxyTest, TheEngineResetLeavesEveryManagerFreshForTheNextStart) {
  BuildScene();
  Frames(3);
  ASSERT_NE(xClientProxy::instance, nullptr);
  // What a game makes or destroys later on, made or destroyed here.
  TerrainHelper::GetInstance();
  SoundManager::GetInstance();
  CookieManager::sharedCookieManager();
  InputEventManager::Instance();
  ModelResourceManager::GetInstance();
  FxManager::Destroy();
  host::Object::DestroyImmediate(BatchManager::instance()->gameObject());
  ASSERT_EQ(BatchManager::instance(), nullptr);
  const std::vector<std::pair<const char*, bool (*)()>> made = {
      {"LuaScriptMgr", [] { return LuaScriptMgr::GetInstance(0) != nullptr; }},
      {"LuaLoader", [] { return LuaLoader::GetInstance(0) != nullptr; }},
      {"ResService", [] { return ResService::GetInstance(0) != nullptr; }},
      {"ShaderManager", [] { return ShaderManager::GetInstance(0) != nullptr; }},
      {"DownloadManager", [] { return DownloadManager::GetInstance(0) != nullptr; }},
      {"ZipPackageManager", [] { return ZipPackageManager::GetInstance(0) != nullptr; }},
      {"UpdateControllerEx", [] { return UpdateControllerEx::GetInstance(0) != nullptr; }},
      {"Singleton<FxManager>", [] { return Singleton<FxManager>::GetInstance(0) != nullptr; }},
      {"TerrainHelper", [] { return TerrainHelper::Existing() != nullptr; }},
      {"SoundManager", [] { return SoundManager::Existing() != nullptr; }},
      {"CookieManager", [] { return CookieManager::currentCookieManager() != nullptr; }},
      {"the binding list", [] { return !LuaBinder::binder_delgate_dic.empty(); }},
      {"the shader lookup", [] { return static_cast<bool>(findShader); }},
      {"the device facts", [] { return HardWareQuality::processorCount != 0; }},
  };
  for (const auto& [name, present] : made) EXPECT_TRUE(present()) << name << " before the reset";

  host::Host::Shutdown();
  host::Host::Reset();
  xClientProxy::ResetEngine();
  for (const auto& [name, present] : made) EXPECT_FALSE(present()) << name << " after the reset";
  EXPECT_EQ(xClientProxy::instance, nullptr);

  lines_.clear();
  BuildScene();
  Frames(3);
  EXPECT_EQ(Count("Init Engine point suc"), 1);
  EXPECT_EQ(Count("[keypath] xClientProxy_Init_end"), 1);
  EXPECT_NE(FxManager::GetInstance(), nullptr);
  EXPECT_NE(BatchManager::instance(), nullptr);
}

TEST_F(XClientProxyTest, TheUpdateRestartFromLuaReentersTheFirstState) {
  BuildScene();
  Frames(3);
  LuaScriptMgr::Instance().DoString("ticks = 0 function update() ticks = ticks + 1 end");
  LuaScriptMgr::Instance().SetLuaUpdateFun("update");
  Frames(1);
  ASSERT_EQ(LuaNumber("ticks"), 1);
  auto& controller = UpdateControllerEx::Instance();
  controller.ToConfigRequest();
  controller.isUpdateFinish = true;
  xClientProxy::IsReConnect = false;
  xClientProxy::mLoadMainLua = true;
  UILoadPanel::SetInstance(nullptr);
  const int entered = Count("Enter State: ShowLoadingPanel");

  PlatformSDK::Instance().ReStartResourceUpdate();
  EXPECT_TRUE(xClientProxy::IsReConnect);
  EXPECT_FALSE(xClientProxy::mLoadMainLua);
  EXPECT_NE(UILoadPanel::Instance(), nullptr);
  EXPECT_FALSE(controller.isUpdateFinish);
  EXPECT_EQ(Count("Enter State: ShowLoadingPanel"), entered + 1);
  Frames(1);
  EXPECT_EQ(LuaNumber("ticks"), 1);  // the per-frame hook is cleared
}

}  // namespace
}  // namespace orv
