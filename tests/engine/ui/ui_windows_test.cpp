// The window manager and the UI resource manager over bundles written into a temporary folder
// and served by a source that completes at once or, when `held`, only when the test releases
// the downloads (one frame or more later).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/assets_dependencies.h"
#include "engine/resources/batch_manager.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_at_ref_asset_identify.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ui_resource_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "tests/engine/ui/ui_widget_fixture.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv {

// Both declarations stay outside the unnamed namespace. Inside it they would name different
// functions with internal linkage, and the definitions would not be found.
void BindUGUIPanel(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);

namespace {

// Decides when a bundle arrives. While `held` is set, each path is reported as needing an update,
// and the completion handed to CreateNewLoadQuest waits in `pending` until Release. Otherwise the
// base class's files are used at once, and a request can finish inside the call that made it.
class HeldSource : public test::ServedFileSource {
 public:
  bool held = false;
  std::vector<std::pair<std::string, DownloadDone>> pending;
  std::vector<std::string> asked;

  bool CheckIsNeedUpdate(const std::string& path) override {
    // Noted whether or not downloads are held, so the tests can count requests in both modes.
    asked.push_back(path);
    return held;
  }
  void CreateNewLoadQuest(const std::string& path, int, DownloadDone done) override {
    pending.emplace_back(path, std::move(done));
  }
  void Release() {
    // The list is moved out and emptied before the completions run, because a completion may start
    // another download and append to `pending`. Such a newcomer waits for the next Release. `held`
    // itself is left as it was.
    auto all = std::move(pending);
    pending.clear();
    for (auto& [path, done] : all) done(true);
  }
};

// Carries the routines the preload starts.
struct Runner : host::Component {
  // No test copies the object that carries this component, so there is nothing to clone.
  std::shared_ptr<Component> Clone() const override { return nullptr; }
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // Binary mode keeps the image and font bytes unchanged. A file that cannot be opened yields an
  // empty vector and no error here.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Window builds a description table whose hooks all append to the global `calls`: the index, the
// hook's name and, if the hook got an argument, a colon and that argument. Window 1's control
// "icon" thus reads "1__UpdateControls:icon". One shared list keeps the order across windows as
// well.
constexpr const char* kRecorder = R"lua(
  calls = {}
  function Window(name, index, time_out)
    local w = { layout_name = name, panel_index = index, panel_time_out = time_out or 0 }
    for _, h in ipairs({"__OnDisplay", "__UpdateControls", "__InitGameUIPanel", "__OnShow",
                        "__LateCallback", "__OnNextDisplay", "__OnClose", "__OnRemove"}) do
      w[h] = function(n) calls[#calls + 1] = index .. h .. (n and (":" .. tostring(n)) or "") end
    end
    return w
  end
)lua";

// Each test drives the real managers through a script table. Show builds the table and hands it to
// the window manager, Step runs a frame and the batch manager's late update, and Calls returns the
// hooks that ran since it was last asked. Engine, UI helper and QLog lines end up together in
// `lines_`, where Count searches them.
class UIWindowsTest : public test::UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    source_ = std::make_shared<HeldSource>();
    test::EnterBundleWorld(source_);
    // Done again after entering the bundle world, as the types must be registered before a
    // template names them in its JSON.
    host::RegisterUIComponentTypes();
    RegisterUIWidgetTypes();
    // The managers are dropped before the first use, so that templates, windows and script state
    // from an earlier test cannot show up in this one.
    GameUIManager::Reset();
    UIResourceManager::DestroyInstance();
    LuaScriptMgr::DestroyInstance();
    CaptureEngineLines();
    QLogLines();
    runner_ = host::SceneObject::Create("runner")->AddComponent<Runner>();
    // Routines run on the runner component and so advance with host frames. That lets the preload
    // test step through its list one frame at a time.
    CommonProxy::StartYieldletFuncFun = [this](host::Routine r) {
      return runner_->StartRoutine(std::move(r));
    };
    // A class-wide switch, put back to false in TearDown.
    CommonProxy::set_bPlayResDownload(true);
    Bundles();
    manager_ = GameUIManager::Instance();
    // Fatal, because every Show goes through this pointer.
    ASSERT_TRUE(manager_);
    UIResourceManager::CreateInstance();
    // "demo" brings the atlas "common" and the icon set "items" along in its batch. "plain" has no
    // entry and loads by itself.
    UIResourceManager::uiAssetsDependencies = AssetsDependencies::Parse(R"({
      "dependenciesDictionary": {
        "demo": {"dependenciesinfoDic": {"Atlas": ["common"], "Icon": ["items"]}}}})");
    lua_State* L = LuaScriptMgr::Instance().L();
    {
      host::lua::Binder h(L, "host");
      for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                         &host::BindTransform, &host::BindRectTransform, &host::BindCanvasRenderer,
                         &host::BindGraphic, &host::BindMaskableGraphic, &host::BindImage})
        bind(h);
      host::lua::Binder b(L);
      BindUGUISprite(b);
      BindUGUIPanel(b);
    }
    // Needed before the first Show, which calls the script's Window function.
    Lua(kRecorder);
  }
  void TearDown() override {
    // The managers go before the Lua state, because windows hold references to script tables and
    // functions that belong to it.
    UIResourceManager::DestroyInstance();
    GameUIManager::Reset();
    LuaScriptMgr::DestroyInstance();
    // The observer captures this fixture and must be gone before the fixture is.
    QLog::RemoveObserver(observer_);
    CommonProxy::set_bPlayResDownload(false);
    test::LeaveBundleWorld();
    UiWidgetFixture::TearDown();
  }
  void QLogLines() {
    observer_ =
        QLog::AddObserver([this](int, std::string_view text) { lines_.emplace_back(text); });
  }

  // "demo": a panel with two sprite controls; "plain": a layout without a panel; the atlas
  // "common", the icon set "items", the font bundles "good" (a font) and "odd" (a text first).
  void Bundles() {
    std::string error;
    const auto png = ReadBytes(std::string(ORV_SOURCE_DIR) + "/tests/engine/bundles/data/icon.png");
    // The panel lists two controls whose paths lead to its two children. This is why the hook test
    // expects __UpdateControls three times: for the panel itself, "icon" and "frame".
    const std::string demo = R"({"name": "demo", "components": [
        {"type": "UGUIPanel", "data": {"controls": [
          {"name": "icon", "path": "icon", "type": "UGUISprite"},
          {"name": "frame", "path": "frame", "type": "UGUISprite"}], "atlases": ["common"]}}],
      "children": [{"name": "icon", "components": [{"type": "UGUISprite"}]},
                   {"name": "frame", "components": [{"type": "UGUISprite"}]}]})";
    Write("/gui/ui/demo.assetpk", {{"demo", "template", "demo.json", Bytes(demo)}});
    Write("/gui/ui/plain.assetpk",
          {{"plain", "template", "plain.json", Bytes(R"({"name": "plain"})")}});
    // This bundle loads well but holds no asset named "empty", so the request fails when the
    // window is instantiated and not while loading.
    Write("/gui/ui/empty.assetpk", {{"other", "text", "other.txt", Bytes("x")}});
    Write("/gui/atlas/common.assetpk",
          {{"common", "template", "common.json",
            Bytes(R"({"name": "common", "components": [{"type": "UGUIAtlas",
                      "data": {"m_AtlasName": "common", "texture": "common_tex"}}]})")},
           {"common_tex", "texture", "common.png", png}});
    // Both icons share one bundle, so asking for "sword" makes "shield" available too.
    Write("/gui/icon/items/items.assetpk",
          {{"sword", "texture", "sword.png", png}, {"shield", "texture", "shield.png", png}});
    Write("/gui/font/good.assetpk", {{"good", "font", "good.ttf", ReadBytes(ORV_FONT_FILE)}});
    Write("/gui/font/odd.assetpk", {{"odd", "text", "odd.txt", Bytes("not a font")}});
  }
  // `path` serves twice: as the place under the temporary folder, and, behind
  // "/assetbundle/android", as the key under which the source finds the file.
  void Write(const std::string& path, const std::vector<host::BundleAssetSource>& assets) {
    std::string file = dir_.str() + path;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::string error;
    // A failure here leaves Write alone and not the calling set-up; the file then stays unknown to
    // the source.
    ASSERT_TRUE(host::WriteBundle(file, assets, &error)) << error;
    source_->files["/assetbundle/android" + path] = file;
  }

  void Lua(const std::string& code) { LuaScriptMgr::Instance().DoString(code); }
  // ShowWindow(Window(layout, index, time_out), active) from a script.
  void Show(const std::string& layout, int index, bool active = true, float time_out = 0) {
    // The table is kept in a global named after the index, so showing index 1 again passes a new
    // table and not the one the live window was bound to.
    Lua("w" + std::to_string(index) + " = Window('" + layout + "', " + std::to_string(index) +
        ", " + std::to_string(time_out) + ")");
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, ("w" + std::to_string(index)).c_str());
    // The reference is taken while the table is still on the stack; popping it afterwards leaves
    // the stack as it was found.
    auto table = host::lua::TableRef::FromStack(L, -1);
    lua_pop(L, 1);
    manager_->ShowWindowLua(table, active);
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    lua_State* L = LuaScriptMgr::Instance().L();
    lua_getglobal(L, "calls");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
      lua_rawgeti(L, -1, i);
      out.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Emptied after reading, so every check sees just the hooks that ran since the previous one.
    // Tests also call this without looking at the result to discard the opening hooks.
    Lua("calls = {}");
    return out;
  }
  void Step(double dt = 0.033) {
    host::Host::Frame(dt);
    // The batch manager's late update is driven by hand after the frame. Without an instance there
    // is nothing to finish, and the step is the frame alone.
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
  }
  int Count(std::string_view part) const {
    int n = 0;
    // Counts lines that contain `part`, adding the comparison's 0 or 1; a line that holds it twice
    // still counts once.
    for (const auto& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }
  int LayoutAsks(const std::string& layout) const {
    int n = 0;
    // Compares the full path, and `asked` is not cleared during a test, so the result covers all
    // requests so far.
    for (const auto& p : source_->asked)
      n += p == "/assetbundle/android/gui/ui/" + layout + ".assetpk";
    return n;
  }
  static UIResourceManager& Res() { return UIResourceManager::Instance(); }

  test::TempDir dir_;
  std::shared_ptr<HeldSource> source_;
  std::shared_ptr<GameUIManager> manager_;
  std::shared_ptr<Runner> runner_;
  int observer_ = 0;
};

