#pragma once
// A click trigger with an engine-side callback: on a click the toolkit's trigger handles it
// first, then `OnClick` gets the trigger's own object. Main thread only.

#include <functional>
#include <memory>

#include "host/scene/scene_object.h"
#include "host/ui/event_trigger.h"

namespace orv {

class UIEventTrigger : public host::EventTrigger {
 public:
  using VoidOnClick = std::function<void(const std::shared_ptr<host::SceneObject>&)>;
  VoidOnClick OnClick;

  void OnPointerClick(host::PointerEventData& data) override {
    host::EventTrigger::OnPointerClick(data);
    if (OnClick) OnClick(gameObject());
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<UIEventTrigger>(*this);
  }
};

}  // namespace orv
