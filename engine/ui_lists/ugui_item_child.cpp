/*
 * Indexes the components below a cell so that a widget is found by map lookups instead of a scene
 * walk. RefCache visits the components in one pass, lets GetCompType sort each by its dynamic
 * type, and files the same entry in m_Cache by node name and in m_ParentCache by parent name and
 * then node name. FindNode and FindNodeByParent only read these maps, so nodes added or renamed
 * later are found only after another RefCache. The event queries ask the cell's listener directly
 * and do not use the cache.
 */
#include "engine/ui_lists/ugui_item_child.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_event_listener.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_sprite_renderer.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/physics/physics.h"
#include "host/ui/rect_transform.h"

namespace orv {
namespace {

template <typename T>
bool Is(const host::Component* c) {
  return dynamic_cast<const T*>(c) != nullptr;
}

// Unlike Is, this rejects derived types. The pointer must not be null; GetCompType checks that
// before it calls KindOf.
template <typename T>
bool Exactly(const host::Component* c) {
  return typeid(*c) == typeid(T);
}

// A missing id list and an empty one both count as having no handler.
bool HasIds(const std::vector<uint8_t>* ids) { return ids && !ids->empty(); }

// The first matching test decides, so the order matters for a type that would pass several of
// them. Classes derived from the three host types at the end are not taken for them.
CanGetCompTypes KindOf(const host::Component* c) {
  using K = CanGetCompTypes;
  if (Is<UGUITexture>(c)) return K::RAWIMAGE;
  if (Is<UGUILabel>(c)) return K::LABEL;
  if (Is<UGUIRichText>(c)) return K::RICHLABEL;
  if (Is<UGUISprite>(c)) return K::SPRITE;
  if (Is<UGUISpriteRenderer>(c)) return K::SPRITERENDERER;
  if (Is<UGUIButton>(c)) return K::BUTTON;
  if (Is<UGUIScrollView>(c)) return K::SCROLLVIEW;
  if (Is<UGUIToggle>(c)) return K::TOGGLE;
  if (Is<UGUISlider>(c)) return K::SLIDER;
  if (Is<UGUIInput>(c)) return K::UGUIINPUT;
  if (Is<UGUIPanel>(c)) return K::UGUIPANEL;
  if (Exactly<host::CanvasGroup>(c)) return K::CANVASGROUP;
  if (Exactly<host::RectTransform>(c)) return K::RECTT;
  if (Exactly<host::BoxCollider>(c)) return K::BOXCOLLIDER;
  return K::Unkonw;
}

}  // namespace

void UGUIItemChild::Init() {
  m_CanvasGroup = PluginStaticFunction::AddCanvasGroup(gameObject());
  m_Cache.clear();
  RefCache();
}

// The kind depends on the dynamic type alone; each type's answer is kept (main thread only).
CanGetCompTypes UGUIItemChild::GetCompType(const host::Component* c) {
  if (!c) return CanGetCompTypes::Unkonw;
  static std::unordered_map<std::type_index, CanGetCompTypes> kinds;
  const std::type_index type(typeid(*c));
  auto it = kinds.find(type);
  // Unkonw is stored as well, so a type without a kind also goes through the casts just once.
  if (it == kinds.end()) it = kinds.emplace(type, KindOf(c)).first;
  return it->second;
}

void UGUIItemChild::RefCache() {
  auto go = gameObject();
  if (!host::Alive(go)) return;
  local_comps = go->GetComponentsInChildren<host::Component>(true);
  // The walk lists each object's components together: the node records are looked up once per
  // object (references into the maps stay valid while they grow).
  static const std::string kNone;
  const host::SceneObject* last_owner = nullptr;
  const std::string* node_name = &kNone;
  SVItemNodes* node = nullptr;
  SVItemNodes* by_parent = nullptr;
  for (const auto& comp : local_comps) {
    const host::SceneObject* owner = comp->sceneObject();
    if (!owner) continue;
    // The name and parent lookups below are done only when the walk reaches another object; its
    // further components reuse node and by_parent.
    if (owner != last_owner) {
      last_owner = owner;
      node_name = &owner->name();
      const host::Transform* parent = owner->transform()->parentRaw();
      const host::SceneObject* parent_go = parent ? parent->sceneObject() : nullptr;
      const std::string& parent_name = parent_go ? parent_go->name() : kNone;
      by_parent = nullptr;
      // A parent whose own name is empty is treated like no parent.
      if (parent_name.empty()) {
        // A node without a parent is cached only under a name that a parented node cached.
        auto it = m_Cache.find(*node_name);
        node = it == m_Cache.end() ? nullptr : &it->second;
      } else {
        // The record is made before any component is classified, so a node without a known widget
        // still has one; a lookup there answers the all-empty record.
        node = &m_Cache[*node_name];
        // Keeps same-named nodes apart: with an "icon" under "left" and another under "right",
        // m_Cache holds only the later one of a kind, while this map holds both.
        by_parent = &m_ParentCache[parent_name][*node_name];
      }
    }
    if (!node) continue;
    const CanGetCompTypes kind = GetCompType(comp.get());
    if (kind == CanGetCompTypes::Unkonw) continue;
    auto& entry = node->CompMap[kind];
    entry.comp = comp;
    // The type field carries the node name, not the widget kind. The stored state stays false;
    // Find sets it in the copy it returns.
    if (entry.type != *node_name) entry.type = *node_name;
    if (by_parent) by_parent->CompMap[kind] = entry;
  }
  local_comps.clear();
}

SVItemNodesCompInfo UGUIItemChild::FindNode(const std::string& name, CanGetCompTypes kind) const {
  auto it = m_Cache.find(name);
  return it == m_Cache.end() ? SVItemNodesCompInfo{} : it->second.Find(kind);
}

SVItemNodesCompInfo UGUIItemChild::FindNodeByParent(
    const std::shared_ptr<host::SceneObject>& parent, const std::string& name,
    CanGetCompTypes kind) const {
  // The parent counts only by its name, so different parents with the same name share one record.
  if (!host::Alive(parent)) return {};
  auto p = m_ParentCache.find(parent->name());
  if (p == m_ParentCache.end()) return {};
  auto it = p->second.find(name);
  return it == p->second.end() ? SVItemNodesCompInfo{} : it->second.Find(kind);
}

void UGUIItemChild::SetAlphaValue(float alpha) {
  if (auto g = m_CanvasGroup.lock()) g->SetAlpha(alpha);
}

bool UGUIItemChild::ClickHasEvent() const {
  auto l = GetComponent<UGUIEventListener>();
  return l && HasIds(l->ClickedHandler());
}

bool UGUIItemChild::DoubleClickHasEvent() const {
  auto l = GetComponent<UGUIEventListener>();
  return l && HasIds(l->DoubleClickedHandler());
}

bool UGUIItemChild::OnPointerDownHasEvent() const {
  auto l = GetComponent<UGUIEventListener>();
  return l && HasIds(l->OnPointerDownHandler());
}

bool UGUIItemChild::OnPointerUpHasEvent() const {
  auto l = GetComponent<UGUIEventListener>();
  return l && HasIds(l->OnPointerUpHandler());
}

// The maps own shared references to the widgets; clearing them lets go of the widgets even if
// something still holds this cell.
void UGUIItemChild::OnDestroy() {
  local_comps.clear();
  m_Cache.clear();
  m_ParentCache.clear();
}

}  // namespace orv
