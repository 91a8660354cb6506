/*
 * Drives a list in which one engine item is one page. Show prepares the layout through
 * OperaterInfo and then starts the engine, which calls back into OnGetItemByIndex for its pages. A
 * drag end or a dot click starts from the engine's nearest page, sets a snap target and reports
 * the result through CutPage. The template configuration and the page count must be in place
 * before the engine starts, because item building returns null without them. Callbacks given to
 * the engine and the dots hold the layout weakly and do nothing once it is gone.
 */
#include "engine/ui_lists/ugui_scroll_page_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/log/host_log.h"
#include "host/lua/stack.h"

namespace orv {

namespace {
// The engine starts its snap as soon as a drag ends.
constexpr float kPageSnapVecThreshold = 99999;
}  // namespace

// Needs a shared_ptr owner, which UGUIScrollView::Show provides by creating the layout with
// make_shared.
std::weak_ptr<UGUIScrollPageView> UGUIScrollPageView::Self() {
  return std::static_pointer_cast<UGUIScrollPageView>(shared_from_this());
}

int UGUIScrollPageView::Nearest() const {
  auto engine = Engine();
  return engine ? engine->CurSnapNearestItemIndex() : -1;
}

int UGUIScrollPageView::OperaterInfo() {
  if (!mInfo) return 0;
  config = mInfo->ItemConfig(0);
  if (mInfo->CellDots) {
    int skipped = 0;
    auto list = mInfo->CellDots.ArrayObjects<host::SceneObject>(&skipped);
    for (int i = 0; i < skipped; ++i)
      host::HostLog::LogWarning("dots param is error , select scenode");
    // An empty result keeps the dots that an earlier SetDots call stored.
    if (!list.empty()) SetDots(list);
  }
  // A dot bound again loses its previous handler: a second registration under id 0 gets a new
  // id, and a click would then turn two pages.
  const auto list = Dots();
  // k is the position among the dots still alive, since Dots leaves out dead ones.
  for (size_t k = 0; k < list.size(); ++k) {
    auto listener = UGUIEventListener::Get(list[k], nullptr);
    if (!listener) continue;
    if (auto it = dot_ids_.find(listener); it != dot_ids_.end())
      listener->RemoveEventListenerByID(it->second);
    const int id = listener->SetClickEventHandler(
        [self = Self(), k = static_cast<int>(k)](const UGUIEventListener::EventData&,
                                                 const UGUIEventListener::GoPtr&) {
          if (auto page = self.lock()) page->OnDotClicked(k);
        },
        0);
    if (id >= 0) dot_ids_[listener] = static_cast<uint8_t>(id);
  }
  initConfig = UGUISVInitConfig::CopyDefaultInitParam();
  initConfig->SnapVecThreshold = kPageSnapVecThreshold;
  if (auto engine = Engine()) {
    engine->OnBeginDragAction() = [](host::PointerEventData&) {};
    engine->OnDragingAction() = [](host::PointerEventData&) {};
    // The end of a drag is the one drag step with work to do here: it picks the page.
    engine->OnEndDragAction() = [self = Self()](host::PointerEventData& data) {
      if (auto page = self.lock()) page->OnEndDrag(data);
    };
  }
  return mInfo->pageCount;
}

void UGUIScrollPageView::Show() {
  auto engine = Engine();
  if (!engine || !mInfo) return;
  // Has to come before InitScrollView: it fills config and initConfig, and OnGetItemByIndex checks
  // its index against mPageCount.
  mPageCount = OperaterInfo();
  engine->SetFrameOptimizationCount(mInfo->frameOptimizationCount);
  engine->EnableFrameOptimization(mInfo->isFrameOptimization);
  engine->SetFrameOverLuaFunction(mInfo->OnFrameOverCallBack);
  engine->InitScrollView(
      mPageCount,
      [self = Self()](UGUIScrollViewFunction* e, int p) -> std::shared_ptr<UGUISVItemRoot> {
        auto page = self.lock();
        return page ? page->OnGetItemByIndex(e, p) : nullptr;
      },
      initConfig);
}

// With threshold 300 and m = 2, v = -800 and x = -120 give page 3. If the same swipe has already
// made page 3 the nearest, with x = 200, the result stays 3, so one swipe does not turn two pages.
// A slow drag keeps m. With no pages the upper bound is 0 and the result is 0.
int UGUIScrollPageView::PageAfterDrag(float v, float x, int m, float threshold, int pageCount) {
  if (std::fabs(v) >= threshold) {
    if (x > 0) {
      if (v > 0) --m;
    } else if (x < 0) {
      if (v <= 0) ++m;
    } else {
      m += v > 0 ? -1 : 1;
    }
  }
  // A fling past either end once reported a page outside the list.
  return std::clamp(m, 0, std::max(0, pageCount - 1));
}

void UGUIScrollPageView::OnEndDrag(host::PointerEventData&) {
  auto engine = Engine();
  auto facade = Facade();
  if (!engine || !config) return;
  const int m = engine->CurSnapNearestItemIndex();
  auto item = engine->GetShownItemByItemIndex(m);
  if (!item) {
    // Without a shown item there is no edge to measure, so the snap is dropped and Lua gets no
    // report.
    engine->ClearSnapData();
    return;
  }
  const float v = facade ? facade->velocity().x : 0;
  const float x = engine->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftTop).x;
  // A fling is a horizontal speed of at least half the cell width: a width of 600 gives a
  // threshold of 300.
  const int page = PageAfterDrag(v, x, m, config->childCellSize.x * 0.5f, mPageCount);
  engine->SetSnapTargetItemIndex(page);
  // Reported even when the drag falls back to the page it started on.
  CutPage(page);
}

