#pragma once
// The rich-text component: parses its text (USRTStaticUtil) and lays it out into lines
// (UpdateTextLines: start, the character loop, alignment, then the layout hook). The settings
// and steps are its bases'. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui_lists/usrt_c_polygon.h"

namespace orv {

class UGUIRichText : public USRTCPolygon {
 public:
  // Called after every layout with the widget, the width and height of the cursor's current
  // line and its link count (0, 0, 0 for an empty parsed text).
  using LayoutHook = std::function<void(UGUIRichText&, float, float, int)>;

  void ParseText() override;
  void UpdateTextLines() override;
  void CalcLableInfo(CharInfo& charInfo, USRTGlyph& characterInfo);
  void Calc(CharInfo& charInfo, USRTGlyph& characterInfo);

  LayoutHook layoutCallback;
  int32_t normalTextCount = 0;
  std::u32string normalText;
  std::string GetNormalString() const;
  int32_t GetNormalTextCount() const { return normalTextCount; }

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIRichText>(*this);
  }

 private:
  void ApplyEllipsis(CharInfo& charInfo, USRTGlyph& characterInfo);
  // Preferred height, alignment, then the layout hook.
  void FinishLayout(CharInfo& charInfo);
};

}  // namespace orv
