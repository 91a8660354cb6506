/*
 * Gathers UI helpers that check the object they are given and pass the work on to its event
 * listener, to PluginStaticFunction, to UGUIRoot or to the toolkit. Handler registration runs
 * through ListenerFor, while calls such as ClearUIEventListener use GetEventListener, which looks
 * for a listener already on the object and leaves them with nothing to do when there is none. The
 * position getters answer a missing object with zero, so a zero result does not prove that an
 * object sits at the origin.
 */
#include "engine/ui/ugui_tool.h"

#include "engine/log/debugger.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ui_line_renderer.h"
#include "engine/ui/ui_object_util.h"
#include "engine/ui/ui_ray_listen.h"
#include "host/render/camera.h"
#include "host/render/renderer.h"
#include "host/ui/clipboard.h"
#include "host/ui/event_system.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/layout_element.h"
#include "host/ui/rect_transform_utility.h"

namespace orv {

// The flag only switches the default animation on. Passing false leaves the listener's present
// state, so a later registration without the animation does not cancel one that asked for it. The
// result can be null, and callers test it.
std::shared_ptr<UGUIEventListener> UGUITool::ListenerFor(const GoPtr& go, bool isPlayDefaultAnima,
                                                         const std::shared_ptr<IOwningList>& list) {
  auto listener = UGUIEventListener::Get(go, list);
  if (listener && isPlayDefaultAnima) listener->SetPlayDefaultState(true);
  return listener;
}

void UGUITool::RegisterClickEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                          bool isPlayDefaultAnima, bool _Penetration_) {
  auto listener = ListenerFor(go, isPlayDefaultAnima);
  if (!listener) return;
  listener->SetClickEventHandler(true, id, fn);
  // Penetration belongs to the listener and not to this one handler, so setting it affects the
  // other handlers on the object too. False leaves it as it is; EnableUGUIEventPenetration is the
  // call that can switch it off.
  if (_Penetration_) listener->EnableEventPenetration = true;
}

void UGUITool::RegisterPointerExitEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                                bool isPlayDefaultAnima, bool _Penetration_) {
  auto listener = ListenerFor(go, isPlayDefaultAnima);
  if (!listener) return;
  listener->SetPointerExitHandler(true, id, fn);
  // Sets the same listener-wide flag as the click registration does, again only towards true.
  if (_Penetration_) listener->EnableEventPenetration = true;
}

void UGUITool::RegisterClickEventListenerPenetration(const GoPtr& go, const LuaFunction& fn,
                                                     uint8_t id, bool isPlayDefaultAnima) {
  RegisterClickEventListener(go, fn, id, isPlayDefaultAnima, false);
}

void UGUITool::RegisterClickPassEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                              bool isPlayDefaultAnima) {
  RegisterClickEventListener(go, fn, id, isPlayDefaultAnima, false);
}

void UGUITool::RegisterPointPressEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                               bool exit_reset_state, bool isPlayDefaultAnima) {
  if (auto listener = ListenerFor(go, isPlayDefaultAnima))
    listener->SetPressedHandler(true, id, exit_reset_state, fn);
}

void UGUITool::RegisterPointDownEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                              bool isPlayDefaultAnima) {
  if (auto listener = ListenerFor(go, isPlayDefaultAnima))
    listener->SetPointerDownHandler(true, id, fn);
}

void UGUITool::RegisterPointUpEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                            bool isPlayDefaultAnima) {
  if (auto listener = ListenerFor(go, isPlayDefaultAnima))
    listener->SetPointerUpHandler(true, id, fn);
}

void UGUITool::RegisterDragEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                         bool isPlayDefaultAnima) {
  if (auto listener = ListenerFor(go, isPlayDefaultAnima)) listener->SetDragHandler(true, id, fn);
}

void UGUITool::RegisterDragEndEventListener(const GoPtr& go, const LuaFunction& fn, uint8_t id,
                                            bool isPlayDefaultAnima) {
  if (auto listener = ListenerFor(go, isPlayDefaultAnima))
    listener->SetEndDragsHandler(true, id, fn);
}

std::shared_ptr<UGUIEventListener> UGUITool::GetEventListener(const GoPtr& go) {
  return host::Alive(go) ? go->GetComponent<UGUIEventListener>() : nullptr;
}

