/*
 * Opens the loading panel on a simulated host and checks its node tree, progress bar, questions,
 * tips, Lua surface and cleanup. Opening builds the tree and runs the ready and loading functions;
 * frames stepped by hand then move the bar until the completion callback fires. The panel, its
 * bundle and its callbacks live in static members, so fixtures close the panel and reset the host
 * between tests. Derived fixtures add script bindings, or a small bundle written on the spot with
 * real touch input.
 */
#include "engine/updater/ui_load_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/client_info.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/lua_bindings.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/updater/ui_load_panel_control.h"
#include "host/activity/desktop_activity.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/files/app_paths.h"
#include "host/image/image_codec.h"
#include "host/input/input_injector.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"
#include "host/render/particle_system_renderer.h"
#include "host/screen/screen.h"
#include "host/tween/tween_manager.h"
#include "host/ui/event_system.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"
#include "host/ui/standalone_input_module.h"
#include "host/ui/ui_component_types.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

class UILoadPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is reset and the paths redirected before anything opens a panel, because opening
    // reads pictures and scripts from those folders.
    host::Host::Reset();
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
    host::Screen::SetResolution(1080, 1920, true);
  }
  void TearDown() override {
    // The panel is closed while the host and the script manager still exist; resetting them first
    // would pull them away from under its cleanup.
    if (auto p = UILoadPanel::Instance()) p->OnClose();
    host::Host::Reset();
    LuaScriptMgr::DestroyInstance();
    CommonProxy::ClearSlots();
    host::Screen::Reset();
  }
  std::shared_ptr<UILoadPanel> Open() {
    // Passes no ready function and counts completions, so a test can tell a finished bar from a
    // reported one.
    return UILoadPanel::OpenLoadingView(nullptr, [this] { ++completes; });
  }
  test::TempDir dir;
  int completes = 0;
};

TEST_F(UILoadPanelTest, OpensOnceWithItsTreeAndRunsReadyFunctionsOnce) {
  int ready = 0, loading = 0;
  // Registered before the panel opens, since opening is what runs the pending functions and
  // empties the list.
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
  auto fg = host::RectTransform::Of(panel->Node("root/process_bg/process_fg")->transform().get());
  ASSERT_TRUE(fg);
  // With the pivot at the left edge, scaling the fill makes it grow to the right. The stretched
  // anchors and a size delta of 0 give it the full width of its parent.
  EXPECT_EQ(fg->pivot().x, 0);
  EXPECT_EQ(fg->anchorMax().x, 1);
  EXPECT_EQ(fg->sizeDelta(), host::Vector2(0, 20));
  EXPECT_EQ(panel->transform()->parent(), nullptr);  // no UI root
  // Sprites come in the order background, bar, fill, circle, logo, so index 4 is the logo.
  EXPECT_FALSE(panel->Sprites()[4]->enabled());      // no logo picture
  EXPECT_TRUE(panel->Sprites()[0]->enabled());
  // The tip lines are labels of the built-in font, the bar text a rich text.
  auto tips = panel->Node("tips")->GetComponent<UGUILabel>();
  ASSERT_TRUE(tips);
  EXPECT_EQ(tips->FontName(), "Arial.ttf");
  EXPECT_EQ(tips->fontSize(), 20);
  EXPECT_EQ(tips->alignment(), host::TextAnchor::MiddleCenter);
  EXPECT_TRUE(panel->Node("healthTipsLabel")->GetComponent<UGUILabel>());
  panel->ShowTips("fetching");
  EXPECT_EQ(panel->TipsText(), "fetching");
  EXPECT_EQ(tips->text(), "fetching");
  EXPECT_EQ(panel->ProcessText(), "[b]更新中...");  // Init ran in the creation step
  // A second open returns the open panel and runs nothing again.
  EXPECT_EQ(UILoadPanel::OpenLoadingView([&] { ++ready; }, nullptr), panel);
  // The ready and loading functions were used up by the opening, so a repeated call finds nothing
  // to run.
  panel->ReadyCallBack();
  EXPECT_EQ(loading, 1);
  EXPECT_TRUE(panel->IsCircleShown());
  EXPECT_TRUE(panel->CircleTween);
  panel->ShowLoadCircle(false);
  // Hiding the circle must also drop its tween, or it would keep turning unseen.
  EXPECT_FALSE(panel->CircleTween);
}

