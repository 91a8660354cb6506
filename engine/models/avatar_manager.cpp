/*
 * Creates model views for the interface and keeps each one in a list until DestroyAvatar removes
 * it. The constructor hooks the views' own destroy path to this list, and every new view moves the
 * stage position on, so views created one after another do not overlap at one spot.
 */
#include "engine/models/avatar_manager.h"

#include <algorithm>

#include "engine/log/q_log.h"
#include "host/render/render_texture.h"

namespace orv {

namespace {
constexpr float kStageStartY = -2000;
constexpr float kStageLowestY = -200000;
}  // namespace

AvatarManager::AvatarManager() {
  UIAvatar::SetManagerDestroy(
      [](const std::shared_ptr<UIAvatar>& view) { Instance().DestroyAvatar(view); });
}

AvatarManager::~AvatarManager() {
  // A manager Lua still held may die after its successor was made: only the last one unhooks.
  if (GetInstance(0) == nullptr) UIAvatar::SetManagerDestroy(nullptr);
}

std::shared_ptr<UIAvatar> AvatarManager::CreateAvatar(
    const std::shared_ptr<ModelData>& entity, const std::shared_ptr<UGUITexture>& renderRawImage,
    int w, int h, bool clone, int depthBuffer) {
  if (!host::RenderTexture::SupportsFormat(host::RenderTextureFormat::ARGB32)) {
    QLog::LogWarning(
        "AvatarManager : RenderTextureFormat.ARGB32 is not supported on this platform! Not "
        "support Create Avatar.");
    return nullptr;
  }
  if (!entity || !entity->GetInstance() || !host::Alive(entity->GetInstance()->InstanceObject()))
    return nullptr;
  // Steps before use, so the first view stands at -2020. A view at -200000 is still allowed; the
  // next step gives -200020 and returns to -2000.
  mCurPos.y += mDeltaPos;
  if (mCurPos.y < kStageLowestY) mCurPos.y = kStageStartY;
  auto view = std::make_shared<UIAvatar>(entity, renderRawImage, w, h, clone, mCurPos, depthBuffer);
  mAvatarList.push_back(view);
  return view;
}

void AvatarManager::DestroyAvatar(const std::shared_ptr<UIAvatar>& avatar) {
  if (!avatar) return;
  auto it = std::find(mAvatarList.begin(), mAvatarList.end(), avatar);
  if (it == mAvatarList.end()) return;
  avatar->Destroy();
  mAvatarList.erase(it);
}

}  // namespace orv
