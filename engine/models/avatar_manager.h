#pragma once
// AvatarManager: makes and tracks the interface model views (UIAvatar). Each view gets its own
// stage position far below the world: y steps down by 20 from -2000 for every view and starts
// again at -2000 once it would fall below -200000. A view ends through DestroyAvatar, which only
// touches views on the list; the views' DestroyFromMgr comes here while the manager exists.
//
// Single instance (Singleton). Owns the list of live views. Main thread only.
#include <memory>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/models/model_data.h"
#include "engine/models/ui_avatar.h"
#include "engine/ui/ugui_texture.h"
#include "host/math/vector3.h"

namespace orv {

class AvatarManager : public Singleton<AvatarManager> {
 public:
  AvatarManager();
  ~AvatarManager();
  AvatarManager(const AvatarManager&) = delete;
  AvatarManager& operator=(const AvatarManager&) = delete;

  // None (with a warning) when the device lacks ARGB32 render textures; none for a missing
  // model or one without an object. Otherwise a listed view at the next stage position.
  std::shared_ptr<UIAvatar> CreateAvatar(const std::shared_ptr<ModelData>& entity,
                                         const std::shared_ptr<UGUITexture>& renderRawImage, int w,
                                         int h, bool clone, int depthBuffer);
  // Destroys and unlists a listed view; any other view is left alone.
  void DestroyAvatar(const std::shared_ptr<UIAvatar>& avatar);

  int AvatarCount() const { return static_cast<int>(mAvatarList.size()); }

 private:
  std::vector<std::shared_ptr<UIAvatar>> mAvatarList;
  host::Vector3 mCurPos{0, -2000, 0};
  float mDeltaPos = -20;
};

}  // namespace orv
