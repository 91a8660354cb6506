#pragma once
// The rich text's steps: the tag steps, the measuring steps, the line end and the alignment, over
// the settings of USRTMaskableGraphic, and the layout-element values the toolkit's layout reads
// (the layout sets the preferred size; the others are stored as set), the mesh of a line with
// its optional outline, and link clicks. Parsing and the character loop are the widget's
// (UGUIRichText). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/usrt_maskable_graphic.h"
#include "host/lua/ref.h"
#include "host/render/camera.h"
#include "host/ui/event_handlers.h"
#include "host/ui/layout_interfaces.h"

namespace orv {

class USRTCPolygon : public USRTMaskableGraphic,
                     public host::ILayoutElement,
                     public host::IPointerClickHandler,
                     public host::IBeginDragHandler,
                     public host::IEndDragHandler,
                     public host::IPointerDownHandler,
                     public host::IPointerUpHandler {
 public:
  using LinkStringDelegate = std::function<void(const std::string&)>;

  void FontTextureRebuilt(const RichTextFont* changeFont) override;
  bool CalcLink(CharInfo& charInfo, bool begin) override;
  bool CalcUnderLine(CharInfo& charInfo, bool begin) override;
  bool CalcDeleteLine(CharInfo& charInfo, bool begin) override;
  bool CalcColorText(CharInfo& charInfo, bool begin) override;
  void CalcAlignment() override;
  void CalcBold(CharInfo& charInfo, bool begin) override;
  void CalcItalic(CharInfo& charInfo, bool begin) override;
  bool CalcSize(CharInfo& charInfo, bool begin) override;
  void CalcNormalChar(CharInfo& charInfo, USRTGlyph& characterInfo) override;
  void CalcIcon(CharInfo& charInfo, USRTGlyph& characterInfo) override;
  void CalcEmoji(CharInfo& charInfo, USRTGlyph& characterInfo) override;
  bool CalcNewLineSymbol(CharInfo& charInfo, int lenght) override;
  bool CalcNewLine(CharInfo& charInfo, int lenght, const std::u32string& m_ParsedText) override;

  // Per glyph with the outline on: four copies at (w, w), (w, -w), (-w, -w), (-w, w) in the
  // outline colour, then the glyph; wires get no outline.
  void OnPopulateCharMesh(host::VertexHelper& vertexHelper, int& index,
                          const LineInfo& lineInfo) override;

  // The first link rectangle holding the pointer (left and lower edges inside) calls
  // onClickLinkCallBack with its parameter; nothing while dragging or without a callback or a
  // camera (the remembered one, else the object tagged "UICamera").
  void OnPointerClick(host::PointerEventData& eventData) override;
  void OnBeginDrag(host::PointerEventData&) override { m_IsDrag = true; }
  void OnEndDrag(host::PointerEventData&) override { m_IsDrag = false; }
  void OnPointerDown(host::PointerEventData&) override {}
  void OnPointerUp(host::PointerEventData&) override {}

  bool CalcColorTextBegin(CharInfo& charInfo);
  bool CalcColorTextEnd(CharInfo& charInfo);
  bool CalcLinkBegin(CharInfo& charInfo);
  bool CalcLinkEnd(CharInfo& charInfo);
  bool CalcUnderLineBegin(CharInfo& charInfo);
  bool CalcUnderLineEnd(CharInfo& charInfo);
  bool CalcDeleteLineBegin(CharInfo& charInfo);
  bool CalcDeleteLineEnd(CharInfo& charInfo);

  // Layout element.
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return min_width_; }
  float preferredWidth() const override { return preferred_width_; }
  float flexibleWidth() const override { return flexible_width_; }
  float minHeight() const override { return min_height_; }
  float preferredHeight() const override { return preferred_height_; }
  float flexibleHeight() const override { return flexible_height_; }
  int layoutPriority() const override { return layout_priority_; }
  virtual void SetMinWidth(float v) { min_width_ = v; }
  virtual void SetPreferredWidth(float v) { preferred_width_ = v; }
  virtual void SetFlexibleWidth(float v) { flexible_width_ = v; }
  virtual void SetMinHeight(float v) { min_height_ = v; }
  virtual void SetPreferredHeight(float v) { preferred_height_ = v; }
  virtual void SetFlexibleHeight(float v) { flexible_height_ = v; }
  virtual void SetLayoutPriority(int v) { layout_priority_ = v; }
  float m_PreferredWidth() const { return preferredWidth(); }
  float m_PreferredHeight() const { return preferredHeight(); }

  // The rect's size (0 without a rect transform) and the wrap width.
  float RectWidth() const;
  float RectHeight() const;
  float WrapWidth() const;

  const std::u32string& parsedText() const { return m_ParsedText; }
  const std::vector<int32_t>& strMask() const { return m_StrMask; }
  float totalWidth = 0;
  float totalHeight = 0;
  // The text must be parsed and laid out again at the next per-frame step.
  bool m_IsFontTextureDirty = false;
  std::string m_RefHeightGoName = "rict";
  // A mesh was built since the last object placement.
  bool m_IsPopulateMeshDone = false;
  bool m_IsDrag = false;
  // Forces an object placement at the next per-frame step.
  bool FaceUpdateMesh = false;
  // The outline offset of the mesh being built.
  float OffPix = 0;
  LinkStringDelegate onClickLinkCallBack;
  // The Lua function behind onClickLinkCallBack (owned; released when replaced or dropped).
  host::lua::FunctionRef onClickLinkCallBackLua;
  std::u32string normalText;

 protected:
  // Ends the line at the cursor with `width`: spans split, height counted, the height limit,
  // the line listed and the next opened. True when the layout must stop.
  bool EndLine(CharInfo& charInfo, int lenght, float width, bool takesNoRoom);
  void SplitUnderLineAtColour(CharInfo& charInfo);
  // The parameter at the cursor, or nullptr.
  const std::string* ParamAt(const CharInfo& charInfo) const;
  // A line of the base line height with room for `expected_quads`.
  std::shared_ptr<LineInfo> NewLine(size_t expected_quads = 0);

  std::u32string m_ParsedText;
  std::vector<int32_t> m_StrMask;
  // Found on the first click; held weakly (the camera's object owns it).
  std::weak_ptr<host::Camera> uiCamera;

 private:
  float min_width_ = 0;
  float preferred_width_ = 0;
  float flexible_width_ = 0;
  float min_height_ = 0;
  float preferred_height_ = 0;
  float flexible_height_ = 0;
  int layout_priority_ = 0;
};

}  // namespace orv
