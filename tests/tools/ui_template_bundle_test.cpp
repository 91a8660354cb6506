// Window templates written by orv-bundle and loaded by the engine: every interface component's
// settings arrive as written, and a bad template is refused whole, by the tool and by the loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/models/model_component_types.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/ui/gradient_three_color.h"
#include "engine/ui/mask_mesh_effect.h"
#include "engine/ui/outline_ex.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "engine/ui/ui_line_renderer.h"
#include "engine/ui/ui_particles.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/asset_types.h"
#include "host/assets/bundle_writer.h"
#include "host/image/image_codec.h"
#include "host/log/host_log.h"
#include "host/physics/world_component_types.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/image.h"
#include "host/ui/input_field.h"
#include "host/ui/layout_element.h"
#include "host/ui/mask.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/selectable.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"
#include "host/ui/toggle.h"
#include "host/ui/ui_component_types.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// One window with every interface component, each setting away from its default.
constexpr const char* kWindow = R"({"name": "w", "children": [
  {"name": "canvas", "rect": {"anchorMin": [0.1, 0.2], "anchorMax": [0.9, 0.8],
                              "pivot": [0, 1], "sizeDelta": [10, 20],
                              "anchoredPosition": [3, 4, 5]},
   "components": [
     {"type": "Canvas", "data": {"renderMode": 2, "planeDistance": 7, "sortingOrder": 12,
                                 "overrideSorting": true, "pixelPerfect": true,
                                 "additionalShaderChannels": 3}},
     {"type": "CanvasScaler", "data": {"uiScaleMode": 1, "referencePixelsPerUnit": 50, "referenceResolution": [640, 1138],
                                       "screenMatchMode": 1, "matchWidthOrHeight": 0.5,
                                       "physicalUnit": 2, "defaultSpriteDPI": 72}},
     {"type": "CanvasGroup", "data": {"alpha": 0.5, "interactable": false,
                                      "blocksRaycasts": false, "ignoreParentGroups": true}},
     {"type": "LayoutElement", "data": {"ignoreLayout": true, "minWidth": 1, "minHeight": 2,
                                        "preferredWidth": 3, "preferredHeight": 4,
                                        "flexibleWidth": 5, "flexibleHeight": 6,
                                        "layoutPriority": 7}},
     {"type": "Mask", "data": {"showMaskGraphic": false}}]},
  {"name": "image", "components": [{"type": "Image", "data": {
     "sprite": "face", "type": 3, "preserveAspect": true, "fillCenter": false, "fillMethod": 1,
     "fillAmount": 0.25, "fillClockwise": false, "fillOrigin": 1,
     "alphaHitTestMinimumThreshold": 0.5, "color": [1, 0, 0, 0.5], "raycastTarget": false,
     "maskable": false}}]},
  {"name": "raw", "components": [{"type": "RawImage", "data": {
     "texture": "pixels", "uvRect": [0, 0, 0.5, 0.5]}}]},
  {"name": "text", "components": [{"type": "Text", "data": {
     "text": "Hello", "font": "Arial.ttf", "fontSize": 22, "fontStyle": 1, "alignment": 4,
     "horizontalOverflow": 1, "verticalOverflow": 1, "lineSpacing": 1.5,
     "supportRichText": false, "resizeTextForBestFit": true, "resizeTextMinSize": 8,
     "resizeTextMaxSize": 30}}]},
  {"name": "button", "components": [{"type": "Image"}, {"type": "Button", "data": {
     "interactable": false, "transition": 2, "normalColor": [0, 1, 0],
     "pressedColor": [0, 0, 1, 1], "fadeDuration": 0.3, "pressedSprite": "face",
     "targetGraphic": "image"}}]},
  {"name": "toggle", "components": [{"type": "ToggleGroup", "data": {"allowSwitchOff": true}},
     {"type": "Toggle", "data": {"isOn": true, "graphic": "toggle/check", "group": "toggle"}}],
   "children": [{"name": "check", "components": [{"type": "Image"}]}]},
  {"name": "slider", "rect": {}, "components": [{"type": "Slider", "data": {
     "minValue": 10, "maxValue": 20, "wholeNumbers": true, "value": 15, "direction": 2,
     "fillRect": "slider/fill", "handleRect": "slider/handle"}}],
   "children": [{"name": "fill", "rect": {}}, {"name": "handle", "rect": {}}]},
  {"name": "input", "components": [{"type": "InputField", "data": {
     "text": "name", "characterLimit": 12, "readOnly": true, "textComponent": "input/shown"}}],
   "children": [{"name": "shown", "components": [{"type": "Text"}]}]},
  {"name": "scroll", "rect": {}, "components": [{"type": "ScrollRect", "data": {
     "content": "scroll/content", "viewport": "scroll", "horizontal": false,
     "movementType": 2, "elasticity": 0.2, "inertia": false, "decelerationRate": 0.5}}],
   "children": [{"name": "content", "rect": {}}]},
  {"name": "sprite", "components": [{"type": "UGUISprite", "data": {
     "mAtlasName": "common", "mSpriteName": "coin", "type": 1, "m_IsPolygon": true}}]},
  {"name": "label", "components": [{"type": "UGUILabel", "data": {
     "text": "Gold", "fontName": "title", "spacingX": 2, "effectStyle": 1,
     "OutlineColor": [1, 1, 0, 1], "horizontalFitter": true}}]},
  {"name": "ubutton", "components": [{"type": "UGUIButton", "data": {
     "ClickInterval": 0.5, "m_ZoomRatio": 0.8, "enableScale": false, "transition": 2}}]},
  {"name": "utexture", "components": [{"type": "UGUITexture", "data": {
     "TextureAsset": "icons", "TextureName": "hero"}}]},
  {"name": "uslider", "components": [{"type": "UGUISlider", "data": {
     "mHandleSliderArea": false, "value": 0.5}}]},
  {"name": "utoggle", "components": [{"type": "UGUIToggle", "data": {"isOn": true}}]},
  {"name": "uinput", "components": [{"type": "UGUIInput", "data": {"characterLimit": 4}}]},
  {"name": "particles", "components": [{"type": "UIParticles", "data": {
     "m_Scale": 2, "m_RenderMode": 1, "m_IgnoreTimescale": true}}]},
  {"name": "rich", "components": [{"type": "UGUIRichText", "data": {
     "m_Text": "[b]x[/b]", "m_FontSize": 30, "m_TColor": [10, 20, 30, 255]}}]},
  {"name": "effects", "components": [{"type": "UGUILabel"},
     {"type": "TextEffect", "data": {"m_GradientType": 2, "m_TopColor": [1, 2, 3, 4],
                                     "m_OutLineWidth": 2, "m_EnableOutLine": true}},
     {"type": "OutlineEx", "data": {"OutlineColor": [0, 0, 1, 1], "OutlineWidth": 3}},
     {"type": "GradientThreeColor", "data": {"colorTop": [1, 1, 1, 1],
                                             "MultiplyTextColor": true}},
     {"type": "UIDepth", "data": {"Depth": 5, "IsUI": false}},
     {"type": "UGUIWidget", "data": {"mMaxUGUIDepth": 100}}]},
  {"name": "mask", "components": [{"type": "Image"}, {"type": "MaskMeshEffect", "data": {
     "_PolygonMesh": true, "_Radius": 4, "_Segments": 12, "_Vertexs": [[0, 0], [1, 0], [0, 1]]}}]},
  {"name": "line", "components": [{"type": "UILineRenderer", "data": {
     "liminaValue": 0.5, "pointList": [[0, 0, 0], [1, 2, 3]]}}]}
]})";

