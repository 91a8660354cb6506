// The scroller view: the hierarchy FirstInit builds, the item count the scroller runs over,
// selection and its callbacks, and the rect-cell geometry.
#include "engine/ui_lists/scroller_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/ugui_sprite.h"
#include "host/scene/layer_mask.h"
#include "host/ui/mask.h"
#include "host/ui/scrollbar.h"
#include "tests/engine/ui_lists/scroller_view_fixture.h"

namespace orv {
namespace {

using View = test::ScrollerViewFixture;
using Lines = std::vector<std::string>;

// Gives null when there is no such child, so a caller can ASSERT before it goes on.
std::shared_ptr<host::SceneObject> Child(const std::shared_ptr<host::SceneObject>& o,
                                         const std::string& name) {
  auto t = o->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

TEST_F(View, FirstInitBuildsTheHierarchyAndItems) {
  // The values differ from one another, so a setting copied into the wrong field shows up below.
  auto info = Info(5);
  info->CellInterval = 0.25f;
  info->Spacing = 4;
  info->PaddingTop = 6;
  info->PaddingBottom = 8;
  info->ResueCellMarginCount = 1;
  info->Loop = true;
  info->MoveDirection = ScrollDirection::Horizontal;
  info->SnapVelocityThreshold = 0.7f;
  info->SnapDuration = 0.2f;
  info->Easing = 3;
  Make(info);
  auto go = view_->gameObject();
  EXPECT_EQ(go->name(), "sv_scrollview");
  EXPECT_EQ(go->layer(), host::LayerMask::NameToLayer("UI"));
  EXPECT_EQ(go->transform()->parent(), window_->transform());
  auto rect = Rect(go);
  // Anchors from (0, 0) to (1, 1) with no size delta make the view fill the window, whatever the
  // window's size.
  EXPECT_EQ(rect->anchorMin(), host::Vector2(0, 0));
  EXPECT_EQ(rect->anchorMax(), host::Vector2(1, 1));
  EXPECT_EQ(rect->sizeDelta(), host::Vector2(0, 0));

  auto viewport = Child(go, "Viewport");
  ASSERT_TRUE(viewport);
  EXPECT_EQ(viewport->layer(), host::LayerMask::NameToLayer("UI"));
  EXPECT_TRUE(viewport->GetComponent<UGUISprite>());
  ASSERT_TRUE(viewport->GetComponent<host::Mask>());
  // The sprite shapes the mask and is not drawn itself.
  EXPECT_FALSE(viewport->GetComponent<host::Mask>()->showMaskGraphic());
  EXPECT_TRUE(viewport->GetComponent<MeshCleanlyEffect>());
  EXPECT_EQ(Rect(viewport)->sizeDelta(), host::Vector2(200, 500));
  EXPECT_EQ(scroller_->Viewport(), Rect(viewport));

  auto container = Child(viewport, "Container");
  ASSERT_TRUE(container);
  EXPECT_EQ(Rect(container)->pivot(), host::Vector2(0, 1));
  // Both anchors in one point make sizeDelta the full size, here the ViewSize.
  EXPECT_EQ(Rect(container)->anchorMin(), host::Vector2(0, 1));
  EXPECT_EQ(Rect(container)->anchorMax(), host::Vector2(0, 1));
  EXPECT_EQ(Rect(container)->sizeDelta(), host::Vector2(200, 500));

  auto kiton = Child(viewport, "item_cell");
  ASSERT_TRUE(kiton);
  // The wrapper cell is kept inactive as the source of the copies; the template itself, not a
  // clone, is moved under it.
  EXPECT_EQ(view_->CellKiton(), kiton);
  EXPECT_FALSE(kiton->activeSelf());
  EXPECT_TRUE(kiton->GetComponent<GalleryCell>());
  EXPECT_EQ(template_->transform()->parent(), kiton->transform());
  EXPECT_EQ(Rect(kiton)->pivot(), host::Vector2(0, 1));
  EXPECT_EQ(Rect(kiton)->anchorMax(), host::Vector2(1, 1));

  Lines messages;
  // Given a count alone, the view makes its own items, numbered from 0.
  for (const auto& item : view_->ItemsSource) messages.push_back(item->Message);
  EXPECT_EQ(messages, (Lines{"Cell 0", "Cell 1", "Cell 2", "Cell 3", "Cell 4"}));
  EXPECT_EQ(scroller_->TotalCount(), 5);
  EXPECT_FLOAT_EQ(view_->m_CellInterval, 0.25f);
  EXPECT_FLOAT_EQ(view_->m_ScrollOffset, 0.5f);
  EXPECT_TRUE(view_->m_Loop);
  EXPECT_FLOAT_EQ(view_->m_ReuseCellMarginCount, 1);
  // Top and bottom become head and tail here too, although the list runs horizontally.
  EXPECT_FLOAT_EQ(view_->m_PaddingHead, 6);
  EXPECT_FLOAT_EQ(view_->m_PaddingTail, 8);
  EXPECT_FLOAT_EQ(view_->m_Spacing, 4);
  EXPECT_EQ(scroller_->ScrollDirection(), ScrollDirection::Horizontal);
  EXPECT_EQ(view_->Context->ScrollDirection(), ScrollDirection::Horizontal);
  EXPECT_FLOAT_EQ(scroller_->Snap().VelocityThreshold, 0.7f);
  EXPECT_FLOAT_EQ(scroller_->Snap().Duration, 0.2f);
  EXPECT_EQ(scroller_->Snap().Easing, 3);
  // -1 means that nothing is selected yet.
  EXPECT_EQ(view_->CurrentSelectIndex(), -1);
  // The cells are copies under the container, and the first pass showed them.
  ASSERT_FALSE(view_->pool.empty());
  EXPECT_EQ(view_->pool[0]->transform()->parent(), container->transform());
  EXPECT_FALSE(Starting(Log(), "show").empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(View, TotalCountLetsTheScrollerRunPastTheItems) {
  Make(Info(5));
  // This widens the scroller's range to 0 to 7 and adds no items.
  view_->SetTotalMaxCount(8);
  EXPECT_EQ(view_->ItemsSource.size(), 5u);
  Log();
  scroller_->ScrollTo(7, 0.3f, 0);
  Steps(5);
  EXPECT_FLOAT_EQ(scroller_->Position(), 7);
  // Five more steps give an elastic pull back time to show; none does, since the end now lies at 7
  // and not at item 4.
  Steps(5);
  EXPECT_FLOAT_EQ(scroller_->Position(), 7);
  // Items 5 to 7 would sit at or after the middle: their cells stay hidden.
  for (const auto& cell : VisibleCells()) EXPECT_LT(cell->Index, 5);
  const auto lines = Log();
  for (const char* hidden : {"hide 5", "hide 6", "hide 7"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), hidden), lines.end()) << hidden;
  EXPECT_TRUE(Starting(lines, "show 5").empty());
}

TEST_F(View, SelectCellScrollsThereAndReportsTheItem) {
  Make(Info(5));
  Log();
  view_->SelectCell(2);
  // The index is set at the call, not on arrival. OnComplete stays empty, so the report to Lua
  // does not hang on the scroll's end.
  EXPECT_EQ(view_->CurrentSelectIndex(), 2);
  const auto& state = scroller_->AutoScrollState();
  EXPECT_TRUE(state.Enable);
  EXPECT_FLOAT_EQ(state.Duration, 0.35f);
  EXPECT_EQ(state.EasingFunction, ScrollerEasing::Get(14));
  EXPECT_FALSE(state.OnComplete);
  auto lines = Log();
  // The selected cell's hook runs before the cells are placed (item 2 sits at 0.9).
  EXPECT_EQ(Starting(lines, "selected"), (Lines{"selected Cell 2 2"}));
  EXPECT_EQ(Starting(lines, "before"), (Lines{"before 2 nil"}));
  // The reported value is 1 minus the place on the span: 0.5 + 2 * 0.2 = 0.9 gives 0.100. The last
  // number is the selected index.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "style 2 0.100 2"), lines.end());
  Steps(5);
  EXPECT_FLOAT_EQ(scroller_->Position(), 2);

  // Outside the items and the selected one: nothing.
  for (int index : {-1, 5, 2}) view_->SelectCell(index);
  EXPECT_TRUE(Starting(Log(), "selected").empty());
  view_->SelectCell(4);
  Log();
  // 4 is the last item, so the next one is refused instead of wrapping to 0.
  view_->SelectNextCell();
  EXPECT_EQ(view_->CurrentSelectIndex(), 4);
  EXPECT_TRUE(Starting(Log(), "selected").empty());
  view_->SelectPrevCell();
  EXPECT_EQ(view_->CurrentSelectIndex(), 3);
  EXPECT_EQ(Starting(Log(), "selected"), (Lines{"selected Cell 3 3"}));

  // The scroller settling selects too; the plain index listener replaces the item one.
  Run("indices = {} function on_index(i) indices[#indices + 1] = i end");
  view_->OnSelectionChanged(Fn("on_index"));
  // Called here in place of the scroller's own report; the listener gets the bare index, without
  // an item.
  view_->UpdateSelection(1);
  lua_getglobal(lua_.L(), "indices");
  EXPECT_EQ(host::lua::Get<std::vector<int>>(lua_.L(), -1), std::vector<int>{1});
  lua_pop(lua_.L(), 1);
}

TEST_F(View, SelectionCallbackNeverRunsForAnEmptyList) {
  Make(Info(0));
  view_->SelectCell(0);
  view_->UpdateSelection(0);
  view_->UpdateSelection(2);
  // The index is stored even with no item behind it; the callback, which is handed an item, does
  // not run.
  EXPECT_EQ(view_->CurrentSelectIndex(), 2);
  EXPECT_TRUE(Starting(Log(), "selected").empty());
  EXPECT_TRUE(VisibleCells().empty());
}

TEST_F(View, RectCellsUseTheScrollSizePair) {
  Make(Info(10));
  const auto size = view_->ScrollSize();
  // The size is the view plus one cell plus the reuse margin on both sides: 500 + 139 + 0 = 639.
  EXPECT_FLOAT_EQ(size.first, 639);
  EXPECT_FLOAT_EQ(size.second, 639);
  // At position 0 item 0 is at span 0.5: local offset 0, reported with n = 0.5.
  std::shared_ptr<GalleryCell> first;
  for (const auto& c : VisibleCells())
    if (c->Index == 0) first = c;
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->transform()->localPosition().y, 0);
  const auto lines = Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "style 0 0.500 -1"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "style 1 0.300 -1"), lines.end());

