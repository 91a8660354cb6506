#pragma once
// The widget interface of size and appearance that labels, sprites, textures, buttons and the
// list facade share. GraphicUIExtend gives a graphic widget the common meaning: the height and
// width are the size delta of its rect transform (reading adds a rect transform when missing),
// the colour and the pointer-hit switch are its graphic's.
//
// Main thread only.

#include <memory>

#include "engine/ui/plugin_static_function.h"
#include "host/math/color.h"
#include "host/ui/rect_transform.h"

namespace orv {

class IUIExtend {
 public:
  virtual ~IUIExtend() = default;
  virtual float Height() = 0;
  virtual void SetHeight(float value) = 0;
  virtual float Width() = 0;
  virtual void SetWidth(float value) = 0;
  virtual void SetColor(const host::Color& color) = 0;
  virtual void SetRaycastTarget(bool status) = 0;
};

// Base is the toolkit graphic the widget extends (an image, a raw image, a text).
template <typename Base>
class GraphicUIExtend : public Base, public IUIExtend {
 public:
  float Height() override {
    auto r = Rect();
    return r ? r->sizeDelta().y : 0;
  }
  void SetHeight(float value) override {
    if (auto* r = OwnRect()) r->SetSizeDelta({r->sizeDelta().x, value});
  }
  float Width() override {
    auto r = Rect();
    return r ? r->sizeDelta().x : 0;
  }
  void SetWidth(float value) override {
    if (auto* r = OwnRect()) r->SetSizeDelta({value, r->sizeDelta().y});
  }
  void SetColor(const host::Color& color) override { Base::SetColor(color); }
  void SetRaycastTarget(bool status) override { Base::SetRaycastTarget(status); }

 protected:
  // The rect transform, added when the object has none; null once destroyed.
  std::shared_ptr<host::RectTransform> Rect() {
    return PluginStaticFunction::GetRecttransform(
        std::dynamic_pointer_cast<host::Component>(this->shared_from_this()));
  }
  host::RectTransform* OwnRect() const {
    auto t = this->transform();
    return t ? host::RectTransform::Of(t.get()) : nullptr;
  }
};

}  // namespace orv
