/*
 * Drives UGUIPanel through the life of a window, with Lua tables as the script side. The fixture
 * binds the panel and the host types into a Lua state, Window builds a small object tree with
 * template data, and kRecordingTable makes a table whose hooks write their calls to a list. A test
 * binds such a table, calls the panel or advances frames, then empties the list with Take and
 * compares names, arguments and order. Template reading, copying and the script bindings are
 * checked on the same fixture.
 */
#include "engine/ui/ugui_panel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {

// Declared by hand, so the definitions must stay in namespace orv with these parameters or the
// link fails.
void BindUGUIPanel(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);

namespace {

// Hooks of the test tables append "<hook>" or "<hook>(<args>)" to the Lua global `calls`.
constexpr const char* kRecordingTable = R"lua(
  calls = {}
  local function rec(name) return function(...) 
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    calls[#calls + 1] = #parts > 0 and (name .. "(" .. table.concat(parts, ",") .. ")") or name
  end end
  win = { __Argv = "argv" }
  for _, h in ipairs({"__OnDisplay", "__UpdateControls", "__InitGameUIPanel", "__OnShow",
                      "__LateCallback", "__OnNextDisplay", "__OnClose", "__OnRemove",
                      "__UpdateCallBack"}) do
    win[h] = rec(h)
  end
)lua";

class UGUIPanelTest : public test::UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    {
      // The inner block destroys this binder before another one is opened on the same state.
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                       &host::BindTransform, &host::BindRectTransform, &host::BindCanvasRenderer,
                       &host::BindGraphic, &host::BindMaskableGraphic, &host::BindImage})
      bind(h);
    host::lua::Binder b(lua_.L());
    BindUGUISprite(b);
    BindUGUIPanel(b);
  }
  // ASSERT_TRUE leaves Run but not the calling test, which goes on after a failed chunk.
  void Run(const std::string& code) {
    std::string error;
    ASSERT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
  }
  // Takes the reference while the value is still on the stack and pops it afterwards, so the stack
  // is level on return.
  host::lua::TableRef Table(const std::string& global) {
    lua_getglobal(lua_.L(), global.c_str());
    auto t = host::lua::TableRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return t;
  }
  // The calls recorded since the last Take.
  std::vector<std::string> Take() {
    // Reads from index 1 up to the first nil; if `calls` is not a table, the result is empty. Each
    // entry is copied into `out` before its pop, because Lua guarantees the character pointer only
    // while the string is on the stack.
    std::vector<std::string> out;
    lua_getglobal(lua_.L(), "calls");
    if (lua_istable(lua_.L(), -1)) {
      for (int i = 1;; ++i) {
        lua_rawgeti(lua_.L(), -1, i);
        if (lua_isnil(lua_.L(), -1)) {
          lua_pop(lua_.L(), 1);
          break;
        }
        out.emplace_back(lua_tostring(lua_.L(), -1));
        lua_pop(lua_.L(), 1);
      }
    }
    lua_pop(lua_.L(), 1);
    // The hooks look `calls` up as a global when they run, so later calls land in this new list.
    Run("calls = {}");
    return out;
  }
  // A window "win" with sprites "bg/icon" and "frame" named by its template data.
  std::shared_ptr<UGUIPanel> Window() {
    auto panel = Widget<UGUIPanel>("win");
    for (const char* path : {"bg", "frame"}) {
      auto child = host::SceneObject::Create(path);
      child->transform()->SetParent(panel->transform(), false);
      if (std::string(path) == "frame") child->AddComponent<UGUISprite>();
    }
    auto icon = host::SceneObject::Create("icon");
    // Has to follow the loop, which puts "bg" under the panel; "bg" itself carries no sprite.
    icon->transform()->SetParent(panel->transform()->Find("bg"), false);
    icon->AddComponent<UGUISprite>();
    // The listing order matters: the hook test expects __UpdateControls for "icon" before "frame".
    EXPECT_TRUE(panel->ReadTemplateData(
        R"({"controls": [{"name": "icon", "path": "bg/icon", "type": "UGUISprite"},
                         {"name": "frame", "path": "frame", "type": "UGUISprite"}],
            "atlases": ["common"]})"));
    return panel;
  }

  host::lua::State lua_;
};

