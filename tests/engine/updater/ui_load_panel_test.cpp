#include "engine/updater/ui_load_panel.h"

#include <gtest/gtest.h>

#include "engine/core/common_proxy.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/updater/ui_load_panel_control.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "host/screen/screen.h"
#include "host/tween/tween_manager.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

class UILoadPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    host::Screen::SetResolution(1080, 1920, true);
  }
  void TearDown() override {
    if (auto p = UILoadPanel::Instance()) p->OnClose();
    host::Host::Reset();
    LuaScriptMgr::DestroyInstance();
    CommonProxy::ClearSlots();
    host::Screen::Reset();
  }
  std::shared_ptr<UILoadPanel> Open() {
    return UILoadPanel::OpenLoadingView(nullptr, [this] { ++completes; });
  }
  test::TempDir dir;
  int completes = 0;
};

TEST_F(UILoadPanelTest, OpensOnceWithItsTreeAndRunsReadyFunctionsOnce) {
  int ready = 0, loading = 0;
  UILoadPanelControl::RegisterLoadingFunction([&] { ++loading; });
  auto panel = UILoadPanel::OpenLoadingView([&] { ++ready; }, nullptr);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->IsShowComplete);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(loading, 1);
  EXPECT_EQ(UILoadPanelControl::PendingCount(), 0u);
  for (const char* path :
       {"root", "root/loading_bg", "root/logo", "root/process_bg", "root/process_bg/process_fg",
        "root/process_text", "Load", "tips", "healthTipsLabel"}) {
    EXPECT_TRUE(panel->Node(path)) << path;
  }
  auto fg = panel->Node("root/process_bg/process_fg")->GetComponent<UILoadPanelRect>();
  EXPECT_EQ(fg->pivot.x, 0);
  EXPECT_EQ(fg->anchorMax.x, 1);
  EXPECT_FALSE(panel->Node("root/logo")->activeSelf());  // no logo picture
  // A second open returns the open panel and runs nothing again.
  EXPECT_EQ(UILoadPanel::OpenLoadingView([&] { ++ready; }, nullptr), panel);
  panel->ReadyCallBack();
  EXPECT_EQ(loading, 1);
  EXPECT_TRUE(panel->IsCircleShown());
  EXPECT_TRUE(panel->CircleTween);
  panel->ShowLoadCircle(false);
  EXPECT_FALSE(panel->CircleTween);
}

TEST_F(UILoadPanelTest, BackgroundScaleFollowsScreenShape) {
  struct Case {
    int w, h;
    float scale;
  };
  for (const Case& c :
       {Case{1080, 2160, 2.0f / 1.775f}, Case{1000, 1750, 1.0f}, Case{1000, 1500, 1.775f / 1.5f}}) {
    host::Screen::SetResolution(c.w, c.h, false);
    auto panel = Open();
    EXPECT_NEAR(panel->Node("root/loading_bg")->transform()->localScale().x, c.scale, 1e-5);
    panel->OnClose();
    EXPECT_FALSE(UILoadPanel::Instance());
  }
}

TEST_F(UILoadPanelTest, ProgressMovesTowardTargetAndReportsEnd) {
  auto panel = Open();
  EXPECT_FLOAT_EQ(panel->m_TotalProcess, 0.1f);
  for (int i = 0; i < 20; ++i) host::Host::Frame(0.3);
  EXPECT_FLOAT_EQ(panel->m_CurrentProcess, 0.1f);  // stops at the target, no end
  EXPECT_FALSE(panel->GetIsProcessEnd());
  // A lower target pulls the bar back at the next step.
  panel->StartProcess(0.05f);
  host::Host::Frame(0.3);
  EXPECT_FLOAT_EQ(panel->m_CurrentProcess, 0.05f);
  // Frames of 0.02 s: a step every third frame of about 0.06.
  panel->StartProcess(1);
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  EXPECT_FLOAT_EQ(panel->m_CurrentProcess, 0.05f);
  host::Host::Frame(0.02);
  EXPECT_NEAR(panel->m_CurrentProcess, 0.11f, 1e-4);
  panel->EndProcess();
  int frames = 0;
  while (!panel->GetIsProcessEnd() && frames < 100) {
    host::Host::Frame(0.3);
    ++frames;
    EXPECT_LE(panel->m_CurrentProcess, 1.0f);
  }
  EXPECT_TRUE(panel->GetIsProcessEnd());
  EXPECT_FLOAT_EQ(panel->FillScale(), 1.0f);
  EXPECT_EQ(completes, 0);  // the next frame
  host::Host::Frame(0.3);
  EXPECT_EQ(completes, 1);
  // Clearing the end (a restarted update) runs the bar to a new end.
  panel->SetIsProcessEnd(false);
  panel->EndProcess();
  for (int i = 0; i < 5 && !panel->GetIsProcessEnd(); ++i) host::Host::Frame(0.3);
  EXPECT_TRUE(panel->GetIsProcessEnd());
}

