#include "app/orv-client/client_core.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/orv-client/demo_server.h"
#include "app/orv-client/frame_pacer.h"
#include "app/orv-client/runner_signals.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/log/q_log.h"
#include "engine/platform/stat_helper.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/updater/ui_load_panel.h"
#include "host/assets/builtin_resources.h"
#include "host/audio/audio_journal.h"
#include "host/gui/gui.h"
#include "host/image/image_codec.h"
#include "host/log/host_log.h"
#include "host/particles/particle_system.h"
#include "host/render/draw_log.h"
#include "host/render/material.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/shader.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "tests/support/gate.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace orv::app {
namespace {

constexpr double kDt = 1.0 / 30;
constexpr int kMaxFrames = 3000;  // 100 s of game time: far beyond a good run

// A loaded machine (sanitizers, parallel tests) can starve the worker threads for longer than
// kMaxFrames of short sleeps: runs go on for up to a minute of wall time before giving up.
std::chrono::steady_clock::time_point WallDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(60);
}
bool Before(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::steady_clock::now() < deadline;
}

// Runs the demo on its package and update content with stepped frames and a fresh data folder,
// recording every engine and host log line in order (workers log too, hence the lock).
class ClientCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostLog::SetConsoleEnabled(false);
    observer_ = QLog::AddObserver([this](int, std::string_view t) { Add(t); });
    host_log_ = host::HostLog::Subscribe(
        [this](std::string_view t, std::string_view, host::LogType) { Add(t); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    host::HostLog::Unsubscribe(host_log_);
    host::HostLog::Reset();
  }

  void Add(std::string_view t) {
    std::lock_guard<std::mutex> g(mutex_);
    lines_.emplace_back(t);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
  }
  int Count(std::string_view text) {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(text) != std::string::npos;
    return n;
  }

  // One run to its end; the downloads and the HTTP workers are real threads, so each stepped
  // frame leaves them a moment.
  StopReason Run(const std::string& server_dir, int* resource_requests = nullptr,
                 std::string* error = nullptr) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      lines_.clear();
    }
    ClientCore core({.package_dir = ORV_DEMO_PACKAGE,
                     .data_dir = data_.str(),
                     .server_dir = server_dir,
                     .real_time = false});
    EXPECT_TRUE(core.Boot()) << core.error();
    StopReason r = StopReason::kRunning;
    const auto deadline = WallDeadline();
    for (int i = 0; (i < kMaxFrames || Before(deadline)) && r == StopReason::kRunning; ++i) {
      r = core.Frame(kDt);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (resource_requests && core.server())
      *resource_requests = core.server()->resourceRequestCount();
    if (error) *error = core.error();
    core.Shutdown();
    return r;
  }

  // Runs stepped frames until `done` or the run stops; false when it never got there.
  bool RunUntil(ClientCore& core, const std::function<bool()>& done) {
    const auto deadline = WallDeadline();
    for (int i = 0; i < kMaxFrames || Before(deadline); ++i) {
      if (done()) return true;
      if (core.Frame(kDt) != StopReason::kRunning) return done();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
  }
  ClientOptions Options(const std::string& config_url = {}) {
    return {.package_dir = ORV_DEMO_PACKAGE,
            .data_dir = data_.str(),
            .server_dir = ORV_DEMO_SERVER,
            .config_url = config_url,
            .real_time = false};
  }

  // Each milestone found after the previous one.
  void ExpectInOrder(const std::vector<std::string>& milestones) {
    auto lines = Lines();
    size_t at = 0;
    for (const auto& m : milestones) {
      bool found = false;
      for (; at < lines.size(); ++at) {
        if (lines[at].find(m) != std::string::npos) {
          found = true;
          ++at;
          break;
        }
      }
      EXPECT_TRUE(found) << "missing, or out of order: " << m;
      if (!found) return;
    }
  }

  test::TempDir data_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  int observer_ = 0;
  int host_log_ = 0;
};

