/*
 * Drives an image through an atlas load that may finish later. A request stores the atlas and
 * sprite names, disables the image and calls the atlas hook; the completion then looks up the
 * names stored by that time and enables the image once a sprite is found. Because the completion
 * reads the members and not the names of its own request, the latest request decides what is shown
 * when several overlap.
 */
#include "engine/ui/ugui_sprite.h"
#include "host/scene/template_reader.h"

#include <algorithm>

#include "engine/log/debugger.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_res_common.h"
#include "engine/ui/widget_support.h"
#include "host/render/camera.h"

namespace orv {

void UGUISprite::Awake() {
  GraphicUIExtend<host::Image>::Awake();
  SetSpriteByAtlas(mAtlasName, mSpriteName);
}

void UGUISprite::SetGrey(bool value) {
  if (value == grey) return;
  grey = value;
  ApplyGreyLook(*this, grey, grey_material_);
}

void UGUISprite::SetFillAmountValue(float amount) { SetFillAmount(std::clamp(amount, 0.0f, 1.0f)); }

void UGUISprite::SetSpriteByAtlas(const std::string& atlasName, const std::string& sp_name) {
  if (atlasName.empty() || sp_name.empty()) return;
  mAtlasName = atlasName;
  mSpriteName = sp_name;
  InitAtlas(true);
}

void UGUISprite::SetSprite(const std::string& sp_name) {
  if (mAtlasName.empty() || sp_name.empty()) return;
  mSpriteName = sp_name;
  InitAtlas(true);
}

void UGUISprite::InitAtlas(bool) {
  // Tested before the image is disabled, so in debug state the new names are stored but the image
  // stays as it was.
  if (mAtlasName.empty() || DebugState) return;
  // Must come before the hook: a hook that calls back at once enables the image inside the call,
  // and disabling afterwards would hide it again.
  SetEnabled(false);
  const auto& hook = UGUIResCommon::Instance().GetAtlas;
  if (!hook) {
    InitAfterLoadAtlas();
    return;
  }
  // The callback keeps a weak pointer, so a pending load does not hold the widget in memory.
  std::weak_ptr<UGUISprite> self = std::static_pointer_cast<UGUISprite>(
      std::dynamic_pointer_cast<Component>(shared_from_this()));
  hook(gameObject(), mAtlasName, [self] {
    auto sprite = self.lock();
    // A successful lock is not enough, since the C++ object can outlive its destruction in the
    // scene.
    if (!host::Alive(sprite) || !host::Alive(sprite->gameObject())) return;
    sprite->InitAfterLoadAtlas();
  });
}

void UGUISprite::InitAfterLoadAtlas() {
  if (!mAtlasName.empty() && !mSpriteName.empty()) SetSprite(mAtlasName, mSpriteName);
}

void UGUISprite::SetSprite(const std::string& atlas_name, const std::string& sp_name) {
  mAtlasName = atlas_name;
  mSpriteName = sp_name;
  auto atlas = UGUIAtlasManager::Instance().GetAtlas(mAtlasName);
  if (!atlas) {
    Debugger::LogWarning("No Find Atlas, maybe no load: " + mAtlasName);
    return;
  }
  if (atlas->m_AtlasName != mAtlasName) return;
  auto sprite = atlas->GetSprite(mSpriteName);
  // The lookup result is assigned even when null, so the previous sprite does not linger under the
  // new name. The return that follows leaves the image disabled and the atlas uncounted.
  SetSprite(sprite);
  if (!sprite) return;
  SetEnabled(true);
  if (auto marker = m_UGUIATRefAssetIdentify.GetOrAdd(sceneObject())) marker->AddRef(mAtlasName);
}

void UGUISprite::SetSize(float w, float h) {
  if (auto r = Rect()) r->SetSizeDelta({w, h});
}

void UGUISprite::NativeSize() {
  if (!sprite()) return;
  if (auto r = Rect()) r->SetSizeDelta(sprite()->rect().size());
}

bool UGUISprite::IsRaycastLocationValid(const host::Vector2& screen_point,
                                        const host::Camera* camera) const {
  if (!m_IsPolygon) return Image::IsRaycastLocationValid(screen_point, camera);
  auto collider = m_PolygonConllider.Find(sceneObject());
  if (!collider) return false;
  const host::Vector3 screen(screen_point.x, screen_point.y, 0);
  // Without a camera the screen point itself serves as the world point: (300, 200) tests the
  // collider at (300, 200, 0).
  const host::Vector3 world = camera ? camera->ScreenToWorldPoint(screen) : screen;
  return collider->OverlapPoint(world);
}

void UGUISprite::ReadTemplate(host::TemplateReader& data) {
  GraphicUIExtend<host::Image>::ReadTemplate(data);
  data.Read("mAtlasName", mAtlasName);
  data.Read("mSpriteName", mSpriteName);
  data.Read("mAtlasPath", mAtlasPath);
  data.Read("m_IsPolygon", m_IsPolygon);
}

}  // namespace orv
