#pragma once
// The widths and colours from the start to the end of a drawn line or trail (LineRenderer,
// TrailRenderer), with their template data reader. A plain value.

#include <nlohmann/json.hpp>

#include "host/math/color.h"

namespace orv::host {

struct StrokeStyle {
  float startWidth = 1;
  float endWidth = 1;
  Color startColor = Color::white();
  Color endColor = Color::white();

  // "startWidth", "endWidth", "startColor" and "endColor" of template data; what is missing or
  // of the wrong kind is kept.
  void Read(const nlohmann::json& data);
};

}  // namespace orv::host
