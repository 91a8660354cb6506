/*
 * Changes of value requested on a toggle go through Set, which settles the new value with the
 * group before it updates the graphic and calls listeners. Toggle and group hold each other
 * weakly, so neither keeps the other alive. A toggle enters the group's list on enable, or on
 * SetGroup while active, and leaves it on disable or a change of group.
 */
#include "host/ui/toggle.h"

#include <algorithm>

#include "host/ui/canvas_renderer.h"
#include "host/ui/graphic.h"

namespace orv::host {

void Toggle::SetGroup(const std::shared_ptr<ToggleGroup>& group) {
  if (auto old = group_.lock()) old->UnregisterToggle(*this);
  group_ = group;
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(std::static_pointer_cast<Toggle>(shared_from_this()));
    if (is_on_) group->NotifyToggleOn(*this);
  }
}

void Toggle::SetGraphic(const std::shared_ptr<Graphic>& g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::Set(bool on, bool notify) {
  if (on == is_on_) return;
  is_on_ = on;
  auto group = group_.lock();
  // is_on_ is already false when switching off, so AnyTogglesOn counts only the others; if none is
  // on and the group forbids switching off, the value returns to true.
  if (group && isActiveAndEnabled() &&
      (is_on_ || (!group->AnyTogglesOn() && !group->allowSwitchOff()))) {
    is_on_ = true;
    group->NotifyToggleOn(*this);
  }
  ShowGraphic();
  // A refused switch-off leaves is_on_ true with on false, so no event is sent.
  if (notify && is_on_ == on) on_value_changed_.Invoke(is_on_);
}

void Toggle::ShowGraphic() {
  if (auto g = graphic_.lock())
    if (auto r = g->canvasRenderer()) r->SetAlpha(is_on_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!is_on_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (auto group = group_.lock()) {
    group->RegisterToggle(std::static_pointer_cast<Toggle>(shared_from_this()));
    if (is_on_) group->NotifyToggleOn(*this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (auto group = group_.lock()) group->UnregisterToggle(*this);
  Selectable::OnDisable();
}

void ToggleGroup::RegisterToggle(const std::shared_ptr<Toggle>& toggle) {
  for (const auto& t : toggles_)
    if (t.lock() == toggle) return;
  toggles_.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(const Toggle& toggle) {
  std::erase_if(toggles_, [&](const std::weak_ptr<Toggle>& t) {
    auto p = t.lock();
    // Expired entries are dropped along the way.
    return !p || p.get() == &toggle;
  });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
  // A copy, since listeners called below may register or unregister toggles.
  const auto toggles = toggles_;
  for (const auto& w : toggles) {
    auto t = w.lock();
    if (!t || t.get() == &toggle || !t->is_on_) continue;
    // Written directly, as Set would consult the group again.
    t->is_on_ = false;
    t->ShowGraphic();
    t->on_value_changed_.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const std::weak_ptr<Toggle>& w) {
    auto t = w.lock();
    return t && t->isOn();
  });
}

std::vector<std::shared_ptr<Toggle>> ToggleGroup::ActiveToggles() const {
  std::vector<std::shared_ptr<Toggle>> out;
  for (const auto& w : toggles_)
    if (auto t = w.lock(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  const bool old = allow_switch_off_;
  // Lets Set accept even the last switch-off, which would otherwise spring back to on.
  allow_switch_off_ = true;
  const auto toggles = toggles_;
  for (const auto& w : toggles)
    if (auto t = w.lock()) t->SetIsOn(false);
  allow_switch_off_ = old;
}

}  // namespace orv::host
