#pragma once
// RGBA colour with 8-bit channels (pixels, vertex colours). Converts to and from Color: channels
// are clamped to 0..1 and rounded to the nearest of 256 steps. A plain value type.

#include <cstdint>
#include <ostream>

#include "host/math/color.h"

namespace orv::host {

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  static Color32 Lerp(const Color32& x, const Color32& y, float t) {
    t = Mathf::Clamp01(t);
    auto mix = [t](uint8_t p, uint8_t q) {
      return static_cast<uint8_t>(p + (static_cast<float>(q) - p) * t);
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
  }

  constexpr bool operator==(const Color32& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color32& o) const { return !(*this == o); }

 private:
  static uint8_t ToByte(float f) {
    return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f));
  }
};

inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
  return os << "RGBA(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
            << ")";
}

}  // namespace orv::host
