/*
 * Converts colour text to a Color and back. Names and hex digits both become one packed 32-bit
 * value, red in the top byte and alpha in the lowest, which FromRGBA splits into channels; the two
 * writers go through Color32 and print two digits per channel.
 */
#include "host/ui/color_utility.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "host/math/color32.h"

namespace orv::host {
namespace {

// The digit's value 0 to 15, or -1 for any other character, which makes the parser fail.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names must be in lower case here, since the comparison lowers only the caller's text.
constexpr std::pair<const char*, uint32_t> kNames[] = {
    {"red", 0xFF0000FF},      {"cyan", 0x00FFFFFF},      {"blue", 0x0000FFFF},
    {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},
    {"yellow", 0xFFFF00FF},   {"lime", 0x00FF00FF},      {"fuchsia", 0xFF00FFFF},
    {"white", 0xFFFFFFFF},    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},
    {"gray", 0x808080FF},     {"black", 0x000000FF},     {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},    {"maroon", 0x800000FF},    {"green", 0x008000FF},
    {"olive", 0x808000FF},    {"navy", 0x000080FF},      {"teal", 0x008080FF},
    {"aqua", 0x00FFFFFF},     {"magenta", 0xFF00FFFF},
};

// Each cast keeps the low eight bits after the shift: 0xFFA500FF gives 255, 165, 0, 255.
Color FromRGBA(uint32_t v) {
  return Color32(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view html, Color& color) {
  color = Color::clear();
  if (html.empty()) return false;
  if (html[0] != '#') {
    for (const auto& [name, value] : kNames) {
      if (EqualsIgnoreCase(html, name)) {
        color = FromRGBA(value);
        return true;
      }
    }
    return false;
  }
  const std::string_view digits = html.substr(1);
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  std::array<int, 8> d{};
  for (size_t i = 0; i < n; ++i) {
    d[i] = Hex(digits[i]);
    if (d[i] < 0) return false;
  }
  uint32_t rgba = 0;
  if (n <= 4) {
    for (size_t i = 0; i < 4; ++i) {
      // Times 17 doubles a hex digit: A is 10, and 170 is AA. The fourth digit defaults to 15, so
      // "#F80" becomes FF8800FF.
      const int v = i < n ? d[i] : 15;
      rgba = (rgba << 8) | static_cast<uint32_t>(v * 17);
    }
  } else {
    for (size_t i = 0; i < 4; ++i) {
      // Two digits make one byte, so 33 is 3 * 16 + 3 = 51. With six digits the fourth pair is
      // absent and alpha is 255.
      const int v = 2 * i < n ? d[2 * i] * 16 + d[2 * i + 1] : 255;
      rgba = (rgba << 8) | static_cast<uint32_t>(v);
    }
  }
  color = FromRGBA(rgba);
  return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
  const Color32 c(color);
  // Six digits and the terminator need seven bytes. Alpha is dropped.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
  const Color32 c(color);
  char buf[10];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

}  // namespace orv::host