void UGUITool::ClearUIEventListener(const GoPtr& go) {
  if (auto l = GetEventListener(go)) l->ClearALLEventListener();
}

void UGUITool::RemoveUIEventListenerByID(const GoPtr& go, uint8_t rm_index) {
  if (auto l = GetEventListener(go)) l->RemoveEventListenerByID(rm_index);
}

void UGUITool::ChangeUIEventListenerZoomRatio(const GoPtr& go, float ratio) {
  if (auto l = GetEventListener(go)) l->ChangeZoomRatio(ratio);
}

void UGUITool::EnableUGUIEventChangeReset(const GoPtr& go, bool state) {
  if (auto l = GetEventListener(go)) l->SetChangeObjectResetState(state);
}

void UGUITool::EnableUGUIEventPenetration(const GoPtr& go, bool state) {
  if (auto l = GetEventListener(go)) l->EnableEventPenetration = state;
}

void UGUITool::ClickPointClickInterval(const GoPtr& go, float interval) {
  // Goes through UGUIEventListener::Get, as registration does, and not through the lookup in
  // GetEventListener.
  if (auto l = UGUIEventListener::Get(go)) l->SetClickInterval(interval);
}

void UGUITool::ClickPointPressedInterval(const GoPtr& go, float interval) {
  if (auto l = UGUIEventListener::Get(go)) l->SetPressedInterval(interval);
}

// Takes one of two routes. For a button the work goes to ui_btn, and the object only has to be
// alive; for other elements a UIRayListen is created for the object's rectangle and expanded by
// the same multiple.
void UGUITool::ExpandEventArea(const GoPtr& go, float multiple, bool is_button,
                               const CompPtr& ui_btn) {
  if (!host::Alive(go)) return;
  if (is_button) {
    // A component that is not a live UGUIButton ends the call with no change: there is no fallback
    // to the ray route.
    if (auto button = std::dynamic_pointer_cast<UGUIButton>(ui_btn); host::Alive(button))
      button->AddExClick(multiple);
    return;
  }
  auto rect = PluginStaticFunction::GetRecttransform(go->transform());
  auto ray = UIRayListen::Create(rect);
  if (!ray) return;
  ray->InilizeByTarget(rect);
  ray->ExpandEventRange(multiple);
}

// Calls the handlers of the object directly with a made-up pointer event, so no raycast decides
// whether the object could really be hit. Each call builds new event data with no position or
// pressed object filled in here, so a Down followed by an Up does not share data as a real press
// would.
void UGUITool::ExecuteObjectEvents(const GoPtr& ExecuteObj, int execute_event_type) {
  if (!host::Alive(ExecuteObj)) return;
  auto data = std::make_shared<host::PointerEventData>(host::EventSystem::current());
  namespace ev = host::ExecuteEvents;
  switch (static_cast<UIExecuteEventTypes>(execute_event_type)) {
    case UIExecuteEventTypes::Click:
      ev::Execute<host::IPointerClickHandler>(
          ExecuteObj, [&](host::IPointerClickHandler& h) { h.OnPointerClick(*data); });
      break;
    case UIExecuteEventTypes::Down:
      ev::Execute<host::IPointerDownHandler>(
          ExecuteObj, [&](host::IPointerDownHandler& h) { h.OnPointerDown(*data); });
      break;
    case UIExecuteEventTypes::Up:
      ev::Execute<host::IPointerUpHandler>(
          ExecuteObj, [&](host::IPointerUpHandler& h) { h.OnPointerUp(*data); });
      break;
    case UIExecuteEventTypes::DragBegin:
      ev::Execute<host::IBeginDragHandler>(
          ExecuteObj, [&](host::IBeginDragHandler& h) { h.OnBeginDrag(*data); });
      break;
    case UIExecuteEventTypes::DragEnd:
      ev::Execute<host::IEndDragHandler>(ExecuteObj,
                                         [&](host::IEndDragHandler& h) { h.OnEndDrag(*data); });
      break;
    // The type arrives as a plain int, so a number that matches no case ends here with a warning
    // and no event sent.
    default:
      Debugger::LogWarning("No Find excute event types!");
      break;
  }
}

