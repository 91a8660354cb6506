/*
 * Builds a working list and gives tests direction-neutral ways to drive and measure it. MakeList
 * must run before the other helpers, because it fills facade_, engine_ and opt_, which they read.
 * Drags enter through the facade, Step advances the host loop, and the engine then asks the
 * factory for rows, which records each request in asked_. The measuring helpers turn corners and
 * positions into one number along the scroll axis, so that a single test body can run for all four
 * directions.
 */
#pragma once
// A list on an 800 x 600 overlay canvas: the facade and its engine on "list" (viewport 200 x 300
// by default), one row template "row" of two cells (50 along the axis, 200 across), a test layout
// whose item factory hands out rows through NewListViewItem within an index range, injected drags
// on the facade, and the host error log collected.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "tests/engine/ui_lists/canvas_fixture.h"

namespace orv::test {

// The sizes are meant along the scroll axis: item_size is a row's height in a vertical list and
// its width in a horizontal one. view is the list's size in plain x and y and is not swapped with
// the axis.
struct ListOptions {
  MoveAxisDirection axis = MoveAxisDirection::TopToBottom;
  int count = 100;
  float item_size = 50;
  float padding = 10;
  int init_create = 0;
  host::Vector2 view{200, 300};
  std::shared_ptr<UGUISVInitConfig> config;
  // Set on the engine before InitScrollView.
  std::function<void(UGUIScrollViewFunction&)> before_init;
};

class ListFixture : public CanvasFixture {
 protected:
  // Builds and initialises the list.
  void MakeList(const ListOptions& opt = {}) {
    // Kept for the whole test, since the direction helpers below read the axis from it later.
    opt_ = opt;
    auto o = Node("list", opt.view, root_);
    facade_ = o->AddComponent<UGUIScrollView>();
    // The engine is not added here; it has to be on the object once the facade has been added, or
    // the assertion ends the set-up.
    engine_ = o->GetComponent<UGUIScrollViewFunction>();
    ASSERT_TRUE(engine_);
    // Axis values 0 and 1 count as vertical, here and in Ax(), so both depend on the order of the
    // enum.
    const bool vert = static_cast<int>(opt.axis) <= 1;
    const host::Vector2 row_size =
        vert ? host::Vector2{200, opt.item_size} : host::Vector2{opt.item_size, 200};
    row_ = Node("row", row_size, root_);
    for (int i = 0; i < 2; ++i) Node("cell" + std::to_string(i), {100, 50}, row_);
    engine_->ItemKitonDataList().push_back({row_, opt.padding, opt.init_create, 0});
    engine_->SetMoveAxis(opt.axis);
    // Runs after the template and the axis are set, so a test can still change either before the
    // list starts.
    if (opt.before_init) opt.before_init(*engine_);
    engine_->InitScrollView(opt.count, Factory(), opt.config);
  }

  // The test layout's item factory: rows within [lo_, hi_].
  UGUIScrollViewFunction::ItemFactory Factory() {
    // The callback holds a pointer to the fixture and reads lo_ and hi_ at each call, so a range
    // changed in mid-test applies from the next request.
    return [this](UGUIScrollViewFunction* engine, int index) -> UGUIScrollViewFunction::ItemPtr {
      // Recorded before the range check, so refused indexes show up as well.
      asked_.push_back(index);
      if (index < lo_ || index > hi_) return nullptr;
      auto item = engine->NewListViewItem("row");
      if (!item) return nullptr;
      auto row = item->GetComponent<UGUIItemRoot>();
      // The flag stays with the item, so an item handed out again skips Init and only gets its new
      // index.
      if (!item->IsInitHandlerCalled()) {
        item->SetIsInitHandlerCalled(true);
        row->Init();
      }
      row->index = index;
      return item;
    };
  }

  static void Step(double dt = 0.05) { host::Host::Frame(dt); }
  static void Steps(int n, double dt = 0.05) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  // Drags on the facade, in screen pixels (the list's centre is (400, 300)).
  host::PointerEventData Event(const host::Vector2& at,
                               host::InputButton button = host::InputButton::Left) {
    // Each event stands alone: its press position equals its current position, even for a drag
    // that began elsewhere.
    host::PointerEventData e(nullptr);
    e.position = at;
    e.pressPosition = at;
    e.button = button;
    return e;
  }
  void BeginDrag(const host::Vector2& at, host::InputButton b = host::InputButton::Left) {
    auto e = Event(at, b);
    // The potential-drag call precedes the begin call on the same event, in the order an event
    // system sends them.
    facade_->OnInitializePotentialDrag(e);
    facade_->OnBeginDrag(e);
  }
  void DragTo(const host::Vector2& at, host::InputButton b = host::InputButton::Left) {
    auto e = Event(at, b);
    facade_->OnDrag(e);
  }
  void EndDrag(const host::Vector2& at, host::InputButton b = host::InputButton::Left) {
    auto e = Event(at, b);
    facade_->OnEndDrag(e);
  }

