/*
 * Exercises the rich text widget from C++ and from Lua, advancing frames by hand. The fixture lets
 * the widget start and build its empty mesh, then installs a Lua layout function that logs its
 * arguments. Tests write content or settings, step frames and read back lines, vertices and placed
 * emoji objects. The number of frames stepped matters: lines and measures are ready right after a
 * write, the mesh one frame later and emoji objects one frame after that. Later tests cover link
 * callbacks, fonts that arrive late and settings read from a template.
 */
#include "engine/ui_lists/ugui_rich_text.h"
#include "host/scene/template_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ugui_sprite.h"
#include "engine/ui_lists/host_rich_text_font.h"
#include "host/assets/font.h"
#include "host/ui/canvas_renderer.h"
#include "tests/engine/ui_lists/rich_text_lua_fixture.h"

namespace orv {
namespace {

class UGUIRichTextTest : public test::RichTextLuaFixture {
 protected:
  void SetUp() override {
    RichTextLuaFixture::SetUp();
    // The widget starts and builds its first (empty) mesh; the next frame places its objects.
    Frame();
    Frame();
    // Each call is logged as one string: whether the widget passed is the global rich, then width,
    // height and link count. %g prints whole floats without decimals, so expectations can say 10
    // and not 10.0.
    Run(R"(
      calls = {}
      function on_layout(w, width, height, links)
        calls[#calls + 1] = string.format("%s %g %g %d", tostring(w == rich), width, height, links)
      end
    )");
  }
  int Calls() { return Global<int>("#calls"); }
  const std::vector<host::UIVertex>& Mesh() const { return rich->canvasRenderer()->vertices(); }
  // A quad has four vertices, so vertex 4 is the first one of the second glyph.
  int MeshQuads() const { return static_cast<int>(Mesh().size() / 4); }
};

TEST_F(UGUIRichTextTest, ContentLaysOutThriceAndRebuildsTheSameTextNextFrame) {
  rich->layoutCallback = Function("on_layout");
  rich->SetContent("ab\n<url=x>c</url>");
  Run("n_write = #calls");
  // Two of the three layout calls happen inside SetContent and the third during the next frame,
  // which is also when the mesh appears.
  EXPECT_EQ(Global<int>("n_write"), 2);
  EXPECT_EQ(MeshQuads(), 0) << "the mesh waits for the frame";
  Frame();
  Run("n = #calls; last = calls[n]");
  EXPECT_EQ(Global<int>("n"), 3);
  EXPECT_EQ(Global<std::string>("last"), "true 10 20 1");
  // The glyphs a, b and c give a quad each; the line break and the url tag give none.
  EXPECT_EQ(MeshQuads(), 3);

  // Emptying the renderer first means that the three quads seen later can only come from a
  // rebuild, not from the mesh left by the first write.
  rich->canvasRenderer()->Clear();
  rich->SetContent("ab\n<url=x>c</url>");
  Frame();
  EXPECT_EQ(MeshQuads(), 3) << "the same text again rebuilds";
  Run("n = #calls");
  EXPECT_EQ(Global<int>("n"), 6);
}

TEST_F(UGUIRichTextTest, FontSizeRelaysOutAtOnceButTheMeshWaitsForDirt) {
  rich->SetContent("ab");
  Frame();
  // Vertex 4 opens the quad of b. Its x scales with the font size, whereas that of a would be a
  // poor probe so close to the left edge.
  const float left_b = Mesh()[4].position.x;
  EXPECT_FLOAT_EQ(rich->GetRichHeight(), 20);
  rich->SetFontSize(40);
  EXPECT_FLOAT_EQ(rich->GetRichHeight(), 40);
  EXPECT_FLOAT_EQ(rich->GetRichWidth(), 40);
  // A frame alone does not pick up the new size, because nothing has marked the vertices dirty.
  // After UpdateVerticesDirty the next frame doubles the x of b, as the size went from 20 to 40.
  Frame();
  EXPECT_FLOAT_EQ(Mesh()[4].position.x, left_b);
  rich->UpdateVerticesDirty();
  Frame();
  EXPECT_FLOAT_EQ(Mesh()[4].position.x, 2 * left_b);
}

TEST_F(UGUIRichTextTest, EmojiObjectsComeAFrameAfterTheirMeshAndGoBackInactive) {
  rich->SetContent("<5>a<6>");
  Frame();
  EXPECT_GT(MeshQuads(), 0);
  EXPECT_TRUE(rich->placedObjects().empty());
  Frame();
  const auto& records = rich->lines()[0]->emojiDatas;
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(rich->placedObjects().size(), 2u);
  // Keeping shared pointers lets the test look at the same objects after the widget has given them
  // up, and see them inactive and not destroyed.
  std::vector<std::shared_ptr<host::SceneObject>> objects;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& go = rich->placedObjects()[i]->GetEntity();
    ASSERT_TRUE(host::Alive(go));
    objects.push_back(go);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), rich->transform());
    const auto* rt = host::RectTransform::Of(go->transform().get());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->pivot(), (host::Vector2{0.5f, 0.5f}));
    // Both anchors sit on the parent's top left corner, so the object does not stretch and its
    // sizeDelta is its actual size, which is compared with the record below.
    EXPECT_EQ(rt->anchorMin(), (host::Vector2{0, 1}));
    EXPECT_EQ(rt->anchorMax(), (host::Vector2{0, 1}));
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, records[i]->x);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, records[i]->y);
    EXPECT_EQ(rt->sizeDelta(), (host::Vector2{records[i]->width, records[i]->height}));
    auto sp = go->GetComponent<UGUISprite>();
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->mAtlasName, "emoji_g6");
    EXPECT_EQ(sp->mSpriteName, i == 0 ? "5" : "6");
    EXPECT_FALSE(sp->raycastTarget());
  }
  EXPECT_NE(records[0]->x, records[1]->x);

  rich->SetContent("plain");
  // As with placing, two frames pass before the result is read: the old objects are given back
  // later than the new text is laid out.
  Frame();
  Frame();
  EXPECT_TRUE(rich->placedObjects().empty());
  for (const auto& go : objects) EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(rich->pool()->PoolExceptCount, 0);
}

