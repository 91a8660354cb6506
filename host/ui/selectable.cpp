/*
 * Turns pointer, selection and enable events into one of four visual states and pushes that state
 * to the target graphic. The handlers update a flag and call Evaluate, which computes the state,
 * skips one that is already shown and otherwise calls ApplyState. Changes of colours, sprites,
 * transition or target force the apply, because the state can be the same while its look differs.
 */
#include "host/ui/selectable.h"

#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/event_system.h"
#include "host/ui/graphic.h"
#include "host/ui/image.h"

namespace orv::host {

void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  if (!on) {
    // A disabled control drops its selection.
    if (auto* es = EventSystem::current();
        es && es->currentSelectedGameObject().get() == sceneObject())
      es->SetSelectedGameObject(nullptr);
  }
  Evaluate(false);
}

// Climbs from the own transform to the root. Disabled groups do not count, and the first enabled
// group that is not interactable settles the answer.
bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  for (Transform* t = transform().get(); t; t = t->parentRaw()) {
    SceneObject* o = t->sceneObject();
    if (!o) break;
    bool stop = false;
    for (const auto& g : o->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!g->interactable()) return false;
      // Only marks the end of the climb: the other groups on this same object are still checked
      // and can block.
      if (g->ignoreParentGroups()) stop = true;
    }
    if (stop) break;
  }
  return true;
}

void Selectable::SetTransition(Transition t) {
  if (t == transition_) return;
  transition_ = t;
  Evaluate(true);
}
void Selectable::SetColors(const ColorBlock& c) {
  if (c == colors_) return;
  colors_ = c;
  Evaluate(true);
}
void Selectable::SetSpriteState(const SpriteState& s) {
  if (s == sprite_state_) return;
  sprite_state_ = s;
  Evaluate(true);
}
void Selectable::SetTargetGraphic(const std::shared_ptr<Graphic>& g) {
  if (g == target_.lock()) return;
  target_ = g;
  Evaluate(true);
}

// The order is the priority. A press whose pointer has left the control is not Pressed, but
// becomes so again on re-entry, because pointer_down_ stays set until the release.
Selectable::SelectionState Selectable::Compute() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointer_down_ && pointer_inside_) return SelectionState::Pressed;
  if (pointer_inside_ || has_selection_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Evaluate(bool force) {
  if (!isActiveAndEnabled()) return;
  const SelectionState s = Compute();
  // applied_ is false after OnDisable, so the next state is applied even when it equals the
  // remembered one.
  if (!force && applied_ && s == state_) return;
  state_ = s;
  applied_ = true;
  ++applications_;
  ApplyState(s);
}

void Selectable::ApplyState(SelectionState state) {
  auto g = target_.lock();
  if (!g) return;
  if (transition_ == Transition::ColorTint) {
    Color c = colors_.normalColor;
    switch (state) {
      case SelectionState::Highlighted:
        c = colors_.highlightedColor;
        break;
      case SelectionState::Pressed:
        c = colors_.pressedColor;
        break;
      case SelectionState::Disabled:
        c = colors_.disabledColor;
        break;
      case SelectionState::Normal:
        break;
    }
    if (auto r = g->canvasRenderer()) r->SetColor(c * colors_.colorMultiplier);
  } else if (transition_ == Transition::SpriteSwap) {
    auto image = std::dynamic_pointer_cast<Image>(g);
    if (!image) return;
    std::shared_ptr<Sprite> sprite;
    switch (state) {
      case SelectionState::Highlighted:
        sprite = sprite_state_.highlightedSprite;
        break;
      case SelectionState::Pressed:
        sprite = sprite_state_.pressedSprite;
        break;
      case SelectionState::Disabled:
        sprite = sprite_state_.disabledSprite;
        break;
      case SelectionState::Normal:
        break;
    }
    // Normal, or a state with no sprite set, passes null here, so the override of the previous
    // state does not linger.
    image->SetOverrideSprite(sprite);
  }
}

void Selectable::Select() {
  auto* es = EventSystem::current();
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointer_inside_ = true;
  Evaluate(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointer_inside_ = false;
  Evaluate(false);
}
void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  if (IsInteractable()) Select();
  // Set even when the control is not interactable, so the flag follows the button and the matching
  // release clears it.
  pointer_down_ = true;
  Evaluate(false);
}
void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  pointer_down_ = false;
  Evaluate(false);
}
void Selectable::OnSelect(BaseEventData&) {
  has_selection_ = true;
  Evaluate(false);
}
void Selectable::OnDeselect(BaseEventData&) {
  has_selection_ = false;
  Evaluate(false);
}

void Selectable::Awake() {
  if (target_.expired()) target_ = GetComponent<Graphic>();
}
void Selectable::OnEnable() {
  // Looked up again because the target may have died, or the graphic may have been added, since
  // Awake. A live target is kept.
  if (target_.expired()) target_ = GetComponent<Graphic>();
  Evaluate(true);
}
void Selectable::OnDisable() {
  // The flags are cleared here so that no hover, press or selection from before shows on the next
  // enable.
  pointer_inside_ = pointer_down_ = has_selection_ = false;
  applied_ = false;
  // Called directly, since Evaluate does nothing for an inactive component.
  ApplyState(SelectionState::Normal);
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  on_click_.Invoke();
}

}  // namespace orv::host
