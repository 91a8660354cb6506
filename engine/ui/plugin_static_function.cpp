/*
 * Gives callers one set of static helpers for building and adjusting interface objects: components
 * by numeric code or type name, the object tree, rectangles, colliders and graphic colours. Widget
 * codes go through a switch, with two of them served by registered hooks. Rectangle setters go
 * through GetRecttransform, which may add a rect transform to the object, while the scale and
 * rotation setters use whatever transform is there. Colour setters end in the one overload that
 * takes a Color. Many helpers test for destroyed objects first and then do nothing or return null.
 */
#include "engine/ui/plugin_static_function.h"

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_size_follow.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_sprite_renderer.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "host/physics/box_collider_2d.h"
#include "host/physics/physics.h"
#include "host/physics/physics_raycaster.h"
#include "host/render/camera.h"
#include "host/ui/canvas_group.h"
#include "host/ui/layout_element.h"

namespace orv {

// GetChild fills this and leaves the entries behind when it returns. They are raw pointers that do
// not keep their transforms alive, so read them only during that call.
std::vector<host::Transform*> PluginStaticFunction::TmpList;

namespace {

void ResetLocal(host::Transform& t) {
  t.SetLocalPosition(host::Vector3::zero());
  t.SetLocalRotation(host::Quaternion::identity());
  t.SetLocalScale(host::Vector3::one());
}

// Pre-order walk: the transform, then each child's subtree; inactive children and their subtrees
// only with `inactive`.
void Collect(host::Transform* t, bool inactive, std::vector<host::Transform*>& out) {
  out.push_back(t);
  for (const auto& child : t->children()) {
    // Only the child's own switch is tested. That is enough below the starting point, since an
    // inactive child ends the walk for its whole subtree; the starting transform itself is not
    // tested.
    if (!host::Alive(child) || (!inactive && !child->activeSelf())) continue;
    Collect(child->transform().get(), inactive, out);
  }
}

// The starting object gets the layer even when it is inactive. An inactive child is skipped with
// everything under it, so those objects keep their old layer when they are switched on later.
void SetLayerOfActive(host::SceneObject& go, int layer) {
  go.SetLayer(layer);
  for (const auto& child : go.transform()->children()) {
    if (host::Alive(child) && child->activeSelf()) SetLayerOfActive(*child, layer);
  }
}

}  // namespace

// Null until a hook is registered for the code. The result points into the table, so use it at
// once and do not store it.
const PluginStaticFunction::WidgetHook* PluginStaticFunction::HookOf(ComponentType code) {
  auto it = widget_hooks_.find(code);
  return it == widget_hooks_.end() ? nullptr : &it->second;
}

// Does not look for a widget of the same kind first; use GetComponentEx for that. An unknown code
// gives null, as does a destroyed object.
PluginStaticFunction::CompPtr PluginStaticFunction::AddComponentExtend(const GoPtr& go,
                                                                       int componentType) {
  if (!host::Alive(go)) return nullptr;
  // Each widget code adds its widget here once the widget's class exists.
  switch (static_cast<ComponentType>(componentType)) {
    case ComponentType::RAWIMAGE:
      return go->AddComponent<UGUITexture>();
    case ComponentType::LABEL:
      return go->AddComponent<UGUILabel>();
    case ComponentType::RICHLABEL:
    case ComponentType::SCROLLVIEW:
      // These two widgets are reached only through hooks, so this file needs no knowledge of their
      // classes. Without a registered hook the answer is null and nothing is added.
      if (const WidgetHook* hook = HookOf(static_cast<ComponentType>(componentType)))
        return hook->add(go);
      return nullptr;
    case ComponentType::SPRITE:
      return go->AddComponent<UGUISprite>();
    case ComponentType::SPRITERENDERER:
      return go->AddComponent<UGUISpriteRenderer>();
    case ComponentType::BUTTON:
      return go->AddComponent<UGUIButton>();
    case ComponentType::TOGGLE:
      return go->AddComponent<UGUIToggle>();
    case ComponentType::SLIDER:
      return go->AddComponent<UGUISlider>();
    default:
      return nullptr;
  }
}

// A lookup only, which adds nothing. It accepts the widget codes of AddComponentExtend and further
// codes for input, panel, canvas group and rect transform.
PluginStaticFunction::CompPtr PluginStaticFunction::GetComponentEx(const GoPtr& go, int type) {
  if (!host::Alive(go)) return nullptr;
  switch (static_cast<CanGetCompTypes>(type)) {
    case CanGetCompTypes::RAWIMAGE:
      return go->GetComponent<UGUITexture>();
    case CanGetCompTypes::LABEL:
      return go->GetComponent<UGUILabel>();
    case CanGetCompTypes::RICHLABEL:
    case CanGetCompTypes::SCROLLVIEW:
      // The codes 0 to 8 are the widget codes.
      if (const WidgetHook* hook = HookOf(static_cast<ComponentType>(type))) return hook->get(go);
      return nullptr;
    case CanGetCompTypes::SPRITE:
      return go->GetComponent<UGUISprite>();
    case CanGetCompTypes::SPRITERENDERER:
      return go->GetComponent<UGUISpriteRenderer>();
    case CanGetCompTypes::BUTTON:
      return go->GetComponent<UGUIButton>();
    case CanGetCompTypes::TOGGLE:
      return go->GetComponent<UGUIToggle>();
    case CanGetCompTypes::SLIDER:
      return go->GetComponent<UGUISlider>();
    case CanGetCompTypes::UGUIINPUT:
      return go->GetComponent<UGUIInput>();
    case CanGetCompTypes::UGUIPANEL:
      return go->GetComponent<UGUIPanel>();
    case CanGetCompTypes::CANVASGROUP:
      return go->GetComponent<host::CanvasGroup>();
    case CanGetCompTypes::RECTT:
      // Null when the object has a plain transform; GetRecttransform would add a rect transform
      // instead.
      return std::dynamic_pointer_cast<host::RectTransform>(go->transform());
    default:
      return nullptr;
  }
}

// A null or destroyed parent leaves the object where it is, so this cannot be used to detach it.
void PluginStaticFunction::SetParent(const GoPtr& go,
                                     const std::shared_ptr<host::Transform>& parent, bool world,
                                     bool updateinfo) {
  if (!host::Alive(go) || !host::Alive(parent)) return;
  const auto& t = go->transform();
  t->SetParent(parent, world);
  // Runs after the reparenting, so it also overrides a world pose that `world` asked to keep: the
  // object ends at the parent's origin, unrotated and at scale one.
  if (updateinfo) ResetLocal(*t);
}

// Creates an object under `go` on the same layer and with a neutral local pose, and returns its
// rect transform.
std::shared_ptr<host::RectTransform> PluginStaticFunction::AddChild(const GoPtr& go,
                                                                    const std::string& name) {
  if (!host::Alive(go)) return nullptr;
  auto child = host::SceneObject::Create(name);
  child->SetLayer(go->layer());
  child->AddComponent<host::RectTransform>();
  // Read only after the rect transform has been added, because the cast depends on the object
  // already having it as its transform.
  auto rect = std::dynamic_pointer_cast<host::RectTransform>(child->transform());
  rect->SetParent(go->transform(), false);
  ResetLocal(*rect);
  return rect;
}

// Finds an object by exact name in the subtree, `go` itself included whatever the flags say.
// `includeSelf` decides whether inactive descendants are searched. With `reverse` the last match
// in walk order wins: if children A and B each hold a "x", the forward search returns A's and the
// reverse one B's. `go` comes first in the walk, so in reverse it is tried last.
PluginStaticFunction::GoPtr PluginStaticFunction::GetChild(const GoPtr& go, std::string_view name,
                                                           bool reverse, bool includeSelf) {
  if (!host::Alive(go) || name.empty()) return nullptr;
  TmpList.clear();
  Collect(go->transform().get(), includeSelf, TmpList);
  auto matches = [name](const host::Transform* t) { return t->sceneObject()->name() == name; };
  host::Transform* found = nullptr;
  if (reverse) {
    for (auto it = TmpList.rbegin(); it != TmpList.rend() && !found; ++it)
      if (matches(*it)) found = *it;
  } else {
    for (auto it = TmpList.begin(); it != TmpList.end() && !found; ++it)
      if (matches(*it)) found = *it;
  }
  return found ? found->gameObject() : nullptr;
}

// Lists direct children only, inactive ones included. The result holds shared pointers and is
// separate from the tree, so the caller may reparent children while going through it.
std::vector<std::shared_ptr<host::Transform>> PluginStaticFunction::GetChilds(
    const std::shared_ptr<host::Transform>& transform) {
  std::vector<std::shared_ptr<host::Transform>> out;
  if (!host::Alive(transform)) return out;
  for (const auto& child : transform->children()) out.push_back(child->transform());
  return out;
}

void PluginStaticFunction::SetLayer(const GoPtr& go, int layer) {
  if (host::Alive(go)) SetLayerOfActive(*go, layer);
}

std::shared_ptr<host::PhysicsRaycaster> PluginStaticFunction::AddPhysicsRaycaster3D(
    const std::shared_ptr<host::Camera>& camera, int layer) {
  if (!host::Alive(camera)) return nullptr;
  auto caster = GetOrAdd<host::PhysicsRaycaster>(camera->gameObject());
  // The mask holds exactly one layer and replaces the previous mask: layer 5 gives 32. The
  // remainder keeps the shift within 0 to 31, so layer 33 selects layer 1, and the unsigned shift
  // allows layer 31 as well.
  if (caster) caster->SetEventMask(static_cast<int>(1u << (static_cast<unsigned>(layer) % 32)));
  return caster;
}

PluginStaticFunction::CompPtr PluginStaticFunction::AddComponent(const GoPtr& go,
                                                                 std::string_view type) {
  return host::Alive(go) ? go->AddComponent(type) : nullptr;
}

PluginStaticFunction::CompPtr PluginStaticFunction::GetComponentSelf(const GoPtr& go,
                                                                     std::string_view type) {
  return host::Alive(go) ? go->GetComponent(type) : nullptr;
}

// This and the similar helpers below pass `go` on unchecked and leave a destroyed object to
// GetOrAdd.
std::shared_ptr<host::BoxCollider2D> PluginStaticFunction::AddCollider2d(const GoPtr& go) {
  return GetOrAdd<host::BoxCollider2D>(go);
}

std::shared_ptr<host::BoxCollider> PluginStaticFunction::AddCollider(const GoPtr& go) {
  return GetOrAdd<host::BoxCollider>(go);
}

std::shared_ptr<host::CanvasGroup> PluginStaticFunction::AddCanvasGroup(const GoPtr& go) {
  return GetOrAdd<host::CanvasGroup>(go);
}

std::shared_ptr<host::LayoutElement> PluginStaticFunction::SetLayoutElement(const GoPtr& go) {
  return GetOrAdd<host::LayoutElement>(go);
}

std::shared_ptr<TextEffect> PluginStaticFunction::AddTextEffect(const GoPtr& go) {
  return GetOrAdd<TextEffect>(go);
}

std::shared_ptr<UGUISizeFollow> PluginStaticFunction::AddParentSizeFollow(const GoPtr& go) {
  return GetOrAdd<UGUISizeFollow>(go);
}

std::shared_ptr<CSizeFitter> PluginStaticFunction::AddCSizeFitter(const GoPtr& go) {
  return GetOrAdd<CSizeFitter>(go);
}

std::shared_ptr<MeshCleanlyEffect> PluginStaticFunction::AddCleanlyEffect(const GoPtr& go) {
  return GetOrAdd<MeshCleanlyEffect>(go);
}

std::shared_ptr<UGUIWidget> PluginStaticFunction::AddWidget(const GoPtr& go) {
  return GetOrAdd<UGUIWidget>(go);
}

std::shared_ptr<UIDepth> PluginStaticFunction::AddUIDepth(const GoPtr& go) {
  return GetOrAdd<UIDepth>(go);
}

std::shared_ptr<UGUIWidget> PluginStaticFunction::GetWidget(const GoPtr& go) {
  return host::Alive(go) ? go->GetComponent<UGUIWidget>() : nullptr;
}

// Asks for the base type, so the caller need not know which kind of graphic the object carries.
PluginStaticFunction::GraphicPtr PluginStaticFunction::GetGraphic(const GoPtr& go) {
  if (!host::Alive(go)) return nullptr;
  return go->GetComponent<host::MaskableGraphic>();
}

void PluginStaticFunction::SetBoxCollider2dSize(const std::shared_ptr<host::BoxCollider2D>& c,
                                                const host::Vector2& size) {
  if (host::Alive(c)) c->SetSize(size);
}

void PluginStaticFunction::SetBoxCollider2dCenter(const std::shared_ptr<host::BoxCollider2D>& c,
                                                  const host::Vector2& offset) {
  if (host::Alive(c)) c->SetOffset(offset);
}

void PluginStaticFunction::SetBoxColliderSize(const std::shared_ptr<host::BoxCollider>& c,
                                              const host::Vector2& size) {
  // The box is flat. A depth set earlier is overwritten with 0, just as SetBoxColliderCenter
  // overwrites the centre's z.
  if (host::Alive(c)) c->SetSize({size.x, size.y, 0});
}

void PluginStaticFunction::SetBoxColliderCenter(const std::shared_ptr<host::BoxCollider>& c,
                                                const host::Vector2& center) {
  if (host::Alive(c)) c->SetCenter({center.x, center.y, 0});
}

// Not a pure getter: an object with a plain transform gets a rect transform here, and so it does
// through every setter that calls this. Null only comes back for a destroyed component or object,
// or if the addition gave no rect transform.
std::shared_ptr<host::RectTransform> PluginStaticFunction::GetRecttransform(const CompPtr& c) {
  if (!host::Alive(c)) return nullptr;
  auto go = c->gameObject();
  if (!host::Alive(go)) return nullptr;
  if (auto rect = std::dynamic_pointer_cast<host::RectTransform>(go->transform())) return rect;
  go->AddComponent<host::RectTransform>();
  // The transform has to be fetched again, since the one tested above was not a rect transform.
  return std::dynamic_pointer_cast<host::RectTransform>(go->transform());
}

// Sets the anchored position, so the point is measured from the anchors and not from the parent's
// origin.
void PluginStaticFunction::SetLocalPosition(const CompPtr& c, const host::Vector3& p) {
  if (auto rect = GetRecttransform(c)) rect->SetAnchoredPosition3D(p);
}

void PluginStaticFunction::SetLocalPosition(const CompPtr& c, const host::Vector2& p) {
  // The forms without a z write 1, not 0: (30, 40) becomes (30, 40, 1), and an earlier z is lost.
  SetLocalPosition(c, host::Vector3(p.x, p.y, 1));
}

void PluginStaticFunction::SetLocalPosition(const CompPtr& c, float x, float y) {
  SetLocalPosition(c, host::Vector3(x, y, 1));
}

void PluginStaticFunction::SetLocalScale(const CompPtr& c, const host::Vector3& s) {
  // Works on the existing transform, so unlike the position and size setters it never adds a rect
  // transform.
  if (host::Alive(c) && c->transform()) c->transform()->SetLocalScale(s);
}

void PluginStaticFunction::SetLocalScale(const CompPtr& c, float x, float y, float z) {
  SetLocalScale(c, host::Vector3(x, y, z));
}

void PluginStaticFunction::SetRectTransformSize(const CompPtr& c, const host::Vector2& size) {
  // This is the size delta, which equals the real size only while the anchors coincide on that
  // axis. With stretched anchors it is added to the size of the anchored area.
  if (auto rect = GetRecttransform(c)) rect->SetSizeDelta(size);
}

void PluginStaticFunction::SetRotateByQuaterniony(const CompPtr& c, const host::Quaternion& q) {
  if (host::Alive(c) && c->transform()) c->transform()->SetLocalRotation(q);
}

void PluginStaticFunction::SetRotateByEulerAngles(const CompPtr& c, const host::Vector3& euler) {
  if (host::Alive(c) && c->transform()) c->transform()->SetLocalEulerAngles(euler);
}

void PluginStaticFunction::SetPivot(const CompPtr& c, const host::Vector2& pivot) {
  if (auto rect = GetRecttransform(c)) rect->SetPivot(pivot);
}

// Stretches the object over its parent. Anchors at (0,0) and (1,1) tie the corners to the
// parent's, and the zero size delta then means no difference: under an 800 by 600 parent the
// object is 800 by 600 and follows later changes.
void PluginStaticFunction::AdaptiveParent(const GoPtr& go) {
  if (!host::Alive(go)) return;
  auto rect = GetRecttransform(go->transform());
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetPivot({0.5f, 0.5f});
  // Position and size are written after the anchors and pivot, so offsets left from the previous
  // layout cannot survive.
  rect->SetAnchoredPosition3D(host::Vector3::zero());
  rect->SetSizeDelta(host::Vector2::zero());
}

void PluginStaticFunction::SetMaskableGraphicColor(const GraphicPtr& g, const host::Color& c) {
  if (host::Alive(g)) g->SetColor(c);
}

void PluginStaticFunction::SetMaskableGraphicColor(const GraphicPtr& g, const host::Color32& c) {
  SetMaskableGraphicColor(g, static_cast<host::Color>(c));
}

void PluginStaticFunction::SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr,
                                                   float b) {
  // Alpha becomes 1, so a faded graphic turns opaque. Use the four-value form or
  // SetMaskableGraphicAlpha to control it.
  SetMaskableGraphicColor(g, host::Color(r, gr, b, 1));
}

