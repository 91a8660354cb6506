#pragma once
// A cell scroller on an 800 x 600 overlay canvas: the object "scroller" with a Scroller whose
// viewport "viewport" is 500 x 500 (one item per 500 pixels of drag), the positions and
// selections it reports recorded, pointer events injected in screen pixels, frames stepped on
// the host's stepped clock, and the host error log collected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/scroller.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "tests/engine/ui_lists/canvas_fixture.h"

namespace orv::test {

class ScrollerFixture : public CanvasFixture {
 protected:
  // A scroller over `count` items that records what it reports.
  void MakeScroller(int count, MovementType movement = MovementType::Elastic) {
    auto o = Node("scroller", {500, 500}, root_);
    scroller_ = o->AddComponent<Scroller>();
    scroller_->SetViewport(Rect(Node("viewport", {500, 500}, o)));
    scroller_->SetTotalCount(count);
    scroller_->SetMovementType(movement);
    scroller_->OnValueChanged([this](float p) { positions_.push_back(p); });
    scroller_->OnSelectionChanged([this](int i) { selections_.push_back(i); });
  }

  static void Step(double dt = 0.1) { host::Host::Frame(dt); }
  static void Steps(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  static host::PointerEventData Event(const host::Vector2& at,
                                      host::InputButton button = host::InputButton::Left) {
    host::PointerEventData e(nullptr);
    e.position = at;
    e.pressPosition = at;
    e.button = button;
    return e;
  }
  // Press, begin a drag at (400, 300) and drag by `pixels` along y, in one frame.
  void PressAndDrag(float pixels, double dt = 0.1) {
    auto down = Event({400, 300});
    scroller_->OnPointerDown(down);
    scroller_->OnBeginDrag(down);
    Step(dt);
    DragTo(300 + pixels, dt);
  }
  void DragTo(float y, double dt = 0.1) {
    auto e = Event({400, y});
    scroller_->OnDrag(e);
    Step(dt);
  }
  void Release(float y) {
    auto e = Event({400, y});
    scroller_->OnEndDrag(e);
    scroller_->OnPointerUp(e);
  }
  void Click() {
    auto e = Event({400, 300});
    scroller_->OnPointerDown(e);
    scroller_->OnPointerUp(e);
  }

  std::shared_ptr<Scroller> scroller_;
  std::vector<float> positions_;
  std::vector<int> selections_;
};

}  // namespace orv::test