// Answers from the cache only and starts no load. When the icon is not cached the function is not
// called at all, so a script must not wait for it.
void UGUITool::GetRawIconTexture(const std::string& resName, const std::string& iconName,
                                 const LuaFunction& luaFunction) {
  auto texture = RawTextureManager::Instance().GetTexture(iconName, resName);
  if (!texture || !luaFunction) return;
  // The parameter is const, so a copy is called and then released after its single use.
  LuaFunction fn = luaFunction;
  fn.Call(texture);
  fn.Release();
}

// Without a root the answer is (-1, -1), which no real screen has; callers should test for it
// before they divide or scale by the size.
host::Vector2 UGUITool::ScreenSize() {
  return UGUIRoot::Instance() ? UGUIRoot::ScreenHeightWidth() : host::Vector2(-1, -1);
}

void UGUITool::SetScreenSize(const host::Vector2& size) {
  // An unchanged size is not passed on, so repeated calls with the same value do not reach the
  // root.
  if (UGUIRoot::Instance() && size != UGUIRoot::ScreenHeightWidth())
    UGUIRoot::SetScreenHeightWidth(size);
}

UGUITool::GoPtr UGUITool::NewObject(const std::string& name, int layer,
                                    const TransformPtr& parent) {
  auto go = host::SceneObject::Create(name);
  // A layer outside 0..kLayerCount - 1 is skipped and the object keeps the layer it was created
  // with, so -1 works as "leave the layer alone".
  if (layer >= 0 && layer < host::LayerMask::kLayerCount) go->SetLayer(layer);
  // The third argument is the one SetParent below exposes as world; new and cloned objects pass
  // false.
  PluginStaticFunction::SetParent(go, parent, false, true);
  return go;
}

UGUITool::GoPtr UGUITool::CreateScenode(int layerMask, const std::string& name,
                                        const TransformPtr& parent, int hideFlags) {
  // Despite its name, layerMask is used as a layer index: 5 means layer 5, not the bits 1 and 4.
  return NewObject(name, layerMask, parent);
}

UGUITool::CompPtr UGUITool::CreateUIComponent(const std::string& name, int componentType,
                                              const GoPtr& parent) {
  // A dead or missing parent does not stop the creation: the object is made anyway and handed on
  // with a null parent.
  auto go = NewObject(name, host::LayerMask::NameToLayer("UI"),
                      host::Alive(parent) ? parent->transform() : nullptr);
  return PluginStaticFunction::AddComponentExtend(go, componentType);
}

UGUITool::GoPtr UGUITool::CloneObject(const GoPtr& original, const TransformPtr& parent) {
  // Only the original is checked here, since there is nothing to copy without it; the parent goes
  // on to SetParent untested.
  if (!host::Alive(original)) return nullptr;
  auto copy = host::Object::Instantiate(original);
  PluginStaticFunction::SetParent(copy, parent, false, true);
  return copy;
}

UGUITool::RectPtr UGUITool::AddChild(const GoPtr& go, const std::string& name) {
  return PluginStaticFunction::AddChild(go, name);
}

std::shared_ptr<UILineRenderer> UGUITool::AddUILineRenderer(const GoPtr& go) {
  return host::Alive(go) ? go->AddComponent<UILineRenderer>() : nullptr;
}

std::shared_ptr<UILineRenderer> UGUITool::NewUILineRenderer(const std::string& name) {
  return AddUILineRenderer(host::SceneObject::Create(name));
}

std::shared_ptr<UILineRenderer> UGUITool::NewUILineRenderer(const std::string& name,
                                                            const GoPtr& parent) {
  // A dead parent falls back to an object created without one. With a live parent, null comes back
  // when the child could not be added, so callers need to check the result.
  if (!host::Alive(parent)) return NewUILineRenderer(name);
  auto child = AddChild(parent, name);
  return child ? AddUILineRenderer(child->gameObject()) : nullptr;
}

std::shared_ptr<host::GraphicRaycaster> UGUITool::AddGraphicRaycaster(const GoPtr& go) {
  if (!host::Alive(go)) return nullptr;
  auto caster = go->AddComponent<host::GraphicRaycaster>();
  // By default the raycaster skips graphics that face away from it; with this off, an element
  // turned 180 degrees about its vertical axis still takes hits.
  if (caster) caster->SetIgnoreReversedGraphics(false);
  return caster;
}

