/*
 * Builds the strip's object hierarchy from a configuration record and connects the scroller beside
 * the view, the cell layer and the Lua callbacks. FirstInit prepares viewport, container, cell
 * template and settings before it hands over the items, because laying out the items needs them
 * all. The cell layer's first layout pass runs Initialize, which binds the scroller's position and
 * selection events to the view. From then on a new position moves the cells, while a new
 * selection, from the scroller or from SelectCell, goes through UpdateSelection, which refreshes
 * the cells and then notifies the script.
 */
#include "engine/ui_lists/scroller_view.h"

#include <string>
#include <utility>

#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_object_util.h"
#include "host/scene/layer_mask.h"
#include "host/ui/mask.h"
#include "host/ui/rect_transform.h"

namespace orv {
namespace {

using RectPtr = std::shared_ptr<host::RectTransform>;

// A new object on the "UI" layer under `parent` (local transform reset) with a rect transform.
std::shared_ptr<host::SceneObject> UIObject(const std::string& name,
                                            const std::shared_ptr<host::Transform>& parent) {
  auto go = UGUITool::CreateScenode(host::LayerMask::NameToLayer("UI"), name, parent, 0);
  // Callers use RectOf's result without a null check, so the rect transform must exist before this
  // returns.
  if (!RectOf(go)) go->AddComponent<host::RectTransform>();
  return go;
}

// The cell as the scripts see it (null when it is not the view's own cell kind).
std::shared_ptr<GalleryCell> LuaCell(ScrollerView::Cell& cell) {
  return std::dynamic_pointer_cast<GalleryCell>(cell.shared_from_this());
}

}  // namespace

std::shared_ptr<host::SceneObject> ScrollerView::CellKiton() const {
  auto k = m_CellKiton.lock();
  return host::Alive(k) ? k : nullptr;
}

// Looks the scroller up again once the cached one is gone or destroyed; callers must still test
// the result for null.
std::shared_ptr<orv::Scroller> ScrollerView::OwnScroller() {
  auto s = m_Scroller.lock();
  if (!host::Alive(s)) {
    s = Scroller();
    m_Scroller = s;
  }
  return s;
}

void ScrollerView::FirstInit(const std::shared_ptr<ScrollerInfo>& info) {
  auto go = gameObject();
  if (!info || !host::Alive(go)) return;
  m_Config = info;
  auto scroller = OwnScroller();

  RectPtr viewport = scroller ? scroller->Viewport() : nullptr;
  if (scroller && !viewport) {
    auto view_go = UIObject("Viewport", go->transform());
    view_go->AddComponent<UGUISprite>();
    if (auto mask = view_go->AddComponent<host::Mask>()) mask->SetShowMaskGraphic(false);
    view_go->AddComponent<MeshCleanlyEffect>();
    viewport = RectOf(view_go);
    viewport->SetAnchoredPosition({0, 0});
    viewport->SetSizeDelta(info->ViewSize);
    scroller->SetViewport(viewport);
  }
  // Without a scroller no viewport is built, and the container and cell template hang from the
  // view's own object.
  const auto view_transform =
      viewport ? std::static_pointer_cast<host::Transform>(viewport) : go->transform();

  if (!m_CellContainer.lock()) {
    auto container = RectOf(UIObject("Container", view_transform));
    container->SetPivot({0, 1});
    // With both anchors on one point, the top-left corner, the size delta set below is the
    // container's actual size.
    container->SetAnchors({0, 1}, {0, 1});
    container->SetAnchoredPosition({0, 0});
    container->SetSizeDelta(info->ViewSize);
    m_CellContainer = container;
  }

  auto templ = info->TemplateGo();
  // Made anew on each call, unlike the viewport and container, which are reused. A template "Item"
  // gives "Item_cell"; the template itself is moved under this wrapper, not copied.
  auto kiton = UIObject((templ ? templ->name() : std::string()) + "_cell", view_transform);
  if (templ) templ->transform()->SetParent(kiton->transform(), false);
  // ResizePool looks for the cell component on each copy and gives up with a logged error if there
  // is none.
  if (!kiton->GetComponent<GalleryCell>()) kiton->AddComponent<GalleryCell>();
  kiton->SetActive(false);
  m_CellKiton = kiton;
  auto kiton_rect = RectOf(kiton);
  kiton_rect->SetPivot({0, 1});
  kiton_rect->SetAnchors({0, 0}, {1, 1});
  kiton_rect->SetAnchoredPosition({0, 0});
  kiton_rect->SetSizeDelta({0, 0});

  // The interval must be above zero, since the layout divides by it. With interval 0.2 and offset
  // 0.5, position 0 gives q = -2.5, a first index of -2 at 0.1, and so item 0 at 0.5.
  m_CellInterval = info->CellInterval;
  m_ScrollOffset = info->ScrollerOffset;
  m_Loop = info->Loop;
  m_ReuseCellMarginCount = static_cast<float>(info->ResueCellMarginCount);
  m_PaddingHead = static_cast<float>(info->PaddingTop);
  m_PaddingTail = static_cast<float>(info->PaddingBottom);
  m_Spacing = info->Spacing;
  if (scroller) {
    scroller->SetScrollDirection(info->MoveDirection);
    scroller->Snap().VelocityThreshold = info->SnapVelocityThreshold;
    scroller->Snap().Duration = info->SnapDuration;
    scroller->Snap().Easing = info->Easing;
  }

  // Set before UpdateData, whose layout pass already calls the show and placement hooks.
  CellUpdateShowCallBack = info->CellShowLuaFunction;
  CellUpdateHideCallBack = info->CellHideLuaFunction;
  CellStyleUpdateOverCallBack = info->CellStyleUpdateOverCallBack;
  CellMoveBeforeCallBackLua = info->CellMoveBeforeCallBackLua;
  RegisetOnSelectionChangedLuaFunction(info->OnSelectionChanged);

  std::vector<std::shared_ptr<ItemData>> items;
  // A negative count cast to size_t would request an enormous reservation, so it counts as zero.
  items.reserve(info->TotalMaxCount > 0 ? static_cast<size_t>(info->TotalMaxCount) : 0);
  for (int i = 0; i < info->TotalMaxCount; ++i)
    items.push_back(std::make_shared<ItemData>("Cell " + std::to_string(i)));
  UpdateData(std::move(items));
}

void ScrollerView::Initialize() {
  UGUIScroller::Initialize();
  auto scroller = OwnScroller();
  // The view owns Context, so a strong pointer in the click handler would form a cycle and keep
  // the view alive forever.
  std::weak_ptr<ScrollerView> self = std::static_pointer_cast<ScrollerView>(shared_from_this());
  Context->OnCellClicked = [self](int index) {
    if (auto s = self.lock()) s->SelectCell(index);
  };
  if (!scroller) return;
  scroller->OnValueChanged([self](float p) {
    if (auto s = self.lock()) s->UpdatePosition(p);
  });
  scroller->OnSelectionChanged([self](int index) {
    if (auto s = self.lock()) s->UpdateSelection(index);
  });
}

void ScrollerView::RegisetOnSelectionChangedLuaFunction(const host::lua::FunctionRef& f) {
  std::weak_ptr<ScrollerView> self = std::static_pointer_cast<ScrollerView>(shared_from_this());
  onSelectionChanged = [self, f](int index) {
    auto s = self.lock();
    // The range is checked against the items present at the time of the call, so the data may be
    // replaced after registering.
    if (!f || !s || index < 0 || index >= static_cast<int>(s->ItemsSource.size())) return;
    f.Call(s->ItemsSource[static_cast<size_t>(index)], index);
  };
}

// Shares one slot with the Lua registration above, so the later of the two calls wins. This form
// passes the bare index, without a range check.
void ScrollerView::OnSelectionChanged(const host::lua::FunctionRef& f) {
  onSelectionChanged = [f](int index) {
    if (f) f.Call(index);
  };
}

void ScrollerView::UpdateData(std::vector<std::shared_ptr<ItemData>> items) {
  // Taken before the move, after which the size of items can't be relied on.
  const int count = static_cast<int>(items.size());
  UpdateContents(std::move(items));
  if (auto s = OwnScroller()) s->SetTotalCount(count);
}

// Tells only the scroller; ItemsSource and the cells' contents stay as they are.
void ScrollerView::SetTotalMaxCount(int count) {
  if (auto s = OwnScroller()) s->SetTotalCount(count);
}

void ScrollerView::UpdateSelection(int index) {
  // When the scroller settles on an index SelectCell has already selected, this stops a second
  // refresh and a second notification.
  if (index == Context->SelectedIndex) return;
  // Stored before the refresh, because the placement callback hands SelectedIndex to the script
  // during that pass.
  Context->SelectedIndex = index;
  Refresh(index);
  if (onSelectionChanged) onSelectionChanged(index);
}

// Out-of-range requests are dropped and never wrap, even with m_Loop set: with 5 items and 4
// selected, SelectNextCell asks for 5 and nothing happens.
void ScrollerView::SelectCell(int index) {
  if (destroyed() || index < 0 || index >= static_cast<int>(ItemsSource.size()) ||
      index == Context->SelectedIndex)
    return;
  UpdateSelection(index);
  // The jump has its own fixed curve; the record's Easing applies to the snap.
  if (auto s = OwnScroller()) s->ScrollTo(index, m_SmootFactor, ScrollerEasing::kOutCubic);
}

void ScrollerView::SetDraggable(bool on) {
  if (auto s = OwnScroller()) s->SetDraggable(on);
}

void ScrollerView::CellShowFunction(Cell& cell, int index) {
  if (CellUpdateShowCallBack) CellUpdateShowCallBack.Call(LuaCell(cell), index);
}

// Runs in each layout pass for each unused cell, even one already hidden, so the script must
// accept repeats. Without looping the index can lie outside the items, such as -2 ahead of the
// first.
void ScrollerView::CellHideFunction(Cell& cell, int index) {
  if (CellUpdateHideCallBack) CellUpdateHideCallBack.Call(LuaCell(cell), index);
}

void ScrollerView::CellUpdateOver(Cell& cell, int index, float normalizedPosition) {
  if (CellStyleUpdateOverCallBack)
    CellStyleUpdateOverCallBack.Call(LuaCell(cell), index, normalizedPosition,
                                     Context->SelectedIndex);
}

// The second parameter is dropped; Lua gets an empty cell pointer in its place.
void ScrollerView::CellMoveBeforeCallBack(Cell& cell, Cell*) {
  if (CellMoveBeforeCallBackLua)
    CellMoveBeforeCallBackLua.Call(LuaCell(cell), std::shared_ptr<GalleryCell>());
}

}  // namespace orv
