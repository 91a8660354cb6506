/*
 * Checks how a ScrollRect moves its content by calling its drag handlers directly and stepping
 * Host::Frame by hand. The fixture keeps the scroll view, its content and a log of the values sent
 * to the change listener. A test moves the content through Drag or sets its position, runs frames,
 * then reads position and velocity back. Positions are the content's anchored y: 0 is the top of
 * the range and 600 (900 - 300) the bottom. Horizontal scrolling is turned off, so x plays no
 * part.
 */
#include "host/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/ui/event_data.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {
namespace {

// A 200 x 300 view (its own rect) with a 200 x 900 content anchored at its top.
class ScrollRectTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    auto view = SceneObject::Create("view");
    view->transform()->SetParent(root_->transform(), false);
    view->AddComponent<RectTransform>();
    RectOf(*view)->SetSizeDelta({200, 300});
    scroll_ = view->AddComponent<ScrollRect>();
    auto content = SceneObject::Create("content");
    content->transform()->SetParent(view->transform(), false);
    content->AddComponent<RectTransform>();
    content_ = std::static_pointer_cast<RectTransform>(content->transform());
    // The anchors stretch across the view's top edge, so a size delta of 0 in x means the full 200
    // width.
    content_->SetAnchors({0, 1}, {1, 1});
    content_->SetPivot({0.5f, 1});
    content_->SetSizeDelta({0, 900});
    content_->SetAnchoredPosition({0, 0});
    scroll_->SetContent(content_);
    scroll_->SetHorizontal(false);
    scroll_->onValueChanged().AddListener([this](Vector2 v) { values_.push_back(v); });
  }
  PointerEventData At(float y, InputButton b = InputButton::Left) {
    PointerEventData e(nullptr);
    e.position = {400, y};
    e.button = b;
    return e;
  }
  void Drag(float from, float to, int steps) {
    auto e = At(from);
    scroll_->OnInitializePotentialDrag(e);
    scroll_->OnBeginDrag(e);
    // A frame follows each move, so the motion takes time and can yield a velocity: 300 to 400 in
    // 5 steps visits 320, 340 and so on up to 400.
    for (int i = 1; i <= steps; ++i) {
      auto m = At(from + (to - from) * i / steps);
      scroll_->OnDrag(m);
      Host::Frame(0.02);
    }
    auto end = At(to);
    scroll_->OnEndDrag(end);
  }
  std::shared_ptr<ScrollRect> scroll_;
  std::shared_ptr<RectTransform> content_;
  std::vector<Vector2> values_;
};

TEST_F(ScrollRectTest, ADragMovesTheContentAndTheReleaseGlidesToRest) {
  Drag(300, 400, 5);
  EXPECT_NEAR(content_->anchoredPosition().y, 100, 1e-3);
  EXPECT_GT(scroll_->velocity().y, 0);
  ASSERT_FALSE(values_.empty());
  // 300 frames of 0.02 s are 6 seconds, enough for the glide to end at exactly 0.
  for (int i = 0; i < 300; ++i) Host::Frame(0.02);
  EXPECT_EQ(scroll_->velocity().y, 0);
  EXPECT_GT(content_->anchoredPosition().y, 100);
  EXPECT_LE(content_->anchoredPosition().y, 600 + 1e-3);
}

TEST_F(ScrollRectTest, OtherButtonsDoNotDrag) {
  auto e = At(300, InputButton::Right);
  scroll_->OnBeginDrag(e);
  auto m = At(400, InputButton::Right);
  scroll_->OnDrag(m);
  EXPECT_FALSE(scroll_->dragging());
  EXPECT_EQ(content_->anchoredPosition().y, 0);
}

TEST_F(ScrollRectTest, MovementTypesKeepTheContentInsideTheView) {
  struct Case {
    ScrollRect::MovementType type;
    float after_drag_max;  // the content's y right after dragging it 200 past its start
    float at_rest;
  };
  using T = ScrollRect::MovementType;
  // Dragging from 300 to 100 pulls the content 200 below its start. Clamped holds it at 0, Elastic
  // lets it pass the edge and then springs back, and Unrestricted leaves it at -200.
  for (const auto& c :
       {Case{T::Clamped, 0, 0}, Case{T::Elastic, -1, 0}, Case{T::Unrestricted, -199, -200}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The cases share one content, so position and velocity start afresh each time.
    content_->SetAnchoredPosition({0, 0});
    scroll_->StopMovement();
    scroll_->SetMovementType(c.type);
    scroll_->SetInertia(false);
    Drag(300, 100, 4);
    EXPECT_LE(content_->anchoredPosition().y, c.after_drag_max + 1e-3);
    EXPECT_GE(content_->anchoredPosition().y, -200 - 1e-3);
    for (int i = 0; i < 200; ++i) Host::Frame(0.02);
    EXPECT_NEAR(content_->anchoredPosition().y, c.at_rest, 0.5);
  }
}

TEST_F(ScrollRectTest, StopMovementAndAPausedFrame) {
  Drag(300, 400, 5);
  scroll_->StopMovement();
  EXPECT_EQ(scroll_->velocity().y, 0);
  const float y = content_->anchoredPosition().y;
  Host::Frame(0.02);
  EXPECT_EQ(content_->anchoredPosition().y, y);

  auto e = At(300);
  scroll_->OnBeginDrag(e);
  auto m = At(350);
  scroll_->OnDrag(m);
  Host::Frame(0);  // no frame time: the velocity stays finite
  EXPECT_TRUE(std::isfinite(scroll_->velocity().y));
}

TEST_F(ScrollRectTest, ThePostLayoutRebuildTakesTheMovedContentAsTheRestingState) {
  Host::Frame(0.02);
  values_.clear();
  content_->SetAnchoredPosition({0, 50});
  // The rebuild records y = 50 as the previous position, so the next frame sees no change to
  // report.
  scroll_->Rebuild(CanvasUpdate::PostLayout);
  Host::Frame(0.02);
  EXPECT_TRUE(values_.empty());
}

TEST_F(ScrollRectTest, CornersInAnotherSpaceAndTheViewFallback) {
  EXPECT_EQ(scroll_->viewport(), nullptr);
  EXPECT_EQ(scroll_->viewRect().get(), RectOf(*scroll_));
  content_->SetAnchoredPosition({0, 30});
  // Corners run bottom left, top left, top right; the view's origin is its centre, so its top is
  // at 150.
  auto corners = ScrollRect::CornersIn(*content_, *scroll_->viewRect());
  EXPECT_NEAR(corners[1].y, 150 + 30, 1e-3);  // the content's top, in the view
  EXPECT_NEAR(corners[0].y, 150 + 30 - 900, 1e-3);
  EXPECT_NEAR(corners[2].x, 100, 1e-3);
}

}  // namespace
}  // namespace orv::host