  view_->m_Spacing = 11;
  view_->m_ReuseCellMarginCount = 2;
  // A cell now takes 139 + 11 = 150, and a margin of 2 counts twice, once for each side, hence the
  // 4.
  EXPECT_FLOAT_EQ(view_->ScrollSize().first, 500 + 150 + 4 * 150);
}

TEST_F(View, RectGeometryConvertsPositionsAndSizesTheBar) {
  // c = 139, s = 0, r = 0, N = 10, interval 0.2: L = 4, M = 6, H = 0.
  Make(Info(10));
  // L is 1 / 0.2 - 1 = 4, and M is 10 - 4 = 6.
  EXPECT_FLOAT_EQ(view_->ScrollLength(), 4);
  EXPECT_FLOAT_EQ(view_->MaxScrollPosition(), 6);
  EXPECT_TRUE(view_->m_Scrollable());
  // Layout positions 0 to M are stretched onto scroller positions 0 to 9: 3 / 6 * 9 = 4.5, and
  // back.
  EXPECT_FLOAT_EQ(view_->ToScrollerPosition(3), 4.5f);
  EXPECT_FLOAT_EQ(view_->ToLumenScrollViewPosition(4.5f), 3);
  // Centred: x' = clamp(x - 3 * 0.5, 0, M).
  EXPECT_FLOAT_EQ(view_->ToScrollerPosition(5, 0.5f), 3.5f / 6 * 9);
  EXPECT_FLOAT_EQ(view_->ToScrollerPosition(0, 0.5f), 0);
  view_->JumpTo(5, 0.5f);
  EXPECT_FLOAT_EQ(scroller_->Position(), 3.5f / 6 * 9);

  // The rect-cell conversion (rebound away by the view) shrinks the bar past an end.
  auto bar = view_->gameObject()->AddComponent<host::Scrollbar>();
  scroller_->SetScrollbar(bar);
  // Scroller position -1.5 is -1.5 / 9 * 6 = -1 in layout units, which becomes the current
  // position.
  view_->OnScrollerValueChanged(-1.5f);
  // Overshoot 1.5 is 1 layout unit: size = (4 * (1 - 1 / 4)) / 10.
  EXPECT_FLOAT_EQ(bar->size(), 0.3f);
  EXPECT_FLOAT_EQ(view_->m_CurrentPosition, -1);
  view_->m_CellInterval = 0.05f;  // L = 19 > N: not scrollable
  // Ten items do not fill a length of 19, so the bar is full and the current position is put to 0
  // although -1 came in.
  view_->OnScrollerValueChanged(-1);
  EXPECT_FLOAT_EQ(bar->size(), 1);
  EXPECT_FLOAT_EQ(view_->m_CurrentPosition, 0);
}

}  // namespace
}  // namespace orv
