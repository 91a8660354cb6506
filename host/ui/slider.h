#pragma once
// A selectable value between a minimum and a maximum (optionally whole numbers): every write is
// clamped (and rounded), a change raises the value-changed event and drives the fill rect (its
// anchors cover the start up to the value) and the handle rect (its anchors sit at the value),
// along the direction. A press and a drag set the value from the pointer's place in the handle's
// (else the fill's) parent rect. Main thread only.

#include <memory>

#include "host/math/vector2.h"
#include "host/ui/selectable.h"

namespace orv::host {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  float minValue() const { return min_; }
  void SetMinValue(float v);
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0..1 from the minimum to the maximum (0 when they are equal).
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  UIEvent<float>& onValueChanged() { return on_value_changed_; }

  void SetFillRect(RectTransform* rect);
  void SetHandleRect(RectTransform* rect);
  RectTransform* fillRect() const;
  RectTransform* handleRect() const;

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnEnable() override;
  void ReadTemplate(TemplateReader& data) override;
  void LinkTemplate(TemplateReader& data) override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Slider>(*this); }

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& data);
  int axis() const { return direction_ <= Direction::RightToLeft ? 0 : 1; }
  bool reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }

  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  float value_ = 0;
  Direction direction_ = Direction::LeftToRight;
  UIEvent<float> on_value_changed_;
  std::weak_ptr<Component> fill_;
  std::weak_ptr<Component> handle_;
};

}  // namespace orv::host
