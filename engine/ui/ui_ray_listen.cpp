/*
 * Builds a see-through pointer target under a given parent and sizes it, either from a target rect
 * or by a plain scale factor, through one lazily cached rect.
 */
#include "engine/ui/ui_ray_listen.h"

#include "engine/ui/plugin_static_function.h"
#include "host/ui/vertex_helper.h"

namespace orv {

std::shared_ptr<UIRayListen> UIRayListen::Create(
    const std::shared_ptr<host::RectTransform>& parent) {
  if (!host::Alive(parent)) return nullptr;
  auto rect = PluginStaticFunction::AddChild(parent->gameObject(), "UIRayListen");
  return rect ? rect->gameObject()->AddComponent<UIRayListen>() : nullptr;
}

std::shared_ptr<host::RectTransform> UIRayListen::ObjectRect() {
  auto rect = m_ObjectRect.lock();
  // The weak pointer owns nothing, so a first call or a destroyed rect leads to a fresh lookup.
  if (!host::Alive(rect)) {
    rect = PluginStaticFunction::GetRecttransform(transform());
    m_ObjectRect = rect;
  }
  return rect;
}

void UIRayListen::InilizeByTarget(const std::shared_ptr<host::RectTransform>& target) {
  auto rect = ObjectRect();
  if (!rect || !host::Alive(target)) return;
  rect->SetSizeDelta(target->sizeDelta());
  rect->SetAnchoredPosition(host::Vector2::zero());
  rect->SetLocalScale(target->localScale());
}

// The scale is set, not multiplied: 2 followed by 3 gives 3, and a scale copied by InilizeByTarget
// is replaced.
void UIRayListen::ExpandEventRange(float multiple) {
  if (auto rect = ObjectRect()) rect->SetLocalScale({multiple, multiple, 1});
}

void UIRayListen::OnEnable() {
  host::Graphic::OnEnable();
  SetColor(host::Color(0, 0, 0, 0));
}

void UIRayListen::OnPopulateMesh(host::VertexHelper& vh) { vh.Clear(); }

}  // namespace orv