TEST_F(UGUIPanelTest, HooksRunInOrderAndTheLateOnesOnceTwoFramesLater) {
  Run(kRecordingTable);
  auto panel = Window();
  panel->SetLuaTable(Table("win"));
  Frame();  // __OnShow at the first start
  EXPECT_EQ(Take(), (std::vector<std::string>{"__OnShow"}));

  panel->OnDisplay();
  panel->InitGameUIPanelBase();
  // Initialisation lets go of the table, yet the late, close and update hooks below still run
  // without it.
  EXPECT_FALSE(panel->HasLuaTable());
  const std::vector<std::string> first = Take();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "__OnDisplay");
  // A search with rfind at position 0 can match at the start alone, which makes it a prefix test.
  // Head and tail are compared apart because the text between them holds the object's own string
  // form. The panel comes first, with an empty third argument, then the controls in template
  // order.
  EXPECT_EQ(first[1].rfind("__UpdateControls(win,UGUIPanel", 0), 0u) << first[1];
  EXPECT_EQ(first[1].substr(first[1].size() - 8), ",,false)");
  EXPECT_EQ(first[2].rfind("__UpdateControls(icon,UGUISprite", 0), 0u) << first[2];
  EXPECT_EQ(first[2].substr(first[2].size() - 18), ",UGUISprite,false)");
  EXPECT_EQ(first[3].rfind("__UpdateControls(frame,", 0), 0u) << first[3];
  EXPECT_EQ(first[4], "__InitGameUIPanel");

  // The first frame brings nothing and the second brings both late hooks; five more frames show
  // that they do not repeat.
  Frame();
  EXPECT_TRUE(Take().empty());
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"__LateCallback", "__OnNextDisplay"}));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(Take().empty());

  // The table is gone: removal is silent, closing still calls its hook after the callback.
  bool closed = false;
  panel->onCloseCallBack = [&] { closed = true; };
  panel->OnRemove();
  panel->OnClose();
  panel->UpdateTakeTime(0.5f);
  EXPECT_TRUE(closed);
  // Binary floats hold 0.5 exactly, so the recorded text has no rounding digits.
  EXPECT_EQ(Take(), (std::vector<std::string>{"__OnClose", "__UpdateCallBack(0.5)"}));
}

TEST_F(UGUIPanelTest, ARemovalBeforeInitialisationGetsOnRemoveOnce) {
  Run(kRecordingTable);
  auto panel = Widget<UGUIPanel>("win");
  panel->SetLuaTable(Table("win"));
  Take();
  // Initialisation has not run, so the table is still bound and this removal reaches its hook; the
  // second one must add nothing.
  panel->OnRemove();
  panel->OnRemove();
  EXPECT_EQ(Take(), (std::vector<std::string>{"__OnRemove"}));
}

TEST_F(UGUIPanelTest, BindingTables) {
  auto panel = Widget<UGUIPanel>("win");
  // A table without hooks binds and every hook is silent.
  Run("plain = {}");
  panel->SetLuaTable(Table("plain"));
  panel->OnDisplay();
  panel->InitGameUIPanelBase();
  panel->OnShow();
  panel->CallMethod("__Missing", {});
  // The text after << is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(lines_.empty()) << lines_.front();

  // Nil keeps the binding.
  Run("keep = { __OnShow = function() shown = (shown or 0) + 1 end }");
  panel->SetLuaTable(Table("keep"));
  panel->SetLuaTable(host::lua::TableRef());
  panel->OnShow();
  // No frame runs in this test, so the explicit OnShow is the one call counted.
  Run("assert(shown == 1)");

  // A hook holding a table fails the binding.
  Run("bad = { __OnClose = {} }");
  // The failure shows twice: as an exception for the caller and as a logged line with the object's
  // name.
  EXPECT_THROW(panel->SetLuaTable(Table("bad")), std::exception);
  EXPECT_TRUE(Logged("UGUIPanel InitLuaFunction fail!! win")) << lines_.back();
}

