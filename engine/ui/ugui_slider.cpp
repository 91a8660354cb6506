/*
 * Wires the slider's value event to one script function and builds its default parts. Initialized
 * creates the background, then the fill and handle pairs if their areas are missing or dead, and
 * hands each part to the base slider. The parts are held by weak pointers, so the slider does not
 * keep them alive, and FillSprite and HandleSprite return null once they are gone.
 */
#include "engine/ui/ugui_slider.h"
#include "host/scene/template_reader.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

std::shared_ptr<UGUISprite> SpriteOn(const std::weak_ptr<host::RectTransform>& rect) {
  auto r = rect.lock();
  return host::Alive(r) && r->sceneObject() ? r->sceneObject()->GetComponent<UGUISprite>()
                                            : nullptr;
}

void ZeroOffsets(host::RectTransform& r) {
  r.SetOffsetMin(host::Vector2());
  r.SetOffsetMax(host::Vector2());
}

}  // namespace

// The function is stored before the null test, so passing null silences the existing listener
// without removing it. The listener looks up the stored function at each call and holds the slider
// weakly, because it is kept in the slider's own event and a strong pointer would keep the slider
// alive.
void UGUISlider::BindOnValueChangedCallBack(const LuaFunction& fn) {
  onChangeCallBack = fn;
  if (!fn) return;
  onValueChanged().RemoveAllListeners();
  std::weak_ptr<UGUISlider> self = std::static_pointer_cast<UGUISlider>(shared_from_this());
  onValueChanged().AddListener([self](float) {
    auto slider = self.lock();
    if (slider && slider->onChangeCallBack) slider->onChangeCallBack.Call();
  });
}

std::shared_ptr<UGUISprite> UGUISlider::FillSprite() const { return SpriteOn(mFillRect); }

std::shared_ptr<UGUISprite> UGUISlider::HandleSprite() const { return SpriteOn(mHandleRect); }

std::shared_ptr<host::RectTransform> UGUISlider::NewPart(
    const char* name, const std::shared_ptr<host::Transform>& parent, bool sprite) const {
  auto go = host::SceneObject::Create(name);
  go->SetLayer(gameObject()->layer());
  go->AddComponent<host::RectTransform>();
  if (sprite) go->AddComponent<UGUISprite>();
  auto rect = std::dynamic_pointer_cast<host::RectTransform>(go->transform());
  rect->SetParent(parent, false);
  return rect;
}

void UGUISlider::Initialized() {
  if (!host::Alive(gameObject())) return;
  auto bg = UGUITool::CreateScenode<UGUISprite>("backGround", transform());
  backGround = bg;
  if (auto* r = host::RectTransform::Of(bg->transform().get())) {
    r->SetAnchors({0, 0}, {1, 1});
    // The stretched bar is inset by 5 at the top and bottom, so on the 20-unit slider set below it
    // is 10 high.
    r->SetOffsetMax({0, -5});
    r->SetOffsetMin({0, 5});
  }
  bg->SetColor(host::Color::black());
  SetTargetGraphic(bg);

  auto own = PluginStaticFunction::GetRecttransform(
      std::static_pointer_cast<host::Component>(shared_from_this()));
  mCurrentRectTransForm = own;
  if (own) {
    own->SetAnchoredPosition3D(host::Vector3());
    own->SetSizeDelta({160, 20});
  }

  if (!host::Alive(mFillAreaRect.lock())) {
    auto area = NewPart("Area", transform(), false);
    auto fill = NewPart("Fill", area, true);
    ZeroOffsets(*fill);
    // The fill area covers the middle half of the height, from 0.25 to 0.75, which is 10 of the 20
    // units.
    area->SetAnchors({0, 0.25f}, {1, 0.75f});
    area->SetPivot({0.5f, 0.5f});
    area->SetAnchoredPosition3D(host::Vector3());
    ZeroOffsets(*area);
    mFillAreaRect = area;
    mFillRect = fill;
    SetFillRect(fill.get());
  }
  if (mHandleSliderArea && !host::Alive(mHandleSlideAreaRect.lock())) {
    auto area = NewPart("Handle Slide Area", transform(), false);
    auto handle = NewPart("Handle", area, true);
    area->SetAnchors({0, 0}, {1, 1});
    ZeroOffsets(*area);
    ZeroOffsets(*handle);
    mHandleSlideAreaRect = area;
    mHandleRect = handle;
    SetHandleRect(handle.get());
  }
}

void UGUISlider::OnDestroy() {
  onChangeCallBack.Release();
  host::Slider::OnDestroy();
}

void UGUISlider::ReadTemplate(host::TemplateReader& data) {
  host::Slider::ReadTemplate(data);
  data.Read("mHandleSliderArea", mHandleSliderArea);
}

}  // namespace orv
