#pragma once
// The slider widget: the toolkit's slider with one Lua callback (called without arguments on
// every value change), its limits, and Initialized, which builds the default hierarchy: a
// "backGround" sprite (rebuilt on every call), the "Area" / "Fill" pair and, unless
// mHandleSliderArea is off, the "Handle Slide Area" / "Handle" pair (each pair built once).
// The function is released when the slider is destroyed. Main thread only.

#include <memory>

#include "host/lua/ref.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"

namespace orv {

class UGUISprite;

class UGUISlider : public host::Slider {
 public:
  using LuaFunction = host::lua::FunctionRef;

  UGUISlider() = default;
  // A copy keeps its handle switch and refers to no part or callback yet.
  UGUISlider(const UGUISlider& other)
      : host::Slider(other), mHandleSliderArea(other.mHandleSliderArea) {}

  bool mHandleSliderArea = true;

  // A non-null function replaces every run-time listener of the value-changed event.
  void BindOnValueChangedCallBack(const LuaFunction& onChangeCallBack);
  std::shared_ptr<UGUISprite> FillSprite() const;
  std::shared_ptr<UGUISprite> HandleSprite() const;
  std::shared_ptr<UGUISprite> BackGround() const { return backGround.lock(); }
  void SetBackGround(const std::shared_ptr<UGUISprite>& spComp) { backGround = spComp; }
  void SetMaxValue(float f) { host::Slider::SetMaxValue(f); }
  void SetMinValue(float f) { host::Slider::SetMinValue(f); }
  void SetValue(float f) { host::Slider::SetValue(f); }
  float GetValue() const { return value(); }
  void SetDirection(Direction direction) { host::Slider::SetDirection(direction); }
  void SetInteractable(bool interactable) { host::Slider::SetInteractable(interactable); }
  void Initialized();

  std::shared_ptr<host::RectTransform> fillAreaRect() const { return mFillAreaRect.lock(); }
  std::shared_ptr<host::RectTransform> handleSlideAreaRect() const {
    return mHandleSlideAreaRect.lock();
  }

  void OnDestroy() override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUISlider>(*this); }

 private:
  // A new object under `parent` with a rect transform (and a sprite when asked), local values
  // kept.
  std::shared_ptr<host::RectTransform> NewPart(const char* name,
                                               const std::shared_ptr<host::Transform>& parent,
                                               bool sprite) const;

  std::weak_ptr<UGUISprite> backGround;
  std::weak_ptr<host::RectTransform> mFillAreaRect;
  std::weak_ptr<host::RectTransform> mFillRect;
  std::weak_ptr<host::RectTransform> mHandleSlideAreaRect;
  std::weak_ptr<host::RectTransform> mHandleRect;
  std::weak_ptr<host::RectTransform> mCurrentRectTransForm;
  LuaFunction onChangeCallBack;
};

}  // namespace orv