TEST_F(UILoadPanelTest, ALoadingFunctionTakenBackDoesNotRun) {
  std::vector<std::string> ran;
  const int first = UILoadPanelControl::RegisterLoadingFunction([&] { ran.push_back("first"); });
  const int second = UILoadPanelControl::RegisterLoadingFunction([&] { ran.push_back("second"); });
  // An empty function is not registered and gets 0, which therefore works as "no registration" and
  // cannot be removed either.
  EXPECT_EQ(UILoadPanelControl::RegisterLoadingFunction(nullptr), 0);
  EXPECT_NE(first, second);
  // Removal reports whether the function was still pending, so a second removal of the same id
  // gives false.
  EXPECT_TRUE(UILoadPanelControl::RemoveLoadingFunction(first));
  EXPECT_FALSE(UILoadPanelControl::RemoveLoadingFunction(first));
  EXPECT_FALSE(UILoadPanelControl::RemoveLoadingFunction(0));
  // Runs what is still registered and forgets it, which is why the second id can no longer be
  // removed afterwards.
  UILoadPanelControl::Loading();
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  EXPECT_FALSE(UILoadPanelControl::RemoveLoadingFunction(second));  // spent
  EXPECT_EQ(&UILoadPanelControl::Instance(), &UILoadPanelControl::Instance());
}

// The forced update only logged; the host is asked to open the address and keeps the request.
TEST_F(UILoadPanelTest, ForceUpdateAsksTheHostToOpenTheUpdateAddress) {
  std::vector<std::string> lines;
  // The activity's log sink refers to a local vector, so the activity has to be uninstalled before
  // this test returns.
  auto activity = std::make_shared<host::DesktopActivity>(
      [&](std::string_view line) { lines.emplace_back(line); });
  host::Activity::Install(activity);
  // The address is a static shared with other tests and is put back at the end.
  const std::string saved = ClientInfo::forceUpdateUrl;
  ClientInfo::forceUpdateUrl = "https://example.invalid/update";
  auto panel = Open();
  ASSERT_TRUE(panel);
  panel->ForceUpdate();
  EXPECT_EQ(activity->OpenedUrls(), std::vector<std::string>{"https://example.invalid/update"});
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("openURL") != std::string::npos;
  EXPECT_TRUE(logged);
  ClientInfo::forceUpdateUrl = saved;
  host::Activity::Install(nullptr);
}

TEST_F(UILoadPanelTest, BackgroundScaleFollowsScreenShape) {
  struct Case {
    int w, h;
    float scale;
  };
  // The scale depends on height divided by width. 2160 / 1080 = 2 exceeds 1.775 and gives about
  // 1.127; 1500 / 1000 = 1.5 is clearly wider and gives about 1.183. The middle case, 1.75, stays
  // at 1 and is not scaled by 1.775 / 1.75.
  for (const Case& c :
       {Case{1080, 2160, 2.0f / 1.775f}, Case{1000, 1750, 1.0f}, Case{1000, 1500, 1.775f / 1.5f}}) {
    // Set before opening, because the panel works out its scale while it is being built.
    host::Screen::SetResolution(c.w, c.h, false);
    auto panel = Open();
    EXPECT_NEAR(panel->Node("root/loading_bg")->transform()->localScale().x, c.scale, 1e-5);
    panel->OnClose();
    EXPECT_FALSE(UILoadPanel::Instance());
  }
}

TEST_F(UILoadPanelTest, ProgressMovesTowardTargetAndReportsEnd) {
  auto panel = Open();
  // A fresh panel already aims at 0.1, so the bar moves before anyone calls StartProcess.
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
  // Two frames make 0.04 s, which is not yet enough for a step, so the bar has not moved.
  EXPECT_FLOAT_EQ(panel->m_CurrentProcess, 0.05f);
  host::Host::Frame(0.02);
  // The third frame brings the collected time to 0.06 s, and the bar advances by about that much:
  // 0.05 + 0.06 = 0.11.
  EXPECT_NEAR(panel->m_CurrentProcess, 0.11f, 1e-4);
  panel->EndProcess();
  int frames = 0;
  // The limit of 100 frames turns a bar that never ends into a failed expectation instead of a
  // hanging test.
  while (!panel->GetIsProcessEnd() && frames < 100) {
    host::Host::Frame(0.3);
    ++frames;
    // The last step may be larger than the remaining distance, so the value has to be held at 1.
    EXPECT_LE(panel->m_CurrentProcess, 1.0f);
  }
  EXPECT_TRUE(panel->GetIsProcessEnd());
  EXPECT_FLOAT_EQ(panel->FillScale(), 1.0f);
  EXPECT_EQ(completes, 0);  // the next frame
  host::Host::Frame(0.3);
  EXPECT_EQ(completes, 1);
  // Clearing the end (a restarted update) runs the bar to a new end.
  panel->SetIsProcessEnd(false);
  // The bar stands at 1 already, so a few frames are enough to report the end again.
  panel->EndProcess();
  for (int i = 0; i < 5 && !panel->GetIsProcessEnd(); ++i) host::Host::Frame(0.3);
  EXPECT_TRUE(panel->GetIsProcessEnd());
}

