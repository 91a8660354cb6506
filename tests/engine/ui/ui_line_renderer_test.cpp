// The line wrapper, the effect follower and the skeletal-animation record, in C++ and as the
// scripts reach them.
#include "engine/ui/ui_line_renderer.h"

#include <gtest/gtest.h>

#include "engine/ui/follow_effect_node.h"
#include "engine/ui/spine_info.h"
#include "engine/ui/ugui_tool.h"
#include "host/log/host_log.h"
#include "host/render/line_renderer.h"
#include "host/render/shader.h"
#include "host/ui/rect_transform.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {

// The fixture binds neither of these two classes, so they are declared for SetUp to register.
void BindUILineRenderer(host::lua::Binder& b);
void BindSpineInfo(host::lua::Binder& b);

namespace {

using host::Vector3;

// Extends the fixture's Lua state with the line and record classes and collects host log lines in
// host_log_, separate from the engine lines in log_capture_.
class UILineRendererTest : public UiEventFixture {
 protected:
  void SetUp() override {
    UiEventFixture::SetUp();
    host::lua::Binder b(lua_.L());
    BindUILineRenderer(b);
    BindSpineInfo(b);
    // The callback captures this fixture, so the returned id is kept and unsubscribed in TearDown,
    // before the members it writes to are gone.
    log_id_ = host::HostLog::Subscribe([this](std::string_view text, std::string_view,
                                              host::LogType) { host_log_.emplace_back(text); });
  }
  void TearDown() override {
    host::HostLog::Unsubscribe(log_id_);
    UiEventFixture::TearDown();
  }
  std::shared_ptr<UILineRenderer> Line() {
    return UGUITool::AddUILineRenderer(host::SceneObject::Create("line"));
  }

  std::vector<std::string> host_log_;
  int log_id_ = 0;
};

TEST_F(UILineRendererTest, StartsEmptyWithARedMaterialOfItsOwn) {
  auto line = Line();
  ASSERT_NE(line->CurLineRenderer, nullptr);
  EXPECT_EQ(line->VLength(), 0);
  EXPECT_EQ(line->CurLineRenderer->sharedMaterial(), line->material);
  EXPECT_EQ(line->material->GetColor("_Color"), host::Color::red());
  // The red must sit on a material of the line's own. On the shared default it would tint
  // everything else drawn with that material.
  EXPECT_NE(line->material, host::Material::defaultUIMaterial());
}

TEST_F(UILineRendererTest, AppendsKeepBothListsAlike) {
  auto line = Line();
  for (float x : {1.0f, 2.0f, 3.0f}) line->SetPosition({x, 0, 0});
  EXPECT_EQ(line->VLength(), 3);
  EXPECT_EQ(line->points().size(), 3u);
  EXPECT_EQ(line->CurLineRenderer->GetPosition(2), Vector3(3, 0, 0));
  // An index within the list overwrites the entry in both the point list and the renderer; the
  // count does not change.
  line->SetPositionByIndex(1, {9, 9, 9});
  EXPECT_EQ(line->GetPoint(1), Vector3(9, 9, 9));
  EXPECT_EQ(line->CurLineRenderer->GetPosition(1), Vector3(9, 9, 9));

  line->RemovePosition(0);
  EXPECT_EQ(line->VLength(), 2);
  // The x values went from 1, 2, 3 to 1, 9, 3 by the overwrite, and removing index 0 moves the
  // remaining two down.
  EXPECT_EQ(line->CurLineRenderer->positions(), (std::vector<Vector3>{{9, 9, 9}, {3, 0, 0}}));
}

// A negative index used to append to the point list while the renderer ignored it, so the two
// drifted apart.
TEST_F(UILineRendererTest, ANegativeIndexChangesNeitherList) {
  auto line = Line();
  for (float x : {1.0f, 2.0f}) line->SetPosition({x, 0, 0});
  for (int index : {-1, -7}) {
    SCOPED_TRACE(index);
    line->SetPositionByIndex(index, {9, 9, 9});
    EXPECT_EQ(line->points(), (std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}}));
    // Whole lists are compared, not just their sizes, so a value written to the wrong place would
    // show as well.
    EXPECT_EQ(line->CurLineRenderer->positions(), line->points());
    EXPECT_EQ(line->VLength(), 2);
  }
}

TEST_F(UILineRendererTest, VLengthZeroEmptiesTheListAndASmallerCountKeepsIt) {
  auto line = Line();
  for (float x : {1.0f, 2.0f, 3.0f}) line->SetPosition({x, 0, 0});
  // A smaller count shortens only what VLength reports; the three points stay in the list, so the
  // two sizes may differ. Zero is the case that empties the list too.
  line->SetVLength(1);
  EXPECT_EQ(line->VLength(), 1);
  EXPECT_EQ(line->points().size(), 3u);
  line->SetVLength(0);
  EXPECT_TRUE(line->points().empty());
}

