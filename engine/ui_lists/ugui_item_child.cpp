#include "engine/ui_lists/ugui_item_child.h"

#include "engine/ui/plugin_static_function.h"

namespace orv {

void UGUIItemChild::Init() { m_CanvasGroup = PluginStaticFunction::AddCanvasGroup(gameObject()); }

void UGUIItemChild::SetAlphaValue(float alpha) {
  if (auto g = m_CanvasGroup.lock()) g->SetAlpha(alpha);
}

}  // namespace orv