TEST_F(ClientCoreTest, FirstRunUpdatesReloadsAndPlaysThenSecondRunDownloadsNothing) {
  int downloads = 0;
  ASSERT_EQ(Run(ORV_DEMO_SERVER, &downloads), StopReason::kQuitRequested);
  ExpectInOrder({"Init Engine point suc",
                 "[keypath] xClientProxy_FirstInit_end",
                 "[keypath] xClientProxy_Init_begin",
                 "This Device's cpuName = ",
                 "graphicsDeviceName = headless, graphicsDeviceVersion = Headless 1.0 ",
                 "Enter State: ShowLoadingPanel",
                 "Enter State: FirstTimeGame",
                 "Enter State: ConfigRequest",
                 "Enter State: FileDownload",
                 "Enter State: UpdateFinish",
                 "[keypath] xClientProxy_Reload_begin",
                 "LuaLoader Reload Pak",
                 "[key_stat] LuaScriptMgr.Start:",
                 "LoadMainLua",
                 "[demo] main.lua loaded",
                 "[demo] start",
                 "[demo] cookies saved and read back: runs=1",
                 "[demo] game logic: game package 2 (downloaded by the update)",
                 "[demo] OnCreateUiManager",
                 "[demo] rich text: \"Goldfound!Openthebag\", 1 line(s), preferred size",
                 "[demo] update called",
                 "[demo] game server replied 1002: code 1, \"welcome, hero\"",
                 "asking to quit",
                 "[keypath] xClientProxy_OnQuitGame_begin",
                 "[demo] Stop"});
  // The demo game changes scene, ends the change and asks the walk map and the terrain.
  ExpectInOrder(
      {"[key-path] [ChangeScene]Change scene begin 701", "[demo] scene stage ChangerScene",
       "[demo] scene stage OnLoadSceneConfigComplete 0",
       "[demo] scene stage DownloadSceneResComplete", "[demo] scene stage LoadMapComplete",
       "[demo] scene stage TerrainLoadSuccess", "[demo] scene change ended: true",
       "[demo] walk path: (3,3) (1,3) (1,1) (0,0)", "[demo] terrain height at x=4, z=5: 1.50",
       "[demo] weapon model ready: id 1, scene key 9001, object ", "asking to quit"});
  // The scene's model articles are built with their meshes and their own materials, the second
  // one on the mesh the first loaded, and batched together.
  ExpectInOrder({"[demo] scene change ended: true",
                 "[demo] scene article 701_stone01: mesh demo_stone, materials stone_mat, static "
                 "batch true",
                 "[demo] scene article 701_stone02: mesh demo_stone, materials ground_mat, static "
                 "batch true",
                 "asking to quit"});
  // The model made through the driver reports once, found again by its installed object.
  EXPECT_EQ(Count("[demo] weapon model ready:"), 1);
  EXPECT_EQ(Count("found by its object true, call 1"), 1);
  // The two-part character is merged on its skeleton, reports once, then changes its blade.
  ExpectInOrder({"[demo] character model ready: id 2, object ",
                 "[demo] character part change done: fashion changed true", "asking to quit"});
  EXPECT_EQ(Count("[demo] character model ready:"), 1);
  EXPECT_EQ(Count("[demo] character part change done:"), 1);
  // The ready character is captured into an interface image through two 256 x 256 textures.
  ExpectInOrder({"[demo] character model ready: id 2, object ",
                 "[demo] hero capture: texture 256x256, view half height 2.0", "asking to quit"});
  EXPECT_EQ(Count("[demo] hero capture:"), 1);
  // Then it plays its run clip once; the end callback registered from Lua runs once it stopped.
  ExpectInOrder(
      {"[demo] character part change done:", "[demo] character clip run started: true, key run#",
       "[demo] character clip run ended: call 1", "asking to quit"});
  EXPECT_EQ(Count("[demo] character clip run ended:"), 1);
  // The clip's curves swing the hand: the weapon bound to it is logged with it for four frames.
  ExpectInOrder({"[demo] character clip run started: true",
                 "[demo] weapon bound to the hero's hand: true",
                 "[demo] hero hand bone, swing frame 1: (", "[demo] hero hand bone, swing frame 4: (",
                 "asking to quit"});
  EXPECT_EQ(Count("[demo] hero hand bone, swing frame"), 4);
  EXPECT_EQ(Count(") from the hero, weapon at ("), 4);
  EXPECT_EQ(Count("[demo] Stop"), 1);
  // The demo effect: read its dependency list at start-up and again after the update, waits on a
  // placeholder while its one batch loads, then plays; a burst past the budget of 60 particle
  // systems gets placeholders once 60 are active (3 per copy), and everything goes back.
  EXPECT_EQ(Count("FxManager ReadEffectDependencyConfig"), 2);
  EXPECT_EQ(Count("Load File effect.json error"), 0);
  ExpectInOrder(
      {"[demo] effect preload asked: true; first request waiting on a placeholder: true",
       "[demo] effect template loaded: fx/demo/fire",
       "[demo] effect ready: fx/demo/fire, placeholder false, systems 3, life time 2.00",
       "[demo] effect without its high-level parts: systems 2",
       "[demo] effect burst of 25 over a budget of 60 systems: 20 real, 5 placeholders; effects "
       "26, real 21, active systems 63, leisure false",
       "[demo] effects taken back: effects 0, real 0, active systems 0, leisure true",
       "asking to quit"});
  EXPECT_EQ(Count("[demo] effect template loaded:"), 1);
  EXPECT_EQ(Count("mat is null"), 0);
  // The fire effect used to carry a fan component with no child to repeat.
  EXPECT_EQ(Count("WayChild is Null!"), 0);
  // The scene's three torch placements show as the walker comes near and go as it walks away;
  // the fan effect spreads its ray in four directions, one copy a frame.
  ExpectInOrder({"[demo] placement 1 near the walker at x=-60",
                 "[demo] placement 2 near the walker", "[demo] placement 3 near the walker",
                 ": 3 placed effects live", "[demo] placement 1 left behind at x=100",
                 "[demo] placement 3 left behind", "[demo] walk past the placements done",
                 "3 copies of its ray", "asking to quit"});
  for (const char* key : {"1", "2", "3"}) {
    EXPECT_EQ(Count(std::string("[demo] placement ") + key + " near the walker"), 1) << key;
    EXPECT_EQ(Count(std::string("[demo] placement ") + key + " left behind"), 1) << key;
  }
  // Last, the character rides a mount made through the model manager, carrying an attached
  // effect; each position set on the rider moves the mount; then it gets off on its old parent.
  ExpectInOrder({"[demo] walk past the placements done", "[demo] mount model ready: id 3, object ",
                 "[demo] character rides the mount: true, on bone Ride, attached effect true",
                 "[demo] rider set to x=1, z=1: mount at 1.00, 0.00, 1.00",
                 "[demo] rider set to x=5, z=1: mount at 5.00, 0.00, 1.00",
                 "[demo] character off the mount: on ModelInstanceRoot, effect played true, "
                 "removed true",
                 "asking to quit"});
  EXPECT_EQ(Count("[demo] rider set to x="), 5);
  EXPECT_EQ(Count("Unknown FxType to Attach"), 0);
  // Then it wears a circle shadow and a motion ghost while it walks a few steps: the shadow sits
  // on the ground under it and the ghost keeps some live snapshots; both go off at the end.
  ExpectInOrder(
      {"[demo] character off the mount:",
       "[demo] circle shadow opened: true, object circleShadow_9002; motion ghost open true",
       "[demo] decor frame 1: shadow height 1.60, live snapshots 0",
       "[demo] decor frame 12: shadow height 1.60, live snapshots 2",
       "[demo] decorations off: shadow off true, shadow shown false, most live snapshots 2",
       "asking to quit"});
  EXPECT_EQ(Count("[demo] decor frame "), 12);
  // The demo list: 50 cells in rows of 3, then a jump to row 10 (the last rows fill the view).
  ExpectInOrder({"[demo] update called",
                 "[demo] list: 50 cells in rows of 3, rows 0 to 6 shown (24 cells reported)",
                 "[demo] list: jumped to row 10, rows 6 to 16 shown", "asking to quit"});
  // The demo scroller: cell 3 selected with an immediate scroll, items 1 to 5 then in the strip.
  ExpectInOrder({"[demo] scroller: selected Cell 3 (index 3)",
                 "[demo] scroller: 10 cells, cell 3 selected, cells 1 2 3 4 5 shown",
                 "asking to quit"});
  // The page view turns to page 1; the tree's tree 1 is expanded (its two children shown).
  ExpectInOrder({"[demo] tree: 3 heads, 3 rows reported", "[demo] page view: page 1",
                 "[demo] tree: tree 1 toggled", "[demo] tree: tree 1 expanded: true",
                 "[demo] tree: 8 rows reported", "asking to quit"});
  EXPECT_EQ(Count("Enter State: UpdateError"), 0);
  EXPECT_GE(downloads, 2);  // the newer files and the remote lists
  // The configuration request carries the packaged resource level from the resource store.
  EXPECT_EQ(Count("StartMobileConfigReqGet"), Count("&level=20&"));
  EXPECT_GE(Count("&level=20&"), 1);
  EXPECT_TRUE(std::filesystem::exists(data_.path() / "scriptspak" / "android" / "game.pak"));

  ASSERT_EQ(Run(ORV_DEMO_SERVER, &downloads), StopReason::kQuitRequested);
  EXPECT_EQ(downloads, 0);
  EXPECT_EQ(Count("Enter State: FileDownload"), 0);
  ExpectInOrder({"Enter State: ConfigRequest", "Enter State: UpdateFinish",
                 "[demo] cookies saved and read back: runs=2",
                 "[demo] game logic: game package 2 (downloaded by the update)", "[demo] Stop"});
  EXPECT_EQ(Count("[demo] Stop"), 1);
}

