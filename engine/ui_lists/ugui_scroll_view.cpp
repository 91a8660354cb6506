/*
 * Connects Lua, the scroll rect, the list engine and one layout object. Awake builds the node
 * hierarchy and finds the engine, Initlize registers the row templates with it, and Show creates
 * the layout and starts it, so they have to run in that order. After that, calls look the engine
 * up through its weak pointer and mostly do nothing when it, or the layout they need, is absent.
 * Drag events take one of two paths: straight to the engine and the scroll rect, or to the drag
 * arbiter once SetNestingParent has made one. OnDestroy takes the links apart again.
 */
#include "engine/ui_lists/ugui_scroll_view.h"

#include <algorithm>

#include "engine/log/q_log.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_object_util.h"
#include "engine/ui_lists/scroll_view_effect_identify.h"
#include "engine/ui_lists/ugui_gallery_scroll_view.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_nomal_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_page_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "engine/ui_lists/ugui_tree_view.h"
#include "host/log/host_log.h"
#include "host/lua/stack.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/mask.h"

namespace orv {

// A copy has no configuration, layout, engine or inner lists of its own yet: Awake finds them.
UGUIScrollView::UGUIScrollView(const UGUIScrollView& other)
    : host::ScrollRect(other),
      notlogoutEvent(other.notlogoutEvent),
      m_isFirstInit(other.m_isFirstInit),
      eff_node_(other.eff_node_),
      viewport_sprite_(other.viewport_sprite_) {}

// A pointer that still locks can belong to a destroyed component, so both states come back as null
// and callers need a single check.
std::shared_ptr<UGUIScrollViewFunction> UGUIScrollView::ScrollViewFunction() const {
  auto f = m_scrollViewFunction.lock();
  return host::Alive(f) ? f : nullptr;
}

void UGUIScrollView::Awake() {
  // A copied list carries the flag of its source, so a hierarchy already built is not built a
  // second time.
  if (!m_isFirstInit) FristInit();
  m_rootRectTransform = std::dynamic_pointer_cast<host::RectTransform>(transform());
  if (!ScrollViewFunction()) {
    auto f = GetComponent<UGUIScrollViewFunction>();
    if (!f && sceneObject()) f = gameObject()->AddComponent<UGUIScrollViewFunction>();
    m_scrollViewFunction = f;
  }
}

// Nests the nodes as viewport, then Content, then eff_node, which makes effects move with the
// content.
void UGUIScrollView::FristInit() {
  auto go = gameObject();
  if (!go || m_isFirstInit) return;
  auto sprite = UGUITool::CreateScenode<UGUISprite>("viewport", go->transform());
  auto viewport = PluginStaticFunction::GetRecttransform(sprite);
  auto content = PluginStaticFunction::AddChild(viewport->gameObject(), "Content");
  auto eff = PluginStaticFunction::AddChild(content->gameObject(), "eff_node");
  viewport_sprite_ = sprite;
  SetViewport(viewport);
  SetContent(content);
  eff_node_ = eff;
  auto mask = viewport->gameObject()->AddComponent<host::Mask>();
  // The mask goes on clipping its children while its own graphic stays invisible.
  if (mask) mask->SetShowMaskGraphic(false);
  // Anchors on opposite corners with a zero size delta make the viewport exactly as large as this
  // object, and it follows later size changes.
  viewport->SetAnchors({0, 0}, {1, 1});
  viewport->SetPivot({0, 1});
  viewport->SetAnchoredPosition3D({0, 0, 0});
  viewport->SetSizeDelta({0, 0});
  // Content and effect node share a top left anchor and pivot, so their offsets are measured from
  // the same corner.
  for (auto* r : {content.get(), eff.get()}) {
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
  }
  // Set last, so a call made without a game object leaves it false and a later one can still
  // build.
  m_isFirstInit = true;
}

namespace {

using RectPtr = std::shared_ptr<host::RectTransform>;

// A zero vector in the configuration stands for a size that was not given, and the template's own
// size then stays.
bool IsZero(const host::Vector2& v) { return v.x == 0 && v.y == 0; }

// The row "templateItem22" beside the template holding `per_row` copies of it side by side; the
// template itself is shrunk to nothing and stays where it is.
std::shared_ptr<host::SceneObject> BuildRow(const std::shared_ptr<host::SceneObject>& t,
                                            const SVItemConfig& config, const SVInfo& info) {
  auto row = host::SceneObject::Create("templateItem22");
  row->SetLayer(t->layer());
  row->AddComponent<host::RectTransform>();
  auto row_rect = RectOf(row);
  row_rect->SetParent(t->transform()->parent(), false);
  // The copies take the top right corner as pivot for a right to left list and the top left corner
  // otherwise.
  const host::Vector2 pivot =
      info.moveAxis == MoveAxisDirection::RightToLeft ? host::Vector2{1, 1} : host::Vector2{0, 1};
  RectPtr last;
  for (int i = 0; i < info.itemCountPerRow; ++i) {
    auto copy = host::Object::Instantiate(t, row->transform());
    auto rect = RectOf(copy);
    if (!rect) continue;
    // The size is set before the position, because the position below reads the resulting width.
    if (!IsZero(config.childCellSize)) rect->SetSizeDelta(config.childCellSize);
    rect->SetPivot(pivot);
    // A width of 100 with a padding of 10 puts the copies at x = 0, 110 and 220.
    rect->SetAnchoredPosition(
        {static_cast<float>(i) * (rect->rect().width + config.itemXYPandding.x), 0});
    last = rect;
  }
  // The row borrows anchors and pivot from the last copy, so it lines up the way its cells do.
  // With no usable copy it keeps its defaults.
  if (last) {
    row_rect->SetAnchors(last->anchorMin(), last->anchorMax());
    row_rect->SetPivot(last->pivot());
  }
  row_rect->SetAnchoredPosition3D({0, 0, 0});
  // Only after the copies are made: shrinking the template earlier would give every copy a zero
  // scale as well.
  t->transform()->SetLocalScale({0, 0, 0});
  if (!IsZero(config.itemRootSize)) row_rect->SetSizeDelta(config.itemRootSize);
  return row;
}

}  // namespace

// Stops early when the Lua table cannot be converted or no engine is found; no templates are
// registered then, though m_info is already stored.
void UGUIScrollView::Initlize(const std::shared_ptr<SVInfo>& info) {
  m_info = info;
  if (!m_info || !m_info->ConverLuaTableData()) return;
  if (!IsZero(m_info->viewSize)) {
    if (auto* r = OwnRect()) r->SetSizeDelta({0, 0});
  }
  if (!ScrollViewFunction()) m_scrollViewFunction = GetComponent<UGUIScrollViewFunction>();
  auto engine = ScrollViewFunction();
  if (!engine) return;
  engine->SetItemSnapEnable(m_info->isItemSnapEnabel);
  engine->SetHalfSmootView(m_info->isHalfSmootView);
  for (const auto& config : m_info->SVItemConfigs) {
    auto t = config->Template();
    if (!t) continue;
    // A row is built for a positive count per row, even for a count of 1. A count of 0 registers
    // the template as it is, and a tree view never gets a built row.
    if (m_info->itemCountPerRow > 0 && m_info->viewType != ScrollViewType::TreeView) {
      t = BuildRow(t, *config, *m_info);
      // Stored back in the configuration because layouts ask the engine for items by the name of
      // this template, which must be the registered one.
      config->SetTemplate(t);
    } else if (m_info->viewType == ScrollViewType::TreeView) {
      if (auto r = RectOf(t)) r->SetSizeDelta(config->itemRootSize);
    }
    engine->ItemKitonDataList().push_back(
        {t, config->itemPandding, m_info->initCreateCount, config->itemYPosOffset});
    engine->SetMoveAxis(m_info->moveAxis);
  }
  auto go = gameObject();
  auto canvas = PluginStaticFunction::GetOrAdd<host::Canvas>(go);
  if (canvas) {
    // Without its own sorting the nested canvas keeps its place in the parent's drawing order.
    canvas->SetOverrideSorting(false);
    canvas->SetPixelPerfect(false);
  }
  // The list has a canvas of its own now, and pointer events on it need a raycaster on the same
  // object.
  if (!GetComponent<host::GraphicRaycaster>()) UGUITool::AddGraphicRaycaster(go);
}

// Each call for a known view type replaces the layout with a new one, so state kept in the
// previous layout is lost.
void UGUIScrollView::Show() {
  if (!m_info) return;
  switch (m_info->viewType) {
    case ScrollViewType::Nomal:
      scrollBaseView = std::make_shared<UGUINomalScrollView>();
      break;
    case ScrollViewType::GridPageView:
      scrollBaseView = std::make_shared<UGUIScrollPageView>();
      break;
    case ScrollViewType::TreeView:
      scrollBaseView = std::make_shared<UGUITreeView>();
      break;
    case ScrollViewType::Gallery:
      scrollBaseView = std::make_shared<UGUIGalleryScrollView>();
      break;
    default:
      break;  // any other kind keeps the current layout
  }
  auto engine = ScrollViewFunction();
  if (!scrollBaseView || !engine) return;
  engine->SetInitUseViewSize(m_info->isInitUseViewSize);
  // Facade, engine and configuration go in before anything else is called on the layout, since its
  // Show reads them and gives up without an engine or configuration.
  scrollBaseView->SetFacade(std::static_pointer_cast<UGUIScrollView>(shared_from_this()));
  scrollBaseView->SetScrollViewRootFunction(engine);
  scrollBaseView->SetSVInfo(m_info);
  // Clears the event before the listener is added, so that showing the list again does not report
  // each scroll to Lua twice.
  ResetOnValueChanged();
  // The event belongs to this object, so a shared pointer in the listener would keep the list
  // alive through itself.
  std::weak_ptr<UGUIScrollView> self = std::static_pointer_cast<UGUIScrollView>(shared_from_this());
  onValueChanged().AddListener([self](const host::Vector2& v) {
    if (auto s = self.lock()) s->ValueChangeCallBack(v);
  });
  if (m_info->isParticles) scrollBaseView->UpdateParticlesComp();
  scrollBaseView->Show();
}

host::RectTransform* UGUIScrollView::OwnRect() const {
  auto r = m_rootRectTransform.lock();
  return host::Alive(r) ? r.get() : nullptr;
}

// The size delta equals the real height only while the vertical anchors coincide; with stretched
// anchors it is the difference from the parent's height. Without a rect the result is 0.
float UGUIScrollView::Height() {
  auto* r = OwnRect();
  return r ? r->sizeDelta().y : 0;
}

void UGUIScrollView::SetHeight(float value) {
  // Only y changes; x is written back as it was.
  if (auto* r = OwnRect()) r->SetSizeDelta({r->sizeDelta().x, value});
}

float UGUIScrollView::Width() {
  auto* r = OwnRect();
  return r ? r->sizeDelta().x : 0;
}

void UGUIScrollView::SetWidth(float value) {
  if (auto* r = OwnRect()) r->SetSizeDelta({value, r->sizeDelta().y});
}

void UGUIScrollView::ValueChangeCallBack(const host::Vector2& pos) {
  if (m_info && m_info->OnValueChangeCallBack) {
    // The copy keeps the called function object alive if the script replaces the callback during
    // the call.
    auto fn = m_info->OnValueChangeCallBack;
    fn.Call(pos);
  }
}

bool UGUIScrollView::ItemSnapEnabel() const {
  auto f = ScrollViewFunction();
  return f && f->ItemSnapEnable();
}

void UGUIScrollView::SetItemSnapEnabel(bool on) {
  if (auto f = ScrollViewFunction()) f->SetItemSnapEnable(on);
}

// The row index in the outer list, or -1 when the list is not nested or that row is gone.
int UGUIScrollView::GetNestingRootIndex() const {
  auto row = m_NestingRootNode.lock();
  return host::Alive(row) ? row->index : -1;
}

// Acts on the viewport's sprite, unlike SetRaycastTarget, which this class ignores.
void UGUIScrollView::SetViewPortRayCast(bool on) {
  auto sprite = viewport_sprite_.lock();
  if (host::Alive(sprite)) sprite->SetRaycastTarget(on);
}

// Registering the same list twice has no effect, so the end of a drag reaches it once.
void UGUIScrollView::AttachedChildScrollView(const Ptr& child) {
  if (!host::Alive(child)) return;
  for (const auto& c : m_ChildScrollViewList)
    if (c.lock() == child) return;
  m_ChildScrollViewList.push_back(child);
}

void UGUIScrollView::IteratorChildScroll(const std::function<void(const Ptr&)>& action) const {
  if (!action) return;
  // Iterating over a copy keeps the loop valid when the vector grows. Lists that have died are
  // skipped.
  const auto children = m_ChildScrollViewList;  // the action may register more
  for (const auto& c : children) {
    auto child = c.lock();
    if (host::Alive(child)) action(child);
  }
}

void UGUIScrollView::SetItemCount(int count, bool resetPos) {
  auto engine = ScrollViewFunction();
  if (!m_info || !scrollBaseView || !engine) return;
  m_info->totalMaxCount = count;
  scrollBaseView->SetSVInfo(m_info);
  // The layout turns the new total into the number of engine items, which may differ from count,
  // as several cells can share a row.
  const int n = scrollBaseView->OperaterInfo();
  // The last argument tells the engine whether the item count is unchanged, so it has to be
  // compared with the old total before this call replaces it.
  engine->SetListItemCount(n, resetPos, n == engine->ItemTotalCount());
}

void UGUIScrollView::RefreshAllShownItem() {
  if (auto engine = ScrollViewFunction()) engine->RefreshAllShownItem();
}

void UGUIScrollView::RefreshShownItemByIndex(int firstIndex) {
  auto engine = ScrollViewFunction();
  if (!engine) return;
  engine->RefreshAllShownItemWithFirstIndex(firstIndex);
  // Runs the engine's update at once instead of leaving it to the next frame.
  engine->Update();
}

UGUIScrollPageView* UGUIScrollView::PageView() const {
  if (!scrollBaseView) return nullptr;
  // Taking a reference first gives typeid a plain object to inspect. The comparison is exact, so a
  // class derived from the page view would not match, and the static_cast is valid after it.
  const UGUIScrollViewBase& view = *scrollBaseView;
  if (typeid(view) != typeid(UGUIScrollPageView)) return nullptr;
  return static_cast<UGUIScrollPageView*>(scrollBaseView.get());
}

UGUITreeView* UGUIScrollView::TreeView() const {
  // Before Show the pointer is null and so is the result, which turns the tree calls below into
  // no-ops.
  return dynamic_cast<UGUITreeView*>(scrollBaseView.get());
}

void UGUIScrollView::JumpAssignItemIndex(int itemIndex) {
  auto engine = ScrollViewFunction();
  if (!engine) return;
  engine->MovePanelToItemIndex(itemIndex, 0);
  auto* page = PageView();
  if (!page) return;
  // When the engine does not confirm an item for the index, Lua is told the last snap target
  // instead of the requested page.
  if (!engine->CheckNewItemGenerate(itemIndex)) itemIndex = page->GetLastSnapTargetItemIndex();
  page->CutPage(itemIndex);
}

// Reports to Lua exactly once, also when the requested page is already current, because SetPage
// itself stays silent.
void UGUIScrollView::CutScrollViewPage(int page) {
  auto engine = ScrollViewFunction();
  auto* view = PageView();
  if (!engine || !view) return;
  // Brings the engine up to date before it is asked about the page; the update at the end lets the
  // new snap target take effect in the same call.
  engine->Update();
  if (engine->CheckNewItemGenerate(page))
    view->SetPage(page);
  else
    page = view->GetLastSnapTargetItemIndex();
  view->CutPage(page);
  engine->Update();
}

void UGUIScrollView::MoveToItemIndex(int index) {
  auto engine = ScrollViewFunction();
  if (!engine || !scrollBaseView) return;
  const UGUIScrollViewBase& view = *scrollBaseView;
  // Ignored unless the layout is exactly the normal list; pages are turned through
  // CutScrollViewPage.
  if (typeid(view) != typeid(UGUINomalScrollView)) return;
  engine->SetSnapTargetItemIndex(index);
  engine->Update();
}

void UGUIScrollView::RefreshAssiginWithIndexCanJump(int itemIndex, bool jump) {
  auto engine = ScrollViewFunction();
  if (!engine || engine->ShownItemCount() == 0 || !scrollBaseView) return;
  // A missing item is only logged, and the jump below is still made when asked for.
  if (!scrollBaseView->OnGetItemByIndexNoActive(engine.get(), itemIndex))
    host::HostLog::LogWarning("new Item is Null,Engine logs");
  if (jump) JumpAssignItemIndex(itemIndex);
}

int UGUIScrollView::GetSnapIndex() const {
  auto engine = ScrollViewFunction();
  return engine ? engine->CurSnapNearestItemIndex() : -1;
}

int UGUIScrollView::GetVisibalFistIndex() {
  auto engine = ScrollViewFunction();
  return engine ? engine->VisibalFistIndex() : -1;
}

int UGUIScrollView::GetVisibalLastIndex() const {
  auto engine = ScrollViewFunction();
  if (!engine || engine->ShownItemCount() == 0) return -1;
  // Shown items fill the front of the list, so with 5 shown the last one is entry 4. The check for
  // zero above keeps the index from becoming -1.
  const auto& last = engine->ItemLists()[engine->ShownItemCount() - 1];
  // Returns the data index kept by the row, not its position among the shown items.
  auto row = last ? last->GetComponent<UGUIItemRoot>() : nullptr;
  return row ? row->index : -1;
}

void UGUIScrollView::SetConentPosition(const host::Vector2& pos) {
  if (auto c = content()) c->SetAnchoredPosition(pos);
}

host::Vector2 UGUIScrollView::GetConentPosition() const {
  auto c = content();
  return c ? c->anchoredPosition() : host::Vector2{};
}

void UGUIScrollView::SetItemPositionOffset(const host::Vector2& offset) {
  if (scrollBaseView) scrollBaseView->SetPosisionOffset(offset);
}

void UGUIScrollView::SetItemSnapPivot(const host::Vector2& pivot) {
  if (auto engine = ScrollViewFunction()) engine->SetItemSnapPivot(pivot);
}

void UGUIScrollView::SetViewPortSnapPivot(const host::Vector2& pivot) {
  if (auto engine = ScrollViewFunction()) engine->SetViewPortSnapPivot(pivot);
}

// Sets the target only; unlike CutScrollViewPage it neither updates the engine nor reports a page.
void UGUIScrollView::SetJumpSnapIndex(int index) {
  if (auto engine = ScrollViewFunction()) engine->SetSnapTargetItemIndex(index);
}

void UGUIScrollView::SetInitAnimState(bool on) {
  if (auto engine = ScrollViewFunction()) engine->SetInitAnimState(on);
}

void UGUIScrollView::SetScrollAnimControlState(bool on) {
  auto engine = ScrollViewFunction();
  // Both the engine and its animation control may be absent, and the call is then dropped.
  if (auto* control = engine ? engine->GetScrollAnimationControl() : nullptr)
    control->SetAnimationState(on);
}

// The member pointer picks which callback to exchange, so show and hide share one path. The old
// Lua reference is released before the new one takes its place. Nothing here redraws the cells
// already shown.
void UGUIScrollView::RefreshCellFunction(host::lua::FunctionRef SVInfo::*slot,
                                         const host::lua::FunctionRef& fn) {
  if (m_info) {
    (m_info.get()->*slot).Release();
    m_info.get()->*slot = fn;
  }
  if (scrollBaseView) scrollBaseView->SetSVInfo(m_info);
}

void UGUIScrollView::RefreshUpdateCellShowFunction(const host::lua::FunctionRef& fn) {
  RefreshCellFunction(&SVInfo::OnUpdateFunctionShow, fn);
}

void UGUIScrollView::RefreshUpdateCellHideFunction(const host::lua::FunctionRef& fn) {
  RefreshCellFunction(&SVInfo::OnUpdateFunctionHide, fn);
}

void UGUIScrollView::GetKitonsTempList(host::lua::FunctionRef fn) {
  auto engine = ScrollViewFunction();
  if (!m_info || !fn || !engine || engine->ItemKitonDataList().empty()) return;
  std::vector<std::shared_ptr<host::SceneObject>> templates;
  // Where Initlize built rows, these are the rows and not the templates named in the
  // configuration.
  for (const auto& k : engine->ItemKitonDataList()) templates.push_back(k.itemKiton);
  fn.CallArray(templates);
  fn.Release();
}

void UGUIScrollView::SetItemExpand(int treeIndex, bool isExpand, const host::lua::FunctionRef& fn) {
  if (auto* tree = TreeView()) tree->SetItemExpand(treeIndex, isExpand, fn);
}

void UGUIScrollView::SetTreeSVEnalbeExpandClick() {
  if (auto* tree = TreeView()) tree->SetTreeSVEnalbeExpandClick();
}

bool UGUIScrollView::IsTreeItemExpand(int treeIndex) const {
  auto* tree = TreeView();
  return tree && tree->IsTreeItemExpand(treeIndex);
}

void UGUIScrollView::SetItemChildCount(int treeIndex, int count) {
  if (auto* tree = TreeView()) tree->SetItemChildCount(treeIndex, count);
}

void UGUIScrollView::AddNewTree(int newCount, bool refresh) {
  if (auto* tree = TreeView()) tree->AddNewTree(newCount, refresh);
}

void UGUIScrollView::TryRemoveTree(int rmIndex, bool force, bool refresh, bool refreshPos) {
  if (auto* tree = TreeView()) tree->TryRemoveTree(rmIndex, force, refresh, refreshPos);
}

void UGUIScrollView::SetItemAllExpand(bool isExpand) {
  if (auto* tree = TreeView()) tree->SetItemAllExpand(isExpand);
}

void UGUIScrollView::SetAutoEngineOperater(bool on) {
  // The cast gives null for another layout and also before Show, so a setting made too early is
  // not remembered.
  if (auto* gallery = dynamic_cast<UGUIGalleryScrollView*>(scrollBaseView.get()))
    gallery->SetAutoEngineOperater(on);
}

void UGUIScrollView::SetGallertStyleUpdateFunction(const host::lua::FunctionRef& fn) {
  if (auto* gallery = dynamic_cast<UGUIGalleryScrollView*>(scrollBaseView.get()))
    gallery->SetGallertStyleUpdateFunction(fn);
}

// From this call on, the three drag entry points hand their events to the arbiter. A repeated call
// keeps the arbiter and only sets its two lists again.
void UGUIScrollView::SetNestingParent(const Ptr& outer) {
  if (!m_ScrollControl) m_ScrollControl = std::make_shared<orv::ScrollControl>();
  m_ScrollControl->SetMonitorScroll(std::static_pointer_cast<UGUIScrollView>(shared_from_this()));
  m_ScrollControl->SetTransmitScroll(outer);
}

std::shared_ptr<ScrollViewEffectIdentify> UGUIScrollView::AttacedEffectByEfNode(
    const std::shared_ptr<host::SceneObject>& effect,
    const std::shared_ptr<host::SceneObject>& parent, bool followByOne, bool followForever) {
  auto node = eff_node();
  if (!host::Alive(node)) {
    QLog::LogWarning("Effect Node No Find.....");
    return nullptr;
  }
  if (!host::Alive(effect)) return nullptr;
  // The target is settled before the effect moves: after SetParent its parent would be the effect
  // node itself.
  auto follow = parent;
  if (!host::Alive(follow)) {
    auto p = effect->transform()->parent();
    follow = p ? p->gameObject() : nullptr;
  }
  auto t = effect->transform();
  t->SetParent(node, false);
  // Clears the local offset, rotation and scale left over from the old parent.
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalRotation(host::Quaternion::identity());
  t->SetLocalScale({1, 1, 1});
  // An effect attached before reuses its component and merely gets a new target and new follow
  // flags.
  auto identify = PluginStaticFunction::GetOrAdd<ScrollViewEffectIdentify>(effect);
  if (!identify) return nullptr;
  identify->SetTransformTarget(follow ? follow->transform() : nullptr);
  identify->EnableFollowTargetByOnePosition(followByOne);
  identify->EnableFollowTarget(followForever);
  return identify;
}

void UGUIScrollView::LateUpdate() {
  host::ScrollRect::LateUpdate();
  if (scrollBaseView) scrollBaseView->LateUpdate();
}

bool UGUIScrollView::Draging() const {
  auto engine = ScrollViewFunction();
  return engine && engine->Draging();
}

// The nested-drag arbiter takes these first once it exists.
void UGUIScrollView::OnBeginDrag(host::PointerEventData& data) {
  // The arbiter replaces the rest of this method, including the draging flag. Code that drives the
  // list from an arbiter has to use the ExecuteOn methods, since calling this one would lead
  // straight back to the arbiter.
  if (m_ScrollControl) return m_ScrollControl->OnBeginDragEvet(data);
  if (auto f = ScrollViewFunction()) f->OnBeginDrag(data);
  if (scrollBaseView) scrollBaseView->draging = true;
  if (notlogoutEvent) host::ScrollRect::OnBeginDrag(data);
}

void UGUIScrollView::OnDrag(host::PointerEventData& data) {
  if (m_ScrollControl) return m_ScrollControl->OnDragEvent(data);
  ExecuteOnDrag(data);
}

void UGUIScrollView::OnEndDrag(host::PointerEventData& data) {
  if (m_ScrollControl) return m_ScrollControl->OnEndDrag(data);
  if (auto f = ScrollViewFunction()) f->OnEndDrag(data);
  if (scrollBaseView) scrollBaseView->draging = false;
  // Each inner list has its arbiter reverted first and then ends its drag directly, bypassing that
  // arbiter.
  IteratorChildScroll([&data](const Ptr& child) {
    if (auto control = child->GetScrollControl()) control->Revert();
    child->ExecuteOnEndDrag(data);
  });
  if (notlogoutEvent) host::ScrollRect::OnEndDrag(data);
}

// Unlike OnBeginDrag, this leaves the layout's draging flag alone.
void UGUIScrollView::ExecuteOnBeginDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnBeginDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnBeginDrag(data);
}

void UGUIScrollView::ExecuteOnDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnDrag(data);
}

// Does not pass the end on to inner lists, so ending an inner list's drag goes no deeper than that
// list.
void UGUIScrollView::ExecuteOnEndDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnEndDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnEndDrag(data);
}

void UGUIScrollView::OnDestroy() {
  host::ScrollRect::OnDestroy();
  // The layout shares the configuration, so it is cleared while the configuration is still intact.
  if (scrollBaseView) scrollBaseView->Clear();
  // Dropping the pointer would not be enough: scripts or the layout may still share the object,
  // and its Lua references have to go now.
  if (m_info) m_info->Clear();
  m_info.reset();
  m_rootRectTransform.reset();
  m_scrollViewFunction.reset();
  onLataUpdate_.Release();
  scrollBaseView.reset();
  m_ScrollControl.reset();
  eff_node_.reset();
}

}  // namespace orv
