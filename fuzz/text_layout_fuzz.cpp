// Text layout over arbitrary UTF-8 with rich tags and colours, in the built-in font. The first
// four bytes choose the settings (size, wrap and truncation, best fit, rich text, style,
// alignment, extents); the rest is the text. Traps when the quads are not whole, when more
// characters get a quad than the text has after its tags, when a position is not finite, when a
// truncated layout is taller than its extents, or when a preferred size is negative.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/log/host_log.h"
#include "host/ui/text_generator.h"

namespace {

using namespace orv::host;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostLog::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto font = Font::GetBuiltin("Arial.ttf");
  if (!font || size < 4) return 0;
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = 1 + data[0] % 48;
  const uint8_t flags = data[1];
  s.horizontalOverflow = (flags & 1) ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
  s.verticalOverflow = (flags & 2) ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate;
  s.resizeTextForBestFit = (flags & 4) != 0;
  s.richText = (flags & 8) == 0;
  s.fontStyle = static_cast<FontStyle>((flags >> 4) & 3);
  s.textAnchor = static_cast<TextAnchor>((flags >> 6) * 3 % 9 + data[2] % 3);
  s.resizeTextMinSize = 1 + data[2] % 16;
  s.resizeTextMaxSize = s.resizeTextMinSize + data[3] % 32;
  s.lineSpacing = 0.5f + static_cast<float>(data[3] % 4) * 0.5f;
  s.generationExtents = {static_cast<float>(data[2]) * 2, static_cast<float>(data[3]) * 2};
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  TextGenerator gen;
  gen.Populate(text, s);
  const auto& v = gen.verts();
  if (v.size() % 4 != 0) std::abort();
  if (static_cast<size_t>(gen.characterCountVisible()) > TextGenerator::Parse(text, s).size())
    std::abort();
  for (const auto& vert : v) {
    if (!std::isfinite(vert.position.x) || !std::isfinite(vert.position.y)) std::abort();
  }
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float height = 0;
    for (const auto& l : gen.lines()) height += static_cast<float>(l.height);
    if (height > s.generationExtents.y + static_cast<float>(gen.lineCount()) + 0.01f) std::abort();
  }
  if (gen.GetPreferredWidth(text, s) < 0 || gen.GetPreferredHeight(text, s) < 0) std::abort();
  return 0;
}
