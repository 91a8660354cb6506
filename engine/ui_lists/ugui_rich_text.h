#pragma once
// The rich-text component: parses its text (USRTStaticUtil) and lays it out into lines
// (UpdateTextLines: start, the character loop, alignment, then the layout callback), refreshes
// once per frame when marked dirty, builds its mesh from the lines, shows emoji and icons as
// pooled child objects carrying a sprite (placed the frame after the mesh that matches them),
// loads its font by name through the font hook of UGUIResCommon and can size its rect to the
// text. The settings and steps are its bases'. A text effect beside it reaches it as IEffectText.
//
// The widget owns its pool, its placed objects (children of its object) and its two Lua
// functions (the layout callback and the link-click function); all are let go when it is
// destroyed. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/i_effect_text.h"
#include "engine/ui_lists/ugui_asset_identify.h"
#include "engine/ui_lists/usrt_c_polygon.h"
#include "host/assets/font.h"
#include "host/lua/ref.h"

namespace orv {

class UGUIRichText : public USRTCPolygon, public IEffectText {
 public:
  using LuaFunction = host::lua::FunctionRef;
  using Pool = AssetIdentifyPool<UGUIAssetIdentify>;

  UGUIRichText() = default;
  // A copy (a window template's) keeps the settings and text; it holds no lines, pool, objects,
  // Lua functions, camera or font subscription of its own yet.
  UGUIRichText(const UGUIRichText& other);
  UGUIRichText& operator=(const UGUIRichText&) = delete;

  void ParseText() override;
  void UpdateTextLines() override;
  void CalcLableInfo(CharInfo& charInfo, USRTGlyph& characterInfo);
  void Calc(CharInfo& charInfo, USRTGlyph& characterInfo);

  // Called after every layout with (widget, width, height, links) of the cursor's current line
  // (0, 0, 0 for an empty parsed text).
  LuaFunction layoutCallback;
  std::string fontName;
  bool imgRaycast = false;
  int32_t normalTextCount = 0;

  std::string GetNormalString() const;
  int32_t GetNormalTextCount() const { return normalTextCount; }
  float GetRichWidth() const { return preferredWidth(); }
  float GetRichHeight() const { return preferredHeight(); }

  // Sets the text, parses, requests the text into the font, lays out and marks the text dirty
  // (the same text again rebuilds as well).
  const std::string& Content() const { return m_Text; }
  void SetContent(const std::string& value);
  // The current font's name (empty without one) / asks the font hook for the font by name.
  std::string FontName() const;
  void SetFontName(const std::string& name);

  // The font as a host font (null without one, or for a font of another kind) / over a host font.
  std::shared_ptr<host::Font> hostFont() const;
  void SetHostFont(std::shared_ptr<host::Font> value);
  int LineCount() const { return static_cast<int>(m_Lines.size()); }
  // IEffectText: the font and its texture.
  bool HasEffectFont() const override { return font() != nullptr; }
  std::shared_ptr<host::Texture2D> EffectFontTexture() const override { return fontTexture(); }

  // The Lua properties that differ from the plain settings.
  void SetCharSpacing(float value) { m_CharSpacing = value; }
  void SetContentColor(const host::Color& value) override { m_TColor = value; }
  bool AnalysisLableAlpha() const { return m_AnalysisLableAlpha; }
  void SetAnalysisLableAlpha(bool value);
  // The width while the outline is on, else 0 / written only while the outline is on.
  float OutLineWidth() const;
  void SetOutLineWidthGated(float value);
  // The colour while the outline is on, else black / written only while the outline is off.
  host::Color OutLineColor() const;
  void SetOutLineColorGated(const host::Color& value);
  bool JoinEmojiHCalc() const { return m_JoinEmojiHCalc; }
  void SetJoinEmojiHCalc(bool value) { m_JoinEmojiHCalc = value; }
  static std::string RichTextEmojiAssets();
  static void SetRichTextEmojiAssets(const std::string& value);

  // The next per-frame step parses, lays out and rebuilds the mesh.
  void UpdateVerticesDirty() { m_IsFontTextureDirty = true; }
  // Replaces the link-click function (the earlier one is released).
  void SetOnClickLinkCallBack(const LuaFunction& luaFunction);
  // Clears the click callback and releases its function.
  void RemoveOnClickLinkCallBackEvent();
  // The outline colour's alpha (0 to 1), whatever the outline switch.
  void SetOutLineAlpha(float a_value);
  // The pointer-hit switch of the first sprite among the active children (depth first).
  void EnableIconRaycastTarget(bool _enable);
  // Releases the last placement's objects and places the current lines' emoji and icons; then
  // the auto size.
  void UpdateAsset();

  const std::vector<std::shared_ptr<UGUIAssetIdentify>>& placedObjects() const {
    return m_IconEomObjects;
  }
  const std::shared_ptr<Pool>& pool() const { return m_AssetIdentifyPool; }

  // A window template's settings (keyed by the field names, colours as [r, g, b, a] bytes);
  // stored only, the start lays the text out. A value of the wrong type or out of range refuses
  // the template.
  void ReadTemplate(host::TemplateReader& data) override;

  // The per-frame step: objects placed after a new mesh, then the dirty text refreshed.
  void Update() override;
  void OnPopulateMesh(host::VertexHelper& vh) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void OnRectTransformDimensionsChange() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIRichText>(*this);
  }

 private:
  void ApplyEllipsis(CharInfo& charInfo, USRTGlyph& characterInfo);
  // Preferred height, alignment, then the layout callback.
  void FinishLayout(CharInfo& charInfo);
  void ReleasePlacedObjects();

  std::shared_ptr<Pool> m_AssetIdentifyPool;
  std::vector<std::shared_ptr<UGUIAssetIdentify>> m_IconEomObjects;
  int font_listener_ = 0;
};

}  // namespace orv
