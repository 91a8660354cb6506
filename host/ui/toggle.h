#pragma once
// A selectable that is on or off: a click while interactable flips it, a change raises the
// value-changed event and shows its graphic (the checkmark, by its canvas renderer's alpha) only
// while on. In a toggle group at most one toggle is on; unless the group allows switching off,
// the last one on stays on. Main thread only.

#include <memory>
#include <vector>

#include "host/ui/selectable.h"

namespace orv::host {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn() const { return is_on_; }
  void SetIsOn(bool on) { Set(on, true); }
  // The same without the event.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  UIEvent<bool>& onValueChanged() { return on_value_changed_; }

  std::shared_ptr<ToggleGroup> group() const { return group_.lock(); }
  void SetGroup(const std::shared_ptr<ToggleGroup>& group);
  std::shared_ptr<Graphic> graphic() const { return graphic_.lock(); }
  void SetGraphic(const std::shared_ptr<Graphic>& g);

  void OnPointerClick(PointerEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;
  void ReadTemplate(TemplateReader& data) override;
  void LinkTemplate(TemplateReader& data) override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Toggle>(*this); }

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool is_on_ = false;
  UIEvent<bool> on_value_changed_;
  std::weak_ptr<ToggleGroup> group_;
  std::weak_ptr<Graphic> graphic_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff() const { return allow_switch_off_; }
  void SetAllowSwitchOff(bool on) { allow_switch_off_ = on; }

  // Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle& toggle);
  bool AnyTogglesOn() const;
  std::vector<std::shared_ptr<Toggle>> ActiveToggles() const;
  void SetAllTogglesOff();

  void RegisterToggle(const std::shared_ptr<Toggle>& toggle);
  void UnregisterToggle(const Toggle& toggle);
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<ToggleGroup>(*this); }

 private:
  std::vector<std::weak_ptr<Toggle>> toggles_;
  bool allow_switch_off_ = false;
};

}  // namespace orv::host
