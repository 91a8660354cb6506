/*
 * Starts the preload text as a copy of the built-in one and looks fonts up by name, without
 * loading a missing one.
 */
#include "engine/ui/ugui_res_common.h"

namespace orv {

const std::string& UGUIResCommon::DefaultFontNamleAll() {
  static const std::string text =
#include "engine/ui/font_preload_text.inc"
      ;
  return text;
}

std::string UGUIResCommon::FontNamleAll = UGUIResCommon::DefaultFontNamleAll();

std::shared_ptr<host::Font> UGUIResCommon::GetFontInstacne(const std::string& name) const {
  auto it = fonts.find(name);
  return it == fonts.end() ? nullptr : it->second;
}

}  // namespace orv
