// The button widget under scripted touches: click delivery by interval, press scale, repeat,
// the colour and interactable setters and the default face.
#include "engine/ui/ugui_button.h"

#include <gtest/gtest.h>

#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ui_ray_listen.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {
namespace {

using host::InputInjector;

// Tap() sends scripted input through the event system, while Down() and Up() below call the
// handlers directly, for tests that look only at the press state.
class UGUIButtonTest : public UiEventFixture {
 protected:
  // The base SetUp comes first because Run() needs the script state it prepares. The function f
  // defined here is what Make() binds.
  void SetUp() override {
    UiEventFixture::SetUp();
    Run("clicks = 0 function f() clicks = clicks + 1 end");
  }
  // A 100 x 100 button in the middle of the screen, its Lua click counting `clicks`.
  std::shared_ptr<UGUIButton> Make(const std::string& name = "b") {
    auto face = Add<UGUISprite>(name);
    auto b = face->sceneObject()->AddComponent<UGUIButton>();
    b->BindOnClickEvent(Fn("f"));
    Update();
    return b;
  }
  // The event data is fresh and carries no position; the handler is reached without a raycast.
  void Down(UGUIButton& b) {
    host::PointerEventData d(system_);
    b.OnPointerDown(d);
  }
  void Up(UGUIButton& b) {
    host::PointerEventData d(system_);
    b.OnPointerUp(d);
  }
  static float ScaleX(const host::Component& c) { return c.transform()->localScale().x; }
  static constexpr host::Vector2 kCentre{400, 300};
};

TEST_F(UGUIButtonTest, ClicksWithinTheIntervalAreDropped) {
  struct Case {
    double gap;
    const char* clicks;
  };
  // Clicks fall one tap (0.1 s) plus the gap apart. In the first case that is 0.3 s, below the 0.5
  // s interval, so the second is dropped; in the second it is 0.6 s and both count.
  for (const Case& c : {Case{0.3 - 0.1, "1"}, Case{0.6 - 0.1, "2"}}) {
    Run("clicks = 0");
    auto b = Make();
    b->SetClickInterval(0.5f);
    Step(1.0);
    Tap(kCentre);  // a tap is two frames (0.1 s)
    Step(c.gap);
    Tap(kCentre);
    EXPECT_EQ(Eval("clicks"), c.clicks) << c.gap;
    // Removed at once so that the next round's button, made at the same spot, receives the taps.
    host::Object::DestroyImmediate(b->gameObject());
  }
}

// A fault once: the last click time started at 0, so a click in the first ClickInterval seconds
// after start-up was dropped.
TEST_F(UGUIButtonTest, FirstClickRightAfterStartUpIsDelivered) {
  auto b = Make();
  b->SetClickInterval(5.0f);
  Tap(kCentre);
  EXPECT_EQ(Eval("clicks"), "1");
}

TEST_F(UGUIButtonTest, RebindingReplacesTheCallbackAndNullCallsNothing) {
  Run("other = 0 function g() other = other + 1 end");
  auto b = Make();
  b->BindOnClickEvent(Fn("g"));
  Tap(kCentre);
  EXPECT_EQ(Eval("clicks .. ',' .. other"), "0,1");
  b->BindOnClickEvent({});
  Tap(kCentre);
  EXPECT_EQ(Eval("clicks .. ',' .. other"), "0,1");
}

TEST_F(UGUIButtonTest, PressShrinksOnceAndReleaseRestores) {
  auto b = Make();
  Step();
  Down(*b);
  const int applied = b->stateApplications();
  EXPECT_FLOAT_EQ(ScaleX(*b), 0.9f);
  EXPECT_TRUE(b->isPointerDown());
  // Cleared by hand to show that a repeated down sets the flag again, while the scale stays at 0.9
  // and does not shrink to 0.81.
  b->isPressd = false;
  Down(*b);  // a second down without an up
  EXPECT_TRUE(b->isPressd);
  EXPECT_FLOAT_EQ(ScaleX(*b), 0.9f);
  EXPECT_EQ(b->stateApplications(), applied);
  Up(*b);
  EXPECT_FLOAT_EQ(ScaleX(*b), 1.0f);
  EXPECT_FALSE(b->IsPointDown);
  EXPECT_TRUE(log_capture_.Contains("button PointerDown"));

  // With the release scale forbidden, Up() leaves the button at 0.9.
  b->SetForbidReleaseScale(true);
  Down(*b);
  Up(*b);
  EXPECT_FLOAT_EQ(ScaleX(*b), 0.9f);
}

TEST_F(UGUIButtonTest, RelatedLabelShrinksWithTheButton) {
  auto b = Make();
  auto l = Add<UGUILabel>("other");
  // A starting scale other than 1 shows that the label shrinks from its own size: 2 × 0.9 = 1.8.
  // It does so even with the button's own click scale switched off.
  l->transform()->SetLocalScale({2, 2, 1});
  b->SetRelateLabel(l);
  b->EnableClickScale(false);
  Down(*b);
  EXPECT_FLOAT_EQ(ScaleX(*b), 1.0f);
  EXPECT_FLOAT_EQ(ScaleX(*l), 1.8f);
  Up(*b);
  EXPECT_FLOAT_EQ(ScaleX(*l), 2.0f);
}

TEST_F(UGUIButtonTest, EnabledWhileShrunkRecordsTheShrunkScale) {
  auto b = Make();
  Down(*b);
  b->SetEnabled(false);
  // Enabling takes the current scale as the original. The button is still shrunk at this point, so
  // 0.9 is recorded and the release restores 0.9, not 1.
  b->SetEnabled(true);
  EXPECT_FLOAT_EQ(b->originalButtonScale.x, 0.9f);
  Up(*b);
  EXPECT_FLOAT_EQ(ScaleX(*b), 0.9f);
}

// The value does not change, yet the visual state must be applied again; an early return on equal
// values would fail here.
TEST_F(UGUIButtonTest, InteractableToItsOwnValueReappliesTheTransition) {
  auto b = Make();
  const int before = b->stateApplications();
  b->SetInteractableValue(true);
  EXPECT_GT(b->stateApplications(), before);
  EXPECT_TRUE(b->Interactable());
  EXPECT_EQ(b->currentSelectionState(), host::Selectable::SelectionState::Normal);
}

TEST_F(UGUIButtonTest, TintSettersActOnlyWithColourTint) {
  auto b = Make();
  const host::Color red{1, 0, 0, 1};
  // Despite its name this writes normalColor and leaves highlightedColor alone; hover() reads the
  // same value back.
  b->Sethover(red);
  EXPECT_EQ(b->colors().normalColor, red);
  EXPECT_NE(b->colors().highlightedColor, red);
  EXPECT_EQ(b->hover(), red);

  // Under any transition but colour tint the setters must leave the colour block untouched;
  // SpriteSwap stands for those here.
  b->SetTransitionValue(static_cast<int>(host::Selectable::Transition::SpriteSwap));
  const host::Color blue{0, 0, 1, 1};
  b->Setpressed(blue);
  b->SetHighlightedColor(blue);
  b->SetDisbledColor(blue);
  EXPECT_NE(b->colors().pressedColor, blue);
  EXPECT_NE(b->colors().highlightedColor, blue);
  EXPECT_NE(b->colors().disabledColor, blue);
}

TEST_F(UGUIButtonTest, HeldWithRepeatFiresAtOnceThenEveryIntervalAndReleaseClicks) {
  auto b = Make();
  b->OnEnablePressedTest(true, 0.2f);
  Step(1.0);
  InputInjector::Down(0, kCentre);
  Step(0.05);  // the press lands; the repeat comes in the first frame after it
  Step(0.05);
  EXPECT_EQ(Eval("clicks"), "1");
  // At an interval of 0.2 s, 0.4 s of holding adds two calls to the first one, making 3. The
  // release adds its ordinary click for 4, and the closing loop shows that repeating has stopped.
  for (int i = 0; i < 8; ++i) Step(0.05);  // 0.4 s more: about two repeats
  EXPECT_EQ(Eval("clicks"), "3");
  InputInjector::Up(0, kCentre);
  Step(0.05);
  EXPECT_EQ(Eval("clicks"), "4");  // the ordinary click on release
  for (int i = 0; i < 8; ++i) Step(0.05);
  EXPECT_EQ(Eval("clicks"), "4");
}

TEST_F(UGUIButtonTest, InitBuildsTheDefaultFaceOnlyWithoutChildren) {
  auto b = Make();
  b->Init();
  ASSERT_TRUE(b->isInitSucceed);
  ASSERT_TRUE(b->label);
  EXPECT_EQ(b->label->sceneObject()->name(), "Text");
  EXPECT_EQ(b->label->content(), "UGUI Button");
  EXPECT_EQ(b->label->alignment(), host::TextAnchor::MiddleCenter);
  EXPECT_EQ(b->GetSprite()->type(), host::Image::Type::Sliced);
  EXPECT_EQ(b->GetLabel(), b->label);

  auto other = Make("with_child");
  // One child is enough to keep Init() from building: no label is added and isInitSucceed stays
  // false.
  Add<UGUISprite>("icon", {10, 10}, other->gameObject());
  other->Init();
  EXPECT_FALSE(other->isInitSucceed);
  EXPECT_EQ(other->transform()->childCount(), 1);
}

TEST_F(UGUIButtonTest, ExpandedClickAreaPressesTheButton) {
  auto b = Make();
  // The face covers x from 350 to 450. Doubled around the same centre it covers 300 to 500, so the
  // tap at 480 hits only the added ray target, which has become the button's target graphic.
  b->AddExClick(2.0f);
  Update();
  ASSERT_TRUE(std::dynamic_pointer_cast<UIRayListen>(b->targetGraphic()));
  Tap({400 + 80, 300});  // outside the 100 x 100 face, inside the doubled area
  EXPECT_EQ(Eval("clicks"), "1");
}

}  // namespace
}  // namespace orv
