#pragma once
// The toolkit's one HTML colour parser: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits of
// either case; a missing alpha is opaque) and the colour names red, cyan, blue, darkblue,
// lightblue, purple, yellow, lime, fuchsia, white, silver, grey, gray, black, orange, brown,
// maroon, green, olive, navy, teal, aqua and magenta (any case). Anything else fails: false, and
// the colour becomes transparent black.

#include <string>
#include <string_view>

#include "host/math/color.h"

namespace orv::host {

class ColorUtility {
 public:
  static bool TryParseHtmlString(std::string_view html, Color& color);
  // "RRGGBB" and "RRGGBBAA" (upper case, no hash).
  static std::string ToHtmlStringRGB(const Color& color);
  static std::string ToHtmlStringRGBA(const Color& color);
};

}  // namespace orv::host
