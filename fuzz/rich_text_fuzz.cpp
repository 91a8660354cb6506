// Feeds arbitrary text to the rich-text parser, the asset preparation and the layout. The first
// four bytes choose the font and the settings (wrap, truncation, ellipsis model, base size, rect
// size, spacing); the rest is the text. Traps when the parse breaks its own encoding (a mask
// shorter than the text, a code that is no tag or runs past the end, a parameter where no tag
// starts) or when the layout counts more plain characters than the text holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui_lists/host_rich_text_font.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/usrt_static_util.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "tests/support/scripted_rich_text_font.h"

namespace {

// One widget per font: the scripted one of round metrics and DejaVu behind the host font.
struct Widget {
  std::shared_ptr<orv::host::SceneObject> obj;
  std::shared_ptr<orv::host::RectTransform> rect;
  std::shared_ptr<orv::UGUIRichText> rich;
};

Widget Make(std::shared_ptr<orv::RichTextFont> font) {
  Widget x;
  x.obj = orv::host::SceneObject::Create("fuzz");
  x.rect = x.obj->AddComponent<orv::host::RectTransform>();
  auto child = orv::host::SceneObject::Create("rict");
  child->AddComponent<orv::host::RectTransform>()->SetSizeDelta({4, 16});
  child->transform()->SetParent(x.obj->transform(), false);
  x.rich = x.obj->AddComponent<orv::UGUIRichText>();
  x.rich->SetFont(std::move(font));
  return x;
}

Widget& Shared(bool dejavu) {
  static Widget scripted = Make(std::make_shared<orv::test::ScriptedRichTextFont>());
  static Widget real = Make(orv::HostRichTextFont::Builtin());
  return dejavu ? real : scripted;
}

void CheckParse(const orv::USRTParseResult& r) {
  if (r.text.empty() || r.text.back() != U'\n') __builtin_trap();
  if (r.mask.size() < r.text.size()) __builtin_trap();
  for (size_t i = 0; i < r.text.size(); ++i) {
    const int v = r.mask[i];
    if (v == 0) {
      if (r.param.count(static_cast<int>(i)) != 0) __builtin_trap();
      continue;
    }
    const int type = v / 100 * 100, len = v - type;
    const bool known =
        type == orv::USRTConst::RICHTEXT_EMOTE_BASE ||
        (type >= orv::USRTConst::RICHTEXT_COLOR_BASE && type <= orv::USRTConst::RICHTEXT_ICON_BASE);
    if (!known || len < 2 || i + static_cast<size_t>(len) > r.text.size()) __builtin_trap();
    if (r.text[i] != U'<' || r.param.count(static_cast<int>(i)) != 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  CheckParse(orv::USRTStaticUtil::Parse(text, (data[0] & 1) != 0));

  Widget& w = Shared((data[2] & 0x80) != 0);
  w.rect->SetSizeDelta({static_cast<float>(data[1] % 160), static_cast<float>(data[2] % 120)});
  auto& r = *w.rich;
  r.SetEnableRichText((data[0] & 1) != 0);
  r.SetHorizontalOverflow((data[0] & 2) ? orv::USRTHorizontalWrap::Wrap
                                        : orv::USRTHorizontalWrap::Overflow);
  r.SetVerticalOverflow((data[0] & 4) ? orv::USRTVerticalWrap::Truncate
                                      : orv::USRTVerticalWrap::Overflow);
  r.SetEllipsis((data[0] & 8) != 0);
  r.SetEllipsisModel(static_cast<orv::EllipsisModel>((data[0] >> 4) % 3));
  r.SetEllipsisNumber(data[3] % 16);
  r.SetOffCharX(static_cast<float>(data[3] >> 6));
  r.SetFontSize(8 + data[3] % 32);
  r.SetAlignment(static_cast<orv::USRTTextAnchor>(data[1] % 9));
  r.SetText(text);
  if (r.normalTextCount < 0 || static_cast<size_t>(r.normalTextCount) > r.parsedText().size()) {
    __builtin_trap();
  }
  return 0;
}
