#pragma once
// A graphic that masks can clip: the kind of graphic images, raw images and texts are. Clipping
// itself is the masks' business; here it is the type the engine looks for on an object.

#include <memory>

#include "host/ui/graphic.h"

namespace orv::host {

class MaskableGraphic : public Graphic {
 public:
  MaskableGraphic() = default;

  bool maskable() const { return maskable_; }
  void SetMaskable(bool maskable) { maskable_ = maskable; }

  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<MaskableGraphic>(*this);
  }

 private:
  bool maskable_ = true;
};

}  // namespace orv::host