UGUITool::CompPtr UGUITool::AddComponent(const TransformPtr& transform, const std::string& type) {
  // The check has to come first because the transform is dereferenced to reach its object.
  return host::Alive(transform) ? PluginStaticFunction::AddComponent(transform->gameObject(), type)
                                : nullptr;
}

UGUITool::CompPtr UGUITool::GetComponentSelf(const GoPtr& go, const std::string& type) {
  return PluginStaticFunction::GetComponentSelf(go, type);
}

UGUITool::CompPtr UGUITool::SetLayoutElement(const GoPtr& go) {
  return PluginStaticFunction::SetLayoutElement(go);
}

void UGUITool::SetParent(const GoPtr& go, const TransformPtr& parent, bool world) {
  PluginStaticFunction::SetParent(go, parent, world, true);
}

UGUITool::GoPtr UGUITool::GetChild(const GoPtr& go, const std::string& name, bool includeSelf) {
  return PluginStaticFunction::GetChild(go, name, false, includeSelf);
}

UGUITool::GoPtr UGUITool::ReGetChild(const GoPtr& go, const std::string& name, bool includeSelf) {
  return PluginStaticFunction::GetChild(go, name, true, includeSelf);
}

// The third argument changes its meaning with the argument count: in a call with three it is
// includeSelf and the search is not reversed, in a call with four it is reverse and includeSelf
// moves to the end.
UGUITool::GoPtr UGUITool::GetChild(const GoPtr& go, const std::string& name, bool reverse,
                                   bool includeSelf) {
  return PluginStaticFunction::GetChild(go, name, reverse, includeSelf);
}

UGUITool::TransformPtr UGUITool::GetChildTransform(const GoPtr& go, const std::string& name) {
  // The object itself is excluded, so its own name does not match.
  auto found = PluginStaticFunction::GetChild(go, name, false, false);
  return found ? found->transform() : nullptr;
}

host::Vector2 UGUITool::GetAnchoredPosition(const GoPtr& go) {
  auto rect = RectOf(go);
  return rect ? rect->anchoredPosition() : host::Vector2::zero();
}

void UGUITool::SetAnchoredPosition(const GoPtr& go, const host::Vector2& p) {
  if (auto rect = RectOf(go)) rect->SetAnchoredPosition(p);
}

// Returns the anchored position, measured from the anchors, which differs from GetLocalPosition.
// In a parent 200 wide with a centred pivot, an element anchored to the left edge with an anchored
// x of 30 has a local x of -100 + 30 = -70.
host::Vector3 UGUITool::GetRectLocalPosition(const GoPtr& go) {
  auto rect = RectOf(go);
  return rect ? rect->anchoredPosition3D() : host::Vector3::zero();
}

void UGUITool::SetAnchorsMin(const GoPtr& go, const host::Vector2& v) {
  if (auto rect = RectOf(go)) rect->SetAnchorMin(v);
}

void UGUITool::SetAnchorsMax(const GoPtr& go, const host::Vector2& v) {
  if (auto rect = RectOf(go)) rect->SetAnchorMax(v);
}

host::Vector2 UGUITool::GetoffsetMax(const GoPtr& go) {
  auto rect = RectOf(go);
  return rect ? rect->offsetMax() : host::Vector2::zero();
}

host::Vector2 UGUITool::GetoffsetMin(const GoPtr& go) {
  auto rect = RectOf(go);
  return rect ? rect->offsetMin() : host::Vector2::zero();
}

host::Vector3 UGUITool::GetLocalPosition(const GoPtr& go) {
  return host::Alive(go) ? go->transform()->localPosition() : host::Vector3::zero();
}

host::Vector3 UGUITool::GetWorldPosition(const GoPtr& go) {
  return host::Alive(go) ? go->transform()->position() : host::Vector3::zero();
}

void UGUITool::SetWorldPosition(const GoPtr& go, const host::Vector3& p) {
  if (host::Alive(go)) go->transform()->SetPosition(p);
}

