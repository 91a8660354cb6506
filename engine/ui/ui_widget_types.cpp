/*
 * Fills the host's component registry with the widget classes of the interface, each paired with
 * the string that stands for it. It is a single straight run of registrations with no state of its
 * own; the registry holds the result. Anything that creates one of these components by name
 * depends on the run having happened first.
 */
#include "engine/ui/ui_widget_types.h"

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/d_atlas.h"
#include "engine/ui/follow_effect_node.h"
#include "engine/ui/gradient_three_color.h"
#include "engine/ui/mask_mesh_effect.h"
#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/outline_ex.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_at_ref_asset_identify.h"
#include "engine/ui/ugui_atlas.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_camera.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ugui_size_follow.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_sprite_renderer.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui/ugui_tx_ref_asset_identify.h"
#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "engine/ui/ui_line_renderer.h"
#include "engine/ui/ui_particles.h"
#include "host/scene/component_registry.h"

namespace orv {

// To make a new widget creatable by name, include its header above and add a line here. The
// template argument picks the C++ class and the string is the key, and the two are independent:
// renaming a class needs no change to the string, while changing a string cuts off the templates
// that still carry the old one.
void RegisterUIWidgetTypes() {
  using host::ComponentRegistry;
  ComponentRegistry::Register<UGUIAtlas>("UGUIAtlas");
  // The key leaves out the namespaces, so a lookup asks for plain "DAtlas".
  ComponentRegistry::Register<PlinthGIS::Experimental::DynamicAtlas::DAtlas>("DAtlas");
  ComponentRegistry::Register<UGUIATRefAssetIdentify>("UGUIATRefAssetIdentify");
  ComponentRegistry::Register<UGUITXRefAssetIdentify>("UGUITXRefAssetIdentify");
  ComponentRegistry::Register<UGUISprite>("UGUISprite");
  ComponentRegistry::Register<UGUITexture>("UGUITexture");
  ComponentRegistry::Register<UGUISpriteRenderer>("UGUISpriteRenderer");
  ComponentRegistry::Register<UGUIRoot>("UGUIRoot");
  ComponentRegistry::Register<UGUICamera>("UGUICamera");
  ComponentRegistry::Register<UGUILabel>("UGUILabel");
  ComponentRegistry::Register<TextEffect>("TextEffect");
  ComponentRegistry::Register<OutlineEx>("OutlineEx");
  ComponentRegistry::Register<CSizeFitter>("CSizeFitter");
  ComponentRegistry::Register<UGUISizeFollow>("UGUISizeFollow");
  ComponentRegistry::Register<UGUIToggle>("UGUIToggle");
  ComponentRegistry::Register<UGUISlider>("UGUISlider");
  ComponentRegistry::Register<UGUIPanel>("UGUIPanel");
  // Again keyed without its namespace: "GradientThreeColor" rather than the qualified C++ name.
  ComponentRegistry::Register<UI::Extension::GradientThreeColor>("GradientThreeColor");
  ComponentRegistry::Register<MaskMeshEffect>("MaskMeshEffect");
  ComponentRegistry::Register<MeshCleanlyEffect>("MeshCleanlyEffect");
  ComponentRegistry::Register<UGUIWidget>("UGUIWidget");
  ComponentRegistry::Register<UGUIButton>("UGUIButton");
  ComponentRegistry::Register<UGUIInput>("UGUIInput");
  ComponentRegistry::Register<UIDepth>("UIDepth");
  ComponentRegistry::Register<UIParticles>("UIParticles");
  ComponentRegistry::Register<UILineRenderer>("UILineRenderer");
  ComponentRegistry::Register<FollowEffectNode>("FollowEffectNode");
}

}  // namespace orv
