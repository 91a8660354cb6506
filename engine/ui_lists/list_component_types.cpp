/*
 * Registers the list and rich text components by name and then connects two of them to the widget
 * codes of PluginStaticFunction. Both halves serve creation without the C++ type at hand: the
 * registry by string, the hooks by code.
 */
#include "engine/ui_lists/list_component_types.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/clip_item.h"
#include "engine/ui_lists/rect_clip.h"
#include "engine/ui_lists/scroll_view_effect_identify.h"
#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "engine/ui_lists/ugui_sv_item_root.h"
#include "engine/ui_lists/usrt_asset_identify.h"
#include "host/scene/component_registry.h"

namespace orv {

void RegisterListComponentTypes() {
  using host::ComponentRegistry;
  ComponentRegistry::Register<UGUIRichText>("UGUIRichText");
  // This type goes through its own registration function rather than a string given here.
  USRTAssetIdentify::EnsureRegistered();
  ComponentRegistry::Register<UGUIScrollView>("UGUIScrollView");
  ComponentRegistry::Register<UGUIScrollViewFunction>("UGUIScrollViewFunction");
  ComponentRegistry::Register<UGUISVItemRoot>("UGUISVItemRoot");
  ComponentRegistry::Register<UGUIItemRoot>("UGUIItemRoot");
  ComponentRegistry::Register<UGUIItemChild>("UGUIItemChild");
  ComponentRegistry::Register<RectClip>("RectClip");
  ComponentRegistry::Register<ClipItem>("ClipItem");
  ComponentRegistry::Register<ScrollViewEffectIdentify>("ScrollViewEffectIdentify");
  using W = PluginStaticFunction::WidgetHook;
  // The hooks are set from this side, where the concrete classes are known; a further widget code
  // served by a list class needs its line here too.
  PluginStaticFunction::SetWidgetHook(ComponentType::RICHLABEL, W::Of<UGUIRichText>());
  PluginStaticFunction::SetWidgetHook(ComponentType::SCROLLVIEW, W::Of<UGUIScrollView>());
}

}  // namespace orv