  // The flow sign: +1 when items run up or right.
  float Dir() const {
    return opt_.axis == MoveAxisDirection::TopToBottom ||
                   opt_.axis == MoveAxisDirection::RightToLeft
               ? -1.0f
               : 1.0f;
  }
  int Ax() const { return static_cast<int>(opt_.axis) <= 1 ? 1 : 0; }
  // Viewport edges along the axis (in the viewport's space).
  float Lead() const {
    // The corners run bottom left, top left, top right, bottom right, so c[1].y is the top edge
    // and c[2].x the right one. The lead is the edge where the first item sits.
    auto c = Rect(facade_->viewport()->gameObject())->GetLocalCorners();
    switch (opt_.axis) {
      case MoveAxisDirection::TopToBottom:
        return c[1].y;
      case MoveAxisDirection::BottomToTop:
        return c[0].y;
      case MoveAxisDirection::LeftToRight:
        return c[1].x;
      default:
        return c[2].x;
    }
  }
  float Trail() const {
    auto c = Rect(facade_->viewport()->gameObject())->GetLocalCorners();
    switch (opt_.axis) {
      case MoveAxisDirection::TopToBottom:
        return c[0].y;
      case MoveAxisDirection::BottomToTop:
        return c[1].y;
      case MoveAxisDirection::LeftToRight:
        return c[2].x;
      default:
        return c[1].x;
    }
  }
  // An item's near and far edges in the viewport.
  float Near(const UGUIScrollViewFunction::ItemPtr& item) {
    using C = ItemCornerEnum;
    // The edge facing the lead, in the same viewport space as Lead() and Trail(), so the values
    // can be subtracted directly.
    switch (opt_.axis) {
      case MoveAxisDirection::TopToBottom:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftTop).y;
      case MoveAxisDirection::BottomToTop:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftBottom).y;
      case MoveAxisDirection::LeftToRight:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftTop).x;
      default:
        return engine_->GetItemCornerPosInViewPort(item, C::RightTop).x;
    }
  }
  float Far(const UGUIScrollViewFunction::ItemPtr& item) {
    using C = ItemCornerEnum;
    switch (opt_.axis) {
      case MoveAxisDirection::TopToBottom:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftBottom).y;
      case MoveAxisDirection::BottomToTop:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftTop).y;
      case MoveAxisDirection::LeftToRight:
        return engine_->GetItemCornerPosInViewPort(item, C::RightTop).x;
      default:
        return engine_->GetItemCornerPosInViewPort(item, C::LeftTop).x;
    }
  }
  // Positive when q lies outside the viewport past the leading edge, whatever the direction. Top
  // to bottom with Lead() at 150 and q at 170 gives (150 - 170) * -1 = 20. BeyondTrail mirrors
  // this for the other edge.
  float BeyondLead(float q) const { return (Lead() - q) * Dir(); }
  float BeyondTrail(float q) const { return (q - Trail()) * Dir(); }
  float ContainerMain() const { return engine_->Container()->localPosition()[Ax()]; }
  void SetContainerMain(float v) {
    // Changes a copy and writes it back whole, which keeps the cross-axis position.
    auto p = engine_->Container()->localPosition();
    p[Ax()] = v;
    engine_->Container()->SetLocalPosition(p);
  }
  // Measured in the parent's space, so unlike Near() it is not a viewport position.
  float MainOf(const UGUIScrollViewFunction::ItemPtr& item) const {
    return item->transform()->localPosition()[Ax()];
  }
  // Item indexes in the engine's own list order, unsorted, so a test can check the order too.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (const auto& i : engine_->ItemLists()) out.push_back(i->ItemIndex());
    return out;
  }
  int CountErrors(const std::string& text) const {
    int n = 0;
    // Counts only lines equal to the whole text; a partial match adds nothing.
    for (const auto& e : errors_) n += e == text;
    return n;
  }

  std::shared_ptr<host::SceneObject> row_;
  std::shared_ptr<UGUIScrollView> facade_;
  std::shared_ptr<UGUIScrollViewFunction> engine_;
  ListOptions opt_;
  // The defaults refuse negative indexes but set no real upper limit; the item count is not
  // checked here.
  int lo_ = 0;
  int hi_ = INT_MAX;
  std::vector<int> asked_;
};

}  // namespace orv::test
