#pragma once
// The rich text's graphic base: the text settings, the parsed text with its block mask and tag
// parameters, the laid-out lines, and the layout steps as virtual operations (in this order) so
// that a widget class can replace one tag's handling. USRTCPolygon implements the steps,
// UGUIRichText parses and runs the loop.
//
// Setting a layout-relevant property stores it, parses, lays out and marks the material dirty;
// none marks the geometry dirty. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/char_info.h"
#include "engine/ui_lists/line_info.h"
#include "engine/ui_lists/rich_text_font.h"
#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/vertex_helper.h"

namespace orv {

enum class USRTHorizontalWrap : int { Wrap = 0, Overflow = 1 };
enum class USRTVerticalWrap : int { Truncate = 0, Overflow = 1 };
enum class EllipsisModel : int { SingleRow = 0, Number = 1, UnlimitedEllipsis = 2 };
// The nine text anchors: row = value / 3 (upper, middle, lower), column = value % 3.
enum class USRTTextAnchor : int {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class USRTMaskableGraphic : public host::MaskableGraphic {
 public:
  USRTMaskableGraphic() = default;
  ~USRTMaskableGraphic() override = default;

  // The layout steps, in slot order. `ParseText` and `UpdateTextLines` are the widget's.
  virtual void ClearLinesInfos();
  virtual void ParseText() = 0;
  virtual void UpdateTextLines() = 0;
  virtual void FontTextureRebuilt(const RichTextFont* changeFont) = 0;
  virtual bool CalcLink(CharInfo& charInfo, bool begin) = 0;
  virtual bool CalcUnderLine(CharInfo& charInfo, bool begin) = 0;
  virtual bool CalcDeleteLine(CharInfo& charInfo, bool begin) = 0;
  virtual bool CalcColorText(CharInfo& charInfo, bool begin) = 0;
  virtual void CalcAlignment() = 0;
  virtual void CalcBold(CharInfo& charInfo, bool begin) = 0;
  virtual void CalcItalic(CharInfo& charInfo, bool begin) = 0;
  virtual bool CalcSize(CharInfo& charInfo, bool begin) = 0;
  virtual void CalcNormalChar(CharInfo& charInfo, USRTGlyph& characterInfo) = 0;
  virtual void CalcIcon(CharInfo& charInfo, USRTGlyph& characterInfo) = 0;
  virtual void CalcEmoji(CharInfo& charInfo, USRTGlyph& characterInfo) = 0;
  // True when the layout must stop.
  virtual bool CalcNewLineSymbol(CharInfo& charInfo, int lenght) = 0;
  virtual bool CalcNewLine(CharInfo& charInfo, int lenght, const std::u32string& m_ParsedText) = 0;
  // Adds one line's quads to the mesh; `index` is the running quad count.
  virtual void OnPopulateCharMesh(host::VertexHelper& vertexHelper, int& index,
                                  const LineInfo& lineInfo) = 0;

