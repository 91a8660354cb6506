/*
 * Turns tagged text into positioned glyphs, emoji and icons. ParseText fills m_ParsedText and a
 * parallel mask of block codes, UpdateTextLines walks both and builds m_Lines, OnPopulateMesh
 * draws those lines and UpdateAsset puts pooled sprites on them. Most changes only set
 * m_IsFontTextureDirty, and Update then redoes parse, layout and mesh. OnPopulateMesh reports back
 * through m_IsPopulateMeshDone, which makes the next Update place the sprites. Layout needs a
 * font, which may arrive later through the font hook.
 */
#include "engine/ui_lists/ugui_rich_text.h"
#include "host/scene/template_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "engine/ui/ugui_res_common.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui_lists/host_rich_text_font.h"
#include "engine/ui_lists/usrt_asset_identify.h"
#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/usrt_static_util.h"
#include "host/assets/font.h"
#include "host/log/host_log.h"
#include "host/lua/call.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/ui/rect_transform.h"

namespace orv {

namespace {

// The first sprite on an active object under `t`, depth first.
UGUISprite* FirstActiveSprite(const host::Transform& t) {
  // An inactive child hides its whole subtree from the search, and a child's own sprite comes
  // before those of its descendants. The starting object itself is not looked at.
  for (const auto& child : t.children()) {
    if (!host::Alive(child) || !child->activeSelf()) continue;
    if (auto sp = child->GetComponent<UGUISprite>()) return sp.get();
    if (auto* sp = FirstActiveSprite(*child->transform())) return sp;
  }
  return nullptr;
}

}  // namespace

UGUIRichText::UGUIRichText(const UGUIRichText& other)
    : USRTCPolygon(other),
      fontName(other.fontName),
      imgRaycast(other.imgRaycast),
      normalTextCount(other.normalTextCount) {
  // The base copy brings the other widget's lines along, so they are dropped here. Members left
  // out of the initializer list, such as the pool, the placed objects and the listener id, start
  // at their defaults, so destroying the copy cannot release what the original holds.
  ForgetLines();
  // Shared references would be released by whichever copy goes first.
  onClickLinkCallBack = nullptr;
  onClickLinkCallBackLua = LuaFunction();
  uiCamera.reset();
}

// Parses and lays out at once, so sizes read straight after the call belong to the new text. The
// dirty mark then makes the next Update repeat both and rebuild the mesh.
void UGUIRichText::SetContent(const std::string& value) {
  SetText(value);
  ParseText();
  if (m_Font) {
    // Requests the raw text, tags included, in one go at the base size and style. The layout loop
    // requests each character again with the size and style in force there.
    m_Font->RequestCharacters(USRTStaticUtil::ToCodePoints(m_Text), m_FontSize,
                              USRTFontStyle::Normal);
    SetMaterialDirty();
  }
  UpdateTextLines();
  m_IsFontTextureDirty = true;
}

std::string UGUIRichText::FontName() const { return m_Font ? m_Font->name() : std::string(); }

// The name is stored even when no hook is set. The hook's callback holds the widget weakly, so a
// pending load does not keep it alive.
void UGUIRichText::SetFontName(const std::string& name) {
  fontName = name;
  auto& hook = UGUIResCommon::Instance().GetFont;
  if (!hook) return;
  std::weak_ptr<UGUIRichText> self = std::static_pointer_cast<UGUIRichText>(shared_from_this());
  hook(name, [self] {
    auto rich = self.lock();
    if (!host::Alive(rich)) return;
    // Reads the field, not the name of this request: if the name changed while the font was
    // loading, the latest one is used.
    rich->SetHostFont(UGUIResCommon::Instance().GetFontInstacne(rich->fontName));
    rich->m_IsFontTextureDirty = true;
  });
}

std::shared_ptr<host::Font> UGUIRichText::hostFont() const {
  // The cast gives null for a missing font as well as for one of another kind.
  const auto* own = dynamic_cast<const HostRichTextFont*>(m_Font.get());
  return own ? own->hostFont() : nullptr;
}

void UGUIRichText::SetHostFont(std::shared_ptr<host::Font> value) {
  SetFont(value ? std::make_shared<HostRichTextFont>(std::move(value)) : nullptr);
}

// Writes the fields directly, past the setters, so nothing is parsed or marked dirty here. The
// limits are applied only to values that were read: a font size of 0 becomes 1, and a negative
// character limit becomes 0.
void UGUIRichText::ReadTemplate(host::TemplateReader& data) {
  USRTCPolygon::ReadTemplate(data);
  data.Read("m_Text", m_Text);
  data.Read("fontName", fontName);
  if (data.Read("m_FontSize", m_FontSize)) m_FontSize = std::max(1, m_FontSize);
  data.Read("m_LineHeght", m_LineHeght);
  data.Read("m_LineSpacing", m_LineSpacing);
  data.Read("m_CharSpacing", m_CharSpacing);
  if (data.Read("m_MaxChars", m_MaxChars)) m_MaxChars = std::max(0, m_MaxChars);
  data.Read("m_IsCustomWidthToNewLine", m_IsCustomWidthToNewLine);
  data.Read("m_CharOffsetY", m_CharOffsetY);
  data.Read("m_CustomWidthToNewLine", m_CustomWidthToNewLine);
  data.Read("m_IsNeedOutLine", m_IsNeedOutLine);
  data.Read("m_OutLineColor", m_OutLineColor);
  data.Read("m_outLineWidth", m_outLineWidth);
  data.Read("m_TColor", m_TColor);
  data.Read("m_IsAutoAdaptiveWidthHeight", m_IsAutoAdaptiveWidthHeight);
  data.ReadEnum("m_HorizontalOverflow", m_HorizontalOverflow, 0, 1);
  data.ReadEnum("m_VerticalOverflow", m_VerticalOverflow, 0, 1);
  data.ReadEnum("m_Alignment", m_Alignment, 0, 8);
  data.Read("m_EnableRichText", m_EnableRichText);
  data.Read("m_JoinEmojiHCalc", m_JoinEmojiHCalc);
  data.Read("m_AnalysisLableAlpha", m_AnalysisLableAlpha);
  data.Read("imgRaycast", imgRaycast);
}

void UGUIRichText::SetAnalysisLableAlpha(bool value) {
  m_AnalysisLableAlpha = value;
  m_IsFontTextureDirty = true;
}

float UGUIRichText::OutLineWidth() const { return m_IsNeedOutLine ? m_outLineWidth : 0.0f; }

void UGUIRichText::SetOutLineWidthGated(float value) {
  if (m_IsNeedOutLine) SetOutLineWidth(value);
}

host::Color UGUIRichText::OutLineColor() const {
  return m_IsNeedOutLine ? host::Color(m_OutLineColor) : host::Color::black();
}

void UGUIRichText::SetOutLineColorGated(const host::Color& value) {
  if (!m_IsNeedOutLine) SetOutLineColor(value);
}

std::string UGUIRichText::RichTextEmojiAssets() { return USRTStaticUtil::EmojiAtlas(); }

void UGUIRichText::SetRichTextEmojiAssets(const std::string& value) {
  USRTStaticUtil::dy_emoji = value;
}

void UGUIRichText::SetOnClickLinkCallBack(const LuaFunction& luaFunction) {
  if (!onClickLinkCallBack) {
    std::weak_ptr<UGUIRichText> self = std::static_pointer_cast<UGUIRichText>(shared_from_this());
    // The wrapper is installed once and looks the Lua function up at click time, so replacing the
    // function only has to swap the field.
    onClickLinkCallBack = [self](const std::string& param) {
      auto rich = self.lock();
      if (!rich) return;
      // A copy: the function may replace itself while it runs.
      const LuaFunction fn = rich->onClickLinkCallBackLua;
      if (fn) fn.Call(param);
    };
  }
  // Setting the same function again skips the release, which would otherwise drop the reference
  // that is about to be stored.
  if (!(onClickLinkCallBackLua == luaFunction)) onClickLinkCallBackLua.Release();
  onClickLinkCallBackLua = luaFunction;
}

void UGUIRichText::RemoveOnClickLinkCallBackEvent() {
  onClickLinkCallBack = nullptr;
  onClickLinkCallBackLua.Release();
}

void UGUIRichText::SetOutLineAlpha(float a_value) {
  host::Color c = m_OutLineColor;
  c.a = a_value;
  SetOutLineColor(c);
}

// Lasts only until the next UpdateAsset, which sets the emoji and icon sprites back to imgRaycast.
void UGUIRichText::EnableIconRaycastTarget(bool _enable) {
  if (auto* sp = FirstActiveSprite(*transform())) sp->SetRaycastTarget(_enable);
}

void UGUIRichText::ReleasePlacedObjects() {
  for (const auto& obj : m_IconEomObjects) {
    if (m_AssetIdentifyPool) m_AssetIdentifyPool->Release(obj);
  }
  m_IconEomObjects.clear();
}

// Releases first, so the pool can hand the same objects out again for the new lines. Without a
// pool, which OnEnable creates, nothing is placed or resized.
void UGUIRichText::UpdateAsset() {
  ReleasePlacedObjects();
  if (!m_AssetIdentifyPool) return;
  USRTAssetIdentify::EnsureRegistered();
  for (const auto& line : m_Lines) {
    for (const auto& e : line->emojiDatas) {
      auto obj = m_AssetIdentifyPool->Get(USRTAssetIdentify::kTypeName);
      if (!obj) continue;
      const auto& go = obj->GetEntity();
      if (host::Alive(go)) {
        auto* rt = host::RectTransform::Of(go->transform().get());
        if (rt == nullptr) rt = go->AddComponent<host::RectTransform>().get();
        if (e->assetType == USRTConst::RICHTEXT_EMOTE_BASE ||
            e->assetType == USRTConst::RICHTEXT_ICON_BASE) {
          // A pooled object may carry a sprite from an earlier use, so one is added only when none
          // is found.
          auto sp = go->GetComponent<UGUISprite>();
          if (!sp) sp = go->AddComponent<UGUISprite>();
          if (sp) {
            sp->SetSpriteByAtlas(e->atlasName, e->spriteName);
            sp->SetRaycastTarget(imgRaycast);
          }
        }
        if (rt != nullptr) {
          rt->SetParent(transform(), false);
          rt->SetPivot({0.5f, 0.5f});
          // Both anchors are the same point, so the size delta set below is the size itself and
          // does not stretch with the parent.
          rt->SetAnchors({0, 1}, {0, 1});
          rt->SetLocalScale({1, 1, 1});
          rt->SetLocalPosition({e->x, e->y, line->z});
          rt->SetSizeDelta({e->width, e->height});
        }
      }
      // Kept even if its entity is gone, so that the next release still returns it to the pool.
      m_IconEomObjects.push_back(std::move(obj));
    }
  }
  if (!m_IsAutoAdaptiveWidthHeight) return;
  auto* rect = host::RectTransform::Of(transform().get());
  if (rect == nullptr) return;
  // Only an overflowing axis follows the text; a wrapping or truncating one keeps the size it was
  // given.
  if (m_HorizontalOverflow == USRTHorizontalWrap::Overflow) {
    rect->SetSizeWithCurrentAnchors(host::RectTransform::Axis::Horizontal, preferredWidth());
  }
  if (m_VerticalOverflow == USRTVerticalWrap::Overflow) {
    rect->SetSizeWithCurrentAnchors(host::RectTransform::Axis::Vertical, preferredHeight());
  }
}

// Sprites come first because they belong to the mesh already built from the current lines; a
// layout before them would place them for a mesh that does not exist yet. Each flag is cleared
// before its work, so a mark set during that work, for example by the layout callback, survives
// until the next frame.
void UGUIRichText::Update() {
  if (m_IsPopulateMeshDone || FaceUpdateMesh) {
    m_IsPopulateMeshDone = false;
    FaceUpdateMesh = false;
    UpdateAsset();
  }
  if (m_IsFontTextureDirty || m_forceRefsh) {
    m_IsFontTextureDirty = false;
    m_forceRefsh = false;
    ParseText();
    UpdateTextLines();
    SetAllDirty();
  }
}

void UGUIRichText::OnPopulateMesh(host::VertexHelper& vh) {
  vh.Clear();
  int quads = 0;
  for (const auto& line : m_Lines) OnPopulateCharMesh(vh, quads, *line);
  m_IsPopulateMeshDone = true;
}

void UGUIRichText::Awake() {
  USRTCPolygon::Awake();
  // Without a font FontName() is empty, so this asks for one only when a name is stored and no
  // font has been set.
  if (fontName != FontName() && !m_Font) SetFontName(fontName);
  m_IsFontTextureDirty = true;
}

void UGUIRichText::OnEnable() {
  USRTCPolygon::OnEnable();
  // Created once and kept when the widget is disabled and enabled again.
  if (!m_AssetIdentifyPool) m_AssetIdentifyPool = std::make_shared<Pool>(5, 0, true);
}

void UGUIRichText::Start() {
  USRTCPolygon::Start();
  std::weak_ptr<UGUIRichText> self = std::static_pointer_cast<UGUIRichText>(shared_from_this());
  // The listener hears about every host font, hence the check that the rebuilt one is this
  // widget's. It holds the widget weakly, and its id is kept for OnDestroy, where 0 means none was
  // registered.
  font_listener_ = host::Font::AddTextureRebuiltListener([self](host::Font& font) {
    auto rich = self.lock();
    if (host::Alive(rich) && rich->m_Font && rich->m_Font->IsHostFont(font)) {
      rich->FontTextureRebuilt(rich->m_Font.get());
    }
  });
  SetText(m_Text);
}

// Unsubscribes first, so no font rebuild reaches a widget being taken apart, and returns the
// placed objects while the pool is still there. The base goes last.
void UGUIRichText::OnDestroy() {
  if (font_listener_ != 0) host::Font::RemoveTextureRebuiltListener(font_listener_);
  font_listener_ = 0;
  ReleasePlacedObjects();
  layoutCallback.Release();
  RemoveOnClickLinkCallBackEvent();
  ClearLinesInfos();
  USRTCPolygon::OnDestroy();
}

void UGUIRichText::OnRectTransformDimensionsChange() {
  // Only marks the text, so several size changes within one frame cost a single layout.
  m_IsFontTextureDirty = true;
  USRTCPolygon::OnRectTransformDimensionsChange();
}

// Text, mask and parameters are replaced together, because the layout reads the mask by the text's
// index; empty input clears all three.
void UGUIRichText::ParseText() {
  if (m_Text.empty()) {
    m_ParsedText.clear();
    m_StrMask.clear();
    m_ParamDict.clear();
    return;
  }
  std::u32string cut = USRTStaticUtil::ToCodePoints(m_Text);
  // The limit counts code points of the raw text, so tag characters use it up too. Cutting code
  // points rather than bytes keeps a multi-byte character whole.
  if (cut.size() > static_cast<size_t>(m_MaxChars)) cut.resize(static_cast<size_t>(m_MaxChars));
  USRTParseResult r = USRTStaticUtil::Parse(USRTStaticUtil::ToUtf8(cut), m_EnableRichText);
  m_ParsedText = std::move(r.text);
  m_StrMask = std::move(r.mask);
  m_ParamDict = std::move(r.param);
  // This dictionary is static and shared by all widgets, so it is filled right before the call
  // that follows; the next parse overwrites it.
  USRTStaticUtil::m_PreLoadAssetDic = std::move(r.preLoadAsset);
  USRTStaticUtil::PreLoadAsset(host::RectTransform::Of(transform().get()), m_RefHeightGoName, this);
}

std::string UGUIRichText::GetNormalString() const { return USRTStaticUtil::ToUtf8(normalText); }

// Without a font this stops with no lines and zero sizes, and the layout callback is not called.
void UGUIRichText::UpdateTextLines() {
  ClearLinesInfos();
  SetPreferredWidth(0);
  SetPreferredHeight(0);
  if (!m_Font) return;
  totalWidth = 0;
  totalHeight = 0;
  m_Font->RequestCharacters(U"\u2588_", m_FontSize, USRTFontStyle::Normal);
  m_Font->RequestCharacters(U"\u2026", m_FontSize, USRTFontStyle::Normal);
  CharInfo ci;
  ci.fontSize = m_FontSize;
  ci.fontStyle = USRTFontStyle::Normal;
  ci.topColor = m_TColor;
  ci.bottomColor = m_TColor;
  // An empty parsed text opens no line; linedata stays null and FinishLayout reports zeros.
  if (!m_ParsedText.empty()) ci.linedata = NewLine(std::min<size_t>(m_ParsedText.size(), 64));
  USRTGlyph glyph;
  CalcLableInfo(ci, glyph);
}

void UGUIRichText::CalcLableInfo(CharInfo& ci, USRTGlyph& glyph) {
  normalTextCount = 0;
  normalText.clear();
  const int len = static_cast<int>(m_ParsedText.size());
  for (ci.i = 0; ci.i < len; ++ci.i) {
    const int32_t code =
        static_cast<size_t>(ci.i) < m_StrMask.size() ? m_StrMask[static_cast<size_t>(ci.i)] : 0;
    // A mask code packs a type and a length: the type is the code rounded down to a multiple of
    // the base, the length is the rest. With base B, 3B + 7 gives type 3B and length 7. A mask
    // shorter than the text yields 0 for both.
    ci.blockType = code / USRTConst::RICHTEXT_MULL_BASE * USRTConst::RICHTEXT_MULL_BASE;
    ci.blockLen = code - ci.blockType;
    bool taken = false;
    switch (ci.blockType) {
      case USRTConst::RICHTEXT_COLOR_BASE:
      case USRTConst::RICHTEXT_COLOR_END:
        taken = CalcColorText(ci, ci.blockType == USRTConst::RICHTEXT_COLOR_BASE);
        break;
      case USRTConst::RICHTEXT_LINK_BASE:
      case USRTConst::RICHTEXT_UNDE_LINK_BASE:
        taken = CalcLink(ci, ci.blockType == USRTConst::RICHTEXT_LINK_BASE);
        break;
      case USRTConst::RICHTEXT_UNDER_LINE_BASE:
      case USRTConst::RICHTEXT_UNDER_LINE_END:
        taken = CalcUnderLine(ci, ci.blockType == USRTConst::RICHTEXT_UNDER_LINE_BASE);
        break;
      case USRTConst::RICHTEXT_DELETE_LINE_BASE:
      case USRTConst::RICHTEXT_DELETE_LINE_END:
        taken = CalcDeleteLine(ci, ci.blockType == USRTConst::RICHTEXT_DELETE_LINE_BASE);
        break;
      case USRTConst::RICHTEXT_BOLD_BASE:
      case USRTConst::RICHTEXT_BOLD_END:
        CalcBold(ci, ci.blockType == USRTConst::RICHTEXT_BOLD_BASE);
        taken = true;
        break;
      case USRTConst::RICHTEXT_ITALIC_BASE:
      case USRTConst::RICHTEXT_ITALIC_END:
        CalcItalic(ci, ci.blockType == USRTConst::RICHTEXT_ITALIC_BASE);
        taken = true;
        break;
      case USRTConst::RICHTEXT_SIZE_BASE:
        taken = CalcSize(ci, true);
        break;
      case USRTConst::RICHTEXT_SIZE_END:
        taken = CalcSize(ci, false);
        break;
      case USRTConst::RICHTEXT_NEWLINE_BASE:
        // A true result ends the layout here, but height, alignment and callback are still done.
        if (CalcNewLineSymbol(ci, len)) return FinishLayout(ci);
        taken = true;
        break;
      default:
        break;
    }
    if (taken) {
      // Steps over the rest of the tag, less the one the loop adds itself: a block of 7 at index
      // 10 moves to 16, and the loop goes on at 17. A block its handler did not take falls through
      // and is laid out as a glyph.
      ci.i += ci.blockLen - 1;
      continue;
    }
    // The glyph step.
    const char32_t c = m_ParsedText[static_cast<size_t>(ci.i)];
    const char32_t one[1] = {c};
    m_Font->RequestCharacters(std::u32string_view(one, 1), ci.fontSize, ci.fontStyle);
    // Reset, so that a character the font lacks does not inherit the metrics of the one before.
    glyph = USRTGlyph{};
    m_Font->GetCharacterInfo(c, glyph, ci.fontSize, ci.fontStyle);
    Calc(ci, glyph);
    ci.advanceX = ci.charW + m_CharSpacing;
    ci.offcharX = m_CharSpacing;
    totalWidth += ci.advanceX;
    if (m_Ellipsis) ApplyEllipsis(ci, glyph);
    // Runs before the character is stored, so a break can still move it to the next line. A true
    // result ends the text without this character.
    if (CalcNewLine(ci, len, m_ParsedText)) break;
    // An emoji or icon stands for its whole block, so the index skips the block. The pointer is
    // reset, or the next character would be stored as the same emoji.
    if (ci.emojiData) {
      ci.linedata->AddEmojiData(ci.emojiData, ci.charX);
      ci.emojiData.reset();
      ci.i += ci.blockLen - 1;
    } else if (!ci.isSpaceOrTabChar) {
      ci.linedata->AddCharData(c, glyph, ci.charX + static_cast<float>(glyph.minX),
                               ci.charX + static_cast<float>(glyph.maxX), ci.topColor,
                               ci.bottomColor);
    }
    // Spaces and tabs store no glyph but still move the cursor. With a width of 10 and a spacing
    // of 2, the next character starts 12 further on.
    ci.charX += ci.charW + ci.offcharX;
  }
  FinishLayout(ci);
}

void UGUIRichText::FinishLayout(CharInfo& ci) {
  // Takes one line spacing off the total and stops at 0: a total of 64 with a spacing of 4 gives
  // 60.
  SetPreferredHeight(std::max(totalHeight - m_LineSpacing, 0.0f));
  CalcAlignment();
  if (!layoutCallback) return;
  const auto self = std::static_pointer_cast<UGUIRichText>(shared_from_this());
  // A copy: the callback may replace the field while it runs.
  const LuaFunction fn = layoutCallback;
  if (ci.linedata) {
    fn.Call(self, ci.linedata->width, ci.linedata->height,
            static_cast<int>(ci.linedata->linkInfos.size()));
  } else {
    fn.Call(self, 0.0f, 0.0f, 0);
  }
}

void UGUIRichText::Calc(CharInfo& ci, USRTGlyph& glyph) {
  ci.isSpaceOrTabChar = false;
  if (ci.blockType == USRTConst::RICHTEXT_EMOTE_BASE) {
    CalcEmoji(ci, glyph);
  } else if (ci.blockType == USRTConst::RICHTEXT_ICON_BASE) {
    CalcIcon(ci, glyph);
  } else {
    CalcNormalChar(ci, glyph);
    // Blanks are counted but left out of normalText, so "a b" gives a count of 3 and the text
    // "ab". Emoji and icons enter neither.
    ++normalTextCount;
    const char32_t c = m_ParsedText[static_cast<size_t>(ci.i)];
    if (!ci.isSpaceOrTabChar) normalText.push_back(c);
  }
}

void UGUIRichText::ApplyEllipsis(CharInfo& ci, USRTGlyph& glyph) {
  const float w = WrapWidth();
  // totalWidth already includes this character, so the test asks whether another of the same
  // advance would still fit. With a wrap width of 100, an advance of 12 and a spacing of 2, it
  // holds from a total of 90 on. The other model goes by the character count instead.
  const bool near = totalWidth - m_CharSpacing >= w - ci.advanceX && totalWidth != 0;
  const bool replace =
      m_EllipsisModel == EllipsisModel::SingleRow ? near : normalTextCount >= m_EllipsisNumberStr;
  if (!replace) return;
  std::u32string e = USRTStaticUtil::ToCodePoints(m_EllipsisReplaceStr);
  if (e.empty()) e.assign(1, U'\u2026');
  const char32_t one[1] = {e[0]};
  m_Font->RequestCharacters(std::u32string_view(one, 1), ci.fontSize, ci.fontStyle);
  glyph = USRTGlyph{};
  m_Font->GetCharacterInfo(e[0], glyph, ci.fontSize, ci.fontStyle);
  ci.advanceX = glyph.advance + m_CharSpacing;
  // maxX is an integer, so the half is rounded toward zero: 9 adds 4 to the spacing.
  ci.offcharX = m_CharSpacing + static_cast<float>(glyph.maxX / 2);
  totalWidth += ci.offcharX / 2;
  // The font's vertical extent is replaced by a band 8 high from the line's lowest point: a
  // charMinY of -3 gives -3 to 5.
  glyph.minY = static_cast<int>(ci.linedata->charMinY);
  glyph.maxY = glyph.minY + 8;
}

}  // namespace orv