TEST_F(ClientCoreTest, TheUpdateWritesTheBarTextIntoThePanelsRichText) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  std::shared_ptr<UGUIRichText> bar;
  ASSERT_TRUE(RunUntil(core, [&] {
    auto panel = UILoadPanel::Instance();
    auto node = panel ? panel->Node("root/process_text") : nullptr;
    bar = node ? node->GetComponent<UGUIRichText>() : nullptr;
    return bar && bar->text() != "0 %";
  }));
  EXPECT_EQ(bar->fontSize(), 15);
  EXPECT_EQ(bar->alignment(), USRTTextAnchor::MiddleCenter);
  EXPECT_EQ(bar->color(), host::Color::white());
  ASSERT_TRUE(RunUntil(core, [&] { return Count("Enter State: UpdateFinish") > 0; }));
  // "[b]" is no tag of the rich text: it stays in the text as written.
  EXPECT_EQ(bar->text(), "[b]更新中...");
  core.Shutdown();
}

TEST_F(ClientCoreTest, TheLoadingBarCarriesTheBundlesParticleEffect) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  EXPECT_TRUE(host::BuiltinResources::FindShader("K7/ModelEffect/DissolveEffect"));
  EXPECT_TRUE(host::BuiltinResources::LoadTexture("Textures/DissolveMap3"));
  std::shared_ptr<host::SceneObject> effect;
  ASSERT_TRUE(RunUntil(core, [&] {
    auto panel = UILoadPanel::Instance();
    effect = panel && panel->IsShowComplete ? panel->_effectLoading01 : nullptr;
    return host::Alive(effect);
  }));
  EXPECT_FALSE(effect->activeSelf());
  const auto renderers = effect->GetComponentsInChildren<host::ParticleSystemRenderer>(true);
  ASSERT_EQ(renderers.size(), 2u);
  for (const auto& r : renderers) {
    EXPECT_EQ(r->sortingOrder(), 9);
    auto material = r->sharedMaterial();
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->shader());
    EXPECT_EQ(material->shader()->name(), "K7/Particles/Additive");
  }
  // Shown by the logic, it plays: sparks by rate, the glow by its burst.
  effect->SetActive(true);
  for (int i = 0; i < 10; ++i) core.Frame(kDt);
  const auto systems = effect->GetComponentsInChildren<host::ParticleSystem>(true);
  ASSERT_EQ(systems.size(), 2u);
  for (const auto& ps : systems) {
    EXPECT_TRUE(ps->isPlaying()) << ps->name();
    EXPECT_GT(ps->particleCount(), 0) << ps->name();
  }
  core.Shutdown();
}

