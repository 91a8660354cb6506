/*
 * Puts a throttled Lua click callback, a repeat while held and a press shrink on top of the
 * toolkit button. BindOnClickEvent installs one onClick listener that leads to DeliverClick, and
 * the repeat from Update goes through it too, so ClickInterval limits both. OnPointerDown sets the
 * pressed state that Update reads, and Release, reached from pointer up and pointer exit, clears
 * it.
 */
#include "engine/ui/ugui_button.h"
#include "host/scene/template_reader.h"

#include "engine/log/debugger.h"
#include "engine/ui/mesh_cleanly_effect.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_object_util.h"
#include "engine/ui/ui_ray_listen.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"

namespace orv {

namespace {
bool Live(const std::shared_ptr<host::Component>& c) { return host::Alive(c); }
}  // namespace

UGUIButton::UGUIButton(const UGUIButton& other)
    : host::Button(other),
      enableScale(other.enableScale),
      ClickInterval(other.ClickInterval),
      enablePressdCallBack(other.enablePressdCallBack),
      PressdResponseInterval(other.PressdResponseInterval),
      m_ZoomRatio(other.m_ZoomRatio),
      forbidReleaseScale(other.forbidReleaseScale),
      m_Cleanly(other.m_Cleanly) {
  // A listener from BindOnClickEvent is tied to the source button, so one carried over by the base
  // copy would deliver this button's clicks there.
  onClick().RemoveAllListeners();
}

// The slot is a member pointer, so the three sprite setters share one path. The state is changed
// in a copy and set as a whole, and only when the sprite differs.
void UGUIButton::SetSpriteSlot(std::shared_ptr<host::Sprite> host::SpriteState::*slot,
                               const std::shared_ptr<host::Sprite>& s) {
  if (spriteState().*slot == s) return;
  host::SpriteState state = spriteState();
  state.*slot = s;
  SetSpriteState(state);
}
void UGUIButton::SetHighlightedSprite(const std::shared_ptr<host::Sprite>& s) {
  SetSpriteSlot(&host::SpriteState::highlightedSprite, s);
}
void UGUIButton::SetPressedSprite(const std::shared_ptr<host::Sprite>& s) {
  SetSpriteSlot(&host::SpriteState::pressedSprite, s);
}
void UGUIButton::SetDisabledSprite(const std::shared_ptr<host::Sprite>& s) {
  SetSpriteSlot(&host::SpriteState::disabledSprite, s);
}

std::string UGUIButton::normalSprite() const {
  return Live(uguiSprite) ? uguiSprite->mSpriteName : std::string();
}
void UGUIButton::SetnormalSprite(const std::string& name) {
  auto sprite = GetSprite();
  if (!sprite) return;
  sprite->mSpriteName = name;
  sprite->ForceUpdate = ForceUpdate;
  // Uses the atlas name the sprite already has, so set atlasName first when both change.
  sprite->SetSpriteByAtlas(sprite->mAtlasName, name);
}

std::string UGUIButton::atlasName() const {
  return Live(uguiSprite) ? uguiSprite->mAtlasName : std::string();
}
// Stores the name without requesting a sprite; the next SetnormalSprite does that and hands
// ForceUpdate on.
void UGUIButton::SetatlasName(const std::string& name) {
  auto sprite = GetSprite();
  if (!sprite) return;
  if (sprite->mAtlasName.empty()) ForceUpdate = true;
  if (sprite->mAtlasName != name) sprite->mAtlasName = name;
}

void UGUIButton::SetInteractableValue(bool on) {
  // Through the opposite and back, so that the transition of the state is applied again.
  SetInteractable(on);
  SetInteractable(!on);
  SetInteractable(on);
}

// Copies the colour block, changes the one chosen colour and sets the block again. Under another
// transition nothing changes and the result is false, which the setters below ignore.
bool UGUIButton::SetTint(host::Color host::ColorBlock::*slot, const host::Color& c) {
  if (transition() != Transition::ColorTint) return false;
  host::ColorBlock block = colors();
  block.*slot = c;
  SetColors(block);
  return true;
}
void UGUIButton::Sethover(const host::Color& c) { SetTint(&host::ColorBlock::normalColor, c); }
void UGUIButton::Setpressed(const host::Color& c) { SetTint(&host::ColorBlock::pressedColor, c); }
void UGUIButton::SetDisbledColor(const host::Color& c) {
  SetTint(&host::ColorBlock::disabledColor, c);
}
void UGUIButton::SetHighlightedColor(const host::Color& c) {
  SetTint(&host::ColorBlock::highlightedColor, c);
}

// Builds the default face. A button without children gets a stretched, centred text child; one
// with children keeps them and its transition. isInitSucceed turns true only with both a live
// label and a live sprite, so a call that ended without them does not block a later one.
void UGUIButton::Init() {
  if (isInitSucceed) return;
  auto t = transform();
  if (!t) return;
  if (t->childCount() == 0) {
    label = UGUITool::CreateScenode<UGUILabel>("Text", t);
    if (label) {
      auto rect = PluginStaticFunction::GetRecttransform(label);
      rect->SetPivot({0.5f, 0.5f});
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({1, 1});
      rect->SetAnchoredPosition({0, 0});
      rect->SetSizeDelta({0, 0});
      label->SetAlignment(host::TextAnchor::MiddleCenter);
      label->Setcontent("UGUI Button");
      label->SetColor(host::Color::black());
    }
    SetTransition(Transition::ColorTint);
  }
  auto sprite = PluginStaticFunction::GetOrAdd<UGUISprite>(gameObject());
  uguiSprite = sprite;
  if (sprite) sprite->SetType(host::Image::Type::Sliced);
  isInitSucceed = Live(label) && Live(uguiSprite);
}

std::shared_ptr<UGUILabel> UGUIButton::GetLabel() {
  if (Live(label)) return label;
  auto go = gameObject();
  label = go ? go->GetComponentInChildren<UGUILabel>() : nullptr;
  return label;
}

std::shared_ptr<UGUISprite> UGUIButton::GetSprite() {
  if (Live(uguiSprite)) return uguiSprite;
  auto go = sceneObject();
  uguiSprite = go ? go->GetComponent<UGUISprite>() : nullptr;
  return uguiSprite;
}

// Works from the cached label and does nothing, even for the children, while that is missing;
// GetLabel can fill the cache.
void UGUIButton::SetButtonLabelFontSize(int fontsize, bool replaceChilds) {
  if (!Live(label)) return;
  label->SetFontSize(fontsize);
  if (!replaceChilds) return;
  auto go = sceneObject();
  for (const auto& l : go->GetComponentsInChildren<UGUILabel>()) l->SetFontSize(fontsize);
}

void UGUIButton::OnEnablePressedTest(bool open_pressed, float pressed_interval_time) {
  enablePressdCallBack = open_pressed;
  if (open_pressed) PressdResponseInterval = pressed_interval_time;
}

void UGUIButton::DeliverClick() {
  // Real time, not game time. The first click is always delivered: curClickTime starts at 0,
  // and measuring against it would drop every click of the first ClickInterval seconds after
  // start-up, though no earlier click came close.
  if (clicked_once_ && UIClockNow() - curClickTime < ClickInterval) return;
  if (function) function.Call();
  clicked_once_ = true;
  // Taken after the callback returns, so a slow callback does not use up the interval. With
  // ClickInterval 0.5 and a stored time of 10, a click at 10.25 is dropped and one at 10.5 is
  // delivered.
  curClickTime = UIClockNow();
}

void UGUIButton::BindOnClickEvent(const LuaFunction& bindFunction) {
  function = bindFunction;
  onClick().RemoveAllListeners();
  // The listener is stored inside the button, so a shared pointer in it would keep the button
  // alive. shared_from_this needs the button to be owned by a shared pointer already.
  std::weak_ptr<UGUIButton> self = std::static_pointer_cast<UGUIButton>(shared_from_this());
  onClick().AddListener([self] {
    if (auto b = self.lock(); host::Alive(b)) b->DeliverClick();
  });
}

void UGUIButton::UpdateEffect() {
  if (m_Cleanly) {
    if (!Live(cleanlyEffect))
      cleanlyEffect = PluginStaticFunction::GetOrAdd<MeshCleanlyEffect>(gameObject());
  }
  // Turning the effect off keeps the component and clears its flag; a button that never had one
  // gets none.
  if (Live(cleanlyEffect)) cleanlyEffect->IsClear = m_Cleanly;
}

void UGUIButton::SetSpriteColor(const host::Color& color) {
  if (auto s = GetSprite()) s->SetColor(color);
}

void UGUIButton::AddExClick(float scale) {
  auto rect = PluginStaticFunction::GetRecttransform(
      std::static_pointer_cast<host::Component>(shared_from_this()));
  auto ray = UIRayListen::Create(rect);
  if (!ray) return;
  ray->InilizeByTarget(rect);
  ray->ExpandEventRange(scale);
  SetTargetGraphic(ray);
}

void UGUIButton::SetButtonAlpha(float alpha) {
  if (auto s = GetSprite()) PluginStaticFunction::SetMaskableGraphicAlpha(s, alpha);
  if (auto l = GetLabel()) PluginStaticFunction::SetMaskableGraphicAlpha(l, alpha);
}

void UGUIButton::SetIsPolygon(bool state) {
  if (auto s = GetSprite()) s->SetIsPolygon(state);
}

// Reads the size delta, which equals the height only while the top and bottom anchors coincide; 0
// without a rect transform.
float UGUIButton::Height() {
  auto* r = transform() ? host::RectTransform::Of(transform().get()) : nullptr;
  return r ? r->sizeDelta().y : 0;
}
void UGUIButton::SetHeight(float value) {
  if (auto* r = transform() ? host::RectTransform::Of(transform().get()) : nullptr)
    r->SetSizeDelta({r->sizeDelta().x, value});
}
float UGUIButton::Width() {
  auto* r = transform() ? host::RectTransform::Of(transform().get()) : nullptr;
  return r ? r->sizeDelta().x : 0;
}
void UGUIButton::SetWidth(float value) {
  if (auto* r = transform() ? host::RectTransform::Of(transform().get()) : nullptr)
    r->SetSizeDelta({value, r->sizeDelta().y});
}
void UGUIButton::SetColor(const host::Color& color) {
  if (auto l = GetLabel()) l->SetColor(color);
}

void UGUIButton::OnPointerDown(host::PointerEventData& data) {
  Debugger::Log("button PointerDown");
  isPressd = true;
  // The shrink runs once until Release. Without this guard a second press would read the label's
  // shrunk scale as its original: 1 becomes 0.9, then 0.81.
  if (IsPointDown) return;
  IsPointDown = true;
  host::Button::OnPointerDown(data);
  if (enableScale) transform()->SetLocalScale(originalButtonScale * m_ZoomRatio);
  if (Live(relateLabel)) {
    originalLableScale = relateLabel->transform()->localScale();
    relateLabel->transform()->SetLocalScale(originalLableScale * m_ZoomRatio);
  }
}

void UGUIButton::Release() {
  isPressd = false;
  IsPointDown = false;
  // The pressed state is cleared before this test, so the repeat stops even when the shrunk scale
  // is kept.
  if (forbidReleaseScale) return;
  if (enableScale) transform()->SetLocalScale(originalButtonScale);
  if (Live(relateLabel)) relateLabel->transform()->SetLocalScale(originalLableScale);
}

void UGUIButton::OnPointerUp(host::PointerEventData& data) {
  host::Button::OnPointerUp(data);
  Release();
}

void UGUIButton::OnPointerExit(host::PointerEventData& data) {
  host::Button::OnPointerExit(data);
  Release();
}

void UGUIButton::Awake() {
  host::Button::Awake();
  auto sprite = PluginStaticFunction::GetOrAdd<UGUISprite>(gameObject());
  uguiSprite = sprite;
  // Without both names the sprite is left as it is, including its enabled state.
  if (sprite && !sprite->mSpriteName.empty() && !sprite->mAtlasName.empty()) {
    sprite->SetEnabled(false);
    sprite->SetSpriteByAtlas(sprite->mAtlasName, sprite->mSpriteName);
  }
}

void UGUIButton::OnEnable() {
  host::Button::OnEnable();
  originalButtonScale = transform()->localScale();
  if (!Live(uguiSprite)) GetSprite();
}

void UGUIButton::Update() {
  if (!isPressd || !enablePressdCallBack) return;
  // pressdTime moves with a repeat, not with a press, so the first repeat can come in the first
  // Update after the press. Invoke ends in DeliverClick, which applies ClickInterval as well: with
  // a repeat of 0.1 and ClickInterval 0.5 the callback runs about twice a second.
  if (UIClockNow() - pressdTime < PressdResponseInterval) return;
  onClick().Invoke();
  pressdTime = UIClockNow();
}

void UGUIButton::OnDestroy() {
  function.Release();
  host::Button::OnDestroy();
}

// Reads the same settings that the copy constructor copies, so a new stored setting belongs in
// both places.
void UGUIButton::ReadTemplate(host::TemplateReader& data) {
  host::Button::ReadTemplate(data);
  data.Read("enableScale", enableScale);
  data.Read("ClickInterval", ClickInterval);
  data.Read("enablePressdCallBack", enablePressdCallBack);
  data.Read("PressdResponseInterval", PressdResponseInterval);
  data.Read("m_ZoomRatio", m_ZoomRatio);
  data.Read("forbidReleaseScale", forbidReleaseScale);
  data.Read("m_Cleanly", m_Cleanly);
}

}  // namespace orv