// The result is a point in the local space of the rectangle, not a screen point: the world point
// is projected to the screen and then converted into the rectangle. Zero stands for a dead
// rectangle or a failed conversion, but also for a point exactly at the local origin.
host::Vector2 UGUITool::RectTransformUtilityWorldToScreenPoint(
    const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& p) {
  if (!host::Alive(r)) return host::Vector2::zero();
  const host::Vector2 screen = host::RectTransformUtility::WorldToScreenPoint(c.get(), p);
  host::Vector2 local;
  if (!host::RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, screen, c.get(), &local))
    return host::Vector2::zero();
  return local;
}

host::Vector2 UGUITool::RectTransformUtilityScreenToLocalPoint(
    const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& s_pos) {
  host::Vector2 local;
  // The liveness test stands first so that the rectangle is not dereferenced when it is gone. Only
  // x and y of the screen position are used; z is dropped.
  if (!host::Alive(r) || !host::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                             *r, {s_pos.x, s_pos.y}, c.get(), &local))
    return host::Vector2::zero();
  return local;
}

host::Vector3 UGUITool::RectTransformUtilityScreenPointToWorld(
    const RectPtr& r, const std::shared_ptr<host::Camera>& c, const host::Vector3& s_pos) {
  host::Vector3 world;
  // Same order of tests as in the local variant, but the answer is in world space, so it has three
  // components.
  if (!host::Alive(r) || !host::RectTransformUtility::ScreenPointToWorldPointInRectangle(
                             *r, {s_pos.x, s_pos.y}, c.get(), &world))
    return host::Vector3::zero();
  return world;
}

void UGUITool::SetMaskableGraphicColor32(const GraphicPtr& g, int r, int gr, int b, int a) {
  // Limits each channel before narrowing it: 300 becomes 255 and -20 becomes 0. A bare cast to a
  // byte would wrap 300 round to 44, turning a too bright value dark.
  auto byte = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  PluginStaticFunction::SetMaskableGraphicColor32(g, byte(r), byte(gr), byte(b), byte(a));
}

void UGUITool::SetMaskableGraphicAlpha(const GraphicPtr& g, float a) {
  if (!host::Alive(g)) return;
  // The colour is read, changed and written back whole, so red, green and blue survive. The alpha
  // is not clamped here.
  host::Color c = g->color();
  c.a = a;
  g->SetColor(c);
}

// Visits the material of the object's own renderer, or those of the renderers found below it when
// change_child is set; the false in that search leaves out inactive objects. Materials used by
// several renderers are visited once for each, so fn should give the same result when repeated, as
// setting a fixed value does.
void UGUITool::ForEachMaterial(const GoPtr& go, bool change_child,
                               const std::function<void(host::Material&)>& fn) {
  if (!host::Alive(go)) return;
  std::vector<std::shared_ptr<host::Renderer>> renderers;
  if (change_child) {
    renderers = go->GetComponentsInChildren<host::Renderer>(false);
  } else if (auto r = go->GetComponent<host::Renderer>()) {
    renderers.push_back(r);
  }
  for (const auto& r : renderers) {
    // This is the shared material and not a copy, so a change shows on other renderers that use it
    // as well.
    if (auto m = r->sharedMaterial()) fn(*m);
  }
}

void UGUITool::ChangeIntMaterialProperty(const GoPtr& go, bool change_child, int property_id,
                                         int value) {
  ForEachMaterial(go, change_child, [&](host::Material& m) {
    // Materials without the property are skipped, so a tree with mixed shaders can be handled in
    // one call. The int is stored as a float, which is exact up to 16777216; 16777217 would be
    // rounded to that value.
    if (m.HasProperty(property_id)) m.SetFloat(property_id, static_cast<float>(value));
  });
}

void UGUITool::ChangeFloatMaterialProperty(const GoPtr& go, bool change_child, int property_id,
                                           float value) {
  ForEachMaterial(go, change_child, [&](host::Material& m) {
    if (m.HasProperty(property_id)) m.SetFloat(property_id, value);
  });
}

void UGUITool::ChangeMaterialProperty(const std::shared_ptr<host::Material>& m, int property_id,
                                      float value) {
  // Changes the given material in place, so whatever else uses it changes along with it.
  if (m && m->HasProperty(property_id)) m->SetFloat(property_id, value);
}

void UGUITool::SetCopyBuffer(const std::string& buffer) { host::Clipboard::SetText(buffer); }

}  // namespace orv
