// Nested lists: the drag direction decides which of two lists scrolls, the loser is switched off
// until the drag ends; and effects attached under a list's effect node follow their target.
#include "engine/ui_lists/scroll_control.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/q_log.h"
#include "engine/ui_lists/scroll_view_effect_identify.h"
#include "host/loop/time.h"
#include "host/ui/graphic_raycaster.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {
namespace {

// Angles are measured from straight up and carry no sign, so left and right drags give the same
// value. The outer list wins up to 45 degrees and from 135 on, both bounds included: (3, 3) is a
// tie and goes to it, while (5, 4.9) gives 45.57 and goes to the inner list. A zero delta counts
// as angle 0, hence outer.
TEST(ScrollControl, TheDragAngleChoosesTheList) {
  struct Case {
    host::Vector2 delta;
    float angle;
    bool outer;
  } cases[] = {
      {{0, 5}, 0, true},          {{3, 3}, 45, true},
      {{-3, 3}, 45, true},        {{3, -3}, 135, true},
      {{0, -5}, 180, true},       {{0, 0}, 0, true},
      {{5, 0}, 90, false},        {{-5, 0}, 90, false},
      {{5, 4.9f}, 45.57f, false}, {{5, -4.9f}, 134.43f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.delta.x) + ", " + std::to_string(c.delta.y));
    EXPECT_NEAR(ScrollControl::DragAngle(c.delta), c.angle, 0.01);
    EXPECT_EQ(ScrollControl::OuterWins(c.delta), c.outer);
  }
}

// A horizontal strip (the inner list) in a row of a vertical list (the outer one).
class Nested : public test::ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    MakeList();
    facade_->SetHorizontal(false);
    auto strip = Node("strip", {200, 50}, root_);
    inner_ = strip->AddComponent<UGUIScrollView>();
    inner_->SetVertical(false);
    auto engine = inner_->ScrollViewFunction();
    ASSERT_TRUE(engine);
    auto cell = Node("strip_cell", {60, 50}, root_);
    // The template has to be in the engine's list before InitScrollView, whose callback asks for
    // cells by the name "strip_cell".
    engine->ItemKitonDataList().push_back({cell, 5, 0, 0});
    engine->SetMoveAxis(MoveAxisDirection::LeftToRight);
    // Thirty cells 60 wide need at least 1800 pixels against the strip's 200, so a short drag
    // cannot run out of content.
    engine->InitScrollView(
        30,
        [](UGUIScrollViewFunction* e, int) -> UGUIScrollViewFunction::ItemPtr {
          return e->NewListViewItem("strip_cell");
        },
        nullptr);
    // On() dereferences the raycaster without a check, so both lists must own one before a drag is
    // tested.
    for (auto& list : {facade_, inner_}) list->gameObject()->AddComponent<host::GraphicRaycaster>();
    // The link is made in both directions: the strip learns its parent, and the outer list learns
    // its child.
    inner_->SetNestingParent(facade_);
    facade_->AttachedChildScrollView(inner_);
    Steps(2);
  }
  static host::Vector2 ContentAt(const std::shared_ptr<UGUIScrollView>& list) {
    return list->content()->anchoredPosition();
  }
  // Both switches must be on, so a loser counts as off as soon as either one is.
  static bool On(const std::shared_ptr<UGUIScrollView>& list) {
    return list->enabled() && list->GetComponent<host::GraphicRaycaster>()->enabled();
  }
  // A drag that starts on the strip and moves by `step` per frame, sent on as the event system
  // does: to the drag target the arbiter chose. Answers the winner.
  std::shared_ptr<UGUIScrollView> DragOnStrip(const host::Vector2& step, int frames) {
    auto e = Event({400, 300});
    // The delta is set before the begin calls because the list is chosen from it, ahead of the
    // first OnDrag.
    e.delta = step;
    inner_->OnInitializePotentialDrag(e);
    // The strip gets the opening events even when the outer list wins; the choice is read back
    // from pointerDrag.
    inner_->OnBeginDrag(e);
    EXPECT_TRUE(e.pointerDrag);
    auto winner = e.pointerDrag ? e.pointerDrag->GetComponent<UGUIScrollView>() : nullptr;
    if (!winner) return nullptr;
    auto loser = winner == inner_ ? facade_ : inner_;
    for (int k = 0; k < frames; ++k) {
      e.position = e.position + step;
      winner->OnDrag(e);
      Step();
      EXPECT_FALSE(On(loser)) << k;
      EXPECT_TRUE(On(winner)) << k;
    }
    // Only the winner hears the end of the drag, so the loser's return to service depends on this
    // call.
    winner->OnEndDrag(e);
    return winner;
  }

  std::shared_ptr<UGUIScrollView> inner_;
};

