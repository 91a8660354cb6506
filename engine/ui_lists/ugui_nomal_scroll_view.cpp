/*
 * Feeds a scroll list with rows of cells. Show hands the settings to the engine, counts the rows
 * and registers a callback; through it the engine asks OnGetItemByIndex for a row, which takes an
 * item by template name and fills its cells. OnGetItemByIndexNoActive refills a row that is
 * already shown. Both send a live cell through PadCell first and on to ShowCell only if it holds
 * data. Both read mInfo, so SetSVInfo has to come before Show.
 */
#include "engine/ui_lists/ugui_nomal_scroll_view.h"

#include <string>

#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/log/host_log.h"
#include "host/lua/stack.h"

namespace orv {

// Weak, so that callbacks stored in the engine do not keep the layout alive. shared_from_this
// needs a shared_ptr to own the layout already.
std::weak_ptr<UGUINomalScrollView> UGUINomalScrollView::Self() {
  return std::static_pointer_cast<UGUINomalScrollView>(shared_from_this());
}

void UGUINomalScrollView::SetSVInfo(const std::shared_ptr<SVInfo>& info) {
  mInfo = info;
  auto engine = Engine();
  if (!engine || !mInfo || !mInfo->OnUpdateSnapItemFinished) return;
  engine->OnUpdateSnapItemFinished() = [self = Self()](const ItemPtr& item) {
    if (auto layout = self.lock()) layout->OnUpdateSnapItemFinished(item);
  };
}

// Rounds up: 10 cells in rows of 4 give 2 full rows and a remainder of 2, so 3 rows.
int UGUINomalScrollView::RowCount(int n, int c) {
  if (c == 0) return 0;
  return n / c + (n % c > 0 ? 1 : 0);
}

int UGUINomalScrollView::OperaterInfo() {
  if (!mInfo) return 0;
  config = mInfo->ItemConfig(0);
  return RowCount(mInfo->totalMaxCount, mInfo->itemCountPerRow);
}

void UGUINomalScrollView::Show() {
  auto engine = Engine();
  if (!engine || !mInfo) return;
  if (auto* control = engine->GetScrollAnimationControl())
    control->SetAnimationState(mInfo->ScrollAnimControlState);
  engine->SetFrameOptimizationCount(mInfo->frameOptimizationCount);
  engine->EnableFrameOptimization(mInfo->isFrameOptimization);
  engine->SetFrameOverLuaFunction(mInfo->OnFrameOverCallBack);
  // Has to run before InitScrollView: besides counting, it fills config, without which
  // OnGetItemByIndex returns null.
  const int rows = OperaterInfo();
  engine->InitScrollView(
      rows,
      [self = Self()](UGUIScrollViewFunction* e, int r) -> ItemPtr {
        auto layout = self.lock();
        return layout ? layout->OnGetItemByIndex(e, r) : nullptr;
      },
      mInfo->scrollViewConfig);
}

bool UGUINomalScrollView::PadCell(const CellPtr& cell, const RowPtr& row, const ItemPtr& item,
                                  int r, int i) {
  // The data index is i + r * itemCountPerRow. With 10 cells in rows of 4, row 2 holds indexes 8
  // to 11, so its cells 2 and 3 are padding.
  if (i + r * mInfo->itemCountPerRow < mInfo->totalMaxCount) return false;
  cell->transform()->SetLocalScale({0, 0, 0});
  if (auto fn = mInfo->OnUpdateFunctionHide) fn.Call(cell, r, i, row, item);
  return true;
}

void UGUINomalScrollView::ShowCell(const CellPtr& cell, const RowPtr& row, const ItemPtr& item,
                                   int r, int i) {
  // Undoes PadCell's zero scale, which a reused cell may still carry from standing in a last row.
  cell->transform()->SetLocalScale({1, 1, 1});
  if (auto fn = mInfo->OnUpdateFunctionShow) fn.Call(cell, r, i, row, item, Facade());
}

std::shared_ptr<UGUISVItemRoot> UGUINomalScrollView::OnGetItemByIndex(
    UGUIScrollViewFunction* engine, int r) {
  if (r < 0 || !engine || !mInfo || !config) return nullptr;
  auto t = config->Template();
  if (!t) return nullptr;
  const std::string name = t->name();
  auto item = engine->NewListViewItem(name);
  if (!item) return nullptr;
  auto row = InitRow(*item);
  if (!row) return item;
  item->gameObject()->SetName(name + "_" + std::to_string(r));
  item->transform()->SetLocalScale({1, 1, 1});
  row->index = r;
  // With frame optimization on and an animation key set, OnFrameCellCallBack gets the cell and the
  // scroll animation control is left out; otherwise the control's own cell callback runs.
  const bool frame_cells = mInfo->isFrameOptimization && !mInfo->sv_anim_key.empty();
  const auto cells = row->itemList;  // Lua may change the row inside a call
  for (int i = 0; i < mInfo->itemCountPerRow && i < static_cast<int>(cells.size()); ++i) {
    const auto& cell = cells[i];
    if (!host::Alive(cell) || PadCell(cell, row, item, r, i)) continue;
    cell->gameObject()->SetName(name + "_child_" + std::to_string(i));
    auto* control = engine->GetScrollAnimationControl();
    if (!frame_cells) {
      if (control && engine->InitAnimState()) {
        control->SetConfigLuaFunction(mInfo->OnLuaAnimConfigLuaFunction);
        if (const auto& cb = control->ScrollCellCallback()) cb(cell->gameObject(), r);
      }
    } else if (auto fn = mInfo->OnFrameCellCallBack) {
      fn.Call(cell, r, i, row, mInfo->sv_anim_key, cell->CanvasGroupScript());
    }
    ShowCell(cell, row, item, r, i);
  }
  return item;
}

// The padded-out cells of the last row are treated as in OnGetItemByIndex: shrunk and reported
// hidden, never shown with a cell index past the data.
std::shared_ptr<UGUISVItemRoot> UGUINomalScrollView::OnGetItemByIndexNoActive(
    UGUIScrollViewFunction* engine, int r) {
  if (r < 0 || !engine || !mInfo) return nullptr;
  // Looks up a row already on show; nothing is created, renamed or animated on this path.
  auto item = engine->GetShownItemByIndex(r);
  if (!item) {
    host::HostLog::LogWarning("svroot call null!");
    return nullptr;
  }
  auto row = item->GetComponent<UGUIItemRoot>();
  if (!row) return item;
  row->index = r;
  const auto cells = row->itemList;
  for (int i = 0; i < mInfo->itemCountPerRow && i < static_cast<int>(cells.size()); ++i) {
    if (!host::Alive(cells[i]) || PadCell(cells[i], row, item, r, i)) continue;
    ShowCell(cells[i], row, item, r, i);
  }
  return item;
}

void UGUINomalScrollView::MoveToItemIndex(int index) {
  if (auto engine = Engine()) engine->SetSnapTargetItemIndex(index);
}

}  // namespace orv