TEST_F(UILoadPanelTest, QuestionAnswersOnlyTheLastOneOnce) {
  auto panel = Open();
  std::vector<std::string> answers;
  panel->ShowConfirmUpdateButton(true, 3145728,
                                 [&](bool a) { answers.push_back(a ? "1y" : "1n"); });
  EXPECT_NE(panel->QuestionText().find("3.00MB)"), std::string::npos) << panel->QuestionText();
  panel->ShowConfirmUpdateButton(true, 1024, [&](bool a) { answers.push_back(a ? "2y" : "2n"); });
  EXPECT_TRUE(panel->ClickQuestionButton("_rightButton"));
  EXPECT_FALSE(panel->IsQuestionShown());
  panel->ContinueUpdate(false);
  EXPECT_FALSE(panel->ClickQuestionButton("other"));
  EXPECT_EQ(answers, (std::vector<std::string>{"2y"}));
}

class UILoadPanelLuaTest : public UILoadPanelTest {
 protected:
  void SetUp() override {
    UILoadPanelTest::SetUp();
    LuaBinder::Reset();
    LuaBinder::Bind(LuaScriptMgr::Instance().L());
    while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  }
  void TearDown() override {
    UILoadPanelTest::TearDown();
    LuaBinder::Reset();
  }
  void Run(const char* code) {
    LuaScriptMgr& mgr = LuaScriptMgr::Instance();
    int top = lua_gettop(mgr.L());
    std::string err;
    EXPECT_TRUE(mgr.state().DoBuffer(code, "panel_script", &err)) << err;
    EXPECT_EQ(lua_gettop(mgr.L()), top);
  }
};

TEST_F(UILoadPanelLuaTest, ScriptsDriveThePanelThroughItsSurface) {
  dir.Write("streaming/misc/loading.lua", "opened_by_script = true");
  Run(R"(
    readied = 0
    local p = UILoadPanel.OpenLoadingView("x", function() readied = readied + 1 end)
    assert(p == UILoadPanel.Instance)
    assert(readied == 1, "ready " .. readied)
    assert(opened_by_script == true)
    assert(p.CircleTween ~= nil, "the circle turns")
    p:StartProcess(0.5, "")
    assert(p.m_TotalProcess == 0.5)
    assert(p.OS == "android")
    p.IsProcessEnd = false
    assert(UILoadPanel.ReadLoadingModuleString("no_such_key", "fallback") == "fallback")
    -- the callbacks: made from Lua functions, read back, run by the panel
    ended = 0
    UILoadPanel.complete = UILoadPanel.LoadPanelLoadedComplete(function() ended = ended + 1 end)
    assert(UILoadPanel.complete ~= nil)
    UILoadPanel.readyloading = function() readied = readied + 10 end
    p:ReadyCallBack()
    assert(readied == 11 and UILoadPanel.readyloading == nil, "ready runs once")
    p:EndProcess()
    -- Instance is writable
    UILoadPanel.Instance = nil
    assert(UILoadPanel.Instance == nil)
    UILoadPanel.Instance = p
    assert(UILoadPanel.Instance == p)
  )");
  for (int i = 0; i < 20; ++i) host::Host::Frame(0.3);
  Run(R"(
    assert(ended == 1, "complete ran " .. ended)
    UILoadPanel.Instance:OnClose()
    assert(UILoadPanel.Instance == nil and UILoadPanel.complete == nil)
  )");
}

// An empty loading script was taken for a missing one and the packaged copy ran instead.
TEST_F(UILoadPanelLuaTest, AnEmptyLoadingScriptIsRunNotReplaced) {
  dir.Write("streaming/misc/loading.lua", "packaged_ran = true");
  dir.Write("persistent/misc/loading.lua", "");
  Run(R"(
    UILoadPanel.OpenLoadingView("x")
    assert(packaged_ran == nil)
  )");
}

TEST_F(UILoadPanelTest, DestroyUnloadsUnusedAssets) {
  std::string error;
  const std::string path = dir.str() + "/b.assetpk";
  ASSERT_TRUE(host::WriteBundle(path, {{"note", "text", "note.txt", {'h', 'i'}}}, &error)) << error;
  auto bundle = host::AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(bundle->LoadAsset("note"));  // dropped at once: an unused asset
  bundle->Unload(false);
  host::AssetBundle::ResetStats();
  Open()->OnClose();
  EXPECT_EQ(host::AssetBundle::stats().assets_destroyed, 1);
}

}  // namespace
}  // namespace orv