  // Settings (UTF-8 texts).
  const std::string& text() const { return m_Text; }
  void SetText(std::string value);
  const std::shared_ptr<RichTextFont>& font() const { return m_Font; }
  void SetFont(std::shared_ptr<RichTextFont> value);
  int32_t fontSize() const { return m_FontSize; }
  void SetFontSize(int32_t value);  // 0 or less is stored as 1
  float lineHeight() const { return m_LineHeght; }
  void SetLineHeight(float value);
  float lineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float value);
  float offCharX() const { return m_CharSpacing; }
  void SetOffCharX(float value);
  int32_t maxChars() const { return m_MaxChars; }
  void SetMaxChars(int32_t value);  // below 0 is stored as 0
  bool isCustomWidthToNewLine() const { return m_IsCustomWidthToNewLine; }
  void SetIsCustomWidthToNewLine(bool value);
  float customWidthToNewLine() const { return m_CustomWidthToNewLine; }
  void SetCustomWidthToNewLine(float value);
  float charOffsetY() const { return m_CharOffsetY; }
  void SetCharOffsetY(float value);
  bool isNeedOutLine() const { return m_IsNeedOutLine; }
  void SetIsNeedOutLine(bool value);
  host::Color32 outLineColor() const { return m_OutLineColor; }
  void SetOutLineColor(host::Color32 value);  // re-lays out only while the outline is on
  const std::string& outLineColorName() const { return m_OutLineColorName; }
  void SetOutLineColorName(std::string value);
  float outLineWidth() const { return m_outLineWidth; }
  void SetOutLineWidth(float value);
  // The base colour of the text (hides the toolkit graphic's tint on purpose).
  host::Color color() const { return m_TColor; }
  void SetColor(const host::Color& value);
  const std::string& colorName() const { return m_ColorName; }
  void SetColorName(std::string value);
  bool isAutoAdaptiveWidthHeight() const { return m_IsAutoAdaptiveWidthHeight; }
  void SetIsAutoAdaptiveWidthHeight(bool value);
  USRTHorizontalWrap horizontalOverflow() const { return m_HorizontalOverflow; }
  void SetHorizontalOverflow(USRTHorizontalWrap value);
  USRTVerticalWrap verticalOverflow() const { return m_VerticalOverflow; }
  void SetVerticalOverflow(USRTVerticalWrap value);
  USRTTextAnchor alignment() const { return m_Alignment; }
  void SetAlignment(USRTTextAnchor value);
  bool enableRichText() const { return m_EnableRichText; }
  void SetEnableRichText(bool value);
  // The ellipsis settings only store their value.
  bool Ellipsis() const { return m_Ellipsis; }
  void SetEllipsis(bool value) { m_Ellipsis = value; }
  EllipsisModel ellipsisModel() const { return m_EllipsisModel; }
  void SetEllipsisModel(EllipsisModel value) { m_EllipsisModel = value; }
  const std::string& EllipsisReplaceChar() const { return m_EllipsisReplaceStr; }
  void SetEllipsisReplaceChar(std::string value) { m_EllipsisReplaceStr = std::move(value); }
  int32_t EllipsisNumber() const { return m_EllipsisNumberStr; }
  void SetEllipsisNumber(int32_t value) { m_EllipsisNumberStr = value; }

  // Stored as they are (the widget's own properties).
  bool m_JoinEmojiHCalc = true;
  bool m_AnalysisLableAlpha = false;
  bool m_forceRefsh = false;

  // The font material's main texture, else the own material's, else the toolkit's default.
  std::shared_ptr<host::Texture2D> mainTexture() const override;
  // The font material's main texture; none without a font, material or texture.
  std::shared_ptr<host::Texture2D> fontTexture() const;

  const std::vector<std::shared_ptr<LineInfo>>& lines() const { return m_Lines; }
  const std::map<int, std::string>& paramDict() const { return m_ParamDict; }
  // How many times a setter marked the material dirty.
  int materialDirtyMarks() const { return material_dirty_marks_; }

 protected:
  // Store, parse, lay out, mark the material dirty.
  void Relayout();

  std::string m_Text;
  std::shared_ptr<RichTextFont> m_Font;
  int32_t m_FontSize = 28;
  float m_LineHeght = 10;
  float m_LineSpacing = 0;
  float m_CharSpacing = 0;
  int32_t m_MaxChars = 1000;
  bool m_IsCustomWidthToNewLine = false;
  float m_CharOffsetY = 0;
  float m_CustomWidthToNewLine = 100;
  bool m_IsNeedOutLine = false;
  host::Color32 m_OutLineColor{0, 0, 0, 255};
  std::string m_OutLineColorName;
  float m_outLineWidth = 1;
  host::Color32 m_TColor{0, 0, 0, 255};
  std::string m_ColorName;
  bool m_IsAutoAdaptiveWidthHeight = false;
  USRTHorizontalWrap m_HorizontalOverflow = USRTHorizontalWrap::Wrap;
  USRTVerticalWrap m_VerticalOverflow = USRTVerticalWrap::Truncate;
  USRTTextAnchor m_Alignment = USRTTextAnchor::UpperLeft;
  bool m_EnableRichText = true;
  bool m_Ellipsis = false;
  EllipsisModel m_EllipsisModel = EllipsisModel::SingleRow;
  std::string m_EllipsisReplaceStr = "\u2026";
  int32_t m_EllipsisNumberStr = 10;
  std::vector<std::shared_ptr<LineInfo>> m_Lines;
  std::map<int, std::string> m_ParamDict;

  // Lets go of the lines without emptying them (a copy shares its original's lines at first).
  void ForgetLines() {
    m_Lines.clear();
    spare_lines_.clear();
  }
  // An empty line of this widget, made anew or taken from the lines the last clear emptied.
  std::shared_ptr<LineInfo> TakeSpareLine();

 private:
  static constexpr size_t kMaxSpareLines = 64;
  std::vector<std::shared_ptr<LineInfo>> spare_lines_;
  int material_dirty_marks_ = 0;
};

}  // namespace orv
