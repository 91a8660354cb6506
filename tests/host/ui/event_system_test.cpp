/*
 * Checks how the event system turns touches into enter, down, drag, up, click and exit events, and
 * how ray casts choose the object that gets them. The pointer tests inject a touch, step a frame
 * and compare the shared log, so they fix both the events sent and their order. The ray cast tests
 * skip the touches and query the system or the caster with a hand-made PointerEventData. Selection
 * is tested by calling the system directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene/transform.h"
#include "host/ui/canvas_group.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/selectable.h"
#include "tests/host/ui/event_fixture.h"

namespace orv::host {
namespace {

using Log = std::vector<std::string>;
class EventSystemTest : public EventFixture {};

TEST_F(EventSystemTest, TapOnButtonClicksOnceWithEnterAndExitAroundThePress) {
  // Recorder and Button sit on the same object and both get its events: the log shows their order,
  // the counter what the button made of them.
  auto rec = Rec("b");
  auto button = rec->sceneObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  Update();
  InputInjector::Down(0, {400, 300});
  Step();
  EXPECT_EQ(log_, (Log{"b:enter", "b:down"}));
  Step();  // held still: nothing more
  EXPECT_EQ(log_.size(), 2u);
  InputInjector::Up(0, {400, 300});
  Step();
  // The exit comes though the touch never moved: once it is released, the pointer is over nothing.
  EXPECT_EQ(log_, (Log{"b:enter", "b:down", "b:up", "b:click", "b:exit"}));
  EXPECT_EQ(clicks, 1);
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickCountRisesOnlyForQuickPressesOnTheSameObject) {
  struct Case {
    double gap;
    std::vector<int> counts;
  };
  // With a gap of 0.2 s the second press counts as 2, with 0.5 s it starts again at 1, so the time
  // limit lies between them.
  for (const Case& c : {Case{0.2, {1, 2}}, Case{0.5, {1, 1}}}) {
    SCOPED_TRACE(c.gap);
    auto rec = Rec("b");
    Update();
    InputInjector::Down(0, {400, 300});
    Step(0.01);
    InputInjector::Up(0, {400, 300});
    Step(0.01);
    Step(c.gap - 0.01);  // the next press comes `gap` after the first
    InputInjector::Down(0, {400, 300});
    Step(0.01);
    InputInjector::Up(0, {400, 300});
    Step(0.01);
    EXPECT_EQ(rec->click_counts, c.counts);
    // Takes this object out of the way. The next case presses a new one almost at once, and its
    // first count is still 1.
    rec->sceneObject()->SetActive(false);
  }
}

TEST_F(EventSystemTest, QuickPressOnAnotherObjectStartsAtOne) {
  auto a = Rec("a", {100, 100});
  auto b = Rec("b", {100, 100});
  // Now b covers x 550 to 650 and a covers 350 to 450, so each tap has one possible target.
  RectOf(*b)->SetAnchoredPosition({200, 0});
  Update();
  Tap({400, 300});
  Tap({600, 300});
  Tap({400, 300});
  // The taps are 0.1 s apart, quick enough to count up on a single object. Each lands on a
  // different object from the one before, so even the return to a starts at 1.
  EXPECT_EQ(a->click_counts, (std::vector<int>{1, 1}));
  EXPECT_EQ(b->click_counts, (std::vector<int>{1}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdMovesWithDeltasAndEnds) {
  auto rec = Rec("d", {300, 300});
  Update();
  InputInjector::Down(0, {400, 300});
  Step();
  InputInjector::MoveTo(0, {405, 300});  // under 10 px
  Step();
  EXPECT_EQ(log_, (Log{"d:enter", "d:down"}));
  // Now 12 px from the press, past the threshold, so begin and the first drag come in the same
  // frame. The delta is measured from the previous position, 412 - 405 = 7, not from the press.
  InputInjector::MoveTo(0, {412, 300});
  Step();
  InputInjector::MoveTo(0, {412, 320});
  Step();
  InputInjector::Up(0, {412, 320});
  Step();
  // Press and drag belong to the same object here, so the click survives the drag and arrives
  // before the end event.
  EXPECT_EQ(log_, (Log{"d:enter", "d:down", "d:begin", "d:drag", "d:drag", "d:up", "d:click",
                       "d:end", "d:exit"}));
  EXPECT_EQ(rec->drag_deltas, (std::vector<Vector2>{{7, 0}, {0, 20}}));
}

TEST_F(EventSystemTest, DragOfAnotherTargetSendsThePressUpAndLosesTheClick) {
  auto list = Add<Image>("list", {300, 300});
  auto drag = list->sceneObject()->AddComponent<DragOnly>();
  drag->log = &log_;
  // The button gets the press, while the drag finds its handler on the list above it.
  auto button = Control<Button>("btn", {100, 100}, list->gameObject());
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  Update();
  InputInjector::Down(0, {400, 300});
  Step();
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
  // At 30 px the list's drag starts. Its target differs from the pressed button, so the button is
  // released and its click is lost; moving back over it before the release does not restore the
  // click.
  InputInjector::MoveTo(0, {430, 300});
  Step();
  EXPECT_EQ(log_, (Log{"list:begin", "list:drag"}));
  EXPECT_FALSE(button->isPointerDown());  // sent up at once
  InputInjector::MoveTo(0, {400, 300});
  Step();
  InputInjector::Up(0, {400, 300});
  Step();
  EXPECT_EQ(log_, (Log{"list:begin", "list:drag", "list:drag", "list:end"}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, HeldPointerLeavingExitsAndReleaseOutsideDoesNotClick) {
  auto a = Rec("a");
  Update();
  InputInjector::Down(0, {400, 300});
  Step();
  // The object spans y 250 to 350. Within this one frame the exit is sent before the drag begins.
  InputInjector::MoveTo(0, {400, 500});  // off the object, and a drag
  Step();
  InputInjector::Up(0, {400, 500});
  Step();
  // Up and end still go to the object that holds the press and the drag, though the pointer has
  // left it. A click needs the release to be over the pressed object.
  EXPECT_EQ(log_, (Log{"a:enter", "a:down", "a:exit", "a:begin", "a:drag", "a:up", "a:end"}));
  EXPECT_TRUE(a->click_counts.empty());
}

TEST_F(EventSystemTest, RaycastOrderFollowsCanvasSortingOrderThenDepth) {
  auto low = Rec("low");
  auto high = Rec("high");  // later sibling: drawn above `low`
  auto other = SceneObject::Create("Other");
  auto other_canvas = other->AddComponent<Canvas>();
  other->AddComponent<GraphicRaycaster>();
  auto top = Add<Image>("top", {100, 100}, other);
  Update();
  PointerEventData data(system_);
  data.position = {400, 300};
  std::vector<RaycastResult> hits;
  auto names = [&] {
    // RaycastAll refills the vector instead of adding to it, as the second call again yields three
    // names.
    system_->RaycastAll(data, hits);
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.gameObject->name());
    return out;
  };
  // Sorting order outranks depth and takes effect without a frame in between. At 5 the second
  // canvas comes first, at -5 it comes last, and high stays ahead of low both times.
  other_canvas->SetSortingOrder(5);
  EXPECT_EQ(names(), (std::vector<std::string>{"top", "high", "low"}));
  other_canvas->SetSortingOrder(-5);
  EXPECT_EQ(names(), (std::vector<std::string>{"high", "low", "top"}));
}

TEST_F(EventSystemTest, FiltersUpTheHierarchyStopAHit) {
  PointerEventData data(system_);
  // This is 30 px right of the centre: outside the 40 px mask, which ends at 420, but inside the
  // 100 px images, which end at 450.
  data.position = {430, 300};
  std::vector<RaycastResult> hits;
  // The event data is captured by reference, so later changes of its position count. A frame runs
  // first to bring sizes and flags up to date, and the hits are emptied afterwards so that an old
  // one cannot answer the next probe.
  auto hit = [&](const std::shared_ptr<Graphic>& g) {
    Update();
    caster_->Raycast(data, hits);
    bool found = false;
    for (const auto& h : hits) found |= h.gameObject == g->gameObject();
    hits.clear();
    return found;
  };
  {  // a rect mask above that does not hold the point
    auto mask = Add<RectMask2D>("mask", {40, 40});
    auto inside = Add<Image>("in", {100, 100}, mask->gameObject());
    EXPECT_FALSE(hit(inside));
    RectOf(*mask)->SetSizeDelta({100, 100});
    EXPECT_TRUE(hit(inside));
    mask->sceneObject()->SetActive(false);
  }
  {  // the image's own test: transparent left half, opaque right half
    auto tex = Texture2D::Create(2, 1);
    // One RGBA pixel per half, with alpha 0 and then 255. Stretched over x 350 to 450 they meet at
    // 400, so 430 is opaque and 370 transparent.
    tex->SetPixels(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
    auto image = Add<Image>("alpha");
    image->SetSprite(Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}));
    image->SetAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(hit(image));
    data.position = {370, 300};
    EXPECT_FALSE(hit(image));
    // Restores the point shared with the next block.
    data.position = {430, 300};
    image->sceneObject()->SetActive(false);
  }
  {  // a canvas group that does not block rays, unless a lower group ignores it
    auto group = Add<RectTransform>("group")->sceneObject()->AddComponent<CanvasGroup>();
    auto child = Add<Image>("child", {100, 100}, group->gameObject());
    EXPECT_TRUE(hit(child));
    group->SetBlocksRaycasts(false);
    EXPECT_FALSE(hit(child));
    child->sceneObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    EXPECT_TRUE(hit(child));
  }
}

TEST_F(EventSystemTest, ReversedGraphicIsSkippedUnlessTheCasterKeepsIt) {
  auto image = Add<Image>("back");
  // Half a turn about y shows the image's back but leaves it over the centre, so the miss comes
  // from its facing, not its position.
  image->transform()->SetLocalEulerAngles({0, 180, 0});
  Update();
  PointerEventData data(system_);
  data.position = {400, 300};
  std::vector<RaycastResult> hits;
  caster_->Raycast(data, hits);
  EXPECT_TRUE(hits.empty());
  caster_->SetIgnoreReversedGraphics(false);
  caster_->Raycast(data, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject->name(), "back");
}

TEST_F(EventSystemTest, SelectionMovesWithSelectAndDeselect) {
  auto a = Control<Button>("a");
  auto b = Control<Button>("b");
  // No frame is stepped in this test: the old object is deselected and the new one selected by the
  // time the call returns.
  system_->SetSelectedGameObject(a->gameObject());
  EXPECT_TRUE(a->hasSelection());
  system_->SetSelectedGameObject(b->gameObject());
  EXPECT_FALSE(a->hasSelection());
  EXPECT_TRUE(b->hasSelection());
  EXPECT_EQ(EventSystem::current(), system_);
  // The drag test above relies on this default: 5 px stays below it and 12 px passes it.
  EXPECT_EQ(system_->pixelDragThreshold(), 10);
}

}  // namespace
}  // namespace orv::host
