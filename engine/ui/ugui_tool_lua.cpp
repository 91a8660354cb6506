// What the scripts see of the interface toolkit: UGUITool's static operations, and the listener
// class only as a handle (its operations are reached through UGUITool). The list views add their
// statics to the class afterwards (BindUGUIListTool).
#include "engine/ui/c_size_fitter.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_line_renderer.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/layout_element.h"

namespace orv {

// Each entry is registered by function address, so a plain &T::Name works only while that name has
// a single function. Overloaded names go through a static_cast that spells out the exact
// signature; giving AddChild a second overload, for instance, would make its entry ambiguous until
// it had a cast too. The quoted string is the name registered for scripts, so renaming a C++
// function while keeping the string leaves scripts alone, whereas changing the string breaks their
// calls. The cast on CreateScenode picks the form taking a layer number; the template form and
// ListenerFor are not registered and serve C++ callers only.
void BindUGUITool(host::lua::Binder& b) {
  using T = UGUITool;
  using GoPtr = T::GoPtr;
  using GraphicPtr = T::GraphicPtr;
  using CompPtr = T::CompPtr;
  // Scripts obtain this type from GetEventListener, and the base relates it to the component type
  // that functions such as CheckPlinthCompIsNil take. With no member registered, work on a
  // listener starts from its scene object: a script registers a handler on the object under id 3,
  // say, and later passes the same object and 3 to RemoveUIEventListenerByID. The registering
  // functions return nothing, so an automatic id is never reported back; a handler that must be
  // removable on its own needs an id chosen by the script. Ids are uint8_t, which leaves 1 to 255
  // for that.
  b.Class<UGUIEventListener>("UGUIEventListener").Base<host::Component>();
  // Several names are registered more than once, and their forms differ by argument count or type.
  // SetMaskableGraphicColor takes the graphic with one colour, three floats or four;
  // SetLocalPosition differs only in Vector3 against Vector2. In GetChild the third argument
  // changes meaning with the count: (go, name, true) sets includeSelf, while (go, name, true,
  // false) sets reverse and leaves includeSelf off, so adding a fourth argument to an existing
  // call also shifts the third. ScreenSize is a property, so scripts assign to it to reach
  // SetScreenSize, which has no script name of its own.
  b.Class<UGUITool>("UGUITool")
      .Static<&T::RegisterClickEventListener>("RegisterClickEventListener")
      .Static<&T::RegisterPointerExitEventListener>("RegisterPointerExitEventListener")
      .Static<&T::RegisterClickEventListenerPenetration>("RegisterClickEventListenerPenetration")
      .Static<&T::RegisterClickPassEventListener>("RegisterClickPassEventListener")
      .Static<&T::RegisterPointPressEventListener>("RegisterPointPressEventListener")
      .Static<&T::RegisterPointDownEventListener>("RegisterPointDownEventListener")
      .Static<&T::RegisterPointUpEventListener>("RegisterPointUpEventListener")
      .Static<&T::RegisterDragEventListener>("RegisterDragEventListener")
      .Static<&T::RegisterDragEndEventListener>("RegisterDragEndEventListener")
      .Static<&T::GetEventListener>("GetEventListener")
      .Static<&T::ClearUIEventListener>("ClearUIEventListener")
      .Static<&T::RemoveUIEventListenerByID>("RemoveUIEventListenerByID")
      .Static<&T::ChangeUIEventListenerZoomRatio>("ChangeUIEventListenerZoomRatio")
      .Static<&T::EnableUGUIEventChangeReset>("EnableUGUIEventChangeReset")
      .Static<&T::EnableUGUIEventPenetration>("EnableUGUIEventPenetration")
      .Static<&T::ClickPointClickInterval>("ClickPointClickInterval")
      .Static<&T::ClickPointPressedInterval>("ClickPointPressedInterval")
      .Static<&T::ExpandEventArea>("ExpandEventArea")
      .Static<&T::ExecuteObjectEvents>("ExecuteObjectEvents")
      .Static<static_cast<GoPtr (*)(int, const std::string&, const T::TransformPtr&, int)>(
          &T::CreateScenode)>("CreateScenode")
      .Static<&T::CreateUIComponent>("CreateUIComponent")
      .Static<&T::CloneObject>("CloneObject")
      .Static<&T::AddChild>("AddChild")
      .Static<&T::AddUILineRenderer>("AddUILineRenderer")
      .Static<static_cast<std::shared_ptr<UILineRenderer> (*)(const std::string&)>(
          &T::NewUILineRenderer)>("NewUILineRenderer")
      .Static<static_cast<std::shared_ptr<UILineRenderer> (*)(const std::string&, const GoPtr&)>(
          &T::NewUILineRenderer)>("NewUILineRenderer")
      .Static<&T::AddGraphicRaycaster>("AddGraphicRaycaster")
      .Static<&T::AddComponent>("AddComponent")
      .Static<&T::GetComponentSelf>("GetComponentSelf")
      .Static<&T::SetLayoutElement>("SetLayoutElement")
      .Static<&T::AddLayoutSizeFitter>("AddLayoutSizeFitter")
      .Static<&T::AdaptiveParent>("AdaptiveParent")
      .Static<&T::GetRecttransform>("GetRecttransform")
      .Static<&T::SetLocalScale>("SetLocalScale")
      .Static<&T::SetPivot>("SetPivot")
      .Static<&T::SetRectTransformSize>("SetRectTransformSize")
      .Static<&T::SetRotateByQuaterniony>("SetRotateByQuaterniony")
      .Static<&T::SetRotateByEulerAngles>("SetRotateByEulerAngles")
      .Static<static_cast<void (*)(const CompPtr&, const host::Vector3&)>(&T::SetLocalPosition)>(
          "SetLocalPosition")
      .Static<static_cast<void (*)(const CompPtr&, const host::Vector2&)>(&T::SetLocalPosition)>(
          "SetLocalPosition")
      .Static<&T::SetParent>("SetParent")
      .Static<static_cast<GoPtr (*)(const GoPtr&, const std::string&, bool)>(&T::GetChild)>(
          "GetChild")
      .Static<static_cast<GoPtr (*)(const GoPtr&, const std::string&, bool, bool)>(&T::GetChild)>(
          "GetChild")
      .Static<&T::ReGetChild>("ReGetChild")
      .Static<&T::GetChildTransform>("GetChildTransform")
      .Static<&T::GetAnchoredPosition>("GetAnchoredPosition")
      .Static<&T::SetAnchoredPosition>("SetAnchoredPosition")
      .Static<&T::GetRectLocalPosition>("GetRectLocalPosition")
      .Static<&T::GetLocalPosition>("GetLocalPosition")
      .Static<&T::GetWorldPosition>("GetWorldPosition")
      .Static<&T::SetWorldPosition>("SetWorldPosition")
      .Static<&T::SetAnchorsMin>("SetAnchorsMin")
      .Static<&T::SetAnchorsMax>("SetAnchorsMax")
      .Static<&T::GetoffsetMax>("GetoffsetMax")
      .Static<&T::GetoffsetMin>("GetoffsetMin")
      .Static<&T::RectTransformUtilityWorldToScreenPoint>("RectTransformUtilityWorldToScreenPoint")
      .Static<&T::RectTransformUtilityScreenToLocalPoint>("RectTransformUtilityScreenToLocalPoint")
      .Static<&T::RectTransformUtilityScreenPointToWorld>("RectTransformUtilityScreenPointToWorld")
      .Static<static_cast<void (*)(const GraphicPtr&, const host::Color&)>(
          &T::SetMaskableGraphicColor)>("SetMaskableGraphicColor")
      .Static<static_cast<void (*)(const GraphicPtr&, float, float, float)>(
          &T::SetMaskableGraphicColor)>("SetMaskableGraphicColor")
      .Static<static_cast<void (*)(const GraphicPtr&, float, float, float, float)>(
          &T::SetMaskableGraphicColor)>("SetMaskableGraphicColor")
      .Static<&T::SetMaskableGraphicColor32>("SetMaskableGraphicColor32")
      .Static<&T::SetMaskableGraphicAlpha>("SetMaskableGraphicAlpha")
      .Static<static_cast<host::Color (*)(const GraphicPtr&)>(&T::GetMaskableGraphicColor)>(
          "GetMaskableGraphicColor")
      .Static<static_cast<host::Color (*)(float, float, float, float)>(
          &T::GetMaskableGraphicColor)>("GetMaskableGraphicColor")
      .Static<&T::ChangeIntMaterialProperty>("ChangeIntMaterialProperty")
      .Static<&T::ChangeFloatMaterialProperty>("ChangeFloatMaterialProperty")
      .Static<&T::ChangeMaterialProperty>("ChangeMaterialProperty")
      .Static<&T::GetRawIconTexture>("GetRawIconTexture")
      .StaticProperty<&T::ScreenSize, &T::SetScreenSize>("ScreenSize")
      .Static<&T::SetCopyBuffer>("SetCopyBuffer")
      .Static<&T::ActivateTexComponent>("ActivateTexComponent")
      .Static<&T::CheckPlinthCompIsNil>("CheckPlinthCompIsNil")
      .Static<&T::CheckPlinthScenodeIsNil>("CheckPlinthScenodeIsNil");
}

}  // namespace orv