TEST_F(UIWindowsTest, AnActiveWindowRunsItsHooksInOrder) {
  // Nothing is held, so the load completes inside this call, and the hooks up to __InitGameUIPanel
  // have run when it returns. The later hooks need the frames stepped below.
  Show("demo", 1);
  auto panel = manager_->GetWindow(1);
  ASSERT_TRUE(panel);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1__OnDisplay", "1__UpdateControls:demo",
                                               "1__UpdateControls:icon", "1__UpdateControls:frame",
                                               "1__InitGameUIPanel"}));
  EXPECT_TRUE(manager_->loadingWindows().empty());
  EXPECT_EQ(panel->gameObject()->transform()->parent(), manager_->GetUGUIRoot()->transform());
  // The atlas and the icon set came with the layout's batch.
  EXPECT_TRUE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
  EXPECT_TRUE(RawTextureManager::Instance().Check("items", "sword"));
  Step();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1__OnShow"}));
  Step();
  Step();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1__LateCallback", "1__OnNextDisplay"}));
  // Closing: "__OnClose", no "__OnRemove" (the table was let go), the copy is gone.
  Show("demo", 1, false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1__OnClose"}));
  EXPECT_EQ(manager_->GetWindow(1), nullptr);
  // Closing removes the window's copy and leaves the template for the next request.
  EXPECT_TRUE(Res().mWindowTemplate.count("demo"));
}

