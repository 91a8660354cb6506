// What the scripts see of the button widget (after the host's Button).
#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_sprite.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

namespace {
// A function pointer carries no default argument, so the short form needs its own function. It
// resizes the button's own label and leaves the others.
void SetFontSize(UGUIButton& b, int size) { b.SetButtonLabelFontSize(size); }
// Bound under the same script name as SetFontSize, so a script picks between them by passing
// replaceChilds or leaving it out.
void SetFontSizeAll(UGUIButton& b, int size, bool replaceChilds) {
  b.SetButtonLabelFontSize(size, replaceChilds);
}
}  // namespace

void BindUGUIButton(host::lua::Binder& b) {
  using B = UGUIButton;
  // Scripts depend on the quoted names, which can differ from the members: SetTransition takes a
  // number that is cast to the transition, so it has to be one of the enum's values. label and
  // uguiSprite read the cached fields and can be null where GetLabel and GetSprite would search.
  // Calling OnEnable makes the current local scale the one a release returns to.
  b.Class<B>("UGUIButton")
      .Base<host::Button>()
      .Property<&B::label>("label")
      .Property<&B::uguiSprite>("uguiSprite")
      .Property<&B::relateLabel>("relateLabel")
      .Property<&B::HighlightedSprite, &B::SetHighlightedSprite>("HighlightedSprite")
      .Property<&B::PressedSprite, &B::SetPressedSprite>("PressedSprite")
      .Property<&B::DisabledSprite, &B::SetDisabledSprite>("DisabledSprite")
      .Property<&B::ForbidReleaseScale, &B::SetForbidReleaseScale>("ForbidReleaseScale")
      .Property<&B::normalSprite, &B::SetnormalSprite>("normalSprite")
      .Property<&B::atlasName, &B::SetatlasName>("atlasName")
      .Property<&B::Interactable, &B::SetInteractableValue>("Interactable")
      .Property<&B::Height, &B::SetHeight>("Height")
      .Property<&B::Width, &B::SetWidth>("Width")
      .Property<&B::hover, &B::Sethover>("hover")
      .Property<&B::pressed, &B::Setpressed>("pressed")
      .Property<&B::DisbledColor, &B::SetDisbledColor>("DisbledColor")
      .Property<&B::HighlightedColor, &B::SetHighlightedColor>("HighlightedColor")
      .Method<&B::Init>("Init")
      .Method<&B::ChangeZoomRatio>("ChangeZoomRatio")
      .Method<&B::GetLabel>("GetLabel")
      .Method<&B::GetSprite>("GetSprite")
      .Method<&SetFontSize>("SetButtonLabelFontSize")
      .Method<&SetFontSizeAll>("SetButtonLabelFontSize")
      .Method<&B::SetClickInterval>("SetClickInterval")
      .Method<&B::OnEnablePressedTest>("OnEnablePressedTest")
      .Method<&B::SetPressedTestTime>("SetPressedTestTime")
      .Method<&B::BindOnClickEvent>("BindOnClickEvent")
      .Method<&B::SetCleanlyEffect>("SetCleanlyEffect")
      .Method<&B::UpdateEffect>("UpdateEffect")
      .Method<&B::SetRelateLabel>("SetRelateLabel")
      .Method<&B::SetSpriteColor>("SetSpriteColor")
      .Method<&B::SetTransitionValue>("SetTransition")
      .Method<&B::SetColor>("SetColor")
      .Method<&B::SetRaycastTarget>("SetRaycastTarget")
      .Method<&B::AddExClick>("AddExClick")
      .Method<&B::EnableClickScale>("EnableClickScale")
      .Method<&B::SetButtonAlpha>("SetButtonAlpha")
      .Method<&B::SetIsPolygon>("SetIsPolygon")
      .Method<&B::OnEnable>("OnEnable");
}

void BindMeshCleanlyEffect(host::lua::Binder& b) {
  // UpdateEffect writes the button's own setting over IsClear, so a value a script sets on a
  // button's effect lasts until that call.
  b.Class<MeshCleanlyEffect>("MeshCleanlyEffect")
      .Base<host::Component>()
      .Property<&MeshCleanlyEffect::IsClear>("IsClear");
}

}  // namespace orv
