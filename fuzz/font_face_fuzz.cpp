// Font files: the input is the bytes of a font file. A face FreeType accepts is asked for a fixed
// set of characters (letters, a blank, a character most faces lack) at a few sizes and styles and
// for its line metrics; traps when a requested character has no info, when its bounds are
// inverted, or when a uv leaves the font texture.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/assets/font.h"
#include "host/log/host_log.h"

namespace {

using namespace orv::host;

bool InUnit(const Vector2& uv) { return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostLog::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto font = Font::Create("fuzz", std::vector<uint8_t>(data, data + size));
  if (!font) return 0;
  const std::u32string chars = U"AWi g\u4E2D?";
  const int sizes[] = {1, 13, 40};
  const FontStyle styles[] = {FontStyle::Normal, FontStyle::BoldAndItalic};
  for (int px : sizes) {
    if (font->LineHeight(px) < 1) std::abort();
    for (FontStyle style : styles) {
      font->RequestCharacters(chars, px, style);
      for (char32_t ch : chars) {
        CharacterInfo info;
        if (!font->GetCharacterInfo(ch, info, px, style)) std::abort();
        if (info.minX > info.maxX || info.minY > info.maxY) std::abort();
        if (!InUnit(info.uvBottomLeft) || !InUnit(info.uvTopRight)) std::abort();
      }
    }
  }
  return 0;
}
