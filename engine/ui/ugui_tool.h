#pragma once
// The static class through which Lua builds and drives the interface: pointer handlers on any
// object (through its UGUIEventListener), widgets by component code, clones, and the positions,
// anchors, pivots, sizes, rotations, colours and material properties of interface objects. Most
// transform and colour operations forward to PluginStaticFunction. The list views add their
// statics to the same Lua class (UGUIListTool). Holds no state; main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/lua/ref.h"
#include "host/render/material.h"
#include "host/scene/layer_mask.h"

namespace orv::host {
class Camera;
class GraphicRaycaster;
}  // namespace orv::host

namespace orv {

class UILineRenderer;

enum class UIExecuteEventTypes : int {
  Click = 0,
  Down = 1,
  Up = 2,
  DragBegin = 3,
  Drag = 4,
  DragEnd = 5
};

class UGUITool {
 public:
  using GoPtr = std::shared_ptr<host::SceneObject>;
  using CompPtr = std::shared_ptr<host::Component>;
  using TransformPtr = std::shared_ptr<host::Transform>;
  using RectPtr = std::shared_ptr<host::RectTransform>;
  using GraphicPtr = std::shared_ptr<host::MaskableGraphic>;
  using LuaFunction = host::lua::FunctionRef;

  // Lua pointer handlers: each gets or adds the object's listener, registers the function under
  // `id` (0: an automatic id) in its event's call form and turns the press scale feedback on when
  // isPlayDefaultAnima is true (false leaves it as it was).
  static void RegisterClickEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                         bool isPlayDefaultAnima, bool _Penetration_);
  static void RegisterPointerExitEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                               bool isPlayDefaultAnima, bool _Penetration_);
  static void RegisterClickEventListenerPenetration(const GoPtr& go, const LuaFunction& fn,
                                                    uint8_t id, bool isPlayDefaultAnima);
  static void RegisterClickPassEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                             bool isPlayDefaultAnima);
  // exit_reset_state: pointer exit ends the press.
  static void RegisterPointPressEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                              bool exit_reset_state, bool isPlayDefaultAnima);
  static void RegisterPointDownEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                             bool isPlayDefaultAnima);
  static void RegisterPointUpEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                           bool isPlayDefaultAnima);
  static void RegisterDragEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                        bool isPlayDefaultAnima);
  static void RegisterDragEndEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                           bool isPlayDefaultAnima);
  // The forms that also name the listener's owning list are UGUIListTool's (the list views).

  // The listener of a registration (added when missing), with the press feedback switched on
  // when asked; a list given becomes its owning list.
  static std::shared_ptr<UGUIEventListener> ListenerFor(
      const GoPtr& go, bool isPlayDefaultAnima, const std::shared_ptr<IOwningList>& list = nullptr);

  // The object's listener, or null (none is added).
  static std::shared_ptr<UGUIEventListener> GetEventListener(const GoPtr& go);
  // These act only on an object that already has a listener.
  static void ClearUIEventListener(const GoPtr& go);
  static void RemoveUIEventListenerByID(const GoPtr& go, uint8_t rm_index);
  static void ChangeUIEventListenerZoomRatio(const GoPtr& go, float ratio);
  static void EnableUGUIEventChangeReset(const GoPtr& go, bool state);
  static void EnableUGUIEventPenetration(const GoPtr& go, bool state);
  // These get or add the listener.
  static void ClickPointClickInterval(const GoPtr& go, float interval);
  static void ClickPointPressedInterval(const GoPtr& go, float interval);
  // Without is_button: a UIRayListen child of the object's size, scaled by `multiple`, so the
  // area around the object catches the pointer. With is_button, the button widget `ui_btn`
  // enlarges its own hit area (AddExClick).
  static void ExpandEventArea(const GoPtr& go, float multiple, bool is_button,
                              const CompPtr& ui_btn);
  // A fresh pointer event executed on the object's own components as a click, down, up, begin
  // drag or end drag; any other kind logs "No Find excute event types!".
  static void ExecuteObjectEvents(const GoPtr& ExecuteObj, int execute_event_type);

  // An object on the parent's layer ("Default" without one), parented with a reset transform,
  // carrying a new T. hideFlags has no effect.
  template <typename T>
  static std::shared_ptr<T> CreateScenode(const std::string& name, const TransformPtr& parent,
                                          int hideFlags = 0) {
    auto go = NewObject(name,
                        parent && parent->gameObject() ? parent->gameObject()->layer()
                                                       : host::LayerMask::NameToLayer("Default"),
                        parent);
    return go->AddComponent<T>();
  }
  static GoPtr CreateScenode(int layerMask, const std::string& name, const TransformPtr& parent,
                             int hideFlags);
  // An object on the layer "UI" under the parent with the widget of the code; the object stays
  // even when the code has no widget (the answer is then null).
  static CompPtr CreateUIComponent(const std::string& name, int componentType, const GoPtr& parent);
  // The list widgets (CreateSVComponent, CreateScrollViewExtend) are made by UGUIListTool.
  static GoPtr CloneObject(const GoPtr& original, const TransformPtr& parent);
  static RectPtr AddChild(const GoPtr& go, const std::string& name);
  // A line wrapper (and its line renderer) on the object; null for a null object.
  static std::shared_ptr<UILineRenderer> AddUILineRenderer(const GoPtr& go);
  // The same on a new object `name`, or with a live parent on a new child of it (AddChild).
  static std::shared_ptr<UILineRenderer> NewUILineRenderer(const std::string& name);
  static std::shared_ptr<UILineRenderer> NewUILineRenderer(const std::string& name,
                                                           const GoPtr& parent);
  // A graphic ray caster that does not ignore reversed graphics.
  static std::shared_ptr<host::GraphicRaycaster> AddGraphicRaycaster(const GoPtr& go);
  static CompPtr AddComponent(const TransformPtr& transform, const std::string& type);
  static CompPtr GetComponentSelf(const GoPtr& go, const std::string& type);
  static CompPtr SetLayoutElement(const GoPtr& go);
  // The object's size fitter, added when it has none.
  static std::shared_ptr<CSizeFitter> AddLayoutSizeFitter(const GoPtr& go) {
    return PluginStaticFunction::AddCSizeFitter(go);
  }

  static void AdaptiveParent(const GoPtr& go) { PluginStaticFunction::AdaptiveParent(go); }
  static RectPtr GetRecttransform(const CompPtr& c) {
    return PluginStaticFunction::GetRecttransform(c);
  }
  static void SetLocalScale(const CompPtr& c, const host::Vector3& s) {
    PluginStaticFunction::SetLocalScale(c, s);
  }
  static void SetPivot(const CompPtr& c, const host::Vector2& p) {
    PluginStaticFunction::SetPivot(c, p);
  }
  static void SetRectTransformSize(const CompPtr& c, const host::Vector2& s) {
    PluginStaticFunction::SetRectTransformSize(c, s);
  }
  static void SetRotateByQuaterniony(const CompPtr& c, const host::Quaternion& q) {
    PluginStaticFunction::SetRotateByQuaterniony(c, q);
  }
  static void SetRotateByEulerAngles(const CompPtr& c, const host::Vector3& e) {
    PluginStaticFunction::SetRotateByEulerAngles(c, e);
  }
  static void SetLocalPosition(const CompPtr& c, const host::Vector3& p) {
    PluginStaticFunction::SetLocalPosition(c, p);
  }
  static void SetLocalPosition(const CompPtr& c, const host::Vector2& p) {
    PluginStaticFunction::SetLocalPosition(c, p);
  }
  // Reparents and resets the local position, scale and rotation.
  static void SetParent(const GoPtr& go, const TransformPtr& parent, bool world);
  static GoPtr GetChild(const GoPtr& go, const std::string& name, bool includeSelf);
  static GoPtr ReGetChild(const GoPtr& go, const std::string& name, bool includeSelf);
  static GoPtr GetChild(const GoPtr& go, const std::string& name, bool reverse, bool includeSelf);
  static TransformPtr GetChildTransform(const GoPtr& go, const std::string& name);

  // Without a rect transform these answer zero and set nothing.
  static host::Vector2 GetAnchoredPosition(const GoPtr& go);
  static void SetAnchoredPosition(const GoPtr& go, const host::Vector2& p);
  static host::Vector3 GetRectLocalPosition(const GoPtr& go);
  static void SetAnchorsMin(const GoPtr& go, const host::Vector2& v);
  static void SetAnchorsMax(const GoPtr& go, const host::Vector2& v);
  static host::Vector2 GetoffsetMax(const GoPtr& go);
  static host::Vector2 GetoffsetMin(const GoPtr& go);
  static host::Vector3 GetLocalPosition(const GoPtr& go);
  static host::Vector3 GetWorldPosition(const GoPtr& go);
  static void SetWorldPosition(const GoPtr& go, const host::Vector3& p);
  // (0, 0) or (0, 0, 0) when the point cannot be converted.
  static host::Vector2 RectTransformUtilityWorldToScreenPoint(
      const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& p);
  static host::Vector2 RectTransformUtilityScreenToLocalPoint(
      const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& s_pos);
  static host::Vector3 RectTransformUtilityScreenPointToWorld(
      const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& s_pos);

  static void SetMaskableGraphicColor(const GraphicPtr& g, const host::Color& c) {
    PluginStaticFunction::SetMaskableGraphicColor(g, c);
  }
  static void SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr, float b) {
    PluginStaticFunction::SetMaskableGraphicColor(g, r, gr, b);
  }
  static void SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr, float b, float a) {
    PluginStaticFunction::SetMaskableGraphicColor(g, r, gr, b, a);
  }
  static void SetMaskableGraphicColor32(const GraphicPtr& g, int r, int gr, int b, int a);
  // Always writes, even an equal alpha (unlike the helper's setter).
  static void SetMaskableGraphicAlpha(const GraphicPtr& g, float a);
  static host::Color GetMaskableGraphicColor(const GraphicPtr& g) {
    return PluginStaticFunction::GetMaskableGraphicColor(g);
  }
  static host::Color GetMaskableGraphicColor(float r, float g, float b, float a) {
    return {r, g, b, a};
  }

  // On the shared material of the object's renderer, or with change_child of every renderer on
  // the object and its active descendants; only where the material has the property.
  static void ChangeIntMaterialProperty(const GoPtr& go, bool change_child, int property_id,
                                        int value);
  static void ChangeFloatMaterialProperty(const GoPtr& go, bool change_child, int property_id,
                                          float value);
  static void ChangeMaterialProperty(const std::shared_ptr<host::Material>& m, int property_id,
                                     float value);

  // The cached icon of the set, handed to the function, which is then released; without the icon
  // nothing is called and the function is kept.
  static void GetRawIconTexture(const std::string& resName, const std::string& iconName,
                                const LuaFunction& luaFunction);
  // The UI root's design resolution, (-1, -1) without a root. Writing a different value writes
  // the root's (which also asks the platform for that screen); nothing without a root.
  static host::Vector2 ScreenSize();
  static void SetScreenSize(const host::Vector2& size);

  static void SetCopyBuffer(const std::string& buffer);
  static void ActivateTexComponent(const GoPtr&) {}
  static bool CheckPlinthCompIsNil(const CompPtr& c) { return !host::Alive(c); }
  static bool CheckPlinthScenodeIsNil(const GoPtr& go) { return !host::Alive(go); }

 private:
  static GoPtr NewObject(const std::string& name, int layer, const TransformPtr& parent);
  static void ForEachMaterial(const GoPtr& go, bool change_child,
                              const std::function<void(host::Material&)>& fn);
};

}  // namespace orv
