// Canvas depth of widgets and of UIDepth (canvas or trail renderers).
#include <gtest/gtest.h>

#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "host/render/mesh.h"
#include "host/render/sorting_layer.h"
#include "host/render/trail_renderer.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic_raycaster.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

// Checks how a depth reaches the canvas sorting order, for a plain widget and for UIDepth. Tests
// make objects with the fixture's Widget helper, or as bare scene objects where the parent chain
// matters, call SetDepth, then read the result from the canvas, m_Depth or a renderer. The canvas
// order and m_Depth are separate values that can differ. A refused call shows in the line it logs
// and in the old depth staying.
class WidgetDepthTest : public test::UiWidgetFixture {};

TEST_F(WidgetDepthTest, AttachingGivesACanvasOnTheUILayerAndARayCaster) {
  auto w = Widget<UGUIWidget>("w");
  auto canvas = w->GetComponent<host::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_TRUE(w->GetComponent<host::GraphicRaycaster>());
  EXPECT_TRUE(canvas->overrideSorting());
  EXPECT_EQ(canvas->sortingLayerName(), "UI");
  EXPECT_EQ(w->GetSortingLayerID(), host::SortingLayer::NameToID("UI"));
  EXPECT_EQ(w->m_Depth, 0);
}

TEST_F(WidgetDepthTest, DepthLimitsAreInclusiveOf32767AndMinus32767) {
  auto w = Widget<UGUIWidget>("w");
  struct Case {
    int depth;
    bool applied;
  };
  for (const Case& c :
       {Case{32767, true}, Case{-32767, true}, Case{40000, false}, Case{-32768, false}}) {
    // An applied depth must leave this list empty, so lines from attaching or from an earlier case
    // have to go first.
    lines_.clear();
    // A refused depth keeps the last accepted one: 40000 comes after -32767, so -32767 must still
    // be read back.
    const int before = w->GetDepth();
    w->SetDepth(c.depth);
    if (c.applied) {
      EXPECT_EQ(w->GetDepth(), c.depth);
      EXPECT_EQ(w->m_Depth, c.depth);
      EXPECT_TRUE(lines_.empty());
    } else {
      EXPECT_EQ(w->GetDepth(), before) << c.depth;
      EXPECT_TRUE(
          Logged("depth set faild max 32767, min -32767, current " + std::to_string(c.depth)))
          << c.depth;
    }
  }
}

TEST_F(WidgetDepthTest, WithoutACanvasTheActionIsNotRun) {
  auto w = Widget<UGUIWidget>("lonely");
  host::Object::DestroyImmediate(w->GetComponent<host::Canvas>());
  bool ran = false;
  // The canvas check comes before the caller's action, so the flag stays false.
  w->SetDepth(5, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(Logged("Canvas is null!! lonely"));
  w->SetDepth(5);  // the default action is refused the same way
  EXPECT_EQ(w->m_Depth, 0);
}

TEST_F(WidgetDepthTest, RootDepthIsTheNearestWidgetAbove) {
  // Without a parent: its own canvas order.
  auto top = host::SceneObject::Create("top")->AddComponent<UGUIWidget>();
  top->SetDepth(7);
  EXPECT_EQ(top->GetRootDepth(), 7);

  // Under a chain without widgets: its own m_Depth.
  auto plain = Widget<UGUIWidget>("plain");
  plain->SetDepth(3);
  // Splits the two values: 3 can only come from m_Depth, while 9 would mean the canvas was read.
  plain->GetComponent<host::Canvas>()->SetSortingOrder(9);  // m_Depth stays 3
  EXPECT_EQ(plain->GetRootDepth(), 3);

  // Under a widget two levels up: that widget's order.
  auto mid = host::SceneObject::Create("mid");
  mid->transform()->SetParent(top->transform(), false);
  auto leaf = host::SceneObject::Create("leaf");
  leaf->transform()->SetParent(mid->transform(), false);
  auto w = leaf->AddComponent<UGUIWidget>();
  w->SetDepth(1);
  EXPECT_EQ(w->GetRootDepth(), 7);
  // Unlike the member call, which passed over w itself, the static overload starts at the given
  // transform and returns a widget: leaf yields its own, mid has none and climbs to top.
  EXPECT_EQ(UGUIWidget::GetRootDepth(leaf->transform()), w);
  EXPECT_EQ(UGUIWidget::GetRootDepth(mid->transform()), top);
  EXPECT_EQ(UGUIWidget::GetRootDepth(canvas_root_->transform()), nullptr);
}

TEST_F(WidgetDepthTest, UIDepthSetsTheCanvasOnlyWhenApplied) {
  auto d = Widget<UIDepth>("ui");
  d->SetDepth(12);
  auto canvas = d->GetComponent<host::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->sortingOrder(), 12);
  EXPECT_TRUE(canvas->overrideSorting());
  EXPECT_EQ(canvas->sortingLayerName(), "UI");

  d->SetIsUI(false);
  d->Depth = 30;
  EXPECT_EQ(canvas->sortingOrder(), 12);  // nothing until the next update
}

TEST_F(WidgetDepthTest, UIDepthOffTheInterfaceSortsOnlyActiveTrails) {
  auto root = host::SceneObject::Create("fx");
  auto d = root->AddComponent<UIDepth>();
  auto child = [&](const std::string& name) {
    auto go = host::SceneObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    return go;
  };
  auto trail = child("trail")->AddComponent<host::TrailRenderer>();
  auto mesh = child("mesh")->AddComponent<host::MeshRenderer>();
  auto hidden_go = child("hidden");
  auto hidden = hidden_go->AddComponent<host::TrailRenderer>();
  // Deactivated before SetDepth, so the depth passes it by and its order stays 0.
  hidden_go->SetActive(false);

  // The mode is switched before the depth is set; with it on, the depth would go to a canvas, as
  // in the test above.
  d->SetIsUI(false);
  d->SetDepth(40);
  EXPECT_EQ(trail->sortingOrder(), 40);
  EXPECT_EQ(trail->sortingLayerName(), "UI");
  EXPECT_EQ(mesh->sortingOrder(), 0);
  EXPECT_EQ(mesh->sortingLayerName(), "Default");
  EXPECT_EQ(hidden->sortingOrder(), 0);
  EXPECT_FALSE(root->GetComponent<host::Canvas>());
}

}  // namespace
}  // namespace orv