TEST_F(UILoadPanelTest, QuestionAnswersOnlyTheLastOneOnce) {
  auto panel = Open();
  std::vector<std::string> answers;
  // 3145728 bytes are 3 * 1024 * 1024, shown as 3.00MB.
  panel->ShowConfirmUpdateButton(true, 3145728,
                                 [&](bool a) { answers.push_back(a ? "1y" : "1n"); });
  EXPECT_NE(panel->QuestionText().find("3.00MB)"), std::string::npos) << panel->QuestionText();
  // The second question replaces the first, whose callback is dropped without an answer.
  panel->ShowConfirmUpdateButton(true, 1024, [&](bool a) { answers.push_back(a ? "2y" : "2n"); });
  EXPECT_TRUE(panel->ClickQuestionButton("_rightButton"));
  EXPECT_FALSE(panel->IsQuestionShown());
  // The question has been answered, so this late answer finds no callback and must not add "2n".
  panel->ContinueUpdate(false);
  EXPECT_FALSE(panel->ClickQuestionButton("other"));
  EXPECT_EQ(answers, (std::vector<std::string>{"2y"}));
}

// Adds the script bindings to the panel fixture, so Lua code can drive the same panel that the C++
// tests use.
class UILoadPanelLuaTest : public UILoadPanelTest {
 protected:
  void SetUp() override {
    UILoadPanelTest::SetUp();
    LuaBinder::Reset();
    // The list of bindings must be in place before Bind. Registration is then spread over several
    // FrameRegister calls, which the loop runs until it is complete.
    LuaBinder::BindingList = &LuaBindings::Fill;
    LuaBinder::Bind(LuaScriptMgr::Instance().L());
    while (!LuaBinder::register_over) LuaBinder::FrameRegister();
  }
  void TearDown() override {
    // The base part goes first: it closes the panel and destroys the script manager while the
    // bindings still exist.
    UILoadPanelTest::TearDown();
    LuaBinder::Reset();
  }
  void Run(const char* code) {
    LuaScriptMgr& mgr = LuaScriptMgr::Instance();
    // The stack level is compared around the script, so a binding that leaves a value behind fails
    // the test that used it.
    int top = lua_gettop(mgr.L());
    std::string err;
    EXPECT_TRUE(mgr.state().DoBuffer(code, "panel_script", &err)) << err;
    EXPECT_EQ(lua_gettop(mgr.L()), top);
  }
};

TEST_F(UILoadPanelLuaTest, ScriptsDriveThePanelThroughItsSurface) {
  // Opening the panel runs this script, and the global it sets is how the Lua code below sees that
  // it ran.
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
    assert(UILoadPanel.commonalityBundle == nil and p._effectLoading01 == nil, "no bundle")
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
  // Completion is not immediate: the bar first has to reach its end, and the callback runs a frame
  // later. Twenty frames of 0.3 s leave ample room for both.
  for (int i = 0; i < 20; ++i) host::Host::Frame(0.3);
  Run(R"(
    assert(ended == 1, "complete ran " .. ended)
    UILoadPanel.Instance:OnClose()
    assert(UILoadPanel.Instance == nil and UILoadPanel.complete == nil)
  )");
}