TEST_F(Nested, ASidewaysDragScrollsOnlyTheStrip) {
  const auto outer_before = ContentAt(facade_);
  const auto inner_before = ContentAt(inner_);
  EXPECT_EQ(DragOnStrip({-10, 0}, 5), inner_);
  EXPECT_EQ(ContentAt(facade_), outer_before);
  // Five steps of -10 drag 50 pixels in all; asking for more than 20 leaves slack.
  EXPECT_LT(ContentAt(inner_).x, inner_before.x - 20);
  EXPECT_TRUE(On(facade_));
  EXPECT_TRUE(On(inner_));
  EXPECT_FALSE(inner_->GetScrollControl()->ShouldEvent());
  EXPECT_FALSE(inner_->GetScrollControl()->ActiveScroll());
}

TEST_F(Nested, AMostlyVerticalDragScrollsOnlyTheOuterList) {
  const auto outer_before = ContentAt(facade_);
  const auto inner_before = ContentAt(inner_);
  // Ten degrees off vertical makes each step about (1.7, 9.8): well under 45, yet with a sideways
  // part that must not leak into the strip.
  const float a = 10 * host::Mathf::Deg2Rad;
  EXPECT_EQ(DragOnStrip({10 * std::sin(a), 10 * std::cos(a)}, 5), facade_);
  EXPECT_GT(ContentAt(facade_).y, outer_before.y + 20);
  EXPECT_EQ(ContentAt(inner_), inner_before);
  // The outer list's own end of drag reset the strip's arbiter.
  EXPECT_TRUE(On(facade_));
  EXPECT_TRUE(On(inner_));
  EXPECT_FALSE(inner_->GetScrollControl()->ShouldEvent());
  EXPECT_FALSE(inner_->GetScrollControl()->ActiveScroll());
}

class EffectFollow : public test::ListFixture {};

TEST_F(EffectFollow, FollowsForThirtyFramesAfterItsStartOrForGood) {
  MakeList();
  auto target = Node("target", {10, 10}, root_);
  auto once = Node("once", {10, 10}, root_);
  auto holder = Node("holder", {10, 10}, root_);
  auto always = Node("always", {10, 10}, holder);
  auto by_one = facade_->AttacedEffectByEfNode(once, target, true, false);
  // With no target given, the effect follows the parent it had before being moved under the effect
  // node, here the holder.
  auto forever = facade_->AttacedEffectByEfNode(always, nullptr, false, true);
  ASSERT_TRUE(by_one && forever);
  EXPECT_EQ(once->transform()->parent(), facade_->eff_node());
  EXPECT_EQ(always->transform()->parent(), facade_->eff_node());
  EXPECT_EQ(forever->Target(), holder->transform());
  Step();
  // Taken after one frame has run, so k equals the frames since then: 1 to 30 follow, and from 31
  // on "once" stays at (30, 2, 0).
  const int start = host::Time::frameCount();
  for (int k = 1; k <= 35; ++k) {
    SCOPED_TRACE(k);
    const host::Vector3 at{float(k), 2, 0};
    // The place differs in every frame, so an effect that stopped following cannot match by
    // chance.
    target->transform()->SetPosition(at);
    holder->transform()->SetPosition(at);
    Step();
    const bool within = host::Time::frameCount() - start <= 30;
    EXPECT_EQ(once->transform()->position() == at, within);
    EXPECT_EQ(always->transform()->position(), at);
  }
}

TEST_F(EffectFollow, WithoutAnEffectNodeNothingIsAttached) {
  std::vector<std::string> lines;
  // The observer writes into a local vector by reference, so it is removed before the test ends.
  // It also listens while the list is built, so the single expected line means that building
  // logged nothing.
  const int id = QLog::AddObserver([&](int, std::string_view text) { lines.emplace_back(text); });
  MakeList();
  facade_->SetEffNode(nullptr);
  auto fx = Node("fx", {10, 10}, root_);
  EXPECT_FALSE(facade_->AttacedEffectByEfNode(fx, nullptr, true, true));
  QLog::RemoveObserver(id);
  EXPECT_EQ(lines, (std::vector<std::string>{"Effect Node No Find....."}));
  EXPECT_EQ(fx->transform()->parent(), root_->transform());
}

}  // namespace
}  // namespace orv
