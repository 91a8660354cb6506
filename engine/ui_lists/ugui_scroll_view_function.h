#pragma once
// The recycling list engine behind every list widget. It sits beside the facade (UGUIScrollView,
// the toolkit's scroll rect) on one object and keeps only the items near the viewport: it asks
// the layout's item factory for the item of an index when that index comes near, places it next
// to its neighbour along one of four directions, gives far items back to their template's pool,
// keeps the content as long as the items it knows, jumps, refreshes, snaps and can spread its
// sweeps over frames (one pass per frame).
//
// Every edge is measured in the viewport's space; the viewport's own edges are those captured at
// initialisation. An item's local position is its pivot, on its leading edge. Only the two ends of
// the shown list change in one pass.
//
// Ownership: the engine owns its pools, the pools own their items; the item factory and the
// hooks are the layout's. Errors go to the host engine's error log. Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui_lists/scroll_animation_control.h"
#include "engine/ui_lists/ugui_snap_config.h"
#include "engine/ui_lists/ugui_sv_init_config.h"
#include "engine/ui_lists/ugui_sv_item_pool.h"
#include "engine/ui_lists/ugui_sv_item_pos_manager.h"
#include "engine/ui_lists/ugui_sv_item_root.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UGUIEventListener;
class UGUIScrollView;

class UGUIScrollViewFunction : public host::Component {
 public:
  using ItemPtr = std::shared_ptr<UGUISVItemRoot>;
  using ItemFactory = std::function<ItemPtr(UGUIScrollViewFunction*, int)>;
  using SnapAction = std::function<void(UGUIScrollViewFunction*, const ItemPtr&)>;
  using ItemAction = std::function<void(const ItemPtr&)>;
  using DragAction = std::function<void(host::PointerEventData&)>;

  // The sweep's and the frame-split update's runaway message.
  static constexpr int kMaxPasses = 999;

  UGUIScrollViewFunction() = default;
  UGUIScrollViewFunction(const UGUIScrollViewFunction&) = delete;

