/*
 * Builds rows of cells when the engine asks for them and restyles the shown items around the snap
 * centre each frame. Show passes the engine the item count and the row callback; LateUpdate then
 * takes off the previous styling, lets the engine update its snap data and positions, and styles
 * anew, noting every styled item in styled_. TakeOffStyle works from that record. The callbacks
 * given to the engine hold the layout weakly and do nothing once it is gone.
 */
#include "engine/ui_lists/ugui_gallery_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/stack.h"
#include "host/math/mathf.h"
#include "host/ui/canvas_group.h"

namespace orv {

namespace {
// Distance from the snap centre over which an item fades to its smallest.
constexpr float kStyleSpan = 700;
}  // namespace

std::weak_ptr<UGUIGalleryScrollView> UGUIGalleryScrollView::Self() {
  return std::static_pointer_cast<UGUIGalleryScrollView>(shared_from_this());
}

UGUIGalleryScrollView::Style UGUIGalleryScrollView::StyleAt(float d) {
  const float a = 1 - std::fabs(d) / kStyleSpan;
  return {host::Mathf::Clamp(a, 0.9f, 0.95f), host::Mathf::Clamp(a, 0.4f, 1.0f)};
}

// Overwrites an offset set earlier through SetPosisionOffset. A null configuration keeps the old
// offset, and Show and LateUpdate then do nothing.
void UGUIGalleryScrollView::SetSVInfo(const std::shared_ptr<SVInfo>& info) {
  mInfo = info;
  if (!mInfo) return;
  m_PositionOffset = mInfo->positionOffset;
  auto engine = Engine();
  if (!engine || !mInfo->OnUpdateSnapItemFinished) return;
  engine->OnUpdateSnapItemFinished() = [self = Self()](const std::shared_ptr<UGUISVItemRoot>& i) {
    if (auto layout = self.lock()) layout->OnUpdateSnapItemFinished(i);
  };
}

int UGUIGalleryScrollView::OperaterInfo() {
  if (auto engine = Engine()) {
    engine->OnBeforeMeasureAction() = [self = Self()] {
      if (auto layout = self.lock()) layout->TakeOffStyle();
    };
    engine->OnEndDragAction() = [self = Self()](host::PointerEventData&) {
      auto layout = self.lock();
      auto e = layout ? layout->Engine() : nullptr;
      if (!e) return;
      layout->TakeOffStyle();  // the snap target is measured from the engine's own places
      e->ClearSnapData();
      e->UpdateCurSnapData();
      e->UpdateSnapHorizontal(true);
    };
  }
  if (!mInfo) return 0;
  config = mInfo->ItemConfig(0);
  return mInfo->totalMaxCount;
}

void UGUIGalleryScrollView::Show() {
  auto engine = Engine();
  if (!engine || !mInfo) return;
  // OperaterInfo runs as an argument, so config and the engine callbacks are in place before
  // InitScrollView can ask for a row.
  engine->InitScrollView(
      OperaterInfo(),
      [self = Self()](UGUIScrollViewFunction* e, int r) -> std::shared_ptr<UGUISVItemRoot> {
        auto layout = self.lock();
        return layout ? layout->OnGetItemByIndex(e, r) : nullptr;
      },
      nullptr);
}

std::shared_ptr<UGUISVItemRoot> UGUIGalleryScrollView::OnGetItemByIndex(
    UGUIScrollViewFunction* engine, int r) {
  if (r < 0 || !engine || !mInfo || !config) return nullptr;
  auto t = config->Template();
  if (!t) return nullptr;
  const std::string name = t->name();
  auto item = engine->NewListViewItem(name);
  auto row = item ? InitRow(*item) : nullptr;
  if (!row) return nullptr;
  const int per_row = mInfo->itemCountPerRow;
  const auto cells = row->itemList;  // Lua may change the row inside a call
  for (int i = 0; i < per_row && i < static_cast<int>(cells.size()); ++i) {
    const auto& cell = cells[i];
    // A script call for an earlier cell may have destroyed this one; the copied list still holds
    // it.
    if (!host::Alive(cell)) continue;
    // Cells past the end of the data are hidden: with 3 cells per row and 7 entries, row 2 shows
    // cell 0 (entry 6) and hides cells 1 and 2.
    if (i + r * per_row < mInfo->totalMaxCount) {
      cell->gameObject()->SetName(name + "_child_" + std::to_string(i));
      cell->gameObject()->SetActive(true);
      if (auto fn = mInfo->OnUpdateFunctionShow) fn.Call(cell, r, i, row);
    } else {
      cell->gameObject()->SetActive(false);
      if (auto fn = mInfo->OnUpdateFunctionHide) fn.Call(cell, r, i, row);
    }
  }
  return item;
}

void UGUIGalleryScrollView::TakeOffStyle() {
  auto engine = Engine();
  if (engine) {
    for (const auto& s : styled_) {
      auto item = s.item.lock();
      if (!host::Alive(item)) continue;
      const auto& shown = engine->ItemLists();
      if (std::find(shown.begin(), shown.end(), item) == shown.end()) continue;
      auto t = item->transform();
      // Any other position means the engine has placed the item since, and that newer place must
      // stand. An item placed at 300 and drawn at 250 goes back to 300 only while it is still at
      // 250.
      if (t->localPosition() != s.shown) continue;
      t->SetLocalPosition(s.placed);
      t->SetLocalScale({1, 1, 1});
    }
  }
  // With the record empty, another call before the next styling changes nothing.
  styled_.clear();
}

void UGUIGalleryScrollView::LateUpdate() {
  auto engine = Engine();
  if (!engine || !mInfo) return;
  TakeOffStyle();
  if (mInfo->isHalfSmootView) {
    auto facade = Facade();
    if (facade && facade->movementType() != host::ScrollRect::MovementType::Unrestricted)
      facade->SetMovementType(host::ScrollRect::MovementType::Unrestricted);
  }
  engine->UpdateAllShownItemSnapData();
  engine->UpdateAllShownItemsPos();
  // Read once, so the whole pass uses the same nearest index even if the style callback moves the
  // list.
  const int m = engine->CurSnapNearestItemIndex();
  // By position: the style callback may change the shown list.
  for (size_t n = 0; n < engine->ItemLists().size(); ++n) {
    const auto item = engine->ItemLists()[n];
    if (!host::Alive(item)) continue;
    const Style style = StyleAt(item->DistanceWithViewPortSnapCenter());
    if (auto group = item->GetComponent<host::CanvasGroup>()) group->SetAlpha(style.alpha);
    auto t = item->transform();
    t->SetLocalScale(item->ItemIndex() == m ? host::Vector3{1, 1, 1}
                                            : host::Vector3{style.alpha, style.alpha, 1});
    const host::Vector2 p = item->LastPosition();
    const host::Vector3 placed = t->localPosition();
    // With a last position of x 300, an offset of 100 and a pull of 0.5, the item is drawn at x
    // 250.
    const host::Vector3 shown{p.x - style.pull * m_PositionOffset.x,
                              p.y - style.pull * m_PositionOffset.y, 1};
    t->SetLocalPosition(shown);
    // Recorded before the style callback, so a refresh started from there can already undo this
    // item.
    styled_.push_back({item, placed, shown});
    if (m_UpdateGalleryItemStyleFunc) m_UpdateGalleryItemStyleFunc.Call(item, item->ItemIndex(), m);
    // Later items go to the back one by one: shown items 0 to 4 with 2 nearest end up as 4, 3, 0,
    // 1, 2, the last drawn on top.
    if (item->ItemIndex() > m) t->SetAsFirstSibling();
  }
  if (auto nearest = engine->GetShownItemByItemIndex(m)) nearest->transform()->SetAsLastSibling();
}

void UGUIGalleryScrollView::Clear() {
  styled_.clear();
  m_UpdateGalleryItemStyleFunc.Release();
  UGUIScrollViewBase::Clear();
}

}  // namespace orv
