// What the scripts see of the drawn interface: canvas renderers, graphics, images, raw images,
// texts, both masks and the shadow and outline effects.
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/image.h"
#include "host/ui/mask.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/shadow.h"
#include "host/ui/text.h"

namespace orv::host {
namespace {

// Free functions used as property getters, with the object as their parameter. They return by
// value where a getter such as Graphic::color() returns a reference, so the caller gets a copy:
// changing a field of that copy leaves the component as it was, and the whole value has to be
// assigned back through the setter.
Color RendererColor(const CanvasRenderer& r) { return r.GetColor(); }
Color GraphicColor(const Graphic& g) { return g.color(); }
std::shared_ptr<Sprite> ImageSprite(const Image& i) { return i.sprite(); }
std::shared_ptr<Sprite> ImageOverride(const Image& i) { return i.overrideSprite(); }
std::shared_ptr<Texture2D> RawTexture(const RawImage& r) { return r.texture(); }
Rect RawUv(const RawImage& r) { return r.uvRect(); }
std::shared_ptr<Font> TextFont(const Text& t) { return t.font(); }
std::string TextString(const Text& t) { return t.text(); }
// The four preferred sizes are bound below without a setter, so they are read-only for scripts.
float ImagePreferredWidth(const Image& i) { return i.preferredWidth(); }
float ImagePreferredHeight(const Image& i) { return i.preferredHeight(); }
float TextPreferredWidth(const Text& t) { return t.preferredWidth(); }
float TextPreferredHeight(const Text& t) { return t.preferredHeight(); }
Color EffectColor(const Shadow& s) { return s.effectColor(); }
Vector2 EffectDistance(const Shadow& s) { return s.effectDistance(); }

}  // namespace

// Colour can be read in two ways, but the `color` property has no setter, so writing it takes
// SetColor. `absoluteDepth` is also read-only: Graphic::UpdateDrawOrder assigns it, and a script's
// value would be overwritten there.
void BindCanvasRenderer(lua::Binder& b) {
  b.Class<CanvasRenderer>("CanvasRenderer")
      .Base<Component>()
      .Method<&CanvasRenderer::GetColor>("GetColor")
      .Method<&CanvasRenderer::SetColor>("SetColor")
      .Method<&CanvasRenderer::GetAlpha>("GetAlpha")
      .Method<&CanvasRenderer::SetAlpha>("SetAlpha")
      .Method<&CanvasRenderer::Clear>("Clear")
      .Property<&RendererColor>("color")
      .Property<&CanvasRenderer::cull, &CanvasRenderer::SetCull>("cull")
      .Property<&CanvasRenderer::absoluteDepth>("absoluteDepth")
      .Property<&CanvasRenderer::vertexCount>("vertexCount")
      .Property<&CanvasRenderer::hasRectClipping>("hasRectClipping");
}

// Writing `color` goes through SetColor, so it is counted even when the value is unchanged.
// Reading `material` yields the default when none is set; assigning that result back stores it as
// the graphic's own material, and a subclass's default no longer applies until null is set. The
// getters that are virtual in Graphic still reach a subclass's override through these member
// pointers. The dirty methods do nothing while the graphic is inactive.
void BindGraphic(lua::Binder& b) {
  b.Class<Graphic>("Graphic")
      .Base<Component>()
      .Property<&GraphicColor, &Graphic::SetColor>("color")
      .Property<&Graphic::raycastTarget, &Graphic::SetRaycastTarget>("raycastTarget")
      .Property<&Graphic::material, &Graphic::SetMaterial>("material")
      .Property<&Graphic::defaultMaterial>("defaultMaterial")
      .Property<&Graphic::materialForRendering>("materialForRendering")
      .Property<&Graphic::mainTexture>("mainTexture")
      .Property<&Graphic::depth>("depth")
      .Property<&Graphic::canvas>("canvas")
      .Property<&Graphic::canvasRenderer>("canvasRenderer")
      .Method<&Graphic::SetAllDirty>("SetAllDirty")
      .Method<&Graphic::SetVerticesDirty>("SetVerticesDirty")
      .Method<&Graphic::SetMaterialDirty>("SetMaterialDirty")
      .Method<&Graphic::SetLayoutDirty>("SetLayoutDirty");
}

// Scripts may switch `maskable`, while `stencilDepth` is only reported.
void BindMaskableGraphic(lua::Binder& b) {
  b.Class<MaskableGraphic>("MaskableGraphic")
      .Base<Graphic>()
      .Property<&MaskableGraphic::maskable, &MaskableGraphic::SetMaskable>("maskable")
      .Property<&MaskableGraphic::stencilDepth>("stencilDepth");
}

// The enum tables are literals, so nothing here ties them to the C++ values; a renumbering has to
// be made in both places. `fillOrigin` is a single property, and the table to read it with depends
// on the fill method: 1 is Right for Horizontal, Top for Vertical, TopLeft for Radial90, Left for
// Radial180 and Right for Radial360. A script that changes the method should therefore set the
// origin as well.
void BindImage(lua::Binder& b) {
  b.Class<Image>("Image")
      .Base<MaskableGraphic>()
      .Property<&ImageSprite, &Image::SetSprite>("sprite")
      .Property<&ImageOverride, &Image::SetOverrideSprite>("overrideSprite")
      .Property<&Image::type, &Image::SetType>("type")
      .Property<&Image::preserveAspect, &Image::SetPreserveAspect>("preserveAspect")
      .Property<&Image::fillCenter, &Image::SetFillCenter>("fillCenter")
      .Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod")
      .Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
      .Property<&Image::fillClockwise, &Image::SetFillClockwise>("fillClockwise")
      .Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
      .Property<&Image::alphaHitTestMinimumThreshold, &Image::SetAlphaHitTestMinimumThreshold>(
          "alphaHitTestMinimumThreshold")
      .Property<&Image::hasBorder>("hasBorder")
      .Property<&Image::pixelsPerUnit>("pixelsPerUnit")
      .Property<&ImagePreferredWidth>("preferredWidth")
      .Property<&ImagePreferredHeight>("preferredHeight")
      .Method<&Image::SetNativeSize>("SetNativeSize")
      .Enum("Type", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}})
      .Enum(
          "FillMethod",
          {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}})
      .Enum("OriginHorizontal", {{"Left", 0}, {"Right", 1}})
      .Enum("OriginVertical", {{"Bottom", 0}, {"Top", 1}})
      .Enum("Origin90", {{"BottomLeft", 0}, {"TopLeft", 1}, {"TopRight", 2}, {"BottomRight", 3}})
      .Enum("Origin180", {{"Bottom", 0}, {"Left", 1}, {"Top", 2}, {"Right", 3}})
      .Enum("Origin360", {{"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}});
}

// `uvRect` is read as a copy, so moving the window means assigning a whole rect, not changing one
// field of the result.
void BindRawImage(lua::Binder& b) {
  b.Class<RawImage>("RawImage")
      .Base<MaskableGraphic>()
      .Property<&RawTexture, &RawImage::SetTexture>("texture")
      .Property<&RawUv, &RawImage::SetUvRect>("uvRect")
      .Method<&RawImage::SetNativeSize>("SetNativeSize");
}

// Size limits for best fit are separate properties from `fontSize`, and each is passed to its own
// setter, so a script changing several of them makes several calls.
void BindText(lua::Binder& b) {
  b.Class<Text>("Text")
      .Base<MaskableGraphic>()
      .Property<&TextFont, &Text::SetFont>("font")
      .Property<&TextString, &Text::SetText>("text")
      .Property<&Text::fontSize, &Text::SetFontSize>("fontSize")
      .Property<&Text::fontStyle, &Text::SetFontStyle>("fontStyle")
      .Property<&Text::alignment, &Text::SetAlignment>("alignment")
      .Property<&Text::horizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
      .Property<&Text::verticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
      .Property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
      .Property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
      .Property<&Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit>("resizeTextForBestFit")
      .Property<&Text::resizeTextMinSize, &Text::SetResizeTextMinSize>("resizeTextMinSize")
      .Property<&Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize>("resizeTextMaxSize")
      .Property<&TextPreferredWidth>("preferredWidth")
      .Property<&TextPreferredHeight>("preferredHeight");
  // Values run row by row, three to a row, so value / 3 is the row and value % 3 the column:
  // LowerCenter is 2 * 3 + 1 = 7. Inserting a name in the middle would break that. This table and
  // the two after it are registered on the binder itself, not on the Text class as Image does with
  // its own.
  b.Enum("TextAnchor", {{"UpperLeft", 0},
                        {"UpperCenter", 1},
                        {"UpperRight", 2},
                        {"MiddleLeft", 3},
                        {"MiddleCenter", 4},
                        {"MiddleRight", 5},
                        {"LowerLeft", 6},
                        {"LowerCenter", 7},
                        {"LowerRight", 8}});
  // Overflow is 1 in both wrap modes, but 0 means Wrap across and Truncate down, so the two are
  // not interchangeable.
  b.Enum("HorizontalWrapMode", {{"Wrap", 0}, {"Overflow", 1}});
  b.Enum("VerticalWrapMode", {{"Truncate", 0}, {"Overflow", 1}});
}

// Both masks derive from Component, not Graphic, so they have no colour or material of their own
// here; for Mask those are reached through its `graphic` property.
void BindMasks(lua::Binder& b) {
  b.Class<RectMask2D>("RectMask2D")
      .Base<Component>()
      .Property<&RectMask2D::canvasRect>("canvasRect");
  // MaskEnabled is bound as a method, so a script has to call it; naming it alone does not give
  // the answer.
  b.Class<Mask>("Mask")
      .Base<Component>()
      .Property<&Mask::showMaskGraphic, &Mask::SetShowMaskGraphic>("showMaskGraphic")
      .Property<&Mask::graphic>("graphic")
      .Method<&Mask::MaskEnabled>("MaskEnabled");
}

// ModifyMesh is not bound, so scripts can tune an effect's values but cannot run its mesh step
// directly; Graphic::UpdateGeometry does that during a rebuild.
void BindMeshEffects(lua::Binder& b) {
  b.Class<BaseMeshEffect>("BaseMeshEffect")
      .Base<Component>()
      .Property<&BaseMeshEffect::graphic>("graphic");
  b.Class<Shadow>("Shadow")
      .Base<BaseMeshEffect>()
      .Property<&EffectColor, &Shadow::SetEffectColor>("effectColor")
      .Property<&EffectDistance, &Shadow::SetEffectDistance>("effectDistance")
      .Property<&Shadow::useGraphicAlpha, &Shadow::SetUseGraphicAlpha>("useGraphicAlpha");
  // Outline adds no members of its own: colour, distance and the alpha switch come from Shadow.
  b.Class<Outline>("Outline").Base<Shadow>();
}

}  // namespace orv::host
