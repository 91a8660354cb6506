#pragma once
// A scroll bar's state: the value (0..1, the place of the handle) and the size (0..1, the share
// of the content that is visible). Writes are clamped; a changed value raises the value-changed
// event. Nothing is drawn. Main thread only.

#include <memory>

#include "host/scene/component.h"
#include "host/ui/ui_event.h"

namespace orv::host {

class Scrollbar : public Component {
 public:
  float value() const { return value_; }
  void SetValue(float v);
  float size() const { return size_; }
  void SetSize(float s);
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  std::shared_ptr<Component> Clone() const override { return std::make_shared<Scrollbar>(*this); }

 private:
  float value_ = 0;
  float size_ = 0.2f;
  UIEvent<float> on_value_changed_;
};

}  // namespace orv::host