  void InitScrollView(int itemTotalCount, ItemFactory onGetItemByIndex,
                      const std::shared_ptr<UGUISVInitConfig>& initConfig);
  void SetListItemCount(int itemCount, bool resetPos, bool force);
  // The per-frame step (also run directly by the facade after some of its operations).
  void Update() override;
  void MovePanelToItemIndex(int itemIndex, float offset);
  void RefreshAllShownItem();
  void RefreshAllShownItemWithFirstIndex(int firstItemIndex);
  ItemPtr NewListViewItem(const std::string& itemKitonName);
  ItemPtr GetShownItemByIndex(int index) const;
  ItemPtr GetShownItemByItemIndex(int itemIndex) const;
  bool CheckNewItemGenerate(int itemIndex) const {
    return GetShownItemByItemIndex(itemIndex) != nullptr;
  }
  int ShownItemCount() const { return static_cast<int>(m_ItemList.size()); }
  const std::vector<ItemPtr>& ItemLists() const { return m_ItemList; }
  int ItemTotalCount() const { return m_ItemTotalCount; }
  std::vector<UGUISVItemKitonConfig>& ItemKitonDataList() { return m_ItemKitonDataList; }
  void GetVisiFirstIndex();
  int VisibalFistIndex() {
    GetVisiFirstIndex();
    return m_VisibalFistIndex;
  }
  host::Vector3 GetItemCornerPosInViewPort(const ItemPtr& item, ItemCornerEnum corner);
  float GetItemPos(int itemIndex);
  void GetPlusItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);
  void SetItemSize(int itemIndex, float itemSize, float padding);
  float ViewPortSize() const { return m_IsVertList ? ViewPortHeight() : ViewPortWidth(); }
  float ViewPortWidth() const;
  float ViewPortHeight() const;
  bool IsVertList() const { return m_IsVertList; }
  bool Draging() const { return m_IsDraging; }
  MoveAxisDirection MoveAxis() const { return m_MoveAxis; }
  void SetMoveAxis(MoveAxisDirection a) { m_MoveAxis = a; }
  bool SupportScrollBar() const { return m_SupportScrollBar; }
  void SetSupportScrollBar(bool on) { m_SupportScrollBar = on; }
  bool InitUseViewSize() const { return m_InitUseViewSize; }
  void SetInitUseViewSize(bool on) { m_InitUseViewSize = on; }
  int CurrentReadyMaxItemIndex() const { return m_CurrentReadyMaxItemIndex; }
  void SetCurrentReadyMaxItemIndex(int v) { m_CurrentReadyMaxItemIndex = v; }
  std::shared_ptr<UGUIScrollView> ScrollRect() const;
  void EnableFrameOptimization(bool enabled) { m_FrameOptimization = enabled; }
  bool FrameOptimization() const { return m_FrameOptimization; }
  void SetFrameOptimizationCount(int count) { m_FrameOptimizationCount = count; }
  void SetFrameOverLuaFunction(const host::lua::FunctionRef& fn) { m_FrameOverLuaFunction = fn; }
  // The drag handlers; the facade passes the toolkit's events on (the engine is no event target
  // of its own, so each event reaches it once).
  virtual void OnBeginDrag(host::PointerEventData& data);
  virtual void OnEndDrag(host::PointerEventData& data);
  virtual void OnDrag(host::PointerEventData& data);
  DragAction& OnBeginDragAction() { return m_OnBeginDragAction; }
  DragAction& OnDragingAction() { return m_OnDragingAction; }
  DragAction& OnEndDragAction() { return m_OnEndDragAction; }
  // Runs before the engine measures its shown items anew: first in every per-frame step, in a
  // count change and in a refresh (the gallery takes its styling off there).
  std::function<void()>& OnBeforeMeasureAction() { return m_OnBeforeMeasureAction; }
  void SetRecycleDistance();
  void UpdateEffNodeToContentPos();
  // The cell animation hook, made with the engine.
  orv::ScrollAnimationControl* GetScrollAnimationControl() const {
    return m_ScrollAnimationControl.get();
  }
  bool InitAnimState() const { return m_InitAnimState; }
  void SetInitAnimState(bool on) { m_InitAnimState = on; }
  bool Updateing() const { return m_Updateing; }
  bool ListViewInited() const { return m_ListViewInited; }
  const std::shared_ptr<host::RectTransform>& Container() const { return m_Container; }
  UGUISVItemPosManager* ItemPositionManager() const { return m_ItemPositionManager.get(); }
  const std::vector<std::shared_ptr<UGUISVItemPool>>& ItemPools() const { return m_ItemPoolList; }
  std::shared_ptr<UGUISVItemPool> Pool(const std::string& name) const;

  // Snapping.
  bool ItemSnapEnable() const { return m_ItemSnapEnable; }
  void SetItemSnapEnable(bool on) { m_ItemSnapEnable = on; }
  bool HalfSmootView() const { return m_HalfSmootView; }
  void SetHalfSmootView(bool on);
  host::Vector2 ItemSnapPivot() const { return m_ItemSnapPivot; }
  void SetItemSnapPivot(const host::Vector2& v) { m_ItemSnapPivot = v; }
  host::Vector2 ViewPortSnapPivot() const { return m_ViewPortSnapPivot; }
  void SetViewPortSnapPivot(const host::Vector2& v) { m_ViewPortSnapPivot = v; }
  void SetSnapTargetItemIndex(int itemIndex);
  int GetLastSnapTargetItemIndex() const { return m_CurrentSnapData.snapTargetIndex; }
  int CurSnapNearestItemIndex() const { return m_CurrentSnapNearestItemIndex; }
  bool IsSnapMoving() const { return m_CurrentSnapData.snapStatus == SnapStatus::SnapMoving; }
  void ForceSnapUpdateCheck();
  void ClearSnapData() { m_CurrentSnapData.Clear(); }
  const UGUISnapConfig& SnapData() const { return m_CurrentSnapData; }
  void UpdateSnapMove(bool immediate);
  void UpdateSnapVertical(bool immediate) { SnapStep(immediate, true); }
  void UpdateSnapHorizontal(bool immediate) { SnapStep(immediate, false); }
  void UpdateCurSnapData();
  void UpdateAllShownItemSnapData();
  // Places the shown items one after another from the first and records their positions.
  void UpdateAllShownItemsPos();
  bool CanSnap();
  // The container's coordinate along the axis after a snap step, clamped to its scroll range
  // (the half-view range for horizontal lists with HalfSmootView); none where the half-view
  // clamp leaves the container where it is.
  std::optional<float> ClampSnap(float value) const;
  SnapAction& OnSnapItemFinished() { return m_OnSnapItemFinished; }
  SnapAction& OnSnapNearestChanged() { return m_OnSnapNearestChanged; }
  ItemAction& OnUpdateSnapItemFinished() { return m_OnUpdateSnapItemFinished; }
  void SetScrollBarClickEventListener(const std::shared_ptr<UGUIEventListener>& l) {
    mScrollBarClickEventListener = l;
  }
  float SnapFinishThreshold() const { return m_SnapFinishThreshold; }
  float SnapVecThreshold() const { return m_SnapVecThreshold; }
  float DistanceForRecycle0() const { return m_DistanceForRecycle0; }
  float DistanceForRecycle1() const { return m_DistanceForRecycle1; }

  void OnDestroy() override;

 private:
  // Geometry along the axis: the flow sign (+1 up or right, -1 down or left) and the component.
  float dir() const { return m_FlowSign; }
  int axis() const { return m_IsVertList ? 1 : 0; }
  float Main(const host::Vector3& v) const { return v[axis()]; }
  void SetMain(UGUISVItemRoot& item, float main);
  float MainOf(UGUISVItemRoot& item) const;
  void Place(UGUISVItemRoot& item, float main);
  // The item's near and far edges in the viewport (world corners transformed).
  void Edges(UGUISVItemRoot& item, float& near_edge, float& far_edge);
  float BeyondLead(float q) const { return (m_LeadEdge - q) * dir(); }
  float BeyondTrail(float q) const { return (q - m_TrailEdge) * dir(); }
  float ContainerMain() const;
  void SetContainerMain(float v);
  float ScrollAmount() const;

  void AxisSetup(host::RectTransform& rect, bool anchors) const;
  void CreatePools();
  ItemPtr GetNewItemByIndex(int index);
  void RecordSize(UGUISVItemRoot& item);
  void RecycleItemTmp(const ItemPtr& item);
  void RecycleAllItem();
  void ClearAllTmpRecycledItem();
  void UpdateListView(float r0, float r1, float n0, float n1);
  bool UpdateOnePass(float r0, float r1, float n0, float n1);
  host::Routine FrameSplitUpdate(float r0, float r1, float n0, float n1);
  void FrameSplitEnded();
  float ContentLength();
  void UpdateContentSize();
  void UpdatePositionCheck();
  void AdjustPanelPos();
  void CopyEvent(const host::PointerEventData& data);
  void SnapStep(bool immediate, bool vertical_form);
  // Snap point of the viewport and the walk's first edge; false with no item shown.
  float ViewPortSnapPoint() const;
  float ItemSnapPoint(UGUISVItemRoot& item, float e) const;
  float NextEdge(UGUISVItemRoot& item, float e) const;
  float FirstSnapEdge();
  int FindNearestItemIndex();
  float ScrollVelocityAlongAxis() const;
  void LogError(const std::string& message) const;

  std::map<std::string, std::shared_ptr<UGUISVItemPool>> m_ItemPoolDict;
  std::vector<ItemPtr> m_CacheUGUISVItemRoot;
  std::vector<std::shared_ptr<UGUISVItemPool>> m_ItemPoolList;
  std::vector<ItemPtr> m_ItemList;
  std::vector<UGUISVItemKitonConfig> m_ItemKitonDataList;
  MoveAxisDirection m_MoveAxis = MoveAxisDirection::TopToBottom;
  host::Vector2 m_ViewPortSnapPivot;
  host::Vector2 m_ItemSnapPivot;
  bool m_SupportScrollBar = false;
  bool m_ItemSnapEnable = false;
  std::shared_ptr<UGUIEventListener> mScrollBarClickEventListener;
  std::shared_ptr<host::RectTransform> m_Container;
  std::shared_ptr<host::RectTransform> m_Effnode;
  std::weak_ptr<UGUIScrollView> m_ScrollView;
  std::shared_ptr<host::RectTransform> m_ScrollRectTransform;
  std::shared_ptr<host::RectTransform> m_ViewPortRectTransform;
  float m_ItemDefaultWithPaddingSize = 20;
  float m_DistanceForRecycle0 = 300;
  float m_DistanceForNew0 = 200;
  float m_DistanceForRecycle1 = 300;
  float m_DistanceForNew1 = 200;
  float m_LastItemPadding = 0;
  float m_SmoothDumpVel = 0;
  float m_SmoothDumpRate = 0.3f;
  float m_SnapFinishThreshold = 0.1f;
  float m_SnapVecThreshold = 145;
  int m_CurrentReadyMaxItemIndex = 0;
  int m_CurrentReadyMinItemIndex = 0;
  int m_LastItemIndex = 0;
  int m_LeftSnapUpdateExtraCount = 1;
  int m_ItemTotalCount = 0;
  int m_ListUpdateCheckFrameCount = 0;
  int m_CurrentSnapNearestItemIndex = -1;
  int m_VisibalFistIndex = -1;
  int m_FrameOptimizationCount = -1;
  bool m_NeedCheckNextMaxItem = false;
  bool m_NeedCheckNextMinItem = false;
  bool m_IsVertList = false;
  bool m_ListViewInited = false;
  bool m_IsDraging = false;
  bool m_NeedAdjustVector = false;
  bool m_HalfSmootView = false;
  bool m_Updateing = false;
  bool m_InitAnimState = true;
  bool m_FrameOptimization = false;
  bool m_InitUseViewSize = false;
  SnapAction m_OnSnapItemFinished;
  SnapAction m_OnSnapNearestChanged;
  ItemAction m_OnUpdateSnapItemFinished;
  DragAction m_OnBeginDragAction;
  DragAction m_OnDragingAction;
  DragAction m_OnEndDragAction;
  std::function<void()> m_OnBeforeMeasureAction;
  host::lua::FunctionRef m_FrameOverLuaFunction;
  std::shared_ptr<host::PointerEventData> m_PointerEventData;
  host::Vector2 m_AdjustedVector;
  host::Vector3 m_LastSnapCheckPos;
  host::Vector3 m_LastFrameContainerPos;
  std::array<host::Vector3, 4> m_ItemWorldCorners{};
  std::array<host::Vector3, 4> m_ViewPortRectLocalCorners{};
  UGUISnapConfig m_CurrentSnapData;
  std::unique_ptr<UGUISVItemPosManager> m_ItemPositionManager;
  ItemFactory m_OnGetItemByIndex;
  // Derived at initialisation from the axis and the captured corners.
  float m_FlowSign = -1;
  float m_LeadEdge = 0;
  float m_TrailEdge = 0;
  std::unique_ptr<orv::ScrollAnimationControl> m_ScrollAnimationControl =
      std::make_unique<orv::ScrollAnimationControl>();
  host::RoutineHandle m_FrameSplitRoutine;
  std::vector<host::RoutineHandle> m_PoolRoutines;
};

}  // namespace orv