// An empty loading script was taken for a missing one and the packaged copy ran instead.
TEST_F(UILoadPanelLuaTest, AnEmptyLoadingScriptIsRunNotReplaced) {
  // Both copies exist, and the one in the persistent folder wins even though it is empty. If the
  // packaged one ran, its global would no longer be nil.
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
  // The returned handle is dropped within the expression, so the asset stays loaded with nobody
  // using it.
  ASSERT_TRUE(bundle->LoadAsset("note"));  // dropped at once: an unused asset
  // Passing false closes the bundle but keeps its loaded asset, leaving it for the panel's cleanup
  // to find.
  bundle->Unload(false);
  // Statistics are cleared after the preparation, so the single destroyed asset counted below
  // comes from closing the panel.
  host::AssetBundle::ResetStats();
  Open()->OnClose();
  EXPECT_EQ(host::AssetBundle::stats().assets_destroyed, 1);
}

// A plain picture of w x h pixels.
std::string Png(int w, int h) {
  // Four bytes per pixel, so 8 x 4 needs 128 bytes. The cast makes the product a size_t before it
  // can overflow an int.
  host::image::Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 200)};
  return host::image::EncodePng(image);
}

TEST_F(UILoadPanelTest, PicturesGiveTheirSizes) {
  // The first pass has a logo picture and the second has none, which covers both the native size
  // and the fallback size.
  for (bool with_logo : {true, false}) {
    SCOPED_TRACE(with_logo ? "with logo" : "without logo");
    for (const char* name : {"loading_bg.png", "process_bg.png", "process_fg.png"}) {
      dir.Write(std::string("streaming/platform/loading/") + name, Png(8, 4));
    }
    dir.Write("streaming/platform/loading/load.png", Png(24, 16));
    if (with_logo) dir.Write("streaming/platform/loading/logo.png", Png(50, 22));
    auto panel = Open();
    const auto sprites = panel->Sprites();  // bg, bar, fill, circle, logo
    for (const auto& sprite : sprites) {
      // Without its picture the logo has no sprite to check; the other four must have one in both
      // passes.
      if (sprite != sprites[4] || with_logo) {
        ASSERT_TRUE(sprite->sprite()) << sprite->name();
      }
    }
    auto size = [](const std::shared_ptr<UGUISprite>& s) {
      return host::RectTransform::Of(s->transform().get())->sizeDelta();
    };
    EXPECT_EQ(size(sprites[3]), host::Vector2(24, 16));  // the circle: native size
    // The logo takes its picture's 50 x 22. Without a picture it keeps 512 x 221 and stays
    // disabled.
    EXPECT_EQ(size(sprites[4]), with_logo ? host::Vector2(50, 22) : host::Vector2(512, 221));
    EXPECT_EQ(sprites[4]->enabled(), with_logo);
    EXPECT_EQ(size(sprites[0]), host::Vector2(640, 1136));  // the layout's, not the picture's
    EXPECT_EQ(size(sprites[1]), host::Vector2(482, 20));
    EXPECT_EQ(sprites[4]->sprite() ? sprites[4]->sprite()->pivot() : host::Vector2(0.5f, 0.5f),
              host::Vector2(0.5f, 0.5f));
    panel->OnClose();
    // Removes the pictures after the panel is closed; otherwise the second pass would still find
    // the logo written by the first.
    std::filesystem::remove_all(dir.path() / "streaming/platform/loading");
  }
}