TEST_F(UIWindowsTest, TwoIndicesOfOneLayoutLoadOnceAndGetACopyEach) {
  source_->held = true;
  Show("demo", 1);
  Show("demo", 2);
  // Both windows wait at the same time, one entry per index.
  EXPECT_EQ(manager_->loadingWindows().size(), 2u);
  Step();
  source_->Release();
  Step();
  // The second request joined the download already under way instead of asking the source again.
  EXPECT_EQ(LayoutAsks("demo"), 1);
  auto a = manager_->GetWindow(1), b = manager_->GetWindow(2);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->gameObject(), b->gameObject());
  // 2 windows x (5 hooks + __OnShow) = 12.
  EXPECT_EQ(Calls().size(), 12u);  // five hooks each, and "__OnShow" at their start
  // The second batch found both windows built.
  EXPECT_EQ(Count("No Find Create Loading Queues"), 1);
}

TEST_F(UIWindowsTest, RequestsWhileLoading) {
  source_->held = true;
  Show("demo", 1);
  Show("demo", 1);  // active again: ignored
  EXPECT_EQ(manager_->loadingWindows().size(), 1u);
  Show("demo", 1, false);  // inactive: breaks the load
  EXPECT_TRUE(manager_->loadingWindows().empty());
  // The download still completes after the request was withdrawn. Its completion must find nothing
  // to build, and no hook runs, not even __OnRemove.
  source_->Release();
  Step();
  EXPECT_EQ(manager_->GetWindow(1), nullptr);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(UIWindowsTest, AHiddenLiveWindowShownAgainGetsOnShowAndKeepsItsBinding) {
  Show("demo", 1);
  Step();
  // Throws away the opening hooks, so that the check below sees the second Show alone.
  Calls();
  auto panel = manager_->GetWindow(1);
  panel->gameObject()->SetActive(false);
  Lua("other = Window('demo', 1)");
  Show("demo", 1);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  // The hook runs within the call, without a frame, and none of the display or initialisation
  // hooks repeat, because the panel is already built.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1__OnShow"}));
  EXPECT_EQ(manager_->GetWindow(1), panel);
}

TEST_F(UIWindowsTest, AnInactiveNewIndexGetsOnlyOnRemoveAndLeavesTheTemplate) {
  // The layout is loaded although no window is wanted, which leaves a template ready for a later
  // request.
  Show("demo", 5, false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"5__OnRemove"}));
  EXPECT_EQ(manager_->GetWindow(5), nullptr);
  EXPECT_TRUE(manager_->loadingWindows().empty());
  ASSERT_TRUE(Res().mWindowTemplate.count("demo"));
  // The template itself stays inactive; windows are copies of it.
  EXPECT_FALSE(Res().mWindowTemplate["demo"].windowObj->activeSelf());
}