// Carries a window template from JSON text to live objects. SetUp prepares the component types and
// the picture files, Bundle writes the window beside them and runs the tool, Out names the result,
// and On finds a component in a loaded window. The loader test at the end uses Out but writes its
// bundle without the tool.
class UITemplateBundle : public ::testing::Test {
 protected:
  // The registrations serve the loading done in this process; orv-bundle runs as a process of its
  // own and gets nothing from them. They come before any bundle is opened, because a template
  // names its components by type text such as \"Image\" or \"UGUILabel\".
  void SetUp() override {
    host::RegisterUIComponentTypes();
    host::RegisterWorldComponentTypes();
    RegisterUIWidgetTypes();
    RegisterListComponentTypes();
    RegisterEffectComponentTypes();
    RegisterModelComponentTypes();
    // 64 bytes are 4 x 4 pixels of four bytes each, so a change of size must change the byte count
    // with it.
    host::image::Image picture{4, 4, std::vector<uint8_t>(64, 200)};
    dir_.Write("in/pixels.png", host::image::EncodePng(picture));
    // The sprite covers just 2 x 2 of the 4 x 4 picture. A sprite that ignored its rect and took
    // the whole texture would therefore show up as width 4 instead of 2.
    dir_.Write("in/face.json", R"({"texture": "pixels", "rect": [0, 0, 2, 2]})");
  }

