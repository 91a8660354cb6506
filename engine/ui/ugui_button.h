#pragma once
// The push button of the windows: the toolkit's button with one Lua click callback throttled by a
// minimum interval (the first click is always delivered), an optional repeat while the pointer is
// held, an immediate shrink while pressed, an atlas sprite as its face and a child label. The
// colour setters act only with the colour-tint transition. The Lua function is held until the
// next BindOnClickEvent (and released when the button is destroyed). Main thread only.

#include <memory>
#include <string>

#include "engine/ui/i_ui_extend.h"
#include "engine/ui/widget_support.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/ui/selectable.h"

namespace orv {

class MeshCleanlyEffect;
class UGUILabel;
class UGUISprite;

class UGUIButton : public host::Button, public IUIExtend {
 public:
  using LuaFunction = host::lua::FunctionRef;

  UGUIButton() = default;
  // A copy (a template copy) starts without cached components and callback.
  UGUIButton(const UGUIButton& other);

  std::shared_ptr<UGUILabel> label;
  std::shared_ptr<UGUISprite> uguiSprite;
  bool isInitSucceed = false;
  LuaFunction function;
  bool IsPointDown = false;
  bool enableScale = true;
  std::shared_ptr<UGUILabel> relateLabel;
  float curClickTime = 0;
  float ClickInterval = 0;
  bool enablePressdCallBack = false;
  float pressdTime = 0;
  float PressdResponseInterval = 0;
  bool isPressd = false;
  bool ForceUpdate = false;
  float m_ZoomRatio = 0.9f;
  bool forbidReleaseScale = false;
  bool m_Cleanly = false;
  std::shared_ptr<MeshCleanlyEffect> cleanlyEffect;
  host::Vector3 originalButtonScale{1, 1, 1};
  host::Vector3 originalLableScale{1, 1, 1};

  std::shared_ptr<host::Sprite> HighlightedSprite() const {
    return spriteState().highlightedSprite;
  }
  void SetHighlightedSprite(const std::shared_ptr<host::Sprite>& s);
  std::shared_ptr<host::Sprite> PressedSprite() const { return spriteState().pressedSprite; }
  void SetPressedSprite(const std::shared_ptr<host::Sprite>& s);
  std::shared_ptr<host::Sprite> DisabledSprite() const { return spriteState().disabledSprite; }
  void SetDisabledSprite(const std::shared_ptr<host::Sprite>& s);
  bool ForbidReleaseScale() const { return forbidReleaseScale; }
  void SetForbidReleaseScale(bool on) { forbidReleaseScale = on; }
  std::string normalSprite() const;
  void SetnormalSprite(const std::string& name);
  std::string atlasName() const;
  void SetatlasName(const std::string& name);
  bool Interactable() const { return interactable(); }
  void SetInteractableValue(bool on);
  host::Color hover() const { return colors().normalColor; }
  void Sethover(const host::Color& c);
  host::Color pressed() const { return colors().pressedColor; }
  void Setpressed(const host::Color& c);
  host::Color DisbledColor() const { return colors().disabledColor; }
  void SetDisbledColor(const host::Color& c);
  host::Color HighlightedColor() const { return colors().highlightedColor; }
  void SetHighlightedColor(const host::Color& c);

  void Init();
  void ChangeZoomRatio(float ratio) { m_ZoomRatio = ratio; }
  std::shared_ptr<UGUILabel> GetLabel();
  std::shared_ptr<UGUISprite> GetSprite();
  void SetButtonLabelFontSize(int fontsize, bool replaceChilds = false);
  void SetClickInterval(float interval) { ClickInterval = interval; }
  void OnEnablePressedTest(bool open_pressed, float pressed_interval_time);
  void SetPressedTestTime(float pressed_interval_time) {
    PressdResponseInterval = pressed_interval_time;
  }
  void BindOnClickEvent(const LuaFunction& bindFunction);
  void SetCleanlyEffect(bool state) { m_Cleanly = state; }
  void UpdateEffect();
  void SetRelateLabel(const std::shared_ptr<UGUILabel>& l) { relateLabel = l; }
  void SetSpriteColor(const host::Color& color);
  void SetTransitionValue(int tp) { SetTransition(static_cast<Transition>(tp)); }
  void AddExClick(float scale);
  void EnableClickScale(bool isEnable) { enableScale = isEnable; }
  void SetButtonAlpha(float alpha);
  void SetIsPolygon(bool state);

  // IUIExtend
  float Height() override;
  void SetHeight(float value) override;
  float Width() override;
  void SetWidth(float value) override;
  void SetColor(const host::Color& color) override;
  void SetRaycastTarget(bool) override {}

  void OnPointerDown(host::PointerEventData& data) override;
  void OnPointerUp(host::PointerEventData& data) override;
  void OnPointerExit(host::PointerEventData& data) override;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUIButton>(*this); }

 private:
  void Release();
  void DeliverClick();
  bool SetTint(host::Color host::ColorBlock::*slot, const host::Color& c);
  void SetSpriteSlot(std::shared_ptr<host::Sprite> host::SpriteState::*slot,
                     const std::shared_ptr<host::Sprite>& s);

  bool clicked_once_ = false;
};

}  // namespace orv
