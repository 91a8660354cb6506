#pragma once
// A light as data: its type, intensity and colour. Nothing is lit. Clips animate its intensity
// and colour channels by their serialised names "m_Intensity" and "m_Color.r" (.g, .b, .a).
//
// Ownership: an object owns its components. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "host/math/color.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

enum class LightType : int { Spot = 0, Directional = 1, Point = 2, Area = 3 };

class Light : public Component {
 public:
  LightType type() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  float intensity() const { return intensity_; }
  // Negative values count as 0; values that are not finite are refused (logged, kept).
  void SetIntensity(float intensity);
  const Color& color() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

  bool SetAnimatedFloat(std::string_view property, float value) override;

  // "OnDeserialize": {"type": 2, "intensity": 1, "color": [1, 1, 1, 1]}; a missing or invalid
  // field keeps its value.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override { return IsKind<Light>(existing); }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Light>(*this); }

 private:
  LightType type_ = LightType::Point;
  float intensity_ = 1;
  Color color_ = Color::white();
};

}  // namespace orv::host