  // Runs orv-bundle on a folder with the window `text`.
  test::CommandResult Bundle(const std::string& text) {
    // Each call overwrites the same two files, so a test can bundle many windows in turn while the
    // picture and sprite from SetUp stay in place.
    dir_.Write("in/w.json", text);
    // The window comes first although it uses \"face\", and \"face\" uses \"pixels\", so
    // references point forward in the list and must not depend on entry order. The position also
    // fixes the text \"asset 1 'w'\" that the refusal test looks for.
    dir_.Write("in/manifest.json", R"({"assets": [
        {"name": "w", "type": "template", "file": "w.json"},
        {"name": "pixels", "type": "texture", "file": "pixels.png"},
        {"name": "face", "type": "sprite", "file": "face.json"}]})");
    // The tool takes the input folder and then the output file. The output lies beside \"in\", not
    // inside it, so it never mixes with the sources.
    return test::RunCommand(ORV_BUNDLE_BIN, {(dir_.path() / "in").string(), Out()});
  }
  std::string Out() const { return (dir_.path() / "w.assetpk").string(); }

  // The path starts below the root and leaves out the root's own name: \"toggle/check\", not
  // \"w/toggle/check\". The result is null both when no object has that path and when the object
  // lacks a T, so a null alone doesn't tell which of the two went wrong.
  template <typename T>
  static std::shared_ptr<T> On(const std::shared_ptr<host::SceneObject>& root,
                               const std::string& path) {
    auto t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }

  // Every test gets a new fixture and with it a new folder, so Out() doesn't exist until the test
  // itself has produced it.
  test::TempDir dir_;
};