TEST_F(ClientCoreTest, TheDemoShowsItsWindowAndClosesIt) {
  ASSERT_EQ(Run(ORV_DEMO_SERVER, nullptr), StopReason::kQuitRequested);
  ExpectInOrder({"[demo] OnCreateUiManager", "[demo] window __OnDisplay",
                 "[demo] window __UpdateControls demo_window",
                 "[demo] window __UpdateControls background", "[demo] window __UpdateControls icon",
                 "[demo] window __InitGameUIPanel", "[demo] window __OnShow",
                 "[demo] window __LateCallback", "[demo] window __OnNextDisplay",
                 "[demo] window __OnClose", "[demo] Stop"});
  // The engine frame of the first line holding `part`.
  auto frame_of = [this](const std::string& part) {
    for (const auto& l : Lines()) {
      if (l.find(part) == std::string::npos) continue;
      auto at = l.find("(engine frame ");
      if (at != std::string::npos) return std::stoi(l.substr(at + 14));
    }
    return -1;
  };
  const int built = frame_of("window __OnDisplay");
  ASSERT_GT(built, 0);
  EXPECT_EQ(frame_of("window __UpdateControls icon"), built);
  EXPECT_EQ(frame_of("window __InitGameUIPanel"), built);
  EXPECT_GE(frame_of("window __LateCallback"), built + 2);
  EXPECT_EQ(frame_of("window __OnNextDisplay"), frame_of("window __LateCallback"));
  EXPECT_EQ(Count("window __OnRemove"), 0);
  EXPECT_EQ(Count("err happens"), 0);
}