TEST_F(UILineRendererTest, PruningDropsTheSecondPointOnlyWithinTheDistance) {
  struct Case {
    float limina;
    bool pruned;
  };
  // The first two points lie 1 apart: a limit of 0.5 is below that and keeps the second point, a
  // limit of 2 is above it and drops it.
  for (const Case c : {Case{0.5f, false}, Case{2.0f, true}}) {
    SCOPED_TRACE(c.limina);
    auto line = Line();
    line->SetPosition({0, 0, 0});
    line->SetPosition({1, 0, 0});
    line->SetPosition({5, 0, 0});
    line->SetLimina(c.limina);
    line->TestBlock();
    EXPECT_EQ(line->VLength(), 3);  // pruning is off
    // Pruning starts switched off, so the first TestBlock had no effect even with the limit set.
    // The same call is repeated once it is enabled.
    line->SetBlockStatus(true);
    line->TestBlock();
    EXPECT_EQ(line->VLength(), c.pruned ? 2 : 3);
    // After a drop the third point moves up to index 1; otherwise the second is still there.
    EXPECT_EQ(line->CurLineRenderer->GetPosition(1),
              c.pruned ? Vector3(5, 0, 0) : Vector3(1, 0, 0));
  }
}

// A count raised without points used to read past the list.
TEST_F(UILineRendererTest, PruningWithMorePositionsThanPointsLeavesTheLineAlone) {
  auto line = Line();
  line->SetBlockStatus(true);
  // Four positions stand against an empty point list, so TestBlock must not use the count to index
  // the points.
  line->SetVLength(4);
  line->TestBlock();
  EXPECT_EQ(line->VLength(), 4);
}

TEST_F(UILineRendererTest, ScriptsBuildALineAndReadAMissingPoint) {
  auto parent = host::SceneObject::Create("panel");
  // A layer set on the parent beforehand shows whether the new line takes it over.
  parent->SetLayer(5);
  SetGlobal("parent", parent);
  // The script's variables are globals, so the Eval calls below can read them. Index 1 is the
  // second point, with x = 4; index 7 lies past the end and gives a point with x = 0. The last
  // call leaves out the parent.
  Run("line = UGUITool.NewUILineRenderer('trail', parent) "
      "line:SetPosition(Vector3.New(1, 2, 3)) line:SetPosition(Vector3.New(4, 5, 6)) "
      "line:SetAllWidth(0.25) line:SetUseLoop(true) line:SetLimina(3) "
      "n = line.VLength limina = line.LiminaValue "
      "p = line:GetPoint(1) q = line:GetPoint(7) "
      "loose = UGUITool.NewUILineRenderer('loose')");
  EXPECT_EQ(Eval("n .. ',' .. limina"), "2,3");
  EXPECT_EQ(Eval("p.x .. ',' .. q.x"), "4,0");
  // A missing point is reported through the host log and not as a Lua error, which is why the
  // chunk runs on to its end.
  EXPECT_NE(std::find(host_log_.begin(), host_log_.end(), "No has by index!"), host_log_.end());
  auto child = parent->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(child->name(), "trail");
  EXPECT_EQ(child->layer(), 5);
  auto line = child->GetComponent<UILineRenderer>();
  EXPECT_EQ(line->CurLineRenderer->startWidth(), 0.25f);
  EXPECT_EQ(line->CurLineRenderer->endWidth(), 0.25f);
  EXPECT_TRUE(line->CurLineRenderer->loop());
  EXPECT_EQ(Eval("loose.gameObject.name"), "loose");
  EXPECT_TRUE(lua_errors_.empty());
}

TEST_F(UILineRendererTest, SpineInfoClearReleasesItsReferencesAndKeepsTheRest) {
  Run("calls = 0 info = SpineInfo.New() info:Clear() "  // nothing set: nothing to release
      "info.spineId = 4 info.animName = 'idle' info.loop = true "
      "info.OnEndCallBack = function() calls = calls + 1 end "
      "info.luaTable = {} info:Clear()");
  EXPECT_EQ(Eval("info.OnEndCallBack == nil and info.luaTable == nil"), "true");
  // Clear drops the callback and the table, while the plain values survive: 4, idle and true
  // joined into one string.
  EXPECT_EQ(Eval("info.spineId .. info.animName .. tostring(info.loop)"), "4idletrue");
  EXPECT_TRUE(lua_errors_.empty());
}

TEST_F(UILineRendererTest, FollowEffectNodeKeepsTheEffectAtTheContainerPlusOffset) {
  auto root = host::SceneObject::Create("root");
  // The RectTransform is added before transform() is read, as the cast gives null for any other
  // kind of transform. Both nodes hang under the same root, so their local positions can be
  // compared directly.
  auto make = [&](const char* name) {
    auto go = host::SceneObject::Create(name);
    go->AddComponent<host::RectTransform>();
    go->transform()->SetParent(root->transform(), false);
    return std::dynamic_pointer_cast<host::RectTransform>(go->transform());
  };
  auto container = make("container");
  auto effect = make("effect");
  auto follow = root->AddComponent<FollowEffectNode>();
  follow->m_Container = container;
  follow->m_Effnode = effect;
  follow->m_Eff_Offect = {0, 10, 0};
  container->SetLocalPosition({5, 0, 0});
  // The effect moves only when a frame runs: (5, 0, 0) plus the offset (0, 10, 0) gives (5, 10,
  // 0).
  host::Host::Frame(0.05);
  EXPECT_EQ(effect->localPosition(), Vector3(5, 10, 0));
  container->SetLocalPosition({-3, 2, 0});
  host::Host::Frame(0.05);
  EXPECT_EQ(effect->localPosition(), Vector3(-3, 12, 0));
  // The local pointer keeps the destroyed container from becoming null, so the follower has to
  // notice the destruction itself and not merely a null pointer.
  host::Object::DestroyImmediate(container->gameObject());
  host::Host::Frame(0.05);  // a container gone leaves the effect where it is
  EXPECT_EQ(effect->localPosition(), Vector3(-3, 12, 0));
}

}  // namespace
}  // namespace orv