// Follows one window through the whole path: the tool writes it, the loader builds a template,
// Instantiate copies that, and the checks read the copy. A setting lost at any of these steps
// fails here. When a component gains a setting, add it to kWindow with a value other than its
// default, or the check would pass even if the setting were dropped.
TEST_F(UITemplateBundle, EveryComponentTakesItsSettingsFromTheBundle) {
  // The ASSERTs up to the template guard what follows: without a bundle and a template there is
  // nothing to copy, and the later lines would use null pointers.
  test::CommandResult r = Bundle(kWindow);
  ASSERT_EQ(r.status, 0) << r.err;
  auto bundle = host::AssetBundle::LoadFromFile(Out());
  ASSERT_TRUE(bundle);
  auto tpl = bundle->LoadAsset<host::SceneObject>("w");
  ASSERT_TRUE(tpl);
  // The copy a window gets: the settings and the references between its parts come along.
  auto w = host::Object::Instantiate(tpl);

  auto rect = On<host::RectTransform>(w, "canvas");
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->anchorMin(), host::Vector2(0.1f, 0.2f));
  EXPECT_EQ(rect->anchorMax(), host::Vector2(0.9f, 0.8f));
  EXPECT_EQ(rect->pivot(), host::Vector2(0, 1));
  EXPECT_EQ(rect->sizeDelta(), host::Vector2(10, 20));
  // The position is written with three numbers, so it is read back through the 3D accessor; the
  // plain two-number one could not show whether the 5 arrived.
  EXPECT_EQ(rect->anchoredPosition3D(), host::Vector3(3, 4, 5));
  auto canvas = On<host::Canvas>(w, "canvas");
  // Enum settings are stored as numbers, and these checks tie each number to its enumerator, here
  // 2 to WorldSpace. Reordering such an enum would change the meaning of templates already
  // written.
  EXPECT_EQ(canvas->renderMode(), host::RenderMode::WorldSpace);
  EXPECT_EQ(canvas->planeDistance(), 7);
  EXPECT_EQ(canvas->sortingOrder(), 12);
  // Joined with && the check needs both flags to be true. Where flags must be off, as for the
  // group below, they are joined with || under EXPECT_FALSE, so a single flag left on fails it.
  EXPECT_TRUE(canvas->overrideSorting() && canvas->pixelPerfect());
  EXPECT_EQ(canvas->additionalShaderChannels(), 3);
  auto scaler = On<host::CanvasScaler>(w, "canvas");
  EXPECT_EQ(scaler->uiScaleMode(), host::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referencePixelsPerUnit(), 50);
  // The Canvas entry in the JSON doesn't set this value. It comes from the CanvasScaler on the
  // same object, so the 50 shows that the scaler's setting took effect and was not merely stored.
  EXPECT_EQ(canvas->referencePixelsPerUnit(), 50) << "set by its scaler";
  EXPECT_EQ(scaler->referenceResolution(), host::Vector2(640, 1138));
  EXPECT_EQ(scaler->screenMatchMode(), host::CanvasScaler::ScreenMatchMode::Expand);
  EXPECT_EQ(scaler->matchWidthOrHeight(), 0.5f);
  EXPECT_EQ(scaler->physicalUnit(), host::CanvasScaler::Unit::Inches);
  EXPECT_EQ(scaler->defaultSpriteDPI(), 72);
  auto group = On<host::CanvasGroup>(w, "canvas");
  EXPECT_EQ(group->alpha(), 0.5f);
  EXPECT_FALSE(group->interactable() || group->blocksRaycasts());
  EXPECT_TRUE(group->ignoreParentGroups());
  auto layout = On<host::LayoutElement>(w, "canvas");
  EXPECT_TRUE(layout->ignoreLayout());
  // Six different values in one comparison reveal two settings swapped with each other, which
  // equal values would hide. The extra parentheses are needed because the preprocessor would
  // otherwise split the braced lists at their commas into separate macro arguments.
  EXPECT_EQ((std::vector<float>{layout->minWidth(), layout->minHeight(), layout->preferredWidth(),
                                layout->preferredHeight(), layout->flexibleWidth(),
                                layout->flexibleHeight()}),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(layout->layoutPriority(), 7);
  EXPECT_FALSE(On<host::Mask>(w, "canvas")->showMaskGraphic());

  auto image = On<host::Image>(w, "image");
  ASSERT_TRUE(image);
  // A sprite is given by entry name, so it must be resolved to an object before its name and size
  // can be read; the ASSERT stops the test if that failed.
  ASSERT_TRUE(image->sprite());
  EXPECT_EQ(image->sprite()->name(), "face");
  EXPECT_EQ(image->sprite()->rect().width, 2);
  // Type 3 is Filled. The same setting with 1 gives Sliced on the UGUISprite further down, and the
  // refusal test shows that 7 is turned away as outside 0..3.
  EXPECT_EQ(image->type(), host::Image::Type::Filled);
  EXPECT_TRUE(image->preserveAspect());
  EXPECT_FALSE(image->fillCenter());
  EXPECT_EQ(image->fillMethod(), host::Image::FillMethod::Vertical);
  EXPECT_EQ(image->fillAmount(), 0.25f);
  EXPECT_FALSE(image->fillClockwise());
  EXPECT_EQ(image->fillOrigin(), 1);
  EXPECT_EQ(image->alphaHitTestMinimumThreshold(), 0.5f);
  EXPECT_EQ(image->color(), host::Color(1, 0, 0, 0.5f));
  EXPECT_FALSE(image->raycastTarget() || image->maskable());
  auto raw = On<host::RawImage>(w, "raw");
  ASSERT_TRUE(raw->texture());
  // RawImage refers to the texture entry itself, so the full width of 4 is expected here, against
  // 2 for the sprite cut from it.
  EXPECT_EQ(raw->texture()->width(), 4);
  EXPECT_EQ(raw->uvRect().width, 0.5f);
  auto text = On<host::Text>(w, "text");
  EXPECT_EQ(text->text(), "Hello");
  // Only the presence of a font is checked, since \"Arial.ttf\" is not an entry of this bundle and
  // has to be found by name elsewhere.
  EXPECT_TRUE(text->font());
  EXPECT_EQ(text->fontSize(), 22);
  EXPECT_EQ(text->fontStyle(), host::FontStyle::Bold);
  EXPECT_EQ(text->alignment(), host::TextAnchor::MiddleCenter);
  EXPECT_EQ(text->horizontalOverflow(), host::HorizontalWrapMode::Overflow);
  EXPECT_EQ(text->verticalOverflow(), host::VerticalWrapMode::Overflow);
  EXPECT_EQ(text->lineSpacing(), 1.5f);
  EXPECT_FALSE(text->supportRichText());
  EXPECT_TRUE(text->resizeTextForBestFit());
  EXPECT_EQ(text->resizeTextMinSize(), 8);
  EXPECT_EQ(text->resizeTextMaxSize(), 30);

  auto button = On<host::Button>(w, "button");
  EXPECT_FALSE(button->interactable());
  EXPECT_EQ(button->transition(), host::Selectable::Transition::SpriteSwap);
  // The JSON gives this colour as [0, 1, 0] without alpha, which must arrive as alpha 1.
  // pressedColor is written with all four numbers, so both accepted forms are covered; two numbers
  // are refused, as the test below shows.
  EXPECT_EQ(button->colors().normalColor, host::Color(0, 1, 0, 1));
  EXPECT_EQ(button->colors().pressedColor, host::Color(0, 0, 1, 1));
  // 0.3 has no exact binary form, so this exact comparison holds only if the loaded value is
  // rounded to the same float as the literal. Keep the f suffix: against the double 0.3 it would
  // fail.
  EXPECT_EQ(button->colors().fadeDuration, 0.3f);
  // The button and the image both name \"face\" and must end up with the same sprite object, so an
  // entry used twice is not built twice.
  EXPECT_EQ(button->spriteState().pressedSprite, image->sprite());
  EXPECT_EQ(button->targetGraphic(), image) << "the copy's image, not the template's";
  auto toggle = On<host::Toggle>(w, "toggle");
  EXPECT_TRUE(toggle->isOn());
  // Paths to other parts count from the template root even when the target is a child of the
  // component's own object, hence \"toggle/check\" and not \"check\".
  EXPECT_EQ(toggle->graphic(), On<host::Image>(w, "toggle/check"));
  // Here the path leads back to the object that carries the Toggle, so a component may refer to a
  // neighbour on its own object.
  EXPECT_EQ(toggle->group(), On<host::ToggleGroup>(w, "toggle"));
  EXPECT_TRUE(toggle->group()->allowSwitchOff());
  auto slider = On<host::Slider>(w, "slider");
  EXPECT_EQ(slider->minValue(), 10);
  EXPECT_EQ(slider->maxValue(), 20);
  EXPECT_TRUE(slider->wholeNumbers());
  // 15 is a whole number inside 10..20, so neither the limits nor wholeNumbers give a reason to
  // alter it, and it must come through exactly.
  EXPECT_EQ(slider->value(), 15);
  EXPECT_EQ(slider->direction(), host::Slider::Direction::BottomToTop);
  // The slider hands out plain pointers for its rects, hence the get(); the ScrollRect below is
  // compared with the shared pointers directly.
  EXPECT_EQ(slider->fillRect(), On<host::RectTransform>(w, "slider/fill").get());
  EXPECT_EQ(slider->handleRect(), On<host::RectTransform>(w, "slider/handle").get());
  auto input = On<host::InputField>(w, "input");
  EXPECT_EQ(input->text(), "name");
  EXPECT_EQ(input->characterLimit(), 12);
  EXPECT_TRUE(input->readOnly());
  ASSERT_EQ(input->textComponent(), On<host::Text>(w, "input/shown"));
  // The Text on \"input/shown\" has no data of its own in the JSON. Its \"name\" can only have
  // come from the InputField, which shows that the link to the text component works and doesn't
  // just point at the right object.
  EXPECT_EQ(input->textComponent()->text(), "name");
  auto scroll = On<host::ScrollRect>(w, "scroll");
  EXPECT_EQ(scroll->content(), On<host::RectTransform>(w, "scroll/content"));
  // The viewport is the scroll object itself, while the content is its child.
  EXPECT_EQ(scroll->viewport(), On<host::RectTransform>(w, "scroll"));
  EXPECT_FALSE(scroll->horizontal() || scroll->inertia());
  // Not set in the JSON, so this is the default, and it shows that switching horizontal off leaves
  // the other axis alone.
  EXPECT_TRUE(scroll->vertical());
  EXPECT_EQ(scroll->movementType(), host::ScrollRect::MovementType::Clamped);
  EXPECT_EQ(scroll->elasticity(), 0.2f);
  EXPECT_EQ(scroll->decelerationRate(), 0.5f);

  auto sprite = On<UGUISprite>(w, "sprite");
  // Atlas and sprite names on the engine's widgets are kept as text. Unlike the sprite of an
  // Image, they need no matching entry in the bundle: \"common\" and \"coin\" are not in it, and
  // the tool still accepts the window.
  EXPECT_EQ(sprite->mAtlasName, "common");
  EXPECT_EQ(sprite->mSpriteName, "coin");
  EXPECT_EQ(sprite->type(), host::Image::Type::Sliced);
  EXPECT_TRUE(sprite->IsPolygon());
  auto label = On<UGUILabel>(w, "label");
  EXPECT_EQ(label->text(), "Gold");
  EXPECT_EQ(label->fontName, "title");
  EXPECT_EQ(label->spacingX, 2);
  EXPECT_EQ(label->effectStyle, FontEffectStyle::OutLine);
  EXPECT_EQ(label->OutlineColor, host::Color(1, 1, 0, 1));
  EXPECT_TRUE(label->horizontalFitter);
  auto ubutton = On<UGUIButton>(w, "ubutton");
  EXPECT_EQ(ubutton->ClickInterval, 0.5f);
  EXPECT_EQ(ubutton->m_ZoomRatio, 0.8f);
  EXPECT_FALSE(ubutton->enableScale);
  // UGUIButton also takes the settings of the host's selectable, here the same transition number 2
  // as the plain Button above, next to fields of its own such as ClickInterval.
  EXPECT_EQ(ubutton->transition(), host::Selectable::Transition::SpriteSwap);
  auto utexture = On<UGUITexture>(w, "utexture");
  EXPECT_EQ(utexture->TextureAsset, "icons");
  EXPECT_EQ(utexture->TextureName, "hero");
  auto uslider = On<UGUISlider>(w, "uslider");
  EXPECT_FALSE(uslider->mHandleSliderArea);
  // The widget is given no range, and 0.5 is expected back unchanged, so a test value placed here
  // has to fit the default limits.
  EXPECT_EQ(uslider->value(), 0.5f);
  EXPECT_TRUE(On<UGUIToggle>(w, "utoggle")->isOn());
  EXPECT_EQ(On<UGUIInput>(w, "uinput")->characterLimit(), 4);
  auto particles = On<UIParticles>(w, "particles");
  EXPECT_EQ(particles->m_Scale, 2);
  EXPECT_EQ(static_cast<int>(particles->RenderMode()), 1);
  EXPECT_TRUE(particles->m_IgnoreTimescale);
  auto rich = On<UGUIRichText>(w, "rich");
  EXPECT_EQ(rich->text(), "[b]x[/b]");
  EXPECT_EQ(rich->fontSize(), 30);
  auto effect = On<TextEffect>(w, "effects");
  EXPECT_EQ(effect->GetGradientType(), GradientType::ThreeColor);
  // TextEffect colours are written as byte channels, so [1, 2, 3, 4] has to equal the converted
  // Color32. Colours such as OutlineColor just below use fractions from 0 to 1 instead; mixing up
  // the two scales in a template gives a very different colour.
  EXPECT_EQ(effect->GetTopColor(), host::Color(host::Color32{1, 2, 3, 4}));
  EXPECT_EQ(effect->outLineWidth(), 2);
  EXPECT_TRUE(effect->enableOutLine());
  // The object \"effects\" carries six components at once, and each is looked up by its type, so
  // these checks also show that neighbours on one object don't take each other's settings.
  auto outline = On<OutlineEx>(w, "effects");
  EXPECT_EQ(outline->OutlineColor, host::Color(0, 0, 1, 1));
  EXPECT_EQ(outline->OutlineWidth, 3);
  auto gradient = On<UI::Extension::GradientThreeColor>(w, "effects");
  EXPECT_EQ(gradient->colorTop, host::Color(1, 1, 1, 1));
  EXPECT_TRUE(gradient->MultiplyTextColor);
  EXPECT_EQ(On<UIDepth>(w, "effects")->Depth, 5);
  EXPECT_FALSE(On<UIDepth>(w, "effects")->IsUI);
  EXPECT_EQ(On<UGUIWidget>(w, "effects")->mMaxUGUIDepth, 100);
  auto mask = On<MaskMeshEffect>(w, "mask");
  EXPECT_TRUE(mask->_PolygonMesh);
  EXPECT_EQ(mask->_Radius, 4);
  EXPECT_EQ(mask->_Segments, 12);
  // The points come from nested [x, y] pairs, and comparing the whole vector checks their number
  // and order as well as their values.
  EXPECT_EQ(mask->_Vertexs, (std::vector<host::Vector2>{{0, 0}, {1, 0}, {0, 1}}));
  auto line = On<UILineRenderer>(w, "line");
  EXPECT_EQ(line->LiminaValue(), 0.5f);
  // The copy is taken down first and the bundle after it, because parts of the copy use the sprite
  // and the texture that came from the bundle.
  host::Object::DestroyImmediate(w);
  bundle->Unload(true);
}