TEST_F(UIWindowsTest, ASecondRecordForAnIndexKeepsTheFirstWithTheNewPanel) {
  Show("demo", 1);
  auto first = manager_->GetStaticWindow(1);
  auto second = std::make_shared<StaticWindow>();
  second->PanelIndex = 1;
  second->PanelBase = UGUIPanel::Create(manager_->GUITransform());
  manager_->SetStaticWindow("demo", second);
  EXPECT_EQ(Count("Show Panel may error demo"), 1);
  // The index keeps its record object, so pointers others hold to it stay valid, while the panel
  // inside is replaced by the newer one.
  EXPECT_EQ(manager_->GetStaticWindow(1), first);
  EXPECT_EQ(first->PanelBase, second->PanelBase);
}

TEST_F(UIWindowsTest, ReShowingAnIndexWhosePanelDiedRebuildsItFromTheCall) {
  Show("demo", 1);
  Calls();
  // Destroys the panel behind the manager's back. The record for index 1 is still there, but its
  // panel is dead.
  host::Object::DestroyImmediate(manager_->GetWindow(1)->gameObject());
  Show("demo", 1);
  // The new table is bound and runs the hooks; no "Show Panel may error" line.
  EXPECT_EQ(Calls().size(), 5u);
  EXPECT_EQ(Count("Show Panel may error"), 0);
  ASSERT_TRUE(manager_->GetWindow(1));
}