// The demo window's widgets come from its template and the logic answers them.
TEST_F(ClientCoreTest, TheDemoWindowsWidgetsAnswerTheLogic) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  // The component T of the window's object of that name.
  auto live = []<typename T>(const char* name, T*) -> std::shared_ptr<T> {
    for (const auto& c : host::Object::LiveObjects<T>())
      if (c->name() == name && !c->destroyed() && c->gameObject()->activeInHierarchy()) return c;
    return nullptr;
  };
  ASSERT_TRUE(RunUntil(core, [&] { return Count("window: \"Adventurer's Pack\"") == 1; }));
  EXPECT_EQ(Count("window: \"Adventurer's Pack\", slider at 60, name \"Aria the Brave\""), 1);
  EXPECT_EQ(UILoadPanel::Instance(), nullptr) << "the game closed the loading panel";
  auto button = live("button", static_cast<UGUIButton*>(nullptr));
  auto toggle = live("toggle", static_cast<UGUIToggle*>(nullptr));
  auto slider = live("slider", static_cast<UGUISlider*>(nullptr));
  auto gem = live("icon_gem", static_cast<UGUISprite*>(nullptr));
  ASSERT_TRUE(button && toggle && slider && gem);
  EXPECT_EQ(button->spriteState().pressedSprite->name(), "btn_pressed");
  ASSERT_TRUE(gem->Grey());
  ASSERT_TRUE(gem->material() && gem->material()->shader());
  EXPECT_EQ(gem->material()->shader()->name(), "UI/ImageGreyShader") << "shipped in its bundle";
  host::PointerEventData click(nullptr);
  button->OnPointerClick(click);
  toggle->OnPointerClick(click);
  slider->SetValue(80);
  core.Frame(kDt);
  EXPECT_EQ(Count("window: the bag opens"), 1);
  EXPECT_EQ(Count("window: loot on its own false"), 1);
  EXPECT_EQ(Count("window: volume 80"), 1);
  core.Shutdown();
}

TEST_F(ClientCoreTest, TheDemoPlaysMusicAndTwoSoundsAndSavesAScreenshot) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  ASSERT_TRUE(RunUntil(core, [&] { return Count("asking to quit") > 0; }));
  // The journal goes with the engine: it is read before the shutdown.
  std::vector<std::string> heard;
  for (const auto& e : host::AudioJournal::entries())
    if (e.event == host::AudioEvent::Play) heard.push_back(e.source + " " + e.clip);
  core.Shutdown();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"BackGroundMusic_0 demo_bgm", "DefaultSound_1 demo_click",
                                      "DefaultSound_2 demo_open"}));
  ExpectInOrder({"[demo] sounds: music started, click on source 1, open on source 2",
                 "[demo] screenshot saved: 1080x1920", "asking to quit"});
  const auto folder = data_.path() / "DCIM" / "Screenshots";
  std::vector<std::filesystem::path> pngs;
  if (std::filesystem::exists(folder))
    for (const auto& f : std::filesystem::directory_iterator(folder)) pngs.push_back(f.path());
  ASSERT_EQ(pngs.size(), 1u);
  EXPECT_TRUE(pngs[0].filename().string().starts_with("Screenshot_"));
  std::ifstream in(pngs[0], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto picture = host::image::Decode(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1080);
  EXPECT_EQ(picture->height, 1920);
}