// The loading bundle's question panel and simple tip, on a UI root with touches.
class UILoadPanelBundleTest : public UILoadPanelTest {
 protected:
  void SetUp() override {
    UILoadPanelTest::SetUp();
    // The bundle's templates name their components by type, so those types must be registered
    // before a template is instantiated.
    host::RegisterUIComponentTypes();
    host::RegisterWorldComponentTypes();
    RegisterUIWidgetTypes();
    UGUIRoot::ResetClassState();
    host::InputInjector::Reset();
    // Written before any panel opens, since the panel looks for its bundle while opening.
    WriteBundle();
    root = host::SceneObject::Create("UI Root")->AddComponent<UGUIRoot>();
    auto es = host::SceneObject::Create("EventSystem");
    es->AddComponent<host::EventSystem>();
    es->AddComponent<host::StandaloneInputModule>();
    // One frame lets the root and the event system start up before a test opens a panel or sends
    // touches.
    host::Host::Frame(0.05);
  }
  void TearDown() override {
    UILoadPanelTest::TearDown();
    UGUIRoot::ResetClassState();
    host::InputInjector::Reset();
  }
  void WriteBundle() {
    const char* panel = R"({"name": "update_info_panel",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "children": [
        {"name": "ct_lab", "rect": {"anchoredPosition": [0, 40], "sizeDelta": [360, 100]},
         "components": [{"type": "UGUILabel"}]},
        {"name": "_rightButton", "rect": {"anchoredPosition": [90, -70], "sizeDelta": [140, 50]},
         "components": [{"type": "UGUISprite"}, {"type": "UGUIButton"}],
         "children": [{"name": "Text", "components": [{"type": "UGUILabel"}],
                       "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]},
        {"name": "_leftButton", "rect": {"anchoredPosition": [-90, -70], "sizeDelta": [140, 50]},
         "components": [{"type": "UGUISprite"}, {"type": "UGUIButton"}],
         "children": [{"name": "Text", "components": [{"type": "UGUILabel"}]}]},
        {"name": "close_button", "rect": {"anchoredPosition": [180, 100], "sizeDelta": [40, 40]},
         "components": [{"type": "UGUISprite"}, {"type": "UGUIButton"}],
         "children": [{"name": "Text", "components": [{"type": "UGUILabel"}]}]}]})";
    const char* effect = R"({"name": "loading01", "children": [
      {"name": "sparks", "components": [{"type": "ParticleSystemRenderer"}]}]})";
    const std::string black = Png(4, 4);
    // The sprite refers to its texture by the name "black_tex", so the two entries in the bundle
    // must be kept in step.
    const char* sprite = R"({"texture": "black_tex", "rect": [0, 0, 4, 4], "pivot": [0.5, 0.5]})";
    auto bytes = [](std::string_view text) {
      return std::vector<uint8_t>(text.begin(), text.end());
    };
    // Writing an empty file creates the platform folder, which has to exist before the bundle is
    // written into it.
    dir.Write("streaming/platform/placeholder", "");
    std::string error;
    ASSERT_TRUE(host::WriteBundle(dir.str() + "/streaming/platform/loading_commonality.assetpk",
                                  {{"update_info_panel", "template", "panel.json", bytes(panel)},
                                   {"loading01", "template", "effect.json", bytes(effect)},
                                   {"black_tex", "texture", "black.png", bytes(black)},
                                   {"black", "sprite", "black.json", bytes(sprite)}},
                                  &error))
        << error;
  }
  // A touch down and up over the component's centre.
  void Tap(const std::shared_ptr<host::Component>& c) {
    auto camera = root->UCamera()->CurrentCamera();
    // Touches are given in screen pixels, so the component's world position is converted through
    // the camera of the UI root.
    const host::Vector2 at =
        host::RectTransformUtility::WorldToScreenPoint(camera.get(), c->transform()->position());
    host::InputInjector::Down(0, at);
    // A frame between down and up lets the input module see the press before the release; together
    // they make a click.
    host::Host::Frame(0.05);
    host::InputInjector::Up(0, at);
    host::Host::Frame(0.05);
  }
  std::shared_ptr<UGUIButton> Button(UILoadPanel& panel, const char* name) {
    // Gives null both for a missing child and for a child without a button, so callers must test
    // the result.
    auto found = PluginStaticFunction::GetChild(panel.updateInfoPanel(), name, false, true);
    return found ? found->GetComponent<UGUIButton>() : nullptr;
  }
  std::shared_ptr<UGUIRoot> root;
};

TEST_F(UILoadPanelBundleTest, QuestionButtonsOfTheBundleAnswerWhenTapped) {
  auto panel = Open();
  ASSERT_TRUE(UILoadPanel::commonalityBundle);
  EXPECT_EQ(panel->transform()->parent(), root->transform());
  struct Case {
    const char* button;
    const char* answer;
  };
  // One panel serves the three questions in turn, so each answer must also leave it ready to be
  // asked again. The close button counts as a refusal.
  for (const Case& c :
       {Case{"_rightButton", "yes"}, Case{"_leftButton", "no"}, Case{"close_button", "no"}}) {
    SCOPED_TRACE(c.button);
    std::vector<std::string> answers;
    panel->ShowConfirmUpdateButton(true, 3145728,
                                   [&](bool a) { answers.push_back(a ? "yes" : "no"); });
    ASSERT_TRUE(panel->IsQuestionShown());
    auto label = PluginStaticFunction::GetChild<UGUILabel>(panel->updateInfoPanel(), "ct_lab");
    ASSERT_TRUE(label);
    EXPECT_NE(label->text().find("3.00MB)"), std::string::npos) << label->text();
    EXPECT_EQ(panel->QuestionText(), label->text());
    EXPECT_EQ(panel->QuestionButtonText("_rightButton"), "确定");
    EXPECT_EQ(panel->QuestionButtonText("_leftButton"), "取消");
    auto button = Button(*panel, c.button);
    ASSERT_TRUE(button);
    host::Host::Frame(1.0);  // past the buttons' click interval
    Tap(button);
    // Comparing the whole vector proves that the tap answered once, not merely that the right
    // answer was among several.
    EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    EXPECT_FALSE(panel->IsQuestionShown());
  }
}