TEST_F(UIWindowsTest, AWindowWhoseTemplateCannotBeHadCanBeRequestedAgain) {
  struct Case {
    const char* layout;
    const char* line;
  };
  // Three ways to fail: no bundle by that name, a bundle without the template, and a layout name
  // that climbs out of its folder.
  for (const Case& c : {Case{"missing", "not loaded: its bundles did not load"},
                        Case{"empty", "cant Instantiate window! window name:empty"},
                        Case{"../../etc/x", "not loaded"}}) {
    SCOPED_TRACE(c.layout);
    // Cleared per case, so a line from the case before cannot satisfy the count.
    lines_.clear();
    Show(c.layout, 3);
    // The waiting entry must go on failure too. If it stayed, the next active request for index 3
    // would be taken for a repeat and ignored.
    EXPECT_TRUE(manager_->loadingWindows().empty());
    EXPECT_EQ(Count(c.line), 1) << (lines_.empty() ? "" : lines_.back());
    EXPECT_EQ(manager_->GetWindow(3), nullptr);
  }
  // The next request loads again.
  Show("demo", 3);
  EXPECT_TRUE(manager_->GetWindow(3));
}

TEST_F(UIWindowsTest, TemplateKeepTimesAndPasses) {
  // time-out 0: the template goes at the first pass after it served, the next request loads it.
  Show("demo", 1, true, 0);
  Step(1.5);
  Res().TryUnloadUIResouce(true);
  EXPECT_FALSE(Res().mWindowTemplate.count("demo"));
  Show("demo", 2, true, 0);
  // One request per Show: the second found no template and had to load the layout again.
  EXPECT_EQ(LayoutAsks("demo"), 2);

  // -1 stays through forced passes; a normal request keeps -1.
  Show("plain", 3, true, -1);
  Step(5);
  Res().TryUnloadUIResouce(true);
  Res().TryUnloadUIResouce(true);
  // Fatal, because the indexing below would quietly create a missing entry.
  ASSERT_TRUE(Res().mWindowTemplate.count("plain"));
  Show("plain", 4, true, 30);
  // The time-out of 30 from the later request does not replace the pinned -1.
  EXPECT_EQ(Res().mWindowTemplate["plain"].timeOut, -1);

  // Unforced passes run at most once a second.
  Step(2);
  // Both entries are given a start long past and a time-out of 1 second, so both have expired.
  // Indexing also creates the "demo" entry if the forced passes have dropped it, so that two
  // candidates stand ready.
  Res().mWindowTemplate["demo"].startTime = -100;
  Res().mWindowTemplate["demo"].timeOut = 1;
  Res().mWindowTemplate["plain"].timeOut = 1;
  Res().mWindowTemplate["plain"].startTime = -100;
  Res().TryUnloadUIResouce(false);
  EXPECT_EQ(Res().mWindowTemplate.size(), 1u);  // one template per pass
  Res().TryUnloadUIResouce(false);
  // The same second as the pass before, so this call does nothing, although an expired template is
  // left.
  EXPECT_EQ(Res().mWindowTemplate.size(), 1u);
  Step(1.1);
  Res().TryUnloadUIResouce(false);
  EXPECT_TRUE(Res().mWindowTemplate.empty());
}

TEST_F(UIWindowsTest, AnInFlightCompletionOverwritesAPinnedTimeOut) {
  source_->held = true;
  Show("demo", 1, true, 7);
  // Pins the template while its load is still running. Once a template is loaded, a later request
  // leaves -1 alone, but here the completion writes its own time-out of 7 over it.
  Res().mWindowTemplate["demo"].timeOut = -1;
  Show("demo", 2, true, 7);
  source_->Release();
  Step();
  ASSERT_TRUE(manager_->GetWindow(1) && manager_->GetWindow(2));
  EXPECT_EQ(Res().mWindowTemplate["demo"].timeOut, 7);
}

