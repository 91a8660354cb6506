#pragma once
// Base of the interactive controls. A selectable is interactable (its own switch and every
// enabled canvas group above it, up to one that ignores its parents) and shows its state
// (normal, highlighted, pressed, disabled) through its transition on the target graphic (by
// default the graphic of its object): a colour tint (the state's colour of the colour block
// times its multiplier, set as the canvas renderer's tint, at once), a sprite swap (the sprite
// state's sprite as the image's override sprite; none for normal) or nothing. The state is
// re-applied when it changes or a setting changes; a write of an unchanged value applies
// nothing. The pointer and selection handlers are virtual for the controls. Main thread only.

#include <memory>

#include "host/math/color.h"
#include "host/scene/component.h"
#include "host/ui/event_handlers.h"
#include "host/ui/ui_event.h"

namespace orv::host {

class Graphic;
class Sprite;

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  bool operator==(const ColorBlock&) const = default;
};

struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite;
  std::shared_ptr<Sprite> pressedSprite;
  std::shared_ptr<Sprite> disabledSprite;
  bool operator==(const SpriteState&) const = default;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition : int { None = 0, ColorTint = 1, SpriteSwap = 2 };
  enum class SelectionState : int { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Its own switch and the canvas groups above it.
  bool IsInteractable() const;

  Transition transition() const { return transition_; }
  void SetTransition(Transition t);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  const SpriteState& spriteState() const { return sprite_state_; }
  void SetSpriteState(const SpriteState& s);
  std::shared_ptr<Graphic> targetGraphic() const { return target_.lock(); }
  void SetTargetGraphic(const std::shared_ptr<Graphic>& g);

  SelectionState currentSelectionState() const { return state_; }
  // How many times a state was applied to the target (tests see skipped writes).
  int stateApplications() const { return applications_; }
  // Re-evaluates the state after a canvas group above changed.
  void OnCanvasGroupChanged() { Evaluate(false); }
  // Selects this object in the current event system.
  void Select();

  bool isPointerInside() const { return pointer_inside_; }
  bool isPointerDown() const { return pointer_down_; }
  bool hasSelection() const { return has_selection_; }

  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;

  void ReadTemplate(TemplateReader& data) override;
  void LinkTemplate(TemplateReader& data) override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Applies the current state when it changed (or always with `force`).
  void Evaluate(bool force);
  virtual void ApplyState(SelectionState state);

 private:
  SelectionState Compute() const;

  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState sprite_state_;
  std::weak_ptr<Graphic> target_;
  SelectionState state_ = SelectionState::Normal;
  bool applied_ = false;
  int applications_ = 0;
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
  bool has_selection_ = false;
};

// A selectable with a click event, invoked on a left click while active and interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<>& onClick() { return on_click_; }
  void OnPointerClick(PointerEventData& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Button>(*this); }

 private:
  UIEvent<> on_click_;
};

}  // namespace orv::host
