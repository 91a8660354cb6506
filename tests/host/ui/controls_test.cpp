/*
 * Drives buttons, toggles, sliders, input fields, event triggers and the clipboard, and checks
 * what they hold and report. A test builds its controls around the screen point (400, 300), sets
 * their properties, then either calls them directly or injects a touch and steps frames so that
 * the event system delivers it. Results are read back from the control's state, from the canvas
 * renderer's colour and alpha, and from vectors filled by listeners, which also show the number
 * and order of notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/canvas_group.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/clipboard.h"
#include "host/ui/event_trigger.h"
#include "host/ui/input_field.h"
#include "host/ui/selectable.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"
#include "host/ui/toggle.h"
#include "tests/host/ui/event_fixture.h"

namespace orv::host {
namespace {

using State = Selectable::SelectionState;
class ControlsTest : public EventFixture {
 protected:
  // A colour transition shows up on the target graphic's canvas renderer, so the tint is read
  // there. The control must have a target graphic, as the chain has no null check.
  static Color Tint(const Selectable& s) { return s.targetGraphic()->canvasRenderer()->GetColor(); }
};

TEST_F(ControlsTest, TintFollowsTheStateThroughAPress) {
  auto b = Control<Button>("b");
  ColorBlock colors;
  colors.normalColor = {1, 1, 1, 1};
  colors.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
  colors.pressedColor = {0.25f, 0.25f, 0.25f, 1};
  colors.disabledColor = {0, 0, 0, 0.5f};
  // The multiplier scales all four channels and nothing is clamped at 1: normal white becomes 2
  // throughout, pressed 0.25 becomes 0.5 with alpha 2, and the disabled alpha 0.5 becomes 1.
  colors.colorMultiplier = 2;
  b->SetColors(colors);
  Update();
  EXPECT_EQ(Tint(*b), (Color{2, 2, 2, 2}));
  InputInjector::Down(0, {400, 300});
  Step();
  EXPECT_EQ(b->currentSelectionState(), State::Pressed);
  EXPECT_EQ(Tint(*b), (Color{0.5f, 0.5f, 0.5f, 2}));
  InputInjector::Up(0, {400, 300});
  Step();
  // Released and left, but still selected: highlighted.
  EXPECT_EQ(b->currentSelectionState(), State::Highlighted);
  EXPECT_EQ(Tint(*b), (Color{1, 1, 1, 2}));
  // No frame runs between this call and the checks below, so the state, the tint and the loss of
  // selection must all be done when it returns.
  b->SetInteractable(false);
  EXPECT_EQ(b->currentSelectionState(), State::Disabled);
  EXPECT_EQ(Tint(*b), (Color{0, 0, 0, 1}));
  EXPECT_EQ(system_->currentSelectedGameObject(), nullptr);  // a disabled control drops it
}

TEST_F(ControlsTest, UnchangedWritesApplyNothing) {
  auto b = Control<Button>("b");
  // Creating the button may apply states too, so the test compares against this starting count,
  // not against zero.
  const int applied = b->stateApplications();
  // A new button is already interactable and uses a colour tint, so these three writes repeat what
  // it holds.
  b->SetInteractable(true);
  b->SetColors(b->colors());
  b->SetTransition(Selectable::Transition::ColorTint);
  EXPECT_EQ(b->stateApplications(), applied);
  b->SetInteractable(false);
  EXPECT_EQ(b->stateApplications(), applied + 1);
  b->SetInteractable(false);
  EXPECT_EQ(b->stateApplications(), applied + 1);
}

TEST_F(ControlsTest, CanvasGroupsDecideInteractable) {
  auto group = Add<RectTransform>("g")->sceneObject()->AddComponent<CanvasGroup>();
  auto b = Control<Button>("b", {100, 100}, group->gameObject());
  int clicks = 0;
  b->onClick().AddListener([&] { ++clicks; });
  group->SetInteractable(false);
  // Called directly so that the new state can be checked before a frame runs.
  b->OnCanvasGroupChanged();
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(b->currentSelectionState(), State::Disabled);
  Update();
  Tap({400, 300});
  EXPECT_EQ(clicks, 0);
  // A group on the button itself that ignores its parents cancels the outer group's false, which
  // is still set, so the tap that was lost before now clicks.
  b->sceneObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
  EXPECT_TRUE(b->IsInteractable());
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, SpriteSwapSetsTheOverrideSprite) {
  auto b = Control<Button>("b");
  auto tex = Texture2D::Create(2, 2);
  SpriteState sprites;
  sprites.pressedSprite = Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f});
  sprites.disabledSprite = Sprite::Create(tex, {0, 0, 1, 1}, {0.5f, 0.5f});
  b->SetSpriteState(sprites);
  b->SetTransition(Selectable::Transition::SpriteSwap);
  auto image = std::dynamic_pointer_cast<Image>(b->targetGraphic());
  // The normal state has no override sprite. Leaving Disabled must therefore clear the override
  // again, not keep the last one.
  EXPECT_EQ(image->overrideSprite(), nullptr);
  b->SetInteractable(false);
  EXPECT_EQ(image->overrideSprite(), sprites.disabledSprite);
  b->SetInteractable(true);
  EXPECT_EQ(image->overrideSprite(), nullptr);
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
  auto group = Add<RectTransform>("group")->sceneObject()->AddComponent<ToggleGroup>();
  std::vector<std::shared_ptr<Toggle>> t;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    t.push_back(Control<Toggle>("t" + std::to_string(i)));
    t[i]->SetGroup(group);
    // The index is captured by value because the loop variable changes; the log is captured by
    // reference so that the three toggles share it.
    t[i]->onValueChanged().AddListener(
        [&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
  }
  auto check = Add<Image>("check", {10, 10}, t[0]->gameObject());
  t[0]->SetGraphic(check);
  t[0]->SetIsOn(true);
  EXPECT_EQ(check->canvasRenderer()->GetAlpha(), 1);
  t[1]->SetIsOn(true);
  // Turning t1 on makes the group switch t0 off first, so the old toggle reports before the new
  // one.
  EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-", "1+"}));
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_EQ(check->canvasRenderer()->GetAlpha(), 0);
  EXPECT_EQ(group->ActiveToggles(), (std::vector<std::shared_ptr<Toggle>>{t[1]}));
  // The last one on stays on unless the group allows switching off.
  t[1]->SetIsOn(false);
  EXPECT_TRUE(t[1]->isOn());
  group->SetAllowSwitchOff(true);
  t[1]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
  // A click flips a toggle.
  Update();
  Tap({400, 300});  // t2 is the front-most
  EXPECT_TRUE(t[2]->isOn());
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsThePointer) {
  auto s = Control<Slider>("s", {200, 20});
  auto area = Add<RectTransform>("area", {200, 20}, s->gameObject());
  auto fill = Add<RectTransform>("fill", {0, 0}, area->gameObject());
  s->SetFillRect(fill.get());
  std::vector<float> changes;
  s->onValueChanged().AddListener([&](float v) { changes.push_back(v); });
  s->SetMaxValue(10);
  struct Case {
    float in;
    bool whole;
    float out;
  };
  for (const Case& c : {Case{-3, false, 0}, Case{12, false, 10}, Case{2.5f, false, 2.5f},
                        Case{2.4f, true, 2}, Case{7.6f, true, 8}}) {
    // Switching to whole numbers rounds the value already held: the 2.5 of the third case becomes
    // 3 and is reported before SetValue(2.4) reports 2. That is the extra 3 in the list of
    // changes.
    s->SetWholeNumbers(c.whole);
    s->SetValue(c.in);
    EXPECT_EQ(s->value(), c.out) << c.in;
  }
  EXPECT_EQ(changes, (std::vector<float>{10, 2.5f, 3, 2, 8}));  // 0 was no change
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.8f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.8f);
  s->SetValue(8);
  EXPECT_EQ(changes.size(), 5u);
  // A press at a quarter of the area, then a drag to its end.
  s->SetWholeNumbers(false);
  Update();
  // The area is 200 wide around x = 400 and spans 300 to 500, so 350 is 50 / 200 = 0.25 of it, and
  // 0.25 * 10 = 2.5. With whole numbers still on, this would be rounded.
  InputInjector::Down(0, {350, 300});
  Step();
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  // This is 20 past the right end, so the value stops at its maximum.
  InputInjector::MoveTo(0, {520, 300});
  Step();
  EXPECT_FLOAT_EQ(s->value(), 10);
  InputInjector::Up(0, {520, 300});
  Step();
}

TEST_F(ControlsTest, InputFieldLimitReadOnlyAndEndEdit) {
  auto f = Control<InputField>("f", {200, 40});
  auto label = Add<Text>("label", {200, 40}, f->gameObject());
  f->SetTextComponent(label);
  std::vector<std::string> changed, ended;
  f->onValueChanged().AddListener([&](const std::string& t) { changed.push_back(t); });
  f->onEndEdit().AddListener([&](const std::string& t) { ended.push_back(t); });

  f->SetCharacterLimit(4);
  // Five characters in six bytes, as the accented e takes two in UTF-8. The limit of 4 keeps five
  // bytes; a cut after four bytes would lose an l too many.
  f->SetText("h\xC3\xA9llo");  // counted in characters
  EXPECT_EQ(f->text(), "h\xC3\xA9ll");
  EXPECT_EQ(label->text(), f->text());
  EXPECT_FALSE(f->InsertText("x"));  // not focused

  // Selecting the field focuses it; typing replaces the selection at the caret, up to the limit.
  system_->SetSelectedGameObject(f->gameObject());
  EXPECT_TRUE(f->isFocused());
  f->MoveTextEnd(false);
  // Passing true extends the selection: the anchor stays at 4 while the caret goes to 0, so the
  // whole text is selected.
  f->MoveTextStart(true);
  EXPECT_EQ(f->caretPosition(), 0);
  EXPECT_EQ(f->selectionAnchorPosition(), 4);
  // The four selected characters are replaced, which frees the whole limit, so abcd fits and ef is
  // dropped. The call still returns true because part of the text went in.
  EXPECT_TRUE(f->InsertText("abcdef"));
  EXPECT_EQ(f->text(), "abcd");
  EXPECT_EQ(f->caretPosition(), 4);
  EXPECT_FALSE(f->InsertText("z"));  // full

  f->SetReadOnly(true);
  f->SetCaretPosition(0);
  // Zero means no limit. It is lifted before the next insert so that the refusal can come only
  // from the read-only flag, not from a full field.
  f->SetCharacterLimit(0);
  EXPECT_FALSE(f->InsertText("z"));
  f->SetReadOnly(false);
  EXPECT_TRUE(f->InsertText("z"));
  EXPECT_EQ(f->text(), "zabcd");

  system_->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"zabcd"}));
  f->DeactivateInputField();  // not focused: no second end edit
  EXPECT_EQ(ended.size(), 1u);
  // Refused inserts leave no entry; the three reports match the three calls that altered the text.
  EXPECT_EQ(changed, (std::vector<std::string>{"h\xC3\xA9ll", "abcd", "zabcd"}));
}

TEST_F(ControlsTest, EventTriggerAndClipboard) {
  auto trigger = Add<Image>("t")->sceneObject()->AddComponent<EventTrigger>();
  std::vector<int> kinds;
  for (auto k : {EventTriggerType::PointerDown, EventTriggerType::PointerClick,
                 EventTriggerType::PointerExit})
    trigger->On(k).AddListener([&kinds, k](BaseEventData&) { kinds.push_back(int(k)); });
  Update();
  Tap({400, 300});
  // These are the enum values: 2 for down, 4 for click and 1 for the exit that follows once the
  // touch is released.
  EXPECT_EQ(kinds, (std::vector<int>{2, 4, 1}));
  // Clears the click's listeners alone, so the second tap adds just 2 and 1.
  trigger->On(EventTriggerType::PointerClick).RemoveAllListeners();
  Tap({400, 300});
  EXPECT_EQ(kinds, (std::vector<int>{2, 4, 1, 2, 1}));

  Clipboard::SetText("copied");
  EXPECT_EQ(Clipboard::text(), "copied");
}

}  // namespace
}  // namespace orv::host