TEST_F(UIWindowsTest, LoaderHooks) {
  UGUIResCommon& common = UGUIResCommon::Instance();
  int calls = 0;
  auto count = [&] { ++calls; };
  // Not loaded: null now, the callback when the bundle is in.
  source_->held = true;
  // The first argument is the user of the atlas; these calls pass none.
  EXPECT_EQ(common.GetAtlas(nullptr, "common", count), nullptr);
  EXPECT_EQ(calls, 0);
  source_->Release();
  Step();
  EXPECT_EQ(calls, 1);
  // Loaded: the callback before the answer.
  EXPECT_TRUE(common.GetAtlas(nullptr, "common", count));
  EXPECT_EQ(calls, 2);

  common.GetIcon(nullptr, "sword", "items", count);
  source_->Release();
  Step();
  EXPECT_EQ(calls, 3);
  // The request named "sword", yet its whole set was registered.
  EXPECT_TRUE(RawTextureManager::Instance().Check("items", "shield"));
  const size_t asked = source_->asked.size();
  common.GetIcon(nullptr, "sword", "items", count);
  EXPECT_EQ(calls, 4);
  // The callback ran and no path was added, so the second request was served from memory.
  EXPECT_EQ(source_->asked.size(), asked);

  // Fonts load in the background.
  source_->held = false;
  // Null even though the source answers at once, because the font itself takes frames to load; the
  // callback comes during the two steps below.
  EXPECT_EQ(common.GetFont("good", count), nullptr);
  Step();
  Step();
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(common.GetFont("good", count));
  // A font bundle whose first asset is no font registers an empty entry.
  common.GetFont("odd", count);
  Step();
  Step();
  EXPECT_EQ(common.GetFont("odd", count), nullptr);
  // 5 so far, 1 for the loaded "good", 1 when "odd" finished loading and 1 for asking for it again
  // make 8.
  EXPECT_EQ(calls, 8);
  // The empty entry records that "odd" was tried, which is why the second request could call back
  // at once with null.
  EXPECT_TRUE(common.fonts.count("odd"));
  // Empty names call back at once.
  common.GetIcon(nullptr, "", "items", count);
  EXPECT_EQ(common.GetFont("", count), nullptr);
  EXPECT_EQ(calls, 10);
}

TEST_F(UIWindowsTest, IconKeys) {
  for (auto [path, key] : std::vector<std::pair<std::string, std::string>>{
           {"/assetbundle/android/gui/icon/items/items.assetpk", "items"},
           {"/assetbundle/android/gui/icon/a/b/b.assetpk", "a/b"},
           {"/gui/icon/items/items.assetpk", "items"},
           {"/gui/x.assetpk", ""}}) {
    SCOPED_TRACE(path);
    // The key is the folder below gui/icon, without the file name, and may have several parts. A
    // path outside that folder has an empty key.
    EXPECT_EQ(UIResourceManager::IconKeyOf(path), key);
  }
  // The file is named after the last part of the key: "a/b" ends in b.assetpk.
  EXPECT_EQ(UIResourceManager::GetIconPath("a/b"), "/gui/icon/a/b//b.assetpk");
  EXPECT_EQ(UIResourceManager::GetIconPath("items"), "/gui/icon/items/items.assetpk");
}

TEST_F(UIWindowsTest, AnAtlasGoesAtThePassAfterItsLastCountingObjectDies) {
  UGUIResCommon::Instance().GetAtlas(nullptr, "common", nullptr);
  ASSERT_TRUE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
  auto user = host::SceneObject::Create("user");
  // The count is tied to this component, so destroying its object gives the reference back without
  // an explicit call.
  user->AddComponent<UGUIATRefAssetIdentify>()->AddRef("common");
  Res().TryUnloadUIResouce(true);
  EXPECT_TRUE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
  host::Object::DestroyImmediate(user);
  // The atlas outlives its last user until a pass runs; dropping the count does not unload
  // anything by itself.
  EXPECT_TRUE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
  Res().TryUnloadUIResouce(true);
  EXPECT_FALSE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
}