TEST_F(UGUIRichTextTest, AutoSizeWithOverflowAndTruncateFollowsOnlyTheWidth) {
  rich->SetIsAutoAdaptiveWidthHeight(true);
  rich->SetHorizontalOverflow(USRTHorizontalWrap::Overflow);
  rich->SetVerticalOverflow(USRTVerticalWrap::Truncate);
  rich->SetContent("abcdef");
  for (int i = 0; i < 4; ++i) Frame();
  // Six glyphs of 10 make 60. The height keeps its 200 although the single line is far lower,
  // since Truncate leaves the vertical size alone.
  EXPECT_FLOAT_EQ(rect->rect().width, 60);
  EXPECT_FLOAT_EQ(rect->rect().height, 200);
  EXPECT_FLOAT_EQ(rich->GetRichWidth(), 60);
}

TEST_F(UGUIRichTextTest, OutlinePropertiesAreGatedByTheSwitch) {
  using host::Color;
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  // Off: the width write is ignored and reads 0; the colour write is kept for later.
  rich->SetOutLineWidthGated(3);
  // The lower case accessor reads the stored value and the upper case one goes through the switch,
  // so a refused write shows as an unchanged 1 in the first and as 0 in the second.
  EXPECT_FLOAT_EQ(rich->outLineWidth(), 1);
  EXPECT_FLOAT_EQ(rich->OutLineWidth(), 0);
  rich->SetOutLineColorGated(red);
  EXPECT_EQ(rich->OutLineColor(), Color::black());
  // On: the colour set before is the one shown; a colour write is ignored, a width write kept.
  rich->SetIsNeedOutLine(true);
  EXPECT_EQ(rich->OutLineColor(), red);
  rich->SetOutLineColorGated(green);
  EXPECT_EQ(rich->OutLineColor(), red);
  rich->SetOutLineWidthGated(3);
  EXPECT_FLOAT_EQ(rich->OutLineWidth(), 3);
  rich->SetOutLineAlpha(0.0f);
  EXPECT_EQ(rich->outLineColor().a, 0);
}