void PluginStaticFunction::SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr, float b,
                                                   float a) {
  SetMaskableGraphicColor(g, host::Color(r, gr, b, a));
}

void PluginStaticFunction::SetMaskableGraphicColor32(const GraphicPtr& g, uint8_t r, uint8_t gr,
                                                     uint8_t b, uint8_t a) {
  SetMaskableGraphicColor(g, host::Color32(r, gr, b, a));
}

void PluginStaticFunction::SetMaskableGraphicAlpha(const GraphicPtr& g, float a) {
  if (!host::Alive(g)) return;
  host::Color c = g->color();
  // An exact comparison, which skips the colour setter when the alpha is already the one asked
  // for, as in repeated calls with a fixed value.
  if (c.a == a) return;
  c.a = a;
  g->SetColor(c);
}

// White stands in for a missing or destroyed graphic, so the result cannot tell that case from a
// graphic that really is white.
host::Color PluginStaticFunction::GetMaskableGraphicColor(const GraphicPtr& g) {
  return host::Alive(g) ? g->color() : host::Color::white();
}

host::Color32 PluginStaticFunction::GetMaskableGraphicColor32(const GraphicPtr& g) {
  // Inherits the white fallback, so a missing graphic reads as (255, 255, 255, 255).
  return host::Color32(GetMaskableGraphicColor(g));
}

}  // namespace orv