TEST_F(UIWindowsTest, ThePreloadTakesOneItemAFrameFromIndex1000) {
  Lua("list = {'gui/atlas/common', 'gui/ui/demo', 'gui/ui/plain'}");
  lua_State* L = LuaScriptMgr::Instance().L();
  lua_getglobal(L, "list");
  auto list = host::lua::TableRef::FromStack(L, -1);
  lua_pop(L, 1);
  // The first item, the atlas, is dealt with inside this call. The two layouts follow, one per
  // Step.
  Res().AssetsReload(list);
  EXPECT_EQ(Res().EngineReloadAssets, std::vector<std::string>{"common"});
  EXPECT_FALSE(Res().mWindowTemplate.count("demo"));
  Step();
  EXPECT_TRUE(Res().mWindowTemplate.count("demo"));
  EXPECT_FALSE(Res().mWindowTemplate.count("plain"));
  Step();
  EXPECT_TRUE(Res().mWindowTemplate.count("plain"));
  // The layouts take 1000 and 1001; the atlas needs no window index.
  EXPECT_EQ(Res().CacheID, 1001);
  EXPECT_EQ(Res().mWindowTemplate["demo"].timeOut, -1);
  // The layouts went in as templates alone, so no window opened and their indices stay free of
  // live panels.
  EXPECT_TRUE(manager_->liveWindows().empty());
  // Preloaded atlases are pinned until UnReloadAssets.
  Res().TryUnloadUIResouce(true);
  EXPECT_TRUE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
  // Lifts the pin but unloads nothing; the atlas goes at the pass that follows.
  Res().UnReloadAssets(0);
  Res().TryUnloadUIResouce(true);
  EXPECT_FALSE(UGUIAtlasManager::Instance().CheckAtlasIsHas("common"));
}

TEST_F(UIWindowsTest, ReloadForgetsTheTemplates) {
  Show("demo", 1, true, -1);
  // Held separately, because the map entry that leads to the object is gone after the reload.
  auto templ = Res().mWindowTemplate["demo"].windowObj;
  Res().Reload();
  EXPECT_TRUE(Res().mWindowTemplate.empty());
  // Forgetting is not destroying: the map lets go of the template, while its object lives on in
  // the scene.
  EXPECT_TRUE(host::Alive(templ));
  EXPECT_EQ(Count("UIResourceManager Reload Setting"), 1);
}

TEST_F(UIWindowsTest, ATableThatCannotBeBoundLeavesNoWindow) {
  // __OnShow is a number where a function belongs, so binding the hooks fails after the layout has
  // loaded.
  Lua("bad = { layout_name = 'demo', panel_index = 4, panel_time_out = 0, __OnShow = 3 }");
  lua_State* L = LuaScriptMgr::Instance().L();
  lua_getglobal(L, "bad");
  auto table = host::lua::TableRef::FromStack(L, -1);
  lua_pop(L, 1);
  manager_->ShowWindowLua(table, true);
  EXPECT_EQ(Count("UGUIPanel InitLuaFunction fail!!"), 1);
  EXPECT_TRUE(manager_->loadingWindows().empty());
  EXPECT_EQ(manager_->GetWindow(4), nullptr);
  // The copy made for the window is removed from the root as well; otherwise a panel that no index
  // leads to would stay in the scene.
  EXPECT_EQ(manager_->GetUGUIRoot()->transform()->Find("demo"), nullptr);
}

TEST_F(UIWindowsTest, TheDescriptionTableNeedsNumbers) {
  Lua("bad = { layout_name = 'demo', panel_index = 'one', panel_time_out = 0 }");
  lua_State* L = LuaScriptMgr::Instance().L();
  lua_getglobal(L, "bad");
  auto table = host::lua::TableRef::FromStack(L, -1);
  lua_pop(L, 1);
  // The text index is refused while the table is read, before a waiting entry is made, so nothing
  // needs undoing.
  EXPECT_THROW(manager_->ShowWindowLua(table, true), std::exception);
  EXPECT_TRUE(manager_->loadingWindows().empty());
}

TEST_F(UIWindowsTest, NoManagerAfterItIsDestroyed) {
  auto gui = manager_->gameObject();
  auto root = manager_->GetUGUIRoot()->gameObject();
  // What a higher floor hands to the teardown (scene input's) runs once with it.
  const auto kept = GameUIManager::onTearDown;
  int torn_down = 0;
  // The hook is class-wide and this one refers to a local, so the kept one must be back before the
  // test ends.
  GameUIManager::onTearDown = [&] { ++torn_down; };
  host::Object::DestroyImmediate(gui);
  GameUIManager::onTearDown = kept;
  EXPECT_EQ(torn_down, 1);
  EXPECT_EQ(GameUIManager::Instance(), nullptr);
  // Asked twice on purpose: the first call must not create a manager for the second to return.
  EXPECT_EQ(GameUIManager::Instance(), nullptr);
  EXPECT_FALSE(host::SceneObject::Find("GUI"));
}

}  // namespace
}  // namespace orv