TEST_F(UGUIRichTextTest, EmojiAtlasNameReachesEveryWidgetsNextParse) {
  auto other_go = host::SceneObject::Create("other");
  other_go->AddComponent<host::RectTransform>()->SetSizeDelta({200, 200});
  auto other = other_go->AddComponent<UGUIRichText>();
  other->SetFontSize(20);
  // A widget without a font builds no lines, and lines()[0] below would then be out of range.
  other->SetFont(font);
  EXPECT_EQ(UGUIRichText::RichTextEmojiAssets(), "emoji_g6");
  Run(R"(UGUIRichText.RichTextEmojiAssets = "faces")");
  EXPECT_EQ(UGUIRichText::RichTextEmojiAssets(), "faces");
  other->SetContent("<5>");
  ASSERT_EQ(other->lines()[0]->emojiDatas.size(), 1u);
  EXPECT_EQ(other->lines()[0]->emojiDatas[0]->atlasName, "faces");
}

TEST_F(UGUIRichTextTest, RemovedLinkCallbackClicksNothingUntilSetAgain) {
  AddCamera();
  Run(R"(
    got = {}
    function on_link(p) got[#got + 1] = p end
    rich:SetOnClickLinkCallBack(on_link)
  )");
  rich->SetContent("<url=p1>ab</url>");
  Click(5, -10);
  // Three clicks hit the same link, but this removal covers the middle one, so p1 is logged twice.
  rich->RemoveOnClickLinkCallBackEvent();
  Click(5, -10);
  Run("rich:SetOnClickLinkCallBack(on_link)");
  Click(5, -10);
  Run("seen = table.concat(got, ',')");
  EXPECT_EQ(Global<std::string>("seen"), "p1,p1");
}

// The link function was never released: not when replaced, nor removed, nor at destroy.
TEST_F(UGUIRichTextTest, LinkFunctionsAreReleasedWhenReplacedRemovedOrDestroyed) {
  Run("function f1() end function f2() end function f3() end");
  auto f1 = Function("f1"), f2 = Function("f2"), f3 = Function("f3");
  rich->SetOnClickLinkCallBack(f1);
  rich->SetOnClickLinkCallBack(f2);
  // The test's own handle reads as unset once the widget lets go, which makes the release visible
  // from outside.
  EXPECT_FALSE(f1.IsSet());
  EXPECT_TRUE(f2.IsSet());
  rich->RemoveOnClickLinkCallBackEvent();
  EXPECT_FALSE(f2.IsSet());
  rich->SetOnClickLinkCallBack(f3);
  auto layout = Function("on_layout");
  rich->layoutCallback = layout;
  // DestroyImmediate takes effect within the call, so both the link function and the layout
  // function can be checked at once, without a frame between.
  host::Object::DestroyImmediate(obj);
  EXPECT_FALSE(f3.IsSet());
  EXPECT_FALSE(layout.IsSet());
}

TEST_F(UGUIRichTextTest, FontByNameNowOrWhenItsBundleArrives) {
  auto arial = host::Font::GetBuiltin("Arial.ttf");
  ASSERT_TRUE(arial);
  voidDelegate pending;
  // Stands in for the font loader. The name "now" completes within the call; for others the
  // completion is kept, so the test decides when the bundle arrives. The font has to be registered
  // before done runs, because the completion looks it up by name.
  UGUIResCommon::Instance().GetFont = [&](const std::string& name, voidDelegate done) {
    if (name == "now") {
      UGUIResCommon::Instance().fonts["now"] = arial;
      done();
    } else {
      pending = std::move(done);
    }
    return UGUIResCommon::Instance().GetFontInstacne(name);
  };
  rich->SetFontName("now");
  EXPECT_EQ(rich->FontName(), arial->name());
  rich->SetContent("ab");
  EXPECT_EQ(rich->lines().size(), 1u);

  rich->SetFontName("later");
  EXPECT_EQ(rich->FontName(), arial->name());
  ASSERT_TRUE(pending);
  UGUIResCommon::Instance().fonts["later"] = arial;
  // Cleared by hand so that the flag seen afterwards can only have been set by the completion.
  rich->m_IsFontTextureDirty = false;
  pending();
  EXPECT_TRUE(rich->m_IsFontTextureDirty);
  EXPECT_EQ(rich->fontName, "later");
  // A name that never loads leaves no font: no lines.
  UGUIResCommon::Instance().fonts.erase("later");
  // Running the same completion again repeats the lookup by name. It now finds nothing, and the
  // font set a moment ago is dropped.
  pending();
  EXPECT_EQ(rich->FontName(), "");
  EXPECT_TRUE(rich->lines().empty());
}

TEST_F(UGUIRichTextTest, ItsFontsRebuiltTextureDirtiesTheText) {
  auto own = host::Font::GetBuiltin("Arial.ttf");
  ASSERT_TRUE(own);
  rich->SetFont(std::make_shared<HostRichTextFont>(own));
  rich->SetContent("ab");
  Frame();
  ASSERT_FALSE(rich->m_IsFontTextureDirty);
  const int rebuilds = own->textureRebuilds();
  // Large glyphs overflow the texture, which is packed anew.
  std::string all;
  for (char c = '!'; c <= '~'; ++c) all.push_back(c);
  // The size depends on the rebuilds counted so far: after 2 of them it asks for 152. A font
  // already rebuilt is thus asked for a different size.
  own->RequestCharactersInTexture(all, 150 + rebuilds);
  ASSERT_GT(own->textureRebuilds(), rebuilds);
  EXPECT_TRUE(rich->m_IsFontTextureDirty);
}

TEST_F(UGUIRichTextTest, ATemplatesSettingsReachItsCopies) {
  host::TemplateReader data(nlohmann::json::parse(R"({"m_Text": "ab", "m_FontSize": 0,
      "m_IsNeedOutLine": true, "m_OutLineColor": [1, 2, 3, 4], "m_Alignment": 4,
      "m_HorizontalOverflow": 1, "fontName": "title", "imgRaycast": true})"),
                            "rich", "UGUIRichText");
  rich->ReadTemplate(data);
  data.CheckUnread();
  EXPECT_TRUE(data.ok()) << data.error();
  auto copy = std::static_pointer_cast<UGUIRichText>(rich->Clone());
  EXPECT_EQ(copy->text(), "ab");
  // The template's size of 0 is raised to 1.
  EXPECT_EQ(copy->fontSize(), 1);
  EXPECT_TRUE(copy->isNeedOutLine());
  EXPECT_EQ(copy->outLineColor(), (host::Color32{1, 2, 3, 4}));
  EXPECT_EQ(copy->alignment(), USRTTextAnchor::MiddleCenter);
  EXPECT_EQ(copy->horizontalOverflow(), USRTHorizontalWrap::Overflow);
  EXPECT_EQ(copy->fontName, "title");
  EXPECT_TRUE(copy->imgRaycast);
  EXPECT_TRUE(copy->lines().empty()) << "a copy shares no lines";
  // Out of range: refused by name, the earlier value kept.
  host::TemplateReader bad(nlohmann::json::parse(R"({"m_Alignment": 9})"), "rich", "UGUIRichText");
  // Alignment 9 lies just past the last valid value, 8. The widget keeps the 4, MiddleCenter, that
  // the first template gave it.
  rich->ReadTemplate(bad);
  EXPECT_EQ(bad.error(),
            "object 'rich', component 'UGUIRichText', field 'm_Alignment': outside 0..8");
  EXPECT_EQ(rich->alignment(), USRTTextAnchor::MiddleCenter);
}

}  // namespace
}  // namespace orv