// The demo switches the gray and blur screens and a delayed distortion ring on the main camera
// and calls the switchboard's Update each frame: one frame's draw log shows the three passes, in
// the camera's image chain, and the ring ends by itself.
TEST_F(ClientCoreTest, TheDemosScreenEffectsDrawTheirPassesOnTheMainCamera) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  auto passes = [] {
    std::vector<std::string> shaders;
    for (const auto* op : host::DrawLog::OfKind(host::DrawOpKind::Blit)) {
      if (op->material && op->material->shader()) shaders.push_back(op->material->shader()->name());
    }
    return shaders;
  };
  const std::vector<std::string> all{"K7/ScreenEffect/GrayScreen_Effect_Shader",
                                     "K7/ScreenEffect/BlurScreen_Effect_Shader",
                                     "K7/ScreenEffect/ScreenDistortionEffect"};
  ASSERT_TRUE(RunUntil(core, [&] { return passes() == all; }))
      << "never drew the three passes in one frame";
  ASSERT_TRUE(RunUntil(core, [&] { return Count("[demo] screen distortion ended") > 0; }));
  ASSERT_TRUE(RunUntil(core, [&] { return Count("[demo] screen effects off") > 0; }));
  core.Frame(kDt);
  EXPECT_TRUE(passes().empty());
  ExpectInOrder({"[demo] screen effects on: gray, blur and a distortion ring",
                 "[demo] screen distortion ended"});
  EXPECT_EQ(Count("[demo] screen distortion ended"), 1);
  core.Shutdown();
}

// The first run's step log goes through the host's GET to the demo server, its values encoded,
// and the answer comes back to the message receiver.
TEST_F(ClientCoreTest, TheFirstRunsStepLogReachesTheDemoServer) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  ASSERT_TRUE(RunUntil(core, [&] { return Count("HttpGetResponse callback response = ") > 0; }));
  const auto logs = core.server()->stepLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("ditch_name="), std::string::npos);
  EXPECT_NE(logs[0].find("&ac=init_loading"), std::string::npos);
  EXPECT_EQ(logs[0].find(' '), std::string::npos) << logs[0];
  EXPECT_EQ(Count("HttpGetResponse callback response = <2 chars>"), 1);  // the server's "ok"
  core.Shutdown();
}

// With the error display and the uploads on, a Lua error is reported to the demo server once
// and shows in the error window.
TEST_F(ClientCoreTest, ALuaErrorIsReportedOnceAndShownInTheErrorWindow) {
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot()) << core.error();
  ASSERT_TRUE(RunUntil(core, [&] { return Count("[demo] update called") > 0; }));
  StatHelper::SetNeedShowErrorWindow(true);
  StatHelper::SetUploadLuaError(true);
  for (int i = 0; i < 2; ++i) LuaScriptMgr::Instance().DoString("error('e2e boom')");
  ASSERT_TRUE(RunUntil(core, [&] { return !core.server()->errorReports().empty(); }));
  ASSERT_TRUE(RunUntil(core, [&] { return Count("upload error log success") > 0; }));
  const auto reports = core.server()->errorReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("code_type=lua"), std::string::npos);
  EXPECT_NE(reports[0].find("e2e%20boom"), std::string::npos);
  ASSERT_TRUE(RunUntil(core, [&] {
    const auto* w = host::Gui::lastPass().Find(host::GuiElementKind::Window, "error");
    return w != nullptr;
  }));
  bool shown = false;
  for (const auto& e : host::Gui::lastPass().elements) {
    shown |= e.kind == host::GuiElementKind::Label && e.text.find("e2e boom") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  StatHelper::ResetForTest();
  core.Shutdown();
}

// The demo package with the performance switches of its engine configuration on, and the log
// agents that write the performance log.
std::string PackageWithPerformanceSwitches(const test::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path package = fs::path(dir.str()) / "package";
  fs::copy(ORV_DEMO_PACKAGE, package, fs::copy_options::recursive);
  const fs::path config = package / "scriptspak" / "engineconfig.lua";
  std::ifstream in(config);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const std::string key :
       {"print_performance_log", "print_fps_static", "print_mem_static", "log_by_agent_write"}) {
    const size_t at = text.find(key + " = 0");
    EXPECT_NE(at, std::string::npos) << key;
    if (at != std::string::npos) text.replace(at, key.size() + 4, key + " = 1");
  }
  std::ofstream(config, std::ios::trunc) << text;
  return package.string();
}

