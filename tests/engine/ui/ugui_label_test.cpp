/*
 * Tests the text label both directly from C++ and through its script bindings. Many checks turn on
 * timing: a change marks the vertices dirty, Frame() rebuilds them and completes deferred
 * destruction, and only then are meshes and component counts compared. Fonts arrive through the
 * GetFont hook, at once or later, while shadows, outlines and size fitting come from other
 * components on the label's object, which the label finds or adds. The Lua fixture registers the
 * types and runs scripts whose globals the test reads back.
 */
#include "engine/ui/ugui_label.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_res_common.h"
#include "host/lua/host_bindings.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/rect_transform.h"
#include "host/ui/shadow.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {

// Declared outside the unnamed namespace on purpose: inside it they would name different
// functions, local to this file, and would not link to the real ones.
void BindUGUITool(host::lua::Binder& b);
void BindUGUILabel(host::lua::Binder& b);
void BindTextEffect(host::lua::Binder& b);
void BindCSizeFitter(host::lua::Binder& b);
void BindUGUISizeFollow(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);
void BindUGUIToggle(host::lua::Binder& b);
void BindUGUISlider(host::lua::Binder& b);

namespace {

class UGUILabelTest : public test::UiWidgetFixture {
 protected:
  std::shared_ptr<UGUILabel> Label(const std::string& text = "Hello", int size = 20) {
    auto label = Widget<UGUILabel>("label");
    label->SetSize(300, 200);
    label->SetFontSizeValue(size);
    label->Setcontent(text);
    return label;
  }
  // The number of components of exactly type T on the label's object.
  template <typename T>
  static int Count(const UGUILabel& label) {
    // The match is on the exact type, since a dynamic_cast would also count derived classes.
    // Components already destroyed are skipped because the object's list may still hold them.
    int n = 0;
    for (const auto& c : label.sceneObject()->components())
      if (!c->destroyed() && typeid(*c) == typeid(T)) ++n;
    return n;
  }
  static std::shared_ptr<host::Font> FontNamed(const std::string& name) {
    // The bytes are the same font file for each name, so tests tell fonts apart by name and by
    // pointer and not by their glyphs.
    std::ifstream in(ORV_FONT_FILE, std::ios::binary);
    return host::Font::Create(
        name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
};

TEST_F(UGUILabelTest, LineHeightAndLineCountFollowTheFontSize) {
  struct Case {
    int size, line_height;
  };
  // The three values fit size times 1.1 rounded up: 10 gives 11, 11 gives 12.1 and so 13, and 20
  // gives 22.
  for (const Case& c : {Case{10, 11}, Case{11, 13}, Case{20, 22}}) {
    SCOPED_TRACE(c.size);
    auto label = Label("one", c.size);
    EXPECT_EQ(label->LineHeight(), c.line_height);
    host::Object::DestroyImmediate(label->gameObject());
  }
  auto label = Label("first\nsecond\nthird\nfourth", 11);
  const float height = label->TextHeight();
  EXPECT_GT(height, 3 * 11);
  // The count is derived from the height and not from the line breaks: the text height divided by
  // the line height of 13 for size 11, with the fraction cut off.
  EXPECT_EQ(label->LineCount(), static_cast<int>(height / 13.0f));
}

TEST_F(UGUILabelTest, TakesTheBuiltInFontWithoutOneAndFontsByNameThroughTheHook) {
  auto plain = Label();
  EXPECT_EQ(plain->FontName(), "Arial.ttf");

  // No hook: the name is kept and the font stays.
  plain->SetFontName("Fancy");
  EXPECT_EQ(plain->fontName, "Fancy");
  EXPECT_EQ(plain->FontName(), "Arial.ttf");

  std::vector<std::string> asked;
  std::vector<voidDelegate> pending;
  bool loaded = false;
  // While "loaded" is false the callback is kept for later and the registry has no font to return;
  // afterwards it runs before the hook returns. Each request is noted in "asked", which the end of
  // the test compares.
  UGUIResCommon::Instance().GetFont = [&](const std::string& name, voidDelegate done) {
    asked.push_back(name);
    if (loaded) {
      done();
    } else {
      pending.push_back(std::move(done));
    }
    return UGUIResCommon::Instance().GetFontInstacne(name);
  };
  auto fancy = FontNamed("Fancy");

  // Called back a frame later, once the font is registered.
  auto late = Label();
  auto gone = Label();
  late->SetFontName("Fancy");
  gone->SetFontName("Fancy");
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(late->FontName(), "Arial.ttf");
  Frame();
  // The font has to be in the registry before the callbacks run, because they only say that it is
  // ready.
  UGUIResCommon::Instance().fonts["Fancy"] = fancy;
  // The callback for this label is still waiting. The local pointer keeps the label object in
  // memory, so the late call reaches a destroyed label and must change nothing.
  host::Object::DestroyImmediate(gone->gameObject());
  for (auto& done : pending) done();
  EXPECT_EQ(late->font(), fancy);
  EXPECT_EQ(gone->FontName(), "Arial.ttf") << "a late call after destroy is ignored";

  // Called back at once; a name the registry lacks leaves no font.
  loaded = true;
  auto now = Label();
  now->SetFontName("Fancy");
  EXPECT_EQ(now->font(), fancy);
  // With a hook in place an unknown name clears the font, unlike the case without a hook above,
  // where the old font stays.
  now->SetFontName("Missing");
  EXPECT_EQ(now->font(), nullptr);
  EXPECT_EQ(now->FontName(), "");

  // A label created inactive with a font name asks for it when it wakes, and takes no built-in.
  auto go = host::SceneObject::Create("named");
  // Made inactive so that fontName can be set before the label wakes; on an active object the
  // label would wake during AddComponent, with no name yet.
  go->SetActive(false);
  go->transform()->SetParent(canvas_root_->transform(), false);
  auto named = go->AddComponent<UGUILabel>();
  named->fontName = "Fancy";
  go->SetActive(true);
  EXPECT_EQ(named->font(), fancy);
  // One entry for each request in order: late, gone, now twice, then named. The first label is
  // absent because no hook was installed when it asked.
  EXPECT_EQ(asked, (std::vector<std::string>{"Fancy", "Fancy", "Fancy", "Missing", "Fancy"}));
}

TEST_F(UGUILabelTest, EffectStyleAddsAndDestroysTheShadowAndOutline) {
  auto label = Label();
  EXPECT_EQ(label->EffectColor(), host::Color::black()) << "the default colour without effects";
  EXPECT_EQ(label->EffectDistance(), host::Vector2());

  label->SetEffectStyle(FontEffectStyle::Shadow);
  EXPECT_EQ(Count<host::Shadow>(*label), 1);
  label->SetEffectColor(host::Color::red());
  label->SetEffectDistance({3, -3});
  EXPECT_EQ(label->EffectColor(), host::Color::red());
  EXPECT_EQ(label->EffectDistance(), host::Vector2(3, -3));

  // The same value again adds and destroys nothing.
  const size_t components = label->sceneObject()->components().size();
  label->SetEffectStyle(FontEffectStyle::Shadow);
  Frame();
  EXPECT_EQ(label->sceneObject()->components().size(), components);
  EXPECT_EQ(Count<host::Shadow>(*label), 1);

  // The old effect goes and the new one comes, so a label never ends up with both; the frame lets
  // the destruction finish before counting.
  label->SetEffectStyle(FontEffectStyle::OutLine);
  Frame();
  EXPECT_EQ(Count<host::Shadow>(*label), 0);
  EXPECT_EQ(Count<host::Outline>(*label), 1);
  EXPECT_EQ(label->EffectStyle(), FontEffectStyle::OutLine);

  label->SetEffectStyle(FontEffectStyle::Normal);
  Frame();
  EXPECT_EQ(Count<host::Shadow>(*label) + Count<host::Outline>(*label), 0);
}

TEST_F(UGUILabelTest, OutlineOperationsGoThroughOneTextEffect) {
  auto label = Label();
  // The text is read as hex digits without a leading mark, and the first outline call also creates
  // the TextEffect that the lines below look up.
  label->SetOutLineColor("FF0000");
  EXPECT_EQ(label->OutlineColor, host::Color(1, 0, 0, 1));
  auto effect = label->GetComponent<TextEffect>();
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->GetOutLineColor(), host::Color(1, 0, 0, 1));

  // A failed parse hands on the parser's result.
  label->SetOutLineColor("not a colour");
  EXPECT_EQ(label->OutlineColor, host::Color(0, 0, 0, 0));

  label->SetColor(host::Color(0, 0, 1, 1));
  // The label's blue has to reach both ends of the effect's gradient, so that switching to the
  // effect does not change the colour of the text.
  label->SetEnableOutLine(true);
  label->OutLineWidth(3);
  label->SetOutLineColorByColor(host::Color::green());
  EXPECT_TRUE(effect->enableOutLine());
  EXPECT_EQ(effect->outLineWidth(), 3);
  EXPECT_EQ(effect->GetTopColor(), host::Color(0, 0, 1, 1));
  EXPECT_EQ(effect->bottomColor(), host::Color32(0, 0, 255, 255));
  EXPECT_EQ(effect->GetOutLineColor(), host::Color::green());
  EXPECT_EQ(label->sceneObject()->GetComponents<TextEffect>().size(), 1u);

  // A text effect already on the object is the one used.
  auto other = Widget<UGUILabel>("other");
  // Added before the label's first outline call, to show that the label looks for an existing
  // effect instead of adding a second one.
  auto own = PluginStaticFunction::AddTextEffect(other->gameObject());
  other->OutLineWidth(5);
  EXPECT_EQ(own->outLineWidth(), 5);
  EXPECT_EQ(other->sceneObject()->GetComponents<TextEffect>().size(), 1u);
}

TEST_F(UGUILabelTest, OneColorEffectOverridesTheColourAtEveryDirtyMark) {
  auto label = Label();
  auto effect = PluginStaticFunction::AddTextEffect(label->gameObject());
  effect->SetTopColor(host::Color::green());
  label->SetColor(host::Color::red());
  EXPECT_EQ(label->color(), host::Color::red()) << "two colours: the label keeps its own";

  effect->SetGradientType(GradientType::OneColor);
  // The override happens when the vertices are marked dirty, so the mark is set by hand here after
  // the gradient type changes.
  label->SetVerticesDirty();
  EXPECT_EQ(label->color(), host::Color::green());
  // A colour set afterwards dirties the vertices and gives way to the effect's colour again.
  label->SetColor(host::Color::blue());
  EXPECT_EQ(label->color(), host::Color::green());
}

TEST_F(UGUILabelTest, FitterSwitchesReachTheFitterWhenThereIsOne) {
  auto label = Label();
  // Without a fitter the switch is only remembered. A fitter added later does not pick it up:
  // after the vertical switch below, its horizontal scaling is still off.
  label->SetHorizontalFitter(true);
  EXPECT_TRUE(label->HorizontalFitter());
  EXPECT_FALSE(label->GetComponent<CSizeFitter>()) << "only the flag is recorded";

  auto fitter = PluginStaticFunction::AddCSizeFitter(label->gameObject());
  label->SetVerticalFitter(true);
  EXPECT_TRUE(fitter->VerticalScaling());
  EXPECT_FALSE(fitter->HorizontalScaling());
  // The fitted height follows the text as soon as it is set.
  EXPECT_FLOAT_EQ(label->rectTransform()->sizeDelta().y, label->TextHeight());
  // The fitted height must follow new text as well, here three lines in place of one.
  label->Setcontent("one\ntwo\nthree");
  Frame();
  EXPECT_FLOAT_EQ(label->rectTransform()->sizeDelta().y, label->TextHeight());
}

TEST_F(UGUILabelTest, ResizeAloneDoesNotRebuildAndDestroyedLabelIgnoresContent) {
  auto label = Label();
  Frame();
  // Starts from a rebuilt label, so that a dirty mark seen further down can only come from the
  // call just before it.
  ASSERT_FALSE(label->verticesDirty());
  label->SetSize(500, 100);
  EXPECT_FALSE(label->verticesDirty());
  label->SetSpacingX(0);
  EXPECT_FALSE(label->verticesDirty()) << "an equal spacing does nothing";
  label->SetSpacingX(2);
  EXPECT_TRUE(label->verticesDirty());
  EXPECT_EQ(label->SpacingX(), 2);

  // Setting a minimum size also turns best fit on, as the minimum has no effect without it.
  label->SetMinSize(8);
  EXPECT_TRUE(label->resizeTextForBestFit());
  EXPECT_EQ(label->resizeTextMinSize(), 8);

  // The local pointer still holds the label, so the call below reaches a destroyed object; the
  // text stays at the default that Label() gave it.
  host::Object::DestroyImmediate(label->gameObject());
  label->Setcontent("after");
  EXPECT_EQ(label->content(), "Hello");
}

class UGUILabelLuaTest : public UGUILabelTest {
 protected:
  void SetUp() override {
    UGUILabelTest::SetUp();
    {
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    // The host types go into the "host" table, while the math values and the widgets are bound
    // without one, which is why the scripts write UGUITool and FontEffectStyle with no prefix. The
    // lists go from general types to those built on them, such as graphic before text, and the
    // host types come before the widgets.
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind :
         {&host::BindObject, &host::BindSceneObject, &host::BindComponent, &host::BindTransform,
          &host::BindRectTransform, &host::BindFont, &host::BindCanvasRenderer, &host::BindGraphic,
          &host::BindMaskableGraphic, &host::BindImage, &host::BindText, &host::BindMeshEffects,
          &host::BindEvents, &host::BindControls}) {
      bind(h);
    }
    host::lua::Binder b(lua_.L());
    for (auto* bind : {&BindUGUITool, &BindUGUILabel, &BindTextEffect, &BindCSizeFitter,
                       &BindUGUISizeFollow, &BindUGUISprite, &BindUGUIToggle, &BindUGUISlider})
      bind(b);
  }
  void Run(const std::string& code) {
    std::string error;
    // A script error fails the test with Lua's message but does not stop it, so checks after a
    // failed script may fail as well.
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
  }
  template <typename T>
  T Global(const std::string& name) {
    lua_getglobal(lua_.L(), name.c_str());
    // The value is converted before the pop, while it is still on the stack; the pop then leaves
    // the stack as it was found.
    T v = host::lua::Stack<T>::Get(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return v;
  }
  host::lua::State lua_;
};

TEST_F(UGUILabelLuaTest, ScriptCreatesALabelAndReadsItsLinesAfterAFrame) {
  // Push leaves the object on the stack and lua_setglobal takes it off under the name the script
  // uses for its parent.
  host::lua::Stack<std::shared_ptr<host::SceneObject>>::Push(lua_.L(), canvas_root_);
  lua_setglobal(lua_.L(), "parent");
  Run(R"(
    label = UGUITool.CreateUIComponent("title", 1, parent)
    label:SetSize(200, 300)
    label.content = "one\ntwo\nthree"
    label.FontSize = 11
    label:SetEnableOutLine(true)
    label:OutLineWidth(2)
    label:SetOutLineColor("00FF00")
    label.EffectStyle = FontEffectStyle.Shadow
    font = label.FontName
  )");
  // The script is split in two around this frame: the first half sets the label up, the second
  // reads measurements once the text has been laid out.
  Frame();
  Run(R"(
    height = label.TextHeight
    lines = label.LineCount
    line_height = label.LineHeight
    outline = label.OutlineColor.g
    style = label.EffectStyle
  )");
  // The label was the first thing created under the canvas, so it is the first child. The type
  // number 1 is the one the script passed to CreateUIComponent.
  auto label = std::dynamic_pointer_cast<UGUILabel>(
      PluginStaticFunction::GetComponentEx(canvas_root_->transform()->children()[0], 1));
  ASSERT_TRUE(label);
  EXPECT_EQ(Global<std::string>("font"), "Arial.ttf");
  EXPECT_EQ(Global<double>("line_height"), 13);
  EXPECT_FLOAT_EQ(Global<double>("height"), label->TextHeight());
  EXPECT_EQ(Global<int>("lines"), static_cast<int>(label->TextHeight() / 13.0f));
  EXPECT_GE(Global<int>("lines"), 3);
  EXPECT_EQ(Global<double>("outline"), 1);
  EXPECT_EQ(Global<int>("style"), 2);
  // The outline copies made it into the drawn mesh: 20 vertices per glyph.
  const int glyphs = static_cast<int>(label->cachedTextGenerator().verts().size() / 4);
  // The generator gives four vertices for each glyph. The outline turns them into 20, five quads,
  // and the Shadow style doubles the whole: 10 glyphs would make 400 vertices.
  EXPECT_EQ(label->canvasRenderer()->vertexCount(), glyphs * 20 * 2);
}

TEST_F(UGUILabelLuaTest, ScriptsDriveTogglesSlidersAndSizeHelpers) {
  host::lua::Stack<std::shared_ptr<host::SceneObject>>::Push(lua_.L(), canvas_root_);
  lua_setglobal(lua_.L(), "parent");
  // Binding a toggle callback twice adds two listeners, but both call the function set last. One
  // change of isOn therefore adds 10 twice and never 1, which gives 20. The slider is initialized
  // before its callback is bound, and its single SetValue must report one change.
  Run(R"(
    changes = 0
    local toggle = UGUITool.CreateUIComponent("toggle", 7, parent)
    toggle:SetToggleCheckCallBack(function(on) changes = changes + 1; state = on end)
    toggle:SetToggleCheckCallBack(function(on) changes = changes + 10 end)
    toggle.isOn = true
    moved = 0
    local slider = UGUITool.CreateUIComponent("slider", 8, parent)
    slider:Initialized()
    slider:BindOnValueChangedCallBack(function() moved = moved + 1 end)
    slider:SetValue(0.25)
    fill = slider.FillSprite ~= nil
    value = slider:GetValue()
    local label = UGUITool.CreateUIComponent("label", 1, parent)
    local fitter = UGUITool.AddLayoutSizeFitter(label.gameObject)
    fitter.HorizontalScaling = true
    scaling = fitter.HorizontalScaling
  )");
  EXPECT_EQ(Global<int>("changes"), 20) << "two listeners, both calling the current function";
  EXPECT_EQ(Global<int>("moved"), 1);
  EXPECT_TRUE(Global<bool>("fill"));
  EXPECT_EQ(Global<double>("value"), 0.25);
  EXPECT_TRUE(Global<bool>("scaling"));
}

}  // namespace
}  // namespace orv