TEST_F(UGUIPanelTest, ANeverBoundPanelWarnsOnceInItsLateStep) {
  auto panel = Widget<UGUIPanel>("lonely");
  for (int i = 0; i < 4; ++i) Frame();
  int warnings = 0;
  // Counted line by line because the number matters, not just the presence. The search text must
  // match the logged spelling letter for letter.
  for (const auto& l : lines_)
    warnings += l.find("lua Functions initlied fail => [__LateCallback]") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(UGUIPanelTest, ControlsResolveOnEachCopyAndDestroyedOnesAreSkipped) {
  auto original = Window();
  auto copy_go = host::Object::Instantiate(original->gameObject());
  auto copy = copy_go->GetComponent<UGUIPanel>();
  ASSERT_TRUE(copy);
  auto icon = copy->GetSelfUIComponent("icon");
  ASSERT_TRUE(icon);
  // The lookup must lead to the copy's own child, not to the icon of the original it was made
  // from.
  EXPECT_EQ(icon->gameObject(), copy_go->transform()->Find("bg/icon")->gameObject());
  EXPECT_EQ(copy->m_AtlasRefMap.size(), 1u);

  host::Object::DestroyImmediate(icon->gameObject());
  EXPECT_EQ(copy->GetSelfUIComponent("icon"), nullptr);
  Run(kRecordingTable);
  copy->SetLuaTable(Table("win"));
  copy->InitGameUIPanelBase();
  // A full window would give four calls here: the panel, two controls and the initialisation. The
  // destroyed icon takes away one.
  const auto calls = Take();
  ASSERT_EQ(calls.size(), 3u);  // the panel, "frame", the initialisation
  EXPECT_EQ(calls[1].rfind("__UpdateControls(frame,", 0), 0u);
}

TEST_F(UGUIPanelTest, InitComponentListsTheSpritesNotYetInTheTable) {
  auto panel = Window();
  Run("t = { frame = 'mine' }");
  // Each missing control is added under its name as an array of component, given type text and
  // false; the existing "frame" entry stays as it was.
  panel->InitComponent<UGUISprite>(Table("t"), "sprite");
  Run(R"(
    assert(t.frame == 'mine')
    assert(t.icon[2] == 'sprite' and t.icon[3] == false and t.icon[1].gameObject.name == 'icon')
  )");
}

TEST_F(UGUIPanelTest, TemplateDataOfTheWrongShapeIsRefused) {
  auto panel = Widget<UGUIPanel>("win");
  // In turn: an array at the top, controls that are no array, a control with a name alone, an
  // atlas that is no string, and text that is not JSON. The empty object below passes, so both
  // keys are optional.
  for (const char* bad : {"[]", "{\"controls\": 3}", "{\"controls\": [{\"name\": \"x\"}]}",
                          "{\"atlases\": [1]}", "not json"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(panel->ReadTemplateData(bad));
  }
  EXPECT_TRUE(panel->ReadTemplateData("{}"));
}

TEST_F(UGUIPanelTest, ScriptDrivesAPanel) {
  host::lua::Stack<std::shared_ptr<host::SceneObject>>::Push(lua_.L(), canvas_root_);
  lua_setglobal(lua_.L(), "parent");
  Run(kRecordingTable);
  Run(R"(
    p = UGUIPanel.Create(parent.transform)
    p.mLuaTable = win
    p.PanelIndex = 7
    p.PanelName = "demo"
    p.m_PanelShowParam = "argv"
    p:OnDisplay()
    p:CallMethod("__OnClose", {})
    assert(p.PanelIndex == 7 and p.PanelName == "demo" and p.m_PanelShowParam == "argv")
    assert(p.gameObject.name == "new temp panel")
  )");
  // The empty argument table gives a bare "__OnClose", and without a frame there is no "__OnShow".
  EXPECT_EQ(Take(), (std::vector<std::string>{"__OnDisplay", "__OnClose"}));
}

}  // namespace
}  // namespace orv