// Before, a wrong field was dropped in silence and the window came up at its defaults.
TEST_F(UITemplateBundle, ABadTemplateIsRefusedWithOneLineAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* components;  // of the object "w/part"
    // The message locates the fault by object, component and field. The object path includes the
    // root, as in 'w/part', whereas paths written inside the settings leave it out, as in 'part'.
    const char* message;
  } cases[] = {
      {"unknown field", R"([{"type": "Image", "data": {"colour": [1, 1, 1]}}])",
       "object 'w/part', component 'Image', field 'colour': unknown field"},
      {"wrong kind", R"([{"type": "Text", "data": {"fontSize": "big"}}])",
       "object 'w/part', component 'Text', field 'fontSize': not a whole number"},
      {"out of range", R"([{"type": "Image", "data": {"type": 7}}])",
       "object 'w/part', component 'Image', field 'type': outside 0..3"},
      {"colour short", R"([{"type": "UGUILabel", "data": {"color": [1, 1]}}])",
       "object 'w/part', component 'UGUILabel', field 'color': not a colour [r, g, b, a]"},
      {"missing sprite", R"([{"type": "Image", "data": {"sprite": "none"}}])",
       "object 'w/part', component 'Image', field 'sprite': the bundle has no sprite 'none'"},
      {"missing path", R"([{"type": "Toggle", "data": {"graphic": "nowhere"}}])",
       "object 'w/part', component 'Toggle', field 'graphic': no object 'nowhere' below the "
       "template root"},
      {"path of another kind", R"([{"type": "InputField", "data": {"textComponent": "part"}}])",
       "object 'w/part', component 'InputField', field 'textComponent': object 'part' has no Text"},
      {"engine widget", R"([{"type": "UGUISprite", "data": {"mSpriteName": 3}}])",
       "object 'w/part', component 'UGUISprite', field 'mSpriteName': not a text"},
      {"panel control", R"([{"type": "UGUIPanel", "data": {"controls": [{"name": "a"}]}}])",
       "object 'w/part', component 'UGUIPanel', field 'controls': a control lacks its name or "
       "type"},
      {"panel field", R"([{"type": "UGUIPanel", "data": {"atlas": ["a"]}}])",
       "object 'w/part', component 'UGUIPanel', field 'atlas': unknown field"},
      {"atlas field", R"([{"type": "UGUIAtlas", "data": {"m_AtlasNam": "a"}}])",
       "object 'w/part', component 'UGUIAtlas', field 'm_AtlasNam': unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the case's component list into a window with a single child, so \"w/part\" is the
    // object each message has to name. With nothing else in the window, the one error can only
    // come from that list.
    const std::string text = std::string(R"({"name": "w", "children": [{"name": "part",
        "components": )") + c.components +
                             "}]}";
    test::CommandResult r = Bundle(text);
    EXPECT_EQ(r.status, 1);
    // Exactly one line is required, so neither a follow-up error nor a warning may be added. An
    // ASSERT here ends the whole test, and the cases after it don't run.
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    // The tool puts the entry's number and name in front of the template's own message, so the
    // prefix and the message are looked for separately.
    EXPECT_NE(r.err.find("asset 1 'w': "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // All cases share this output path and each is expected to fail, so the file must still be
    // absent after every one of them. A case that succeeded would leave it there and fail the
    // later ones too.
    EXPECT_FALSE(fs::exists(Out()));
  }
}

// The engine's own loader refuses a bad template the same way: one error line, no object.
TEST_F(UITemplateBundle, TheLoaderRefusesABadTemplateWhole) {
  // The bundle is written through WriteBundle because orv-bundle would refuse this template and
  // leave nothing to load. WriteBundle accepts the bytes without objecting to the bad field, so
  // the refusal is left to the loader.
  std::vector<host::BundleAssetSource> assets(1);
  assets[0].name = "w";
  assets[0].type = "template";
  assets[0].file = "w.json";
  // The sound child comes before the faulty one on purpose: a loader that builds objects as it
  // reads would already have made \"good\" when it meets the fault in \"bad\", and must then take
  // it away again.
  const std::string text = R"({"name": "w", "children": [
      {"name": "good", "components": [{"type": "Image", "data": {"fillAmount": 0.5}}]},
      {"name": "bad", "components": [{"type": "Slider", "data": {"value": true}}]}]})";
  assets[0].bytes.assign(text.begin(), text.end());
  std::string error;
  ASSERT_TRUE(host::WriteBundle(Out(), assets, &error)) << error;
  std::vector<std::string> errors;
  // Subscribed before the file is opened, so errors from opening it and from LoadAsset are counted
  // alike. Other kinds of log message are ignored.
  const int id = host::HostLog::Subscribe([&](std::string_view m, std::string_view, auto type) {
    if (type == host::LogType::Error) errors.emplace_back(m);
  });
  auto bundle = host::AssetBundle::LoadFromFile(Out());
  ASSERT_TRUE(bundle);
  // Opening the bundle succeeds and only the request for \"w\" gives null, so a bad template
  // doesn't make the bundle itself unusable.
  EXPECT_FALSE(bundle->LoadAsset("w"));
  host::HostLog::Unsubscribe(id);
  ASSERT_EQ(errors.size(), 1u);
  // The value was written as true, and the loader must not read it as the number 1.
  EXPECT_NE(errors[0].find("object 'w/bad', component 'Slider', field 'value': not a number"),
            std::string::npos)
      << errors[0];
  // The returned null says nothing about leftovers, so the live images are searched for the child
  // that was sound. The name \"good\" is used by no other window here; reusing it elsewhere could
  // make this check fail for the wrong reason.
  for (const auto& image : host::Object::LiveObjects<host::Image>())
    EXPECT_NE(image->name(), "good") << "nothing of the refused template is left";
  bundle->Unload(true);
}

}  // namespace
}  // namespace orv