// A panel destroyed without OnClose left its bundle behind (still held at exit, after the host's
// globals were gone), and the next panel used it even though the file was gone.
TEST_F(UILoadPanelBundleTest, NextPanelDoesNotTakeOverALeftBundle) {
  Open();
  // This second handle keeps the bundle object reachable after the static one is cleared, so its
  // unloaded flag can be read.
  auto left = UILoadPanel::commonalityBundle;
  ASSERT_TRUE(left);
  host::Object::DestroyImmediate(UILoadPanel::Instance()->gameObject());
  EXPECT_TRUE(left->unloaded());
  EXPECT_FALSE(UILoadPanel::commonalityBundle);
  // With the file gone, the next panel could only have a bundle by taking over the old one.
  std::filesystem::remove(dir.path() / "streaming/platform/loading_commonality.assetpk");
  auto panel = Open();
  EXPECT_FALSE(UILoadPanel::commonalityBundle);
  panel->ShowTipsPanel(true);
  // The "ct_lab" child exists in the bundle's template, so its absence shows that the panel built
  // its own fallback.
  EXPECT_FALSE(PluginStaticFunction::GetChild<UGUILabel>(panel->updateInfoPanel(), "ct_lab"));
}

TEST_F(UILoadPanelBundleTest, BarEffectRidesInactiveOnTheFillEnd) {
  auto panel = Open();
  auto effect = panel->_effectLoading01;
  ASSERT_TRUE(effect);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(effect->transform()->parent(), panel->Sprites()[2]->transform());
  auto rect = host::RectTransform::Of(effect->transform().get());
  ASSERT_TRUE(rect);
  // The anchor (1, 0.5) is the middle of the fill's right edge. As a child of the fill with no
  // offset from it, the effect follows the end of the bar.
  EXPECT_EQ(rect->anchorMin(), host::Vector2(1, 0.5f));
  EXPECT_EQ(rect->anchoredPosition(), host::Vector2(0, 0));
  // The flag includes inactive objects, which is needed here because the effect itself is
  // inactive.
  auto sparks = effect->GetComponentsInChildren<host::ParticleSystemRenderer>(true);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0]->sortingOrder(), 9);
}

TEST_F(UILoadPanelBundleTest, SimpleTipShowsTheBlackSpriteAtHalfAlpha) {
  auto panel = Open();
  panel->ShowSimpleTipsPanel("please wait");
  ASSERT_TRUE(panel->simpleTipsPanel());
  EXPECT_TRUE(panel->IsSimpleTipsShown());
  auto bg = panel->simpleTipsBg();
  ASSERT_TRUE(bg->sprite());
  EXPECT_EQ(bg->sprite()->name(), "black");
  EXPECT_FLOAT_EQ(bg->color().a, 0.5f);
  EXPECT_EQ(panel->SimpleTipsText(), "please wait");
  auto label = bg->gameObject()->transform()->Find("_simpleTipsLabel")->gameObject();
  EXPECT_EQ(label->GetComponent<UGUILabel>()->alignment(), host::TextAnchor::MiddleCenter);
  panel->CloseSimpletipsPanel();
  EXPECT_FALSE(panel->IsSimpleTipsShown());
  // Showing the tip again after it was closed must replace the old text.
  panel->ShowSimpleTipsPanel("again");
  EXPECT_EQ(panel->SimpleTipsText(), "again");
  // Closing unloads the bundle with what came from it and takes the tip panel along.
  auto bundle = UILoadPanel::commonalityBundle;
  auto tips = panel->simpleTipsPanel();
  panel->OnClose();
  EXPECT_FALSE(UILoadPanel::commonalityBundle);
  EXPECT_TRUE(bundle->unloaded());
  EXPECT_FALSE(host::Alive(tips));
}

}  // namespace
}  // namespace orv
