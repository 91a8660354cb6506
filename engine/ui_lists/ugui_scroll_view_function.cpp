/*
 * Runs a virtual list: only items near the viewport exist, in m_ItemList with consecutive indices,
 * and the rest go back to named pools. InitScrollView must come first, since it sets the axis, the
 * pools and the item factory. Each Update then handles snapping and runs a sweep, which recycles
 * and creates items one change at a time until nothing changes. Positions are worked out along one
 * main axis, with dir() as the sign in which items advance, so the four directions share the code.
 * When items are laid out again, the container is shifted the opposite way to keep the view still.
 */
#include "engine/ui_lists/ugui_scroll_view_function.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/lua/call.h"
#include "host/ui/event_system.h"

namespace orv {

namespace {
constexpr float kRecycleDistanceForOne = 300;
// The same words for both kinds of list.
constexpr const char* kRunawayMessage =
    "UpdateListView Vertical while loop 1000 times! something is wrong!";
}  // namespace

void UGUIScrollViewFunction::LogError(const std::string& message) const {
  host::HostLog::LogError(message);
}

std::shared_ptr<UGUIScrollView> UGUIScrollViewFunction::ScrollRect() const {
  auto v = m_ScrollView.lock();
  return host::Alive(v) ? v : nullptr;
}

std::shared_ptr<UGUISVItemPool> UGUIScrollViewFunction::Pool(const std::string& name) const {
  auto it = m_ItemPoolDict.find(name);
  return it == m_ItemPoolDict.end() ? nullptr : it->second;
}

float UGUIScrollViewFunction::ViewPortWidth() const {
  return m_ViewPortRectTransform ? m_ViewPortRectTransform->rect().width : 0;
}

float UGUIScrollViewFunction::ViewPortHeight() const {
  return m_ViewPortRectTransform ? m_ViewPortRectTransform->rect().height : 0;
}

// ---- geometry ------------------------------------------------------------------------------

float UGUIScrollViewFunction::MainOf(UGUISVItemRoot& item) const {
  auto* r = item.rect();
  return r ? r->localPosition()[axis()] : 0;
}

// Sets the main coordinate and also the cross coordinate, which comes from the item's
// StartPosOffset; z is kept. The index 1 - axis() relies on axis() being 0 or 1. SetMain, by
// contrast, leaves the cross coordinate alone.
void UGUIScrollViewFunction::Place(UGUISVItemRoot& item, float main) {
  auto* r = item.rect();
  if (!r) return;
  host::Vector3 p = r->localPosition();
  p[axis()] = main;
  p[1 - axis()] = item.StartPosOffset();
  r->SetLocalPosition(p);
}

void UGUIScrollViewFunction::SetMain(UGUISVItemRoot& item, float main) {
  auto* r = item.rect();
  if (!r) return;
  host::Vector3 p = r->localPosition();
  p[axis()] = main;
  r->SetLocalPosition(p);
}

// Near is the edge facing the start of the list and far the one facing its end, both in the
// viewport's local space so they compare with m_LeadEdge and m_TrailEdge. A TopToBottom item 40
// tall whose top is at y = -10 gives near -10 and far -50. Without a rect or viewport both are 0.
void UGUIScrollViewFunction::Edges(UGUISVItemRoot& item, float& near_edge, float& far_edge) {
  auto* r = item.rect();
  if (!r || !m_ViewPortRectTransform) {
    near_edge = far_edge = 0;
    return;
  }
  m_ItemWorldCorners = r->GetWorldCorners();
  const auto& vp = *m_ViewPortRectTransform;
  // top: corner 1 y, bottom: corner 0 y, left: corner 1 x, right: corner 2 x.
  switch (m_MoveAxis) {
    case MoveAxisDirection::TopToBottom:
      near_edge = vp.InverseTransformPoint(m_ItemWorldCorners[1]).y;
      far_edge = vp.InverseTransformPoint(m_ItemWorldCorners[0]).y;
      break;
    case MoveAxisDirection::BottomToTop:
      near_edge = vp.InverseTransformPoint(m_ItemWorldCorners[0]).y;
      far_edge = vp.InverseTransformPoint(m_ItemWorldCorners[1]).y;
      break;
    case MoveAxisDirection::LeftToRight:
      near_edge = vp.InverseTransformPoint(m_ItemWorldCorners[1]).x;
      far_edge = vp.InverseTransformPoint(m_ItemWorldCorners[2]).x;
      break;
    case MoveAxisDirection::RightToLeft:
      near_edge = vp.InverseTransformPoint(m_ItemWorldCorners[2]).x;
      far_edge = vp.InverseTransformPoint(m_ItemWorldCorners[1]).x;
      break;
  }
}

float UGUIScrollViewFunction::ContainerMain() const {
  return m_Container ? m_Container->localPosition()[axis()] : 0;
}

void UGUIScrollViewFunction::SetContainerMain(float v) {
  if (!m_Container) return;
  host::Vector3 p = m_Container->localPosition();
  p[axis()] = v;
  m_Container->SetLocalPosition(p);
}

// How far the content has moved past its start, as a positive number in every direction. With
// dir() = -1 and the container at y = 250 this is 250; pulled back past the start to y = -30 it is
// clamped to 0.
float UGUIScrollViewFunction::ScrollAmount() const {
  return std::max(-dir() * ContainerMain(), 0.0f);
}

host::Vector3 UGUIScrollViewFunction::GetItemCornerPosInViewPort(const ItemPtr& item,
                                                                 ItemCornerEnum corner) {
  // The corner's enum value indexes the corner array directly, so the enum must keep the array's
  // order. A dead item or a missing rect gives the zero vector.
  if (!host::Alive(item) || !item->rect() || !m_ViewPortRectTransform) return {};
  m_ItemWorldCorners = item->rect()->GetWorldCorners();
  return m_ViewPortRectTransform->InverseTransformPoint(
      m_ItemWorldCorners[static_cast<int>(corner)]);
}

void UGUIScrollViewFunction::AxisSetup(host::RectTransform& rect, bool anchors) const {
  host::Vector2 pivot = rect.pivot();
  host::Vector2 mn = rect.anchorMin();
  host::Vector2 mx = rect.anchorMax();
  const int a = axis();
  // The pivot goes to the side where the list starts: 1 (top or right) when dir() is negative,
  // otherwise 0. An item's main coordinate is then its leading edge, which the placement sums rely
  // on. The cross axis is untouched.
  const float at = dir() < 0 ? 1.0f : 0.0f;
  pivot[a] = at;
  mn[a] = at;
  mx[a] = at;
  rect.SetPivot(pivot);
  if (anchors) rect.SetAnchors(mn, mx);
}

// ---- initialisation ------------------------------------------------------------------------

void UGUIScrollViewFunction::InitScrollView(int itemTotalCount, ItemFactory onGetItemByIndex,
                                            const std::shared_ptr<UGUISVInitConfig>& initConfig) {
  // Without a configuration the distances, snap values and default item size keep their present
  // values.
  if (initConfig) {
    m_DistanceForRecycle0 = initConfig->DistanceForRecycle0;
    m_DistanceForNew0 = initConfig->DistanceForNew0;
    m_DistanceForRecycle1 = initConfig->DistanceForRecycle1;
    m_DistanceForNew1 = initConfig->DistanceForNew1;
    m_SmoothDumpRate = initConfig->SmoothDumpRate;
    m_SnapFinishThreshold = initConfig->SnapFinishThreshold;
    m_SnapVecThreshold = initConfig->SnapVecThreshold;
    m_ItemDefaultWithPaddingSize = initConfig->ItemDefaultWithPaddingSize;
  }
  auto facade = GetComponent<UGUIScrollView>();
  // Leaving here keeps m_ListViewInited unset on a first call, so Update stays idle.
  if (!facade) {
    LogError("ListView Init Failed! ScrollRect component not found!");
    return;
  }
  m_ScrollView = facade;
  // The gap between the two distances keeps items from flickering. If recycling began no farther
  // out than creation, an item just added could already lie past the recycle distance and be taken
  // back by a later sweep. The error is only logged and set-up goes on.
  if (m_DistanceForRecycle0 <= m_DistanceForNew0)
    LogError("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
  if (m_DistanceForRecycle1 <= m_DistanceForNew1)
    LogError("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
  m_CurrentSnapData.Clear();
  m_ItemPositionManager = std::make_unique<UGUISVItemPosManager>(m_ItemDefaultWithPaddingSize);

  auto own = facade->transform();
  // The pointer cast does not check the type, so Of() has to confirm a RectTransform first.
  m_ScrollRectTransform = host::RectTransform::Of(own.get())
                              ? std::static_pointer_cast<host::RectTransform>(own)
                              : nullptr;
  m_Container = facade->content();
  m_Effnode = facade->eff_node();
  // A facade without a viewport uses its own rect as the visible area.
  m_ViewPortRectTransform = facade->viewport() ? facade->viewport() : m_ScrollRectTransform;

  const int a = static_cast<int>(m_MoveAxis);
  // Relies on the enum listing both vertical directions first, with values 0 and 1.
  m_IsVertList = a <= 1;
  m_FlowSign =
      (m_MoveAxis == MoveAxisDirection::TopToBottom || m_MoveAxis == MoveAxisDirection::RightToLeft)
          ? -1.0f
          : 1.0f;
  facade->SetHorizontal(!m_IsVertList);
  facade->SetVertical(m_IsVertList);
  // The viewport only has its pivot moved and keeps its anchors; the container gets both, so its
  // length can be set independently of its parent's size.
  if (m_ViewPortRectTransform) AxisSetup(*m_ViewPortRectTransform, false);
  if (m_Container) AxisSetup(*m_Container, true);

  // Comes after the container is known, because each pool is given it, and before SetListItemCount
  // at the end, which may already ask for items.
  CreatePools();

  m_OnGetItemByIndex = std::move(onGetItemByIndex);
  if (m_ListViewInited) LogError("UGUISVItemRoot.InitListView method can be called only once.");
  m_ListViewInited = true;

  // Read after AxisSetup, which moved the viewport's local origin to its leading side. For a
  // TopToBottom viewport 600 high the lead edge is 0 and the trail edge -600.
  if (m_ViewPortRectTransform)
    m_ViewPortRectLocalCorners = m_ViewPortRectTransform->GetLocalCorners();
  const auto& v = m_ViewPortRectLocalCorners;
  switch (m_MoveAxis) {
    case MoveAxisDirection::TopToBottom:
      m_LeadEdge = v[1].y, m_TrailEdge = v[0].y;
      break;
    case MoveAxisDirection::BottomToTop:
      m_LeadEdge = v[0].y, m_TrailEdge = v[1].y;
      break;
    case MoveAxisDirection::LeftToRight:
      m_LeadEdge = v[1].x, m_TrailEdge = v[2].x;
      break;
    case MoveAxisDirection::RightToLeft:
      m_LeadEdge = v[2].x, m_TrailEdge = v[1].x;
      break;
  }
  // Back to the origin before the first fill, so ScrollAmount starts at 0.
  if (m_Container) m_Container->SetLocalPosition({0, 0, 0});
  m_LeftSnapUpdateExtraCount = std::max(1, m_LeftSnapUpdateExtraCount);
  SetListItemCount(itemTotalCount, true, false);
  UpdateEffNodeToContentPos();
}

void UGUIScrollViewFunction::CreatePools() {
  auto self = std::static_pointer_cast<UGUIScrollViewFunction>(shared_from_this());
  // One pool per template, keyed by the template's name, which is what NewListViewItem looks up. A
  // dead template, a repeated name or a missing RectTransform is logged and skipped, and the
  // others still get pools.
  for (const auto& cfg : m_ItemKitonDataList) {
    if (!host::Alive(cfg.itemKiton)) {
      LogError("A item kiton is null ");
      continue;
    }
    const std::string name = cfg.itemKiton->name();
    if (m_ItemPoolDict.count(name)) {
      LogError("A item kiton with name " + name + " has existed!");
      continue;
    }
    auto* rect = host::RectTransform::Of(cfg.itemKiton->transform().get());
    if (!rect) {
      LogError("RectTransform component is not found in the kiton " + name);
      continue;
    }
    AxisSetup(*rect, true);
    if (!cfg.itemKiton->GetComponent<UGUISVItemRoot>())
      cfg.itemKiton->AddComponent<UGUISVItemRoot>();
    auto pool = std::make_shared<UGUISVItemPool>();
    // Scale zero hides the template without deactivating it; NewListViewItem sets scale one on the
    // items it hands out.
    cfg.itemKiton->transform()->SetLocalScale({0, 0, 0});
    pool->Init(cfg.itemKiton, cfg.padding, cfg.startPositionOffset, cfg.initCreateCount,
               m_Container);
    m_PoolRoutines.push_back(StartRoutine(UGUISVItemPool::FrameUpdateInitPoolItem(pool)));
    m_ItemPoolDict[name] = pool;
    m_ItemPoolList.push_back(pool);
  }
}

// ---- counts, items and pools ---------------------------------------------------------------

void UGUIScrollViewFunction::SetListItemCount(int itemCount, bool resetPos, bool force) {
  // An unchanged count does nothing unless forced, so the scroll position and the shown items
  // stay.
  if (itemCount == m_ItemTotalCount && !force) return;
  if (m_OnBeforeMeasureAction) m_OnBeforeMeasureAction();
  m_CurrentSnapData.Clear();
  m_ItemTotalCount = itemCount;
  // A negative count means an unbounded list. It has no scroll bar and no recorded positions, and
  // the item factory decides at both ends, negative indices included, by returning null where the
  // list stops.
  if (itemCount < 0) m_SupportScrollBar = false;
  if (m_ItemPositionManager)
    m_ItemPositionManager->SetItemMaxCount(m_SupportScrollBar && itemCount >= 0 ? itemCount : 0);
  if (itemCount == 0) {
    m_CurrentReadyMaxItemIndex = m_CurrentReadyMinItemIndex = 0;
    m_NeedCheckNextMaxItem = m_NeedCheckNextMinItem = false;
    RecycleAllItem();
    ClearAllTmpRecycledItem();
    UpdateContentSize();
    return;
  }
  m_LeftSnapUpdateExtraCount = 1;
  // Ends that were found earlier may no longer hold for the new count, so both are opened for
  // checking again.
  m_NeedCheckNextMaxItem = m_NeedCheckNextMinItem = true;
  if (resetPos || m_ItemList.empty()) {
    MovePanelToItemIndex(0, 0);
    return;
  }
  const int m = itemCount - 1;
  // If the last shown item still exists, an unforced change only resizes the content and keeps the
  // position. With items 10 to 18 shown, a new count of 40 stays put (18 <= 39), while a count of
  // 15 moves to item 14.
  if (m_ItemList.back()->ItemIndex() <= m) {
    UpdateContentSize();
    UpdateAllShownItemsPos();
    if (!force) return;
  }
  MovePanelToItemIndex(m, 0);
}

void UGUIScrollViewFunction::SetRecycleDistance() {
  // A single item gets the same recycle margin on both sides in place of the configured distances.
  if (m_ItemTotalCount != 1) return;
  m_DistanceForRecycle0 = kRecycleDistanceForOne;
  m_DistanceForRecycle1 = kRecycleDistanceForOne;
}

// Items enter the list through here, and null means that no item exists at that index. With a
// scroll bar negative indices are refused; without one they reach the factory. A positive total
// also refuses indices at or beyond it.
UGUIScrollViewFunction::ItemPtr UGUIScrollViewFunction::GetNewItemByIndex(int index) {
  if (m_ItemTotalCount == 1) SetRecycleDistance();
  if (index < 0 && m_SupportScrollBar) return nullptr;
  if (m_ItemTotalCount > 0 && index >= m_ItemTotalCount) return nullptr;
  if (!m_OnGetItemByIndex) return nullptr;
  ItemPtr item = m_OnGetItemByIndex(this, index);
  if (!host::Alive(item)) return nullptr;
  item->SetItemIndex(index);
  // Stamps the item with the current sweep number; UpdateOnePass does not recycle an item carrying
  // the number of the running sweep.
  item->SetItemCreatedCheckFrameCount(m_ListUpdateCheckFrameCount);
  return item;
}

// Takes an item from the named pool and makes it ready for placing; an unknown name or a pool that
// gives nothing returns null. The index is not set here but by GetNewItemByIndex, once the factory
// has returned the item.
UGUIScrollViewFunction::ItemPtr UGUIScrollViewFunction::NewListViewItem(
    const std::string& itemKitonName) {
  auto pool = Pool(itemKitonName);
  if (!pool) return nullptr;
  ItemPtr item = pool->GetItem();
  if (!item) return nullptr;
  auto t = item->transform();
  // Parenting keeps the world transform, so scale, position and rotation must be reset after it,
  // or traces of the item's former place would remain.
  if (m_Container) t->SetParent(m_Container, true);
  t->SetLocalScale({1, 1, 1});
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalEulerAngles({0, 0, 0});
  item->SetParentListView(std::static_pointer_cast<UGUIScrollViewFunction>(shared_from_this()));
  if (!item->GetComponent<UGUIItemRoot>()) PluginStaticFunction::AddComponent<UGUIItemRoot>(t);
  // Each root once: the cache names what the engine destroys with itself.
  if (std::find(m_CacheUGUISVItemRoot.begin(), m_CacheUGUISVItemRoot.end(), item) ==
      m_CacheUGUISVItemRoot.end())
    m_CacheUGUISVItemRoot.push_back(item);
  return item;
}

void UGUIScrollViewFunction::RecordSize(UGUISVItemRoot& item) {
  SetItemSize(item.ItemIndex(), item.ItemSize(), item.Padding());
}

void UGUIScrollViewFunction::SetItemSize(int itemIndex, float itemSize, float padding) {
  // Size and padding are stored as one stride. The padding of the highest index recorded so far is
  // also kept apart, because ContentLength takes it off the end; >= lets a new measurement of that
  // same item replace it.
  if (m_ItemPositionManager) m_ItemPositionManager->SetItemSize(itemIndex, itemSize + padding);
  if (itemIndex >= m_LastItemIndex) {
    m_LastItemIndex = itemIndex;
    m_LastItemPadding = padding;
  }
}

float UGUIScrollViewFunction::GetItemPos(int itemIndex) {
  return m_ItemPositionManager ? m_ItemPositionManager->GetItemPos(itemIndex) : 0;
}

void UGUIScrollViewFunction::GetPlusItemIndexAndPosAtGivenPos(float pos, int& index,
                                                              float& itemPos) {
  index = 0;
  itemPos = 0;
  if (m_ItemPositionManager)
    m_ItemPositionManager->GetItemIndexAndPosAtGivenPos(pos, index, itemPos);
}

// An item without a template name goes to no pool. The item is not removed from m_ItemList here;
// the caller does that.
void UGUIScrollViewFunction::RecycleItemTmp(const ItemPtr& item) {
  if (!host::Alive(item) || item->ItemKitonName().empty()) return;
  if (auto pool = Pool(item->ItemKitonName())) pool->RecycleItem(item);
}

void UGUIScrollViewFunction::RecycleAllItem() {
  for (const auto& item : m_ItemList) RecycleItemTmp(item);
  m_ItemList.clear();
}

void UGUIScrollViewFunction::ClearAllTmpRecycledItem() {
  // Callers run this after recycling and after taking replacements, not between the two.
  for (const auto& pool : m_ItemPoolList) pool->ClearTmpRecycledItem();
}

UGUIScrollViewFunction::ItemPtr UGUIScrollViewFunction::GetShownItemByIndex(int index) const {
  if (m_ItemList.empty()) return nullptr;
  if (index < m_ItemList.front()->ItemIndex() || index > m_ItemList.back()->ItemIndex())
    return nullptr;
  for (const auto& item : m_ItemList)
    if (item->ItemIndex() == index) return item;
  return nullptr;
}

// Finds the item by its offset from the first one rather than by searching, which depends on
// m_ItemList having no gaps. With 5 to 9 shown, index 7 is slot 2.
UGUIScrollViewFunction::ItemPtr UGUIScrollViewFunction::GetShownItemByItemIndex(
    int itemIndex) const {
  if (m_ItemList.empty()) return nullptr;
  const int first = m_ItemList.front()->ItemIndex();
  if (itemIndex < first || itemIndex > m_ItemList.back()->ItemIndex()) return nullptr;
  const size_t at = static_cast<size_t>(itemIndex - first);
  return at < m_ItemList.size() ? m_ItemList[at] : nullptr;
}

void UGUIScrollViewFunction::GetVisiFirstIndex() {
  if (m_ItemList.empty()) {
    m_VisibalFistIndex = -1;
    return;
  }
  m_VisibalFistIndex = m_ItemList.front()->ItemIndex();
  for (const auto& item : m_ItemList)
    m_VisibalFistIndex = std::min(m_VisibalFistIndex, item->ItemIndex());
}

void UGUIScrollViewFunction::UpdateEffNodeToContentPos() {
  // Later siblings draw on top in UGUI, and items parented to the container can land after this
  // node, so Update repeats the call.
  if (host::Alive(m_Effnode)) m_Effnode->SetAsLastSibling();
}

// ---- the sweep -----------------------------------------------------------------------------

void UGUIScrollViewFunction::UpdateListView(float r0, float r1, float n0, float n1) {
  // r0 and r1 are the recycle distances past the leading and trailing edges, n0 and n1 the
  // distances up to which items are created. The counter must advance before the passes, since new
  // items are stamped with it.
  ++m_ListUpdateCheckFrameCount;
  if (m_FrameOptimization) {
    // One split sweep runs at a time; calls made meanwhile are dropped.
    if (m_Updateing) return;
    m_Updateing = true;
    m_FrameSplitRoutine = StartRoutine(FrameSplitUpdate(r0, r1, n0, n1));
    // If the routine is not running after the start, nothing may be left to clear the flag, and a
    // set flag would block later sweeps and drags.
    if (!m_FrameSplitRoutine.running() && m_Updateing) m_Updateing = false;
    return;
  }
  int passes = 0;
  // Each pass makes at most one change, so it repeats until one reports none. The cap ends a sweep
  // that cannot settle, such as an unbounded list whose items have no size and so never fill the
  // view.
  while (UpdateOnePass(r0, r1, n0, n1)) {
    if (++passes >= kMaxPasses) {
      LogError(kRunawayMessage);
      break;
    }
  }
  m_InitAnimState = false;
}

host::Routine UGUIScrollViewFunction::FrameSplitUpdate(float r0, float r1, float n0, float n1) {
  int steps = 0;
  bool changed = true;
  while (changed) {
    if (++steps >= 1000) {
      LogError(kRunawayMessage);
      break;
    }
    // One pass per frame. Edges are measured again in each pass, so scrolling between frames is
    // taken into account. The wait also follows the final pass: three added items take four
    // passes, and the end is reported a frame after the fourth.
    changed = UpdateOnePass(r0, r1, n0, n1);
    co_await host::NextFrame();
  }
  FrameSplitEnded();
}

void UGUIScrollViewFunction::FrameSplitEnded() {
  // Cleared before the Lua handler runs, so the handler can start another sweep.
  m_Updateing = false;
  // A positive count limits how many sweeps are split: with 2, the second to finish turns
  // splitting off. A count of 0 at the start leaves splitting on.
  if (m_FrameOptimizationCount > 0) {
    --m_FrameOptimizationCount;
    if (m_FrameOptimizationCount == 0) m_FrameOptimization = false;
  }
  if (m_FrameOverLuaFunction.IsSet()) m_FrameOverLuaFunction.Call(true);
}

bool UGUIScrollViewFunction::UpdateOnePass(float r0, float r1, float n0, float n1) {
  // Makes one change and returns true to ask for another pass: seed an empty list, recycle at the
  // front, recycle at the back, add at the back, or add at the front, tried in that order. False
  // means that the list is settled or that no item could be had.
  if (m_ItemTotalCount == 0) {
    if (!m_ItemList.empty()) RecycleAllItem();
    return false;
  }
  if (m_ItemList.empty()) {
    // Seeds the list at the current scroll position. With a scroll bar the position manager picks
    // the item: if it answers index 2 at 200 for a scroll of 250, a TopToBottom list places item 2
    // at y = -200. Otherwise item 0 goes right at the scroll position.
    const float s = ScrollAmount();
    int index = 0;
    float p = s;
    if (m_SupportScrollBar && m_ItemPositionManager)
      m_ItemPositionManager->GetItemIndexAndPosAtGivenPos(s, index, p);
    ItemPtr item = GetNewItemByIndex(index);
    if (!item) return false;
    if (m_SupportScrollBar) RecordSize(*item);
    m_ItemList.push_back(item);
    Place(*item, dir() * p);
    UpdateContentSize();
    return true;
  }

  ItemPtr first = m_ItemList.front();
  ItemPtr last = m_ItemList.back();
  float near_edge, far_edge;
  bool recycled = false;
  Edges(*first, near_edge, far_edge);
  // The front item leaves once its far edge, and so the whole item, is more than r0 past the
  // leading edge: with r0 = 300, 320 past is recycled and 280 stays. Nothing is recycled during a
  // drag, so the list can grow beyond its usual range until the drag ends.
  if (!m_IsDraging && first->ItemCreatedCheckFrameCount() != m_ListUpdateCheckFrameCount &&
      BeyondLead(far_edge) > r0 &&
      (m_MoveAxis != MoveAxisDirection::LeftToRight || m_ItemTotalCount >= 2)) {
    m_ItemList.erase(m_ItemList.begin());
    RecycleItemTmp(first);
    recycled = true;
  }
  if (!recycled) {
    Edges(*last, near_edge, far_edge);
    if (!m_IsDraging && last->ItemCreatedCheckFrameCount() != m_ListUpdateCheckFrameCount &&
        BeyondTrail(near_edge) > r1) {
      m_ItemList.pop_back();
      RecycleItemTmp(last);
      recycled = true;
    }
  }
  if (recycled) {
    // Without a scroll bar the content length is the sum of the shown items, so losing one changes
    // the length and the start. With a scroll bar the length comes from recorded sizes and stays
    // the same.
    if (!m_SupportScrollBar) {
      UpdateContentSize();
      UpdatePositionCheck();
    }
    return true;
  }

  if (BeyondTrail(far_edge) < n1) {
    const int li = last->ItemIndex();
    // The ready maximum is the highest index known to exist, and the flag says whether to ask
    // beyond it. With ten items and 9 shown last, asking for 10 gives null, the maximum becomes 9
    // and the flag clears, so later sweeps do not ask again.
    if (m_CurrentReadyMaxItemIndex < li) {
      m_CurrentReadyMaxItemIndex = li;
      m_NeedCheckNextMaxItem = true;
    }
    const int k = li + 1;
    if (m_CurrentReadyMaxItemIndex >= k || m_NeedCheckNextMaxItem) {
      ItemPtr item = GetNewItemByIndex(k);
      if (item) {
        if (m_SupportScrollBar) RecordSize(*item);
        m_ItemList.push_back(item);
        // The next item starts one stride after the last: at -200 with size 100, padding 10 and
        // dir() = -1 it goes to -310.
        Place(*item, MainOf(*last) + dir() * (last->ItemSize() + last->Padding()));
        UpdateContentSize();
        UpdatePositionCheck();
        m_CurrentReadyMaxItemIndex = std::max(m_CurrentReadyMaxItemIndex, k);
        return true;
      }
      m_CurrentReadyMaxItemIndex = li;
      m_NeedCheckNextMaxItem = false;
      // The last item is now the known end, so the content must finish exactly there.
      UpdatePositionCheck();
    }
  }

  first = m_ItemList.front();
  // Measured again, because the position check above may have moved the items and the container.
  Edges(*first, near_edge, far_edge);
  if (BeyondLead(near_edge) >= n0) return false;
  const int fi = first->ItemIndex();
  if (fi < m_CurrentReadyMinItemIndex) {
    m_CurrentReadyMinItemIndex = fi;
    m_NeedCheckNextMinItem = true;
  }
  const int k = fi - 1;
  if (k < m_CurrentReadyMinItemIndex && !m_NeedCheckNextMinItem) return false;
  ItemPtr item = GetNewItemByIndex(k);
  if (!item) {
    m_CurrentReadyMinItemIndex = fi;
    m_NeedCheckNextMinItem = false;
    return false;
  }
  if (m_SupportScrollBar) RecordSize(*item);
  m_ItemList.insert(m_ItemList.begin(), item);
  // Going backwards, the stride is the new item's own size and padding: before a first item at
  // -300, an item of 100 plus 10 goes to -190. If that falls before the content's start,
  // UpdatePositionCheck lays the items out again and shifts the container to match.
  Place(*item, MainOf(*first) - dir() * (item->ItemSize() + item->Padding()));
  UpdateContentSize();
  UpdatePositionCheck();
  m_CurrentReadyMinItemIndex = std::min(m_CurrentReadyMinItemIndex, k);
  return true;
}

float UGUIScrollViewFunction::ContentLength() {
  // With a scroll bar the length covers the whole list from recorded sizes, otherwise only the
  // shown items. Padding after the last item does not count in either case: a total of 330 with a
  // last padding of 10 gives 320.
  if (m_SupportScrollBar && m_ItemPositionManager) {
    const float total = m_ItemPositionManager->TotalSize();
    return total <= 0 ? 0 : std::max(0.0f, total - m_LastItemPadding);
  }
  if (m_ItemList.empty()) return 0;
  float length = 0;
  for (size_t i = 0; i + 1 < m_ItemList.size(); ++i)
    length += m_ItemList[i]->ItemSize() + m_ItemList[i]->Padding();
  return length + m_ItemList.back()->ItemSize();
}

void UGUIScrollViewFunction::UpdateContentSize() {
  if (!m_Container) return;
  const float length = ContentLength();
  const float current = m_IsVertList ? m_Container->rect().height : m_Container->rect().width;
  if (current == length) return;
  m_Container->SetSizeWithCurrentAnchors(
      m_IsVertList ? host::RectTransform::Axis::Vertical : host::RectTransform::Axis::Horizontal,
      length);
}

void UGUIScrollViewFunction::UpdatePositionCheck() {
  if (m_ItemList.empty()) return;
  auto& first = *m_ItemList.front();
  auto& last = *m_ItemList.back();
  const float length = ContentLength();
  const float lead = dir() * MainOf(first);
  const float trail = dir() * MainOf(last) + last.ItemSize();
  // A new layout is needed when the first item lies before the start, when the known first item is
  // not at 0, when the content ends before the last item does, or when the known last item does
  // not end exactly at the content's end. Three items of 100 with padding 10 have length 320 and
  // the last at 220, so they pass.
  if (lead < 0 || (first.ItemIndex() == m_CurrentReadyMinItemIndex && lead != 0) ||
      length < trail || (last.ItemIndex() == m_CurrentReadyMaxItemIndex && length != trail))
    UpdateAllShownItemsPos();
}

void UGUIScrollViewFunction::UpdateAllShownItemsPos() {
  if (m_ItemList.empty() || !m_Container) return;
  // A paused frame (no time) keeps the last measured velocity instead of an infinite one.
  const float dt = host::Time::deltaTime();
  if (dt > 0) {
    // Must be measured before the container is shifted below, or that correction would count as
    // scrolling.
    const host::Vector3 moved = m_Container->localPosition() - m_LastFrameContainerPos;
    m_AdjustedVector = host::Vector2{moved.x, moved.y} / dt;
  }
  const float p = m_SupportScrollBar ? GetItemPos(m_ItemList.front()->ItemIndex()) : 0;
  const float old_first = MainOf(*m_ItemList.front());
  float main = dir() * p;
  for (const auto& item : m_ItemList) {
    Place(*item, main);
    if (!m_IsVertList) {
      const auto lp = item->rect() ? item->rect()->localPosition() : host::Vector3{};
      item->SetLastPosition({lp.x, lp.y});
    }
    main += dir() * (item->ItemSize() + item->Padding());
  }
  const float d = dir() * p - old_first;
  // Moves the container against the first item's shift, so what is on screen stays still. If the
  // first item goes from -300 to -310, d is -10 and the container moves by +10.
  if (d != 0) SetContainerMain(ContainerMain() - d);
  auto facade = ScrollRect();
  // A UGUI scroll rect drags relative to the content position it noted when the drag began. After
  // the shift that position is stale, so the drag is begun again from the stored event, and the
  // velocity is put back.
  if (m_IsDraging && facade && m_PointerEventData) {
    auto copy = m_PointerEventData;  // the begin handler replaces nothing but may re-copy
    facade->OnBeginDrag(*copy);
    facade->Rebuild(host::CanvasUpdate::PostLayout);
    facade->SetVelocity(m_AdjustedVector);
    m_NeedAdjustVector = true;
  }
}

// ---- moves and refreshes -------------------------------------------------------------------

void UGUIScrollViewFunction::MovePanelToItemIndex(int itemIndex, float offset) {
  // Rebuilds the list around one item: the shown items are recycled, the target is placed offset
  // units inside the leading edge, a sweep fills in around it and AdjustPanelPos closes gaps at
  // the ends. A negative index or an empty list only stops the motion and clears the snap.
  if (auto facade = ScrollRect()) facade->StopMovement();
  m_CurrentSnapData.Clear();
  if (itemIndex < 0 || m_ItemTotalCount == 0) return;
  const float view = ViewPortSize();
  offset = std::clamp(offset, 0.0f, std::max(0.0f, view));
  // A position in the content, not the viewport: with dir() = -1, a scroll of 250 and an offset of
  // 30 the item goes to -280, which shows 30 below the top.
  const float main = dir() * (ScrollAmount() + offset);
  RecycleAllItem();
  if (m_ItemTotalCount > 0 && itemIndex >= m_ItemTotalCount) itemIndex = m_ItemTotalCount - 1;
  if (ItemPtr item = GetNewItemByIndex(itemIndex)) {
    Place(*item, main);
    if (m_SupportScrollBar) RecordSize(*item);
    m_ItemList.push_back(item);
    UpdateContentSize();
    // The distances are widened by a viewport length so that items are there on both sides when
    // AdjustPanelPos moves the content. A creation distance of 200 with a 600 viewport becomes
    // 800.
    UpdateListView(m_DistanceForRecycle0 + view, m_DistanceForRecycle1 + view,
                   m_DistanceForNew0 + view, m_DistanceForNew1 + view);
    AdjustPanelPos();
  }
  ClearAllTmpRecycledItem();
}

void UGUIScrollViewFunction::AdjustPanelPos() {
  if (m_ItemList.empty()) return;
  UpdateAllShownItemsPos();
  const float length = ContentLength();
  float near_edge, far_edge;
  Edges(*m_ItemList.front(), near_edge, far_edge);
  // When the content fits in the view, or the first item starts inside it, the first item is put
  // flush with the leading edge. Container and item are both zeroed before the new layout, so if
  // the item's real offset is 500, the container takes up those 500.
  if (ViewPortSize() >= length || BeyondLead(near_edge) < 0) {
    SetContainerMain(0);
    Place(*m_ItemList.front(), 0);
    UpdateAllShownItemsPos();
    return;
  }
  Edges(*m_ItemList.back(), near_edge, far_edge);
  // The gap is the empty space between the last item's end and the trailing edge. Moving only the
  // first item is enough, because the new layout turns that move into a container shift: with a
  // gap of 40 and dir() = -1, a first item belonging at -1000 is set to -1040, and the container
  // then moves by -40.
  const float gap = -BeyondTrail(far_edge);
  if (gap > 0) {
    auto& first = *m_ItemList.front();
    SetMain(first, MainOf(first) + dir() * gap);
    UpdateAllShownItemsPos();
  }
}

void UGUIScrollViewFunction::RefreshAllShownItem() {
  if (m_ItemList.empty()) return;
  RefreshAllShownItemWithFirstIndex(m_ItemList.front()->ItemIndex());
}

void UGUIScrollViewFunction::RefreshAllShownItemWithFirstIndex(int firstItemIndex) {
  if (m_ItemList.empty()) return;
  if (m_OnBeforeMeasureAction) m_OnBeforeMeasureAction();
  const size_t n = m_ItemList.size();
  // The old start is kept so that the new layout can work out the container's shift from it.
  const float main = MainOf(*m_ItemList.front());
  RecycleAllItem();
  // Asks the factory again for as many consecutive items as were shown and stops at the first
  // null. Six items from index 4 in a list of 8 become 4 to 7; the next sweep adds any still
  // needed. All are placed at the same spot until UpdateAllShownItemsPos spreads them out.
  for (size_t i = 0; i < n; ++i) {
    ItemPtr item = GetNewItemByIndex(firstItemIndex + static_cast<int>(i));
    if (!item) break;
    Place(*item, main);
    if (m_SupportScrollBar) RecordSize(*item);
    m_ItemList.push_back(item);
  }
  UpdateContentSize();
  UpdateAllShownItemsPos();
  ClearAllTmpRecycledItem();
}

// ---- the per-frame step --------------------------------------------------------------------

void UGUIScrollViewFunction::Update() {
  if (!m_ListViewInited) return;
  if (m_OnBeforeMeasureAction) m_OnBeforeMeasureAction();
  auto* facade = ScrollRect().get();
  // Puts back the velocity measured before a layout during a drag, but only if the facade still
  // moves the same way. Velocities of -400 and -900 give a positive product, so -900 is set;
  // opposite signs leave the facade's own.
  if (m_NeedAdjustVector) {
    m_NeedAdjustVector = false;
    if (facade && facade->velocity()[axis()] * m_AdjustedVector[axis()] > 0)
      facade->SetVelocity(m_AdjustedVector);
  }
  // Comes before the sweep, which reads item positions from the manager.
  if (m_SupportScrollBar && m_ItemPositionManager) m_ItemPositionManager->Update(false);
  UpdateSnapMove(false);
  UpdateListView(m_DistanceForRecycle0, m_DistanceForRecycle1, m_DistanceForNew0,
                 m_DistanceForNew1);
  ClearAllTmpRecycledItem();
  // Taken after this step's own shifts, so the next velocity measurement starts from the corrected
  // position.
  if (m_Container) m_LastFrameContainerPos = m_Container->localPosition();
  UpdateEffNodeToContentPos();
}

// ---- drags ---------------------------------------------------------------------------------

void UGUIScrollViewFunction::CopyEvent(const host::PointerEventData& data) {
  if (!m_PointerEventData)
    m_PointerEventData = std::make_shared<host::PointerEventData>(host::EventSystem::current());
  // When a layout begins the drag again it passes this stored event itself, so there is nothing to
  // copy.
  if (&data == m_PointerEventData.get()) return;
  m_PointerEventData->button = data.button;
  m_PointerEventData->position = data.position;
  m_PointerEventData->pointerPressRaycast = data.pointerPressRaycast;
  m_PointerEventData->pointerCurrentRaycast = data.pointerCurrentRaycast;
}

void UGUIScrollViewFunction::OnBeginDrag(host::PointerEventData& data) {
  // Only the left button drags. A new drag cancels a snap in progress.
  if (data.button != host::InputButton::Left) return;
  m_IsDraging = true;
  CopyEvent(data);
  m_CurrentSnapData.Clear();
  if (m_OnBeginDragAction) m_OnBeginDragAction(data);
}

void UGUIScrollViewFunction::OnDrag(host::PointerEventData& data) {
  // Drag events are dropped while a split sweep is running, so neither the stored event nor the
  // drag action sees them.
  if (data.button != host::InputButton::Left || m_Updateing) return;
  CopyEvent(data);
  if (m_OnDragingAction) m_OnDragingAction(data);
}

void UGUIScrollViewFunction::OnEndDrag(host::PointerEventData& data) {
  if (data.button != host::InputButton::Left) return;
  // Recycling is possible again from the next sweep, and without a stored event no layout can
  // restart the drag.
  m_IsDraging = false;
  m_PointerEventData.reset();
  if (m_OnEndDragAction) m_OnEndDragAction(data);
  m_LeftSnapUpdateExtraCount = std::max(1, m_LeftSnapUpdateExtraCount);
}

// ---- life cycle ----------------------------------------------------------------------------

void UGUIScrollViewFunction::OnDestroy() {
  // Stopped first, so a split sweep cannot resume on lists that are being emptied.
  StopAllRoutines();
  // CreatePools puts each pool in both containers, so Clear runs twice on it and has to tolerate
  // that.
  for (auto& [name, pool] : m_ItemPoolDict) pool->Clear();
  for (auto& pool : m_ItemPoolList) pool->Clear();
  for (const auto& item : m_ItemList)
    if (host::Alive(item) && host::Alive(item->gameObject()))
      host::Object::DestroyImmediate(item->gameObject());
  // The cache also holds items that are not shown. Those destroyed by the loop above fail the
  // Alive test and are skipped.
  for (const auto& item : m_CacheUGUISVItemRoot)
    if (host::Alive(item) && host::Alive(item->gameObject()))
      host::Object::DestroyImmediate(item->gameObject());
  m_ItemPoolDict.clear();
  m_ItemPoolList.clear();
  m_ItemList.clear();
  m_ItemKitonDataList.clear();
  m_CacheUGUISVItemRoot.clear();
  mScrollBarClickEventListener.reset();
  m_PointerEventData.reset();
  m_Container.reset();
  m_Effnode.reset();
  m_ScrollRectTransform.reset();
  m_ViewPortRectTransform.reset();
  m_ScrollView.reset();
  // Dropping the callbacks lets go of whatever they captured.
  m_OnSnapItemFinished = nullptr;
  m_OnSnapNearestChanged = nullptr;
  m_OnUpdateSnapItemFinished = nullptr;
  m_OnBeginDragAction = nullptr;
  m_OnDragingAction = nullptr;
  m_OnEndDragAction = nullptr;
  // Dropped, not released: the configuration that gave it releases it.
  m_FrameOverLuaFunction = host::lua::FunctionRef();
  m_ItemPositionManager.reset();
  m_OnGetItemByIndex = nullptr;
  m_CurrentSnapData = UGUISnapConfig();
}

}  // namespace orv
