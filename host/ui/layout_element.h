#pragma once
// A component that states the layout sizes of its rect by hand: min, preferred and flexible
// width and height (-1: no value, the other elements or the default decide), a priority (1) and
// the ignore switch for the parent's layout groups. Every change marks the rect for a layout
// rebuild. Needs a rect transform (added with it). Main thread only.

#include <memory>

#include "host/scene/component.h"
#include "host/ui/layout_interfaces.h"

namespace orv::host {

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
 public:
  LayoutElement() = default;

  bool ignoreLayout() const override { return ignore_layout_; }
  void SetIgnoreLayout(bool v) { Set(ignore_layout_, v); }
  float minWidth() const override { return min_width_; }
  void SetMinWidth(float v) { Set(min_width_, v); }
  float minHeight() const override { return min_height_; }
  void SetMinHeight(float v) { Set(min_height_, v); }
  float preferredWidth() const override { return preferred_width_; }
  void SetPreferredWidth(float v) { Set(preferred_width_, v); }
  float preferredHeight() const override { return preferred_height_; }
  void SetPreferredHeight(float v) { Set(preferred_height_, v); }
  float flexibleWidth() const override { return flexible_width_; }
  void SetFlexibleWidth(float v) { Set(flexible_width_, v); }
  float flexibleHeight() const override { return flexible_height_; }
  void SetFlexibleHeight(float v) { Set(flexible_height_, v); }
  int layoutPriority() const override { return layout_priority_; }
  void SetLayoutPriority(int v) { Set(layout_priority_, v); }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  std::vector<RequiredComponent> RequiredComponents() const override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<LayoutElement>(*this);
  }

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    SetDirty();
  }
  void SetDirty();

  bool ignore_layout_ = false;
  float min_width_ = -1;
  float min_height_ = -1;
  float preferred_width_ = -1;
  float preferred_height_ = -1;
  float flexible_width_ = -1;
  float flexible_height_ = -1;
  int layout_priority_ = 1;
};

}  // namespace orv::host