TEST_F(ClientCoreTest, WithThePerformanceSwitchesOnAForcedReportReachesThePerformanceLog) {
  test::TempDir scratch;
  ClientOptions options = Options();
  options.package_dir = PackageWithPerformanceSwitches(scratch);
  ClientCore core(options);
  ASSERT_TRUE(core.Boot()) << core.error();
  ASSERT_TRUE(RunUntil(core, [&] { return Count("[demo] update called") > 0; }));
  LuaScriptMgr::Instance().DoString(
      "local p = StatManager.PerformanceModule.Instance() "
      "p:StartLuaMarkTime(1, 'demo section') p:EndLuaMarkTime(1) "
      "p:PrintLog(true)");
  core.Shutdown();
  std::ifstream in(std::filesystem::path(data_.str()) / "game_performance.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The used memory is the process's resident set: never 0 in a real run.
  const size_t mem = log.find("Mem|Reserved:");
  ASSERT_NE(mem, std::string::npos) << log;
  EXPECT_NE(log.compare(mem, 15, "Mem|Reserved:0|"), 0);
  for (const char* part :
       {"Plinth|Lua:", "PrintPlinthClassCount_end", "**********frame_monitor**************",
        "demo section", "**********memory_monitor**************", "current_memory", "total_texture",
        "HeapUsedMem"}) {
    EXPECT_NE(log.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(log.find("n/a%"), std::string::npos);
}

TEST_F(ClientCoreTest, UpdateErrorStopsTheEngineWithAnError) {
  test::TempDir server;
  // The configuration server says it failed to make the configuration.
  server.Write("config_reply.txt",
               "velmoro_json_start:{\"status\": 1, \"zip_mode\": 0, \"diff_file_list\": {}}"
               "velmoro_json_end\nvelmoro_lua_start:MobileTable = {}velmoro_lua_end\n");
  EXPECT_EQ(Run(server.str()), StopReason::kEngineError);
  EXPECT_GE(Count("Enter State: UpdateError"), 1);
  EXPECT_EQ(Count("[demo] start"), 0);
}

// A package refused at game start used to leave the engine idling for ever.
TEST_F(ClientCoreTest, DamagedDownloadedPackageStopsTheRunAndIsForgotten) {
  ASSERT_EQ(Run(ORV_DEMO_SERVER), StopReason::kQuitRequested);
  const auto pak = data_.path() / "scriptspak" / "android" / "game.pak";
  ASSERT_TRUE(std::filesystem::exists(pak));
  std::filesystem::resize_file(pak, 100);

  std::string error;
  EXPECT_EQ(Run(ORV_DEMO_SERVER, nullptr, &error), StopReason::kEngineError);
  EXPECT_TRUE(error.starts_with("script package game.pak is damaged: ")) << error;
  ExpectInOrder({"LuaLoader Reload Pak", "/scriptspak/android/game.pak Reaad Faileddd",
                 "[keypath] The game cannot start: script package game.pak is damaged",
                 "[keypath] xClientProxy_OnQuitGame_begin",
                 "[keypath] xClientProxy_OnQuitGame_end"});
  EXPECT_EQ(Count("[demo] start"), 0);
  EXPECT_EQ(Count("its record is reset so the next update fetches it again"), 1);

  // Its record gone, the packaged copy serves until an update brings the file again.
  ASSERT_EQ(Run(ORV_DEMO_SERVER), StopReason::kQuitRequested);
  EXPECT_EQ(Count("[demo] game logic: game package 1 (packaged)"), 1);
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo's update content from a test server that holds the reply of one file at a gate until
// the test opens it (a stalled transfer).
class HeldUpdate {
 public:
  explicit HeldUpdate(const std::string& held) {
    namespace fs = std::filesystem;
    std::string reply = ReadFile(fs::path(ORV_DEMO_SERVER) / "config_reply.txt");
    const std::string root = server_.Url("/res");
    for (auto at = reply.find("{RES_ROOT}"); at != std::string::npos; at = reply.find("{RES_ROOT}"))
      reply.replace(at, 10, root);
    server_.Route("/config", test::Scenario{.body = reply, .content_type = "text/plain"});
    const fs::path res = fs::path(ORV_DEMO_SERVER) / "res";
    for (const auto& e : fs::recursive_directory_iterator(res)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), res).generic_string();
      test::Scenario file{.body = ReadFile(e.path())};
      for (const std::string& route : {"/res/" + rel, "/res//" + rel}) {
        if (rel != held) {
          server_.Route(route, file);
          continue;
        }
        server_.Route(route, [this, file](const test::RecordedRequest&) {
          gate_.Wait();
          answered_ = true;
          return file;
        });
      }
    }
  }
  ~HeldUpdate() { gate_.Open(); }

  std::string ConfigUrl() const { return server_.Url("/config"); }
  bool held() { return gate_.waiting() > 0; }
  void Release() { gate_.Open(); }
  bool answered() const { return answered_.load(); }

 private:
  // The gate outlives the server, whose stop waits for the handler held at it.
  test::Gate gate_;
  std::atomic<bool> answered_{false};
  test::HttpServer server_;
};

// Regression: a quit while a download was stalled waited for the transfer's whole time-out.
TEST_F(ClientCoreTest, QuitDoesNotWaitForAStalledDownload) {
  HeldUpdate update("scriptspak/android/game.pak");
  ClientCore core(Options(update.ConfigUrl()));
  ASSERT_TRUE(core.Boot());
  ASSERT_TRUE(RunUntil(core, [&] { return update.held(); }));
  core.Shutdown();  // the quit sequence, the workers joined: all while the reply is held
  EXPECT_FALSE(update.answered());
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_end"), 1);
  EXPECT_EQ(Count("http request stopped /scriptspak/android/game.pak"), 1);
  // The stopped download may still be reported to its caller as failed, never as done.
  EXPECT_EQ(Count("EachFileDownloadComplete: /scriptspak/android/game.pak SUCCESS"), 0);
}

TEST_F(ClientCoreTest, PauseAndResumeInTheMiddleOfADownloadCompleteTheUpdate) {
  struct Probe : host::Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
  };
  HeldUpdate update("scriptspak/android/game.pak");
  ClientCore core(Options(update.ConfigUrl()));
  ASSERT_TRUE(core.Boot());
  auto probe = host::SceneObject::Find("MainCamera")->AddComponent<Probe>();
  ASSERT_TRUE(RunUntil(core, [&] { return update.held(); }));
  core.Pause();
  update.Release();  // the bytes arrive while the game is in the background
  while (!update.answered()) std::this_thread::yield();
  core.Resume();
  ASSERT_TRUE(RunUntil(core, [&] { return core.state() != StopReason::kRunning; }));
  EXPECT_EQ(core.state(), StopReason::kQuitRequested) << core.error();
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  core.Shutdown();
  ExpectInOrder({"EachFileDownloadComplete: /scriptspak/android/game.pak SUCCESS",
                 "Enter State: UpdateFinish",
                 "[demo] game logic: game package 2 (downloaded by the update)", "[demo] Stop"});
}

TEST_F(ClientCoreTest, SigintRunsTheQuitSequenceOnce) {
  RunnerSignals::Install();
  ClientCore core(Options());
  ASSERT_TRUE(core.Boot());
  ASSERT_TRUE(RunUntil(core, [&] { return Count("[demo] start") > 0; }));
  raise(SIGINT);  // the process goes on: the runner quits between frames
  EXPECT_EQ(RunnerSignals::QuitSignal(), SIGINT);
  EXPECT_EQ(RunnerSignals::ExitStatus(RunnerSignals::QuitSignal()), 130);
  core.Shutdown();
  RunnerSignals::Uninstall();
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_begin"), 1);
  EXPECT_EQ(Count("[demo] Stop"), 1);
  EXPECT_EQ(Count("[keypath] xClientProxy_OnQuitGame_end"), 1);
}

TEST(RunnerSignalsDeathTest, ASecondQuitSignalExitsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RunnerSignals::Install();
        raise(SIGTERM);
        raise(SIGTERM);
        _exit(0);
      },
      ::testing::ExitedWithCode(143), "");
}

TEST(FramePacer, AStallIsNotMadeUpForWithFramesBackToBack) {
  using Clock = FramePacer::Clock;
  const auto t0 = Clock::time_point{};
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.1));
  FramePacer pacer(10, t0);
  EXPECT_EQ(pacer.next(), t0);
  pacer.FrameStarted(t0);
  EXPECT_EQ(pacer.next(), t0 + period);
  pacer.FrameStarted(t0 + period + std::chrono::milliseconds(5));  // a little late: no drift
  EXPECT_EQ(pacer.next(), t0 + 2 * period);
  const auto after_stall = t0 + std::chrono::seconds(12);
  pacer.FrameStarted(after_stall);
  EXPECT_EQ(pacer.next(), after_stall + period);
}

}  // namespace
}  // namespace orv::app
