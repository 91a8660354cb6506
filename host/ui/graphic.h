#pragma once
// Base of the 2D interface toolkit's drawn elements: a component with a tint colour. The toolkit
// draws nothing headless; what matters to the engine is the colour it keeps (tweens and widgets
// read and write it). Main thread only.

#include <memory>

#include "host/math/color.h"
#include "host/scene/component.h"

namespace orv::host {

class Graphic : public Component {
 public:
  Graphic() = default;

  const Color& color() const { return color_; }
  void SetColor(const Color& color) {
    color_ = color;
    ++color_writes_;
  }
  // How many times the colour was written (lets callers and tests see a skipped write).
  int colorWrites() const { return color_writes_; }

  std::shared_ptr<Component> Clone() const override { return std::make_shared<Graphic>(*this); }

 private:
  Color color_ = Color::white();
  int color_writes_ = 0;
};

}  // namespace orv::host
