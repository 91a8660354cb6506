#pragma once
// An outline highlighter as data: it would draw an outline around its object's renderers. It
// records the outline it was asked for: a constant one of a colour, one flashing between two
// colours at a frequency (cycles a second), and single flashes of a colour (counted). Die removes
// the component at the end of the frame. The component's own enabled switch says whether any
// outline shows; nothing is drawn.
//
// Ownership: an object owns its components. Main thread only.
#include <memory>

#include "host/math/color.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

class Highlighter : public Component {
 public:
  void ConstantOn(const Color& color) {
    constant_ = true;
    constant_color_ = color;
  }
  void ConstantOff() { constant_ = false; }
  bool constant() const { return constant_; }
  const Color& constantColor() const { return constant_color_; }

  void FlashingOn(const Color& from, const Color& to, float frequency) {
    flashing_ = true;
    flash_from_ = from;
    flash_to_ = to;
    flash_frequency_ = frequency;
  }
  void FlashingOff() { flashing_ = false; }
  bool flashing() const { return flashing_; }
  const Color& flashFrom() const { return flash_from_; }
  const Color& flashTo() const { return flash_to_; }
  float flashFrequency() const { return flash_frequency_; }

  // One flash of the colour.
  void On(const Color& color) {
    once_color_ = color;
    ++once_count_;
  }
  int onceCount() const { return once_count_; }
  const Color& onceColor() const { return once_color_; }

  // Switches every outline off and removes the component.
  void Die() {
    constant_ = flashing_ = false;
    Object::Destroy(shared_from_this());
  }

  bool ConflictsWith(const Component& existing) const override {
    return IsKind<Highlighter>(existing);
  }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Highlighter>(*this); }

 private:
  bool constant_ = false;
  Color constant_color_;
  bool flashing_ = false;
  Color flash_from_;
  Color flash_to_;
  float flash_frequency_ = 2;
  Color once_color_;
  int once_count_ = 0;
};

}  // namespace orv::host