void UGUIScrollPageView::OnDotClicked(int k) {
  auto engine = Engine();
  const int m = Nearest();
  if (!engine || m < 0 || k == m || m >= mPageCount) return;
  // On page 1 a click on dot 4 leads to page 2, not to page 4.
  const int page = m < k ? m + 1 : m - 1;
  engine->SetSnapTargetItemIndex(page);
  CutPage(page);
}

void UGUIScrollPageView::CutPage(int page) {
  if (mInfo && mInfo->OnPageCutCallBack) {
    // Calls through a local copy, so the object being called survives if the script replaces the
    // callback in mInfo.
    auto fn = mInfo->OnPageCutCallBack;
    fn.Call(page);
  }
}

void UGUIScrollPageView::SetPage(int page) {
  auto engine = Engine();
  const int m = Nearest();
  // Lua is not told here; CutScrollViewPage reports the page itself after this call.
  if (engine && m >= 0 && page != m && m < mPageCount) engine->SetSnapTargetItemIndex(page);
}

int UGUIScrollPageView::GetLastSnapTargetItemIndex() const {
  auto engine = Engine();
  return engine ? engine->GetLastSnapTargetItemIndex() : 0;
}

bool UGUIScrollPageView::checkGenerateNew(int itemIndex) const {
  auto engine = Engine();
  return engine && engine->CheckNewItemGenerate(itemIndex);
}

void UGUIScrollPageView::SetDots(const std::vector<GoPtr>& list) {
  dots.assign(list.begin(), list.end());
}

std::vector<UGUIScrollPageView::GoPtr> UGUIScrollPageView::Dots() const {
  std::vector<GoPtr> out;
  for (const auto& d : dots)
    if (auto dot = d.lock(); host::Alive(dot)) out.push_back(dot);
  return out;
}

std::shared_ptr<UGUISVItemRoot> UGUIScrollPageView::OnGetItemByIndex(UGUIScrollViewFunction* engine,
                                                                     int p) {
  if (p < 0 || p >= mPageCount || !engine || !mInfo || !config) return nullptr;
  auto t = config->Template();
  if (!t) return nullptr;
  // The name must be that of a template the engine knows. Where Initlize built a row, config
  // already holds that row instead of the original template.
  auto item = engine->NewListViewItem(t->name());
  if (!item) return nullptr;
  auto row = InitRow(*item);
  if (!row) return item;
  row->index = p;
  // Reports a page built while it is the nearest one, which needs neither a drag nor a click.
  if (mInfo->OnPageCutCallBack && p == engine->CurSnapNearestItemIndex()) {
    auto fn = mInfo->OnPageCutCallBack;
    fn.Call(p);
  }
  const auto cells = row->itemList;  // Lua may change the row inside a call
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    const auto& cell = cells[i];
    // The show callback is tested again for each cell because the previous call may have changed
    // it.
    if (!host::Alive(cell) || !mInfo->OnUpdateFunctionShow) continue;
    auto fn = mInfo->OnUpdateFunctionShow;
    fn.Call(cell, p, i);
    UGUITool::ActivateTexComponent(cell->gameObject());
  }
  return item;
}

}  // namespace orv
