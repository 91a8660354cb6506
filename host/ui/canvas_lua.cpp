// What the scripts see of canvases, canvas scalers and canvas groups.
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_scaler.h"

namespace orv::host {
namespace {

// Getter for the referenceResolution property below, returning the vector by value. Script writes
// take the other path, through SetReferenceResolution, which raises each component to at least
// 0.00001.
Vector2 ReferenceResolution(const CanvasScaler& s) { return s.referenceResolution(); }

}  // namespace

// Script writes go through the same setters as host code, so setting scaleFactor or renderMode
// from a script has the same effect on placement as setting it from C++. isRootCanvas and
// rootCanvas are bound with a getter alone because they are worked out from the hierarchy and have
// no setter.
void BindCanvas(lua::Binder& b) {
  b.Class<Canvas>("Canvas")
      .Base<Component>()
      .Property<&Canvas::renderMode, &Canvas::SetRenderMode>("renderMode")
      .Property<&Canvas::worldCamera, &Canvas::SetWorldCamera>("worldCamera")
      .Property<&Canvas::planeDistance, &Canvas::SetPlaneDistance>("planeDistance")
      .Property<&Canvas::sortingLayerID, &Canvas::SetSortingLayerID>("sortingLayerID")
      .Property<&Canvas::sortingLayerName, &Canvas::SetSortingLayerName>("sortingLayerName")
      .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
      .Property<&Canvas::overrideSorting, &Canvas::SetOverrideSorting>("overrideSorting")
      .Property<&Canvas::pixelPerfect, &Canvas::SetPixelPerfect>("pixelPerfect")
      .Property<&Canvas::additionalShaderChannels, &Canvas::SetAdditionalShaderChannels>(
          "additionalShaderChannels")
      .Property<&Canvas::isRootCanvas>("isRootCanvas")
      .Property<&Canvas::rootCanvas>("rootCanvas")
      .Property<&Canvas::scaleFactor, &Canvas::SetScaleFactor>("scaleFactor")
      .Property<&Canvas::referencePixelsPerUnit, &Canvas::SetReferencePixelsPerUnit>(
          "referencePixelsPerUnit")
      .Static<&Canvas::ForceUpdateCanvases>("ForceUpdateCanvases");
  // These numbers are written out by hand and must stay equal to the RenderMode enumerators in
  // canvas.h, since the renderMode property exchanges that enum.
  b.Enum("RenderMode", {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  // The values are separate bits, so scripts combine channels by adding different ones: TexCoord1
  // (1) and Normal (8) make 9.
  b.Enum("AdditionalCanvasShaderChannels",
         {{"None", AdditionalCanvasShaderChannels::None},
          {"TexCoord1", AdditionalCanvasShaderChannels::TexCoord1},
          {"TexCoord2", AdditionalCanvasShaderChannels::TexCoord2},
          {"TexCoord3", AdditionalCanvasShaderChannels::TexCoord3},
          {"Normal", AdditionalCanvasShaderChannels::Normal},
          {"Tangent", AdditionalCanvasShaderChannels::Tangent}});
}

// The three enums are bound on the class itself, so scripts reach them through CanvasScaler, while
// RenderMode is registered on the binder. Their numbers are literals here, so a change to the C++
// enumerators has to be repeated in these lists.
void BindCanvasScaler(lua::Binder& b) {
  b.Class<CanvasScaler>("CanvasScaler")
      .Base<Component>()
      .Property<&CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode>("uiScaleMode")
      .Property<&CanvasScaler::referencePixelsPerUnit, &CanvasScaler::SetReferencePixelsPerUnit>(
          "referencePixelsPerUnit")
      .Property<&CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor>("scaleFactor")
      .Property<&ReferenceResolution, &CanvasScaler::SetReferenceResolution>("referenceResolution")
      .Property<&CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode>(
          "screenMatchMode")
      .Property<&CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight>(
          "matchWidthOrHeight")
      .Property<&CanvasScaler::physicalUnit, &CanvasScaler::SetPhysicalUnit>("physicalUnit")
      .Property<&CanvasScaler::fallbackScreenDPI, &CanvasScaler::SetFallbackScreenDPI>(
          "fallbackScreenDPI")
      .Property<&CanvasScaler::defaultSpriteDPI, &CanvasScaler::SetDefaultSpriteDPI>(
          "defaultSpriteDPI")
      .Property<&CanvasScaler::dynamicPixelsPerUnit, &CanvasScaler::SetDynamicPixelsPerUnit>(
          "dynamicPixelsPerUnit")
      .Enum("ScaleMode",
            {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}})
      .Enum("ScreenMatchMode", {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}})
      .Enum("Unit",
            {{"Centimeters", 0}, {"Millimeters", 1}, {"Inches", 2}, {"Points", 3}, {"Picas", 4}});
}

// A script that sets alpha to 1.5 reads back 1, because SetAlpha clamps. Only alpha and
// ignoreParentGroups enter the alpha product; the other two switches leave drawing unchanged.
void BindCanvasGroup(lua::Binder& b) {
  b.Class<CanvasGroup>("CanvasGroup")
      .Base<Component>()
      .Property<&CanvasGroup::alpha, &CanvasGroup::SetAlpha>("alpha")
      .Property<&CanvasGroup::interactable, &CanvasGroup::SetInteractable>("interactable")
      .Property<&CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts>("blocksRaycasts")
      .Property<&CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups>(
          "ignoreParentGroups");
}

}  // namespace orv::host
